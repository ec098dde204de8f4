/*
 * Turns a typed harvest year into four digits; values outside 0–99 are returned unchanged.
 */
#include "core/evaluation/auswertungszeitraum_model.h"

namespace kw {

int ErntejahrAusEingabe(int value)
{
    if (value >= 0 && value < 70)
        value += 2000;
    if (value >= 0 && value < 100)
        value += 1900;
    return value;
}

} // namespace kw
