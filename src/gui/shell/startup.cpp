/*
 * Runs the program from argument parsing to shutdown. runKrumenwart claims a single instance,
 * loads German Qt translations and builds the plug-in loader, field store and main window.
 * StartProgram then applies the stored settings, settles the data and master-data folders, loads
 * master data and the field years, and picks the year shown. CloseProgram, installed as the main
 * window's close handler, saves master data and settings. Folders from --data/--lists set
 * FoldersFromCommandLine, which suppresses both the folder question at start and the settings
 * write at close; tool tips are switched through one lazily created application-wide event filter.
 */
#include "gui/shell/startup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QTranslator>
#include <QUrl>

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_io.h"
#include "core/base/settings_store.h"
#include "core/base/update_check.h"
#include "core/base/user_message.h"
#include "core/plugins/plugin_loader.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/control_gallery.h"
#include "gui/shell/haupt.h"
#include "gui/shell/login_dialog.h"
#include "gui/shell/plugin_menus.h"
#include "gui/shell/single_instance.h"

namespace kw {

namespace {
// Hints (tool tips) are switched off application-wide by swallowing their events.
class ToolTipFilter final : public QObject {
public:
    using QObject::QObject;
    // Read on every event; while false each ToolTip event is consumed, so no hint appears anywhere
    // in the application.
    bool enabled = true;

protected:
    // Returning true stops a tool-tip event before it reaches the watched widget; all other
    // events, and tool tips while enabled, go on to the base filter.
    bool eventFilter(QObject* watched, QEvent* ev) override
    {
        if (!enabled && ev->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, ev);
    }
};

// Creates the filter once, owned by qApp and installed on it, and hands out the same pointer
// afterwards. Before a QApplication exists it creates nothing and returns nullptr, so callers test
// the result.
ToolTipFilter* toolTipFilter()
{
    static ToolTipFilter* f = nullptr;
    if (!f && qApp) {
        f = new ToolTipFilter(qApp);
        qApp->installEventFilter(f);
    }
    return f;
}

// A relative folder is resolved against the current working directory and gets a trailing
// separator, e.g. "daten" run from "/home/x" becomes "/home/x/daten/".
QString absoluteFolder(const QString& dir) { return withTrailingSeparator(QDir(dir).absolutePath()); }

// A data folder that is missing, not a folder or not readable: nothing can be loaded from it.
bool folderReadable(const QString& dir)
{
    const QFileInfo info(dir);
    // On a directory the executable bit is what allows entering it, so a folder that can be listed
    // but not entered also counts as unreadable.
    return !dir.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

// Asks for the data folder; true when the user chose one.
bool askForDataFolder(THaupt& haupt)
{
    ProgramSettings& s = programSettings();
    TLoginDialog dlg(&haupt);
    // The dialog starts at the stored folder only when that still exists; a failure to set it is
    // only logged and the dialog opens anyway.
    if (!s.DatenDir.isEmpty() && QFileInfo(s.DatenDir).isDir() && !dlg.setStartFolder(s.DatenDir))
        LogError(QStringLiteral(" Startverzeichnis setzen"));
    // Cancelling or an empty choice leaves the settings and the settings store untouched.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFolder().isEmpty())
        return false;
    SettingsStore& store = settingsStore();
    s.DatenDir = withTrailingSeparator(dlg.selectedFolder());
    store.writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), s.DatenDir);
    // The master-data folder follows the new data folder unless an own folder is configured
    // (HLEigen) and is not empty.
    if (!s.HLEigen || s.HilfslistenDir.isEmpty()) {
        s.HilfslistenDir = s.DatenDir;
        store.writeString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten"), s.HilfslistenDir);
    }
    // Written at once, so the choice is stored even if the program ends before the settings are
    // saved at close.
    store.sync();
    return true;
}

void startUpdateCheck(THaupt& haupt)
{
    UpdateCheck::Options opt = UpdateCheck::optionsFromSettings();
    // Without a configured server no check object is created at all.
    if (opt.server.trimmed().isEmpty())
        return;
    opt.openInstaller = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    auto* check = new UpdateCheck(opt, &haupt);
    // The check is parented to the main window and is handed to deleteLater once it finishes,
    // whatever the outcome.
    QObject::connect(check, &UpdateCheck::finished, &haupt, [&haupt, check](UpdateOutcome outcome) {
        check->deleteLater();
        if (outcome == UpdateOutcome::InstallerStarted) {
            // The installer replaces the program: close (saving what is open) and end.
            haupt.close();
            QCoreApplication::quit();
        }
    });
    check->start();
}
} // namespace

