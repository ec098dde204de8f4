/*
 * Hands every window family of the program to the main window's registry by calling each family's
 * register function in turn. A function-local static flag means the registration runs only once;
 * every later call returns straight away.
 */
#include "app/composition_root.h"

#include "gui/evaluation/evaluation_windows.h"
#include "gui/evaluation/field_list_windows.h"
#include "gui/evaluation/schlag_sammeldruck.h"
#include "gui/fertiliser/bilanz_fenster.h"
#include "gui/fertiliser/duengung_fenster.h"
#include "gui/fertiliser/naehrstoffklassen_fenster.h"
#include "gui/fieldcard/blaettern.h"
#include "gui/fieldcard/sammeleingabe.h"
#include "gui/fieldcard/schlag_basis_dlg.h"
#include "gui/fieldcard/schlageingabe.h"
#include "gui/fieldcard/schlagteilen.h"
#include "gui/help/help_registration.h"
#include "gui/land/land_fenster.h"
#include "gui/lists/hilfslisten_fenster.h"
#include "gui/map/map_windows.h"
#include "gui/management/management_common.h"
#include "gui/records/records_windows.h"
#include "gui/tools/terminal_dialogs.h"
#include "gui/tools/tool_windows.h"

namespace kw {

void registerProgramWindows()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so a nested call made during registration also returns at once.
    done = true;
    // Each family registers its windows with their menu ids and handbook anchors.
    registerSchlagBasisDlg();
    registerFieldCardWindow();
    registerSchlagteilen();
    registerBlaettern();
    registerSammeleingabe();
    registerHilfslistenWindows();
    registerNaehrstoffklassenFenster();
    registerDuengungWindows();
    registerBalanceWindows();
    registerEvaluationWindows();
    registerFieldListWindows();
    registerSchlagSammelDruck();
    registerManagementWindows();
    registerLandWindows();
    registerToolWindows();
    registerRecordWindows();
    registerMapWindows();
    registerTerminalWindows();
    registerHelpWindows();
}

} // namespace kw
