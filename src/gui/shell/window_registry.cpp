/*
 * Registers the child-window openers of every window family, one family after another in a fixed
 * order.
 */
#include "gui/shell/window_registry.h"

#include "gui/fertiliser/bilanz_fenster.h"
#include "gui/fertiliser/duengung_fenster.h"
#include "gui/evaluation/evaluation_windows.h"
#include "gui/evaluation/field_list_windows.h"
#include "gui/evaluation/schlag_sammeldruck.h"
#include "gui/fieldcard/blaettern.h"
#include "gui/fieldcard/sammeleingabe.h"
#include "gui/fieldcard/schlageingabe.h"
#include "gui/land/land_fenster.h"
#include "gui/fieldcard/schlagteilen.h"
#include "gui/lists/hilfslisten_fenster.h"
#include "gui/management/management_common.h"
#include "gui/tools/tool_windows.h"

namespace kw {

void registerProgramWindows()
{
    // The static flag turns repeated calls into no-ops, so each family registers its windows once
    // per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    registerHilfslistenWindows();
    registerFieldCardWindow();
    registerDuengungWindows();
    registerLandWindows();
    registerToolWindows();
    registerBalanceWindows();
    registerManagementWindows();
    registerEvaluationWindows();
    registerSammeleingabe();
    registerSchlagteilen();
    registerBlaettern();
    registerFieldListWindows();
    registerSchlagSammelDruck();
}

} // namespace kw
