/*
 * Starts the program. It sets the time locale, creates the application and parses the command
 * line. Depending on the options, it then prints the usage or the version, checks the handbook,
 * opens the handbook on its own, or registers all windows and runs the main program.
 */
#include <QApplication>
#include <cstdio>

#include "app/composition_root.h"
#include "core/base/version.h"
#include "gui/help/help_window.h"
#include "gui/shell/program_icon.h"
#include "gui/shell/startup.h"

int main(int argc, char** argv)
{
    // Qt's file dialog writes dates in the system locale's form: German, as every other text. Only the
    // time category is set, so number parsing keeps its usual form.
    if (!qEnvironmentVariable("LC_TIME").startsWith(QLatin1String("de")))
        qputenv("LC_TIME", "de_DE.UTF-8");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Krumenwart"));
    kw::StartOptions options;
    QString error;
    if (!kw::parseStartOptions(QApplication::arguments().mid(1), options, &error)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error), qPrintable(kw::startOptionsUsage()));
        // Bad options print the error and the usage to stderr, and the program exits with 2.
        return 2;
    }
    if (options.help) {
        std::fprintf(stdout, "%s", qPrintable(kw::startOptionsUsage()));
        return 0;
    }
    if (options.version) {
        std::fprintf(stdout, "krumenwart %s\n", qPrintable(kw::ProgramVersion().trimmed()));
        return 0;
    }
    if (options.checkHandbook) {
        kw::HelpWindow help;
        QString summary;
        const QStringList faults = help.selfCheck(&summary);
        for (const QString& f : faults)
            std::fprintf(stderr, "%s\n", qPrintable(f));
        // Any fault gives exit code 1; the summary is printed only when no fault was found.
        if (!faults.isEmpty())
            return 1;
        std::fprintf(stdout, "Handbuch in Ordnung: %s\n", qPrintable(summary));
        return 0;
    }
    // Handbook mode shows only the help window; the program's windows are never registered.
    if (options.handbook) {
        kw::loadGermanTranslations(app);
        QApplication::setWindowIcon(kw::programIcon());
        kw::HelpWindow::open(options.handbookAnchor);
        return app.exec();
    }
    // Registration comes before runKrumenwart, so every menu id is known when the main program
    // starts.
    kw::registerProgramWindows();
    return kw::runKrumenwart(app, options);
}
