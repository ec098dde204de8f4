#include "gui/shell/haupt.h"

#include <QMdiArea>

namespace kw {

THaupt::THaupt(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Krumenwart"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    resize(1100, 750);
}

} // namespace kw