void setToolTipsEnabled(bool on)
{
    // Has no effect before a QApplication exists, since no filter can be created then.
    if (ToolTipFilter* f = toolTipFilter())
        f->enabled = on;
}

bool parseStartOptions(const QStringList& args, StartOptions& options, QString* error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Takes the next argument as the option's folder and advances i past it. A missing or
        // empty next argument fails, e.g. ["--data"] or ["--data", ""] ends parsing with the
        // missing-folder message.
        auto value = [&](QString& target) {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
                if (error)
                    *error = QStringLiteral("Zu ") + a + QStringLiteral(" fehlt der Ordner.");
                return false;
            }
            target = args.at(++i);
            return true;
        };
        if (a == QStringLiteral("--data")) {
            if (!value(options.dataDir))
                return false;
        } else if (a == QStringLiteral("--lists")) {
            if (!value(options.listsDir))
                return false;
        } else if (a == QStringLiteral("--gallery")) {
            options.gallery = true;
        } else if (a == QStringLiteral("--handbuch")) {
            options.handbook = true;
            // The chapter is optional: "--handbuch schlaege" sets the anchor, while in "--handbuch
            // --gallery" the anchor stays empty and --gallery is parsed as its own option.
            if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1Char('-')))
                options.handbookAnchor = args.at(++i);
        } else if (a == QStringLiteral("--handbuch-pruefen")) {
            options.checkHandbook = true;
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            options.help = true;
        } else if (a == QStringLiteral("--version") || a == QStringLiteral("-V")) {
            options.version = true;
        } else {
            if (error)
                *error = QStringLiteral("Unbekannte Angabe: ") + a;
            return false;
        }
    }
    // --lists is accepted only together with --data, e.g. ["--lists", "x"] fails here even if "x"
    // exists.
    if (!options.listsDir.isEmpty() && options.dataDir.isEmpty()) {
        if (error)
            *error = QStringLiteral("--lists gilt nur zusammen mit --data.");
        return false;
    }
    // Reached only when every argument parsed; an empty entry means "not given" and is skipped, a
    // given folder must exist as a directory.
    for (const QString* dir : {&options.dataDir, &options.listsDir}) {
        if (!dir->isEmpty() && !QFileInfo(*dir).isDir()) {
            if (error)
                *error = QStringLiteral("Der Ordner ") + *dir + QStringLiteral(" existiert nicht.");
            return false;
        }
    }
    return true;
}

QString startOptionsUsage()
{
    return QStringLiteral(
        "Aufruf: krumenwart [--data ORDNER [--lists ORDNER]] [--gallery] [--handbuch [KAPITEL]]\n"
        "Krumenwart f\u00FChrt die Schlagkartei eines Ackerbaubetriebs.\n"
        "\n"
        "Optionen:\n"
        "  --data ORDNER    Datenordner f\u00FCr diesen Lauf (die Einstellungen bleiben unver\u00E4ndert)\n"
        "  --lists ORDNER   Ordner der Hilfslisten f\u00FCr diesen Lauf (sonst der Datenordner)\n"
        "  --gallery        zeigt die Eingabefelder zum Ausprobieren\n"
        "  --handbuch [KAPITEL]  nur das Handbuch \u00F6ffnen, auf Wunsch bei einem Kapitel (z. B. schlaege)\n"
        "  --handbuch-pruefen    jedes Kapitel des eingebauten Handbuchs \u00F6ffnen und das Ergebnis ausgeben\n"
        "  --version, -V    Programmversion ausgeben\n"
        "  --help, -h       diese Hilfe\n"
        "\n"
        "Ohne --data \u00F6ffnet das Programm den in den Einstellungen gespeicherten Datenordner\n"
        "oder fragt beim ersten Start danach.\n"
        "\n"
        "R\u00FCckgabewerte: 0 Erfolg, 2 ung\u00FCltige Aufrufparameter.\n");
}

