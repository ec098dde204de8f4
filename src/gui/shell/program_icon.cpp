#include "gui/shell/program_icon.h"

namespace kw {

// Builds the icon once from the embedded 48, 128 and 256 pixel PNGs and returns a copy on each
// call.
QIcon programIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (const int size : {48, 128, 256})
            i.addFile(QStringLiteral(":/krumenwart/%1/krumenwart.png").arg(size), QSize(size, size));
        return i;
    }();
    return icon;
}

} // namespace kw
