#include <QApplication>
#include <cstdio>

#include "gui/shell/startup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Krumenwart"));
    kw::StartOptions options;
    QString error;
    if (!kw::parseStartOptions(QApplication::arguments().mid(1), options, &error)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error), qPrintable(kw::startOptionsUsage()));
        return 2;
    }
    if (options.help) {
        std::fprintf(stdout, "%s", qPrintable(kw::startOptionsUsage()));
        return 0;
    }
    return kw::runKrumenwart(app, options);
}