// The translator is owned by app. The default locale is set to German even when qtbase_de is not
// found, so number and date formatting is German either way.
void loadGermanTranslations(QApplication& app)
{
    auto* t = new QTranslator(&app);
    if (t->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(t);
    else
        LogDetail(QStringLiteral("Qt-\u00DCbersetzung qtbase_de nicht gefunden"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void StartProgram(THaupt& haupt, tGesamt_Schlagdaten& store, const StartOptions& options)
{
    ProgramSettings& s = programSettings();
    // Folders given on the command line hold for this run only.
    if (!options.dataDir.isEmpty()) {
        s.FoldersFromCommandLine = true;
        s.DatenDir = absoluteFolder(options.dataDir);
        s.HilfslistenDir = options.listsDir.isEmpty() ? s.DatenDir : absoluteFolder(options.listsDir);
        setLogBaseDir(s.DatenDir);
    }

    SettingsStore& settings = settingsStore();
    SettingsEnvironment env = SettingsEnvironment::forProgram();
    // The import callback always reports success to ReadSettings, whatever the import did.
    env.importPlantProtectionUsers = [](const QStringList& names) {
        ImportLegacyAnwender(names);
        return true;
    };
    ReadSettings(settings, env);
    applyLogSettings(settings);
    if (ToolTipFilter* f = toolTipFilter())
        f->enabled = s.Schnellhilfe;
    haupt.setHoftorVisible(s.Hoftor);
    haupt.setChronologisch(s.Chronologisch);
    if (s.Vollbild)
        haupt.showMaximized();
    else
        haupt.showNormal();

    if (s.Update)
        startUpdateCheck(haupt);

    // The folder is asked for when the settings request it at each start (Abfrage) or none has
    // been stored yet. The answer is not checked here, because the readability test below covers
    // both outcomes.
    if (!s.FoldersFromCommandLine
        && (s.Abfrage || settings.readString(QStringLiteral("Setup"), QStringLiteral("Daten")).isEmpty()))
        askForDataFolder(haupt);

    // A data folder that cannot be read: the user is told and may choose another one; without one the
    // program runs without field data.
    bool dataReadable = folderReadable(s.DatenDir);
    // An unreadable folder is reported; only a stored folder may be replaced by asking, and
    // dataReadable is then tested again against the new choice.
    if (!dataReadable) {
        LogError(QStringLiteral("Datenordner nicht lesbar: ") + s.DatenDir);
        showUserMessage(MessageKind::Warning,
                        QStringLiteral("Der Datenordner \"") + QDir::toNativeSeparators(s.DatenDir)
                            + QStringLiteral("\" ist nicht vorhanden oder kann nicht gelesen werden."));
        // A folder given for this run stays as given.
        if (!s.FoldersFromCommandLine && askForDataFolder(haupt))
            dataReadable = folderReadable(s.DatenDir);
    }

    // Set again because the data folder may have changed in the dialogs above.
    setLogBaseDir(s.DatenDir);
    LogIO(QStringLiteral(" Installation: ") + s.ProgramDir);
    LogIO(QStringLiteral(" Datenverzeichnis: ") + s.DatenDir);
    LogIO(QStringLiteral(" Hilfsdatenverzeichnis: ") + s.HilfslistenDir);

    // A failure to create the nutrient classes is logged and start-up goes on with the remaining
    // master data.
    try {
        createNaehrstoffklassen(s.HilfslistenDir);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("N\u00E4hrstoffklassen anlegen ") + QString::fromLocal8Bit(e.what()));
    }

    // Problems reading master data are collected and shown together in one warning; the program
    // still starts.
    const QStringList problems = LoadHilfslisten(s.HilfslistenDir);
    if (!problems.isEmpty())
        showUserMessage(MessageKind::Warning,
                        QStringLiteral("Beim Lesen der Hilfslisten gab es Probleme:\n") + problems.join(QLatin1Char('\n')));

    haupt.ApplyColumnMap();
    haupt.menuBar()->setEnabled(true);

    // The store gets the folder even when it is unreadable. In that case list mode 0 is set, the
    // list toggle and field menus are disabled, and no field data is loaded.
    store.setDataDir(s.DatenDir);
    if (!dataReadable) {
        // Nothing to list, and a new field could not be saved there.
        haupt.setListToggleEnabled(false);
        haupt.enableFieldMenus(false);
        haupt.SetListMode(0);
        return;
    }
    store.LoadAll();
    if (store.YearCount() > 0) {
        // The stored harvest year is shown when the store has it, else the newest one: stored 2023
        // with data for 2021 and 2022 shows 2022.
        const int year = store.HasYear(s.Erntejahr) ? s.Erntejahr : store.MaxYear();
        haupt.showYear(year);
        haupt.setBrowseEnabled(true);
    } else {
        haupt.setListToggleEnabled(false);
        showUserMessage(MessageKind::Information, QStringLiteral("Es wurden keine Schlagdaten gefunden"));
        haupt.enableFieldMenus(false);
        haupt.openNewFieldDialog();
    }
}

void CloseProgram(THaupt& haupt)
{
    ProgramSettings& s = programSettings();
    QStringList errors;
    // A failed master-data save is logged line by line and shown as one error message, but the
    // settings below are still captured and written.
    if (!SaveHilfslisten(&errors, s.HilfslistenDir)) {
        for (const QString& e : errors)
            LogError(e);
        showUserMessage(MessageKind::Error, errors.join(QLatin1Char('\n')));
    }
    // The year and sort order in use are taken from the window so that the stored settings carry
    // them.
    s.Erntejahr = haupt.Erntejahr();
    s.Chronologisch = haupt.Chronologisch();
    // A run on a folder from the command line leaves the stored settings as they were.
    if (!s.FoldersFromCommandLine)
        WriteSettings(settingsStore());
}

int runKrumenwart(QApplication& app, const StartOptions& options)
{
    // No display name: the platform would append it to every window title and cut short captions.
    QApplication::setApplicationName(QStringLiteral("Krumenwart"));
    // Logging is configured before anything else; with --data the log base follows that folder
    // from the start.
    loadLogConfig(defaultLogConfigPath());
    if (!options.dataDir.isEmpty())
        setLogBaseDir(absoluteFolder(options.dataDir));

    // The gallery path bypasses single-instance handling, settings and data entirely, and deletes
    // its window after the loop ends.
    if (options.gallery) {
        loadGermanTranslations(app);
        QWidget* gallery = showControlGallery();
        const int rc = QApplication::exec();
        delete gallery;
        return rc;
    }

    SingleInstance single;
    // When the instance cannot be claimed this run ends at once with exit code 0.
    if (!single.claim())
        return 0;

    LogNewFile(QStringLiteral("Start Krumenwart"));
    loadGermanTranslations(app);
    CreateHilfslisten();
    int rc = 0;
    {
        // Declared first, released last: plug-in libraries go after the main window is gone.
        PluginLoader plugins;
        tGesamt_Schlagdaten store;
        THaupt haupt;
        haupt.setStore(&store);
        // Saving is tied to the main window closing rather than to the end of exec, so
        // CloseProgram runs while haupt and its state still exist.
        haupt.setCloseHandler([&haupt] { CloseProgram(haupt); });
        // A further program start signals this instance, which restores the window from minimized
        // and brings it to the front.
        QObject::connect(&single, &SingleInstance::raiseRequested, &haupt, [&haupt] {
            LogCall(QStringLiteral("Zweiter Programmstart: Fenster nach vorn geholt"));
            if (haupt.isMinimized())
                haupt.showNormal();
            haupt.raise();
            haupt.activateWindow();
        });
        StartProgram(haupt, store, options);
        // Calculator and notes exist from the start, hidden until called.
        haupt.runMenuId(QStringLiteral("werkzeugfenster"));
        LinkExterne(haupt, plugins);
        rc = QApplication::exec();
    }
    // Runs after the block, so the window, store and plug-ins are destroyed before the settings
    // store is closed and the log configuration saved.
    closeSettingsStore();
    saveLogConfig(defaultLogConfigPath());
    return rc;
}

} // namespace kw
