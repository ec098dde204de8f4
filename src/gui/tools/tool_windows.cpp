/*
 * Registers the tool windows with the main window and opens the dialogs behind them. The backup,
 * settings and check-list dialogs run modally over THaupt. Backup and check list first close the
 * child windows, because those hold pointers into year data the dialog replaces, and afterwards
 * re-read that data so the main window shows the new state. After a restore, reloadAfterRestore
 * re-reads the master lists and every year, then chooses which year to show.
 */
#include "gui/tools/tool_windows.h"

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/shell/haupt.h"
#include "core/base/settings_store.h"
#include "core/tools/einstellungen_werte.h"
#include "gui/tools/check_arbeitsliste_dlg.h"
#include "gui/tools/datensicherung_dlg.h"
#include "gui/tools/einstellungen_dlg.h"

#include <QApplication>
#include "gui/tools/form_calc.h"
#include "gui/tools/notizen.h"

namespace kw {

namespace {
// Brings a tool window to the front; a null window is ignored.
void showTool(QWidget* w)
{
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}
// After a restore: master data and every year read again, the list refilled.
void reloadAfterRestore(THaupt& h)
{
    // Problems with the master lists are reported as a warning only; the years are still reloaded
    // below.
    const QStringList problems = LoadHilfslisten(programSettings().HilfslistenDir);
    if (!problems.isEmpty())
        showUserMessage(MessageKind::Warning, QStringLiteral("Beim Lesen der Hilfslisten gab es Probleme:\n")
                                                  + problems.join(QLatin1Char('\n')));
    if (tGesamt_Schlagdaten* store = h.store()) {
        store->ReloadAll();
        // If the restored data no longer holds the year being shown, the newest year is shown
        // instead; otherwise the current year is refreshed. With no years at all, YearChange is
        // still called.
        if (store->YearCount() > 0 && !store->HasYear(h.Erntejahr()))
            h.showYear(store->MaxYear());
        else
            h.YearChange();
    }
}
} // namespace

void openDatensicherung(THaupt& h)
{
    TDatensicherung dlg(&h);
    // The hook reports true only when no child window is left open after closing them all.
    dlg.setBeforeRestore([&h] {
        h.closeAllChildren();
        return h.childCount() == 0;
    });
    dlg.setAfterRestore([&h] { reloadAfterRestore(h); });
    dlg.exec();
}

void openEinstellungen(THaupt& h)
{
    TEinstellungen dlg(&h);
    // On cancel nothing is taken over and the main window is left as it was.
    if (dlg.exec() != QDialog::Accepted)
        return;
    dlg.TakeOver();
    // The chronological flag and the nitrogen values are read back from the program settings after
    // the dialog has taken its values over.
    h.setChronologisch(programSettings().Chronologisch);
    ReadStickstoff(settingsStore(), programSettings());
}

void openCheckArbeitsliste(THaupt& h)
{
    // Not over another modal dialog; open windows hold pointers into the year it changes.
    if (QApplication::activeModalWidget() || !h.store())
        return;
    // A child window that stays open (childCount still above 0) stops the check list from opening.
    h.closeAllChildren();
    if (h.childCount() > 0)
        return;
    TCheckArbeitsliste dlg(*h.store(), &h, h.Erntejahr());
    dlg.exec();
    // Changes not stored are dropped: the year is read again from its files.
    if (const int year = dlg.loadedYear(); year > 0) {
        h.store()->ReloadYear(year);
        h.YearChange();
    }
}

void registerToolWindows()
{
    // The start-up hook only creates the calculator and the notes without showing them; "rechner"
    // and "notiz" create them on demand and bring them forward.
    THaupt::registerWindow(QStringLiteral("werkzeugfenster"), QStringLiteral("rechner-notiz"), [](THaupt& h) {
        formCalc(&h);
        notizen(&h);
    });
    THaupt::registerWindow(QStringLiteral("rechner"), QStringLiteral("rechner-notiz"), [](THaupt& h) { showTool(formCalc(&h)); });
    THaupt::registerWindow(QStringLiteral("notiz"), QStringLiteral("rechner-notiz"), [](THaupt& h) { showTool(notizen(&h)); });
    THaupt::registerWindow(QStringLiteral("datensicherung"), QStringLiteral("datensicherung"), openDatensicherung);
    THaupt::registerWindow(QStringLiteral("einstellungen"), QStringLiteral("einstellungen"), openEinstellungen);
    THaupt::registerWindow(QStringLiteral("checkliste"), QStringLiteral("checkliste"), openCheckArbeitsliste);
}

} // namespace kw
