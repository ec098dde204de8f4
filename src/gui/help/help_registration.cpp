/*
 * Registers two windows with THaupt: "hilfe" opens the handbook contents, and "info" runs the
 * about dialog modally over the main window. It also sets the F1 opener, which shows the requested
 * anchor, or "hilfe-benutzen" when the handbook window itself is active.
 */
#include "gui/help/help_registration.h"

#include "gui/help/about_dialog.h"
#include "gui/help/help_window.h"
#include "gui/shell/haupt.h"

#include <QApplication>

namespace kw {

void registerHelpWindows()
{
    THaupt::registerWindow(QStringLiteral("hilfe"), QStringLiteral("hilfe"), [](THaupt&) { HelpWindow::open(); });
    THaupt::registerWindow(QStringLiteral("info"), QStringLiteral("hilfe"), [](THaupt& h) {
        AboutDialog dlg(&h);
        dlg.exec();
    });
    // F1 in the handbook itself explains the handbook.
    THaupt::setHelpOpener([](THaupt&, const QString& anchor) {
        const bool inHelp = qobject_cast<HelpWindow*>(QApplication::activeWindow()) != nullptr;
        HelpWindow::open(inHelp ? QStringLiteral("hilfe-benutzen") : anchor);
    });
}

} // namespace kw
