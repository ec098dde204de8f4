#include <QApplication>

#include "core/base/log.h"
#include "gui/shell/haupt.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Krumenwart"));
    kw::LogNewFile(QStringLiteral("Start Krumenwart"));
    kw::THaupt w;
    w.show();
    return app.exec();
}
