#include "gui/help/help_registration.h"

#include "gui/help/about_dialog.h"
#include "gui/help/help_window.h"
#include "gui/shell/haupt.h"

namespace kw {

void registerHelpWindows()
{
    THaupt::registerWindow(QStringLiteral("hilfe"), QStringLiteral("hilfe"), [](THaupt&) { HelpWindow::open(); });
    THaupt::registerWindow(QStringLiteral("info"), QStringLiteral("hilfe"), [](THaupt& h) {
        AboutDialog dlg(&h);
        dlg.exec();
    });
    THaupt::setHelpOpener([](THaupt&, const QString& anchor) { HelpWindow::open(anchor); });
}

} // namespace kw
