/*
 * Turns the period dialog's inputs into its result and tests dates against a day range. Only the
 * inputs that belong to the mode are read; each selection list pairs with its names by index, and
 * the shorter of the two lists bounds the loop.
 */
#include "core/evaluation/auswertungszeitraum2_model.h"

#include <cmath>
#include <utility>

namespace kw {

AuswertungszeitraumAuswahl AuswertungszeitraumErgebnis(ZeitraumModus modus, const QStringList& jahre,
                                                       const QList<bool>& jahrGewaehlt, double von, double bis,
                                                       const QStringList& gespeichert,
                                                       const QList<bool>& gespeichertGewaehlt)
{
    AuswertungszeitraumAuswahl a;
    switch (modus) {
    case ZeitraumModus::Erntejahr:
        for (int i = 0; i < jahre.size() && i < jahrGewaehlt.size(); ++i)
            if (jahrGewaehlt[i])
                a.Jahre << jahre[i];
        break;
    case ZeitraumModus::Zeitraum:
        // Non-finite dates become day 0; both values are floored to whole days and a reversed pair
        // is swapped: von 10.75 and bis 5.2 give 10 and 5, then 5 and 10.
        a.Von = std::isfinite(von) ? std::floor(von) : 0.0;
        a.Bis = std::isfinite(bis) ? std::floor(bis) : 0.0;
        if (a.Bis < a.Von)
            std::swap(a.Von, a.Bis);
        break;
    case ZeitraumModus::Gespeicherte:
        for (int i = 0; i < gespeichert.size() && i < gespeichertGewaehlt.size(); ++i)
            if (gespeichertGewaehlt[i])
                a.Gespeicherte << gespeichert[i];
        break;
    }
    return a;
}

bool DatumImZeitraum(double datum, double von, double bis)
{
    // A non-finite date is never in range; all three values are floored, so any time on the last
    // day still counts.
    if (!std::isfinite(datum))
        return false;
    const double tag = std::floor(datum);
    return tag >= std::floor(von) && tag <= std::floor(bis);
}

} // namespace kw
