#include "gui/shell/haupt.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace kw {

THaupt::THaupt(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Krumenwart"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    resize(1100, 750);
}

THaupt::~THaupt() = default;

void THaupt::closeEvent(QCloseEvent* ev)
{
    if (m_closeHandler)
        m_closeHandler();
    ev->accept();
}

bool THaupt::eventFilter(QObject* watched, QEvent* ev)
{
    return QMainWindow::eventFilter(watched, ev);
}

} // namespace kw
