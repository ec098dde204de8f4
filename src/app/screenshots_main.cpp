// krumenwart-bilder DATENORDNER ZIELORDNER: the handbook's pictures of every window (run by the build,
// offscreen, on the demo farm).

#include "app/composition_root.h"
#include "app/screenshots.h"
#include "gui/shell/startup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {
// The offscreen platform reports every window hint it cannot honour; those lines only bury the real notes.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}
} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings the windows keep go into a folder of this run, never into the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Krumenwart"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "Aufruf: krumenwart-bilder DATENORDNER ZIELORDNER\n");
        return 2;
    }
    kw::loadGermanTranslations(app);
    kw::registerProgramWindows();
    // A window that never lets go must not hold the build.
    QTimer::singleShot(300000, [] {
        std::fprintf(stderr, "krumenwart-bilder: Zeit überschritten\n");
        std::_Exit(1);
    });
    // The handbook is not built into this program, so its window is left out.
    const kw::ScreenshotRun run = kw::writeScreenshots(args.at(1), args.at(2), {QStringLiteral("hilfe")});
    // A window that paints badly is the GUI tests' finding; the build goes on and says so.
    for (const kw::Screenshot& s : run.shots)
        if (s.blank || s.size.width() < 200 || s.size.height() < 100)
            std::fprintf(stderr, "krumenwart-bilder: %s ist leer oder zu klein (%dx%d)\n", qPrintable(s.id),
                         s.size.width(), s.size.height());
    for (const QString& n : run.notes)
        std::fprintf(stderr, "krumenwart-bilder: %s\n", qPrintable(n));
    std::printf("krumenwart-bilder: %d Bilder\n", int(run.shots.size()));
    return run.shots.isEmpty() ? 1 : 0;
}
