/*
 * Calls each of the four registration functions in turn so that the balance, soil analysis and
 * humus windows become known to the main window.
 */
#include "gui/fertiliser/bilanz_fenster.h"

#include "gui/fertiliser/bu_overview.h"
#include "gui/fertiliser/dng_bilanz_einzel.h"
#include "gui/fertiliser/duengeverordnung.h"
#include "gui/fertiliser/humus_bilanz.h"

namespace kw {

void registerBalanceWindows()
{
    registerFieldBalanceWindow();
    registerSoilAnalysisWindows();
    registerFarmBalanceWindows();
    registerHumusWindow();
}

} // namespace kw
