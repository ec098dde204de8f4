/*
 * Tests StartProgram and CloseProgram against a temporary data folder and ini file: which harvest
 * year is shown, which folders the program settings point to, how an empty or unreadable folder is
 * handled, and what is written back on close. Each test links a tGesamt_Schlagdaten store to a
 * THaupt window with setStore before starting. The fixture resets the global program settings
 * before and after each test, records message texts and answers No to all of them, and closes any
 * modal dialog every 50 ms, so start-up never waits for input.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/lists/demo_lists.h"
#include "core/lists/fertiliser_entry.h"
#include "core/lists/hilfslisten.h"
#include "core/store/demo_farm.h"
#include "core/store/multi_year_store.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"
#include "gui/shell/startup.h"

using namespace kw;

namespace {
class StartProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program settings are global, so values from an earlier test would otherwise carry over.
        resetProgramSettings();
        data = dir.filePath(QStringLiteral("Daten"));
        QDir().mkpath(data);
        // The ini file lies in a config subfolder of the temporary folder, which the last test of
        // this file reads back from disk.
        openSettingsStore(dir.filePath(QStringLiteral("config/KRUMWART.ini")));
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::No;
        });
        // Dialogs opened during start-up (the new-field dialog) are cancelled.
        closer.setInterval(50);
        // A repeating timer rather than a single shot, because dialogs can open at different
        // points of start-up.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        closer.start();
    }
    void TearDown() override
    {
        // The timer stops and the handler that captures this fixture is dropped before the store
        // closes and the settings are reset.
        closer.stop();
        setUserMessageHandler({});
        closeSettingsStore();
        setLogBaseDir(QString());
        resetProgramSettings();
    }
    // Writes the demo farm and the master lists into the same folder, so one folder serves as
    // both.
    void writeDemo()
    {
        QString err;
        ASSERT_TRUE(WriteDemoFarm(data, &err)) << err.toStdString();
        ASSERT_TRUE(WriteDemoHilfslisten(data, &err)) << err.toStdString();
    }
    QTemporaryDir dir;
    QString data;
    QStringList messages;
    QTimer closer;
};
} // namespace

TEST_F(StartProgramTest, ShowsTheStoredYearOfAFolderGivenForThisRun)
{
    writeDemo();
    // The stored year lies inside the demo range, so start-up shows it.
    settingsStore().writeInteger(QStringLiteral("Einstellungen"), QStringLiteral("ERNTEJAHR"), kDemoFirstYear + 1);
    StartOptions opt;
    // dataDir sets the folder for this run only; no lists folder is given, so the master data are
    // read from the same folder.
    opt.dataDir = data;
    tGesamt_Schlagdaten store;
    THaupt haupt;
    haupt.setStore(&store);
    StartProgram(haupt, store, opt);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(store.YearCount(), kDemoLastYear - kDemoFirstYear + 1);
    EXPECT_EQ(haupt.Erntejahr(), kDemoFirstYear + 1);
    // Both folders are kept with a trailing slash.
    EXPECT_EQ(programSettings().DatenDir, data + QLatin1Char('/'));
    EXPECT_EQ(programSettings().HilfslistenDir, data + QLatin1Char('/'));
    // The log file is created below the data folder.
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/Log/KRUMWART.log")));
    haupt.resize(1000, 640);
    QCoreApplication::processEvents();

    haupt.showYear(kDemoFirstYear + 2);
    CloseProgram(haupt);
    // A folder given for one run changes nothing in the stored settings, not even the year shown last.
    EXPECT_FALSE(settingsStore().valueExists(QStringLiteral("Setup"), QStringLiteral("Daten")));
    EXPECT_EQ(settingsStore().readInteger(QStringLiteral("Einstellungen"), QStringLiteral("ERNTEJAHR"), 0), kDemoFirstYear + 1);
}

TEST_F(StartProgramTest, UnknownYearFallsBackToTheNewestAndCloseWritesIt)
{
    writeDemo();
    // Here the folder comes from the stored settings (Setup/Daten) rather than from the options.
    settingsStore().writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), data);
    // The master data stay in the test's folder (the default is the program's folder).
    settingsStore().writeString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten"), data);
    // No demo year is 1999, so the newest stored year is shown instead.
    settingsStore().writeInteger(QStringLiteral("Einstellungen"), QStringLiteral("ERNTEJAHR"), 1999);
    tGesamt_Schlagdaten store;
    THaupt haupt;
    haupt.setStore(&store);
    StartProgram(haupt, store, StartOptions{});
    EXPECT_EQ(haupt.Erntejahr(), kDemoLastYear);
    EXPECT_EQ(programSettings().DatenDir, data + QLatin1Char('/'));
    CloseProgram(haupt);
    // A second store reads the file that closing wrote, so this checks what reached disk.
    SettingsStore onDisk(dir.filePath(QStringLiteral("config/KRUMWART.ini")));
    // Section and key differ in case from how they were written, and the stored year is still
    // found.
    EXPECT_EQ(onDisk.readInteger(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("erntejahr"), 0), kDemoLastYear);
    // Closing also writes further settings in their stored text form.
    EXPECT_EQ(onDisk.readString(QStringLiteral("Einstellungen"), QStringLiteral("DM/EURO")), QStringLiteral("  1.955830"));
}

TEST_F(StartProgramTest, EmptyFolderSaysSoAndDisablesFieldCommands)
{
    // Nothing is written to the folder, so start-up finds no field data.
    StartOptions opt;
    opt.dataDir = data;
    tGesamt_Schlagdaten store;
    THaupt haupt;
    haupt.setStore(&store);
    StartProgram(haupt, store, opt);
    EXPECT_TRUE(messages.contains(QStringLiteral("Es wurden keine Schlagdaten gefunden")))
        << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(store.YearCount(), 0);
    // With no years loaded the command that opens a field is disabled.
    EXPECT_FALSE(haupt.openFieldToolAction()->isEnabled());
}

TEST_F(StartProgramTest, UnreadableDataFolderIsReportedAndTheProgramStillStarts)
{
    // The stored data folder is a file: nothing can be read from it.
    const QString notAFolder = dir.filePath(QStringLiteral("Daten.txt"));
    // An empty file stands where the stored data folder should be.
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    settingsStore().writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), notAFolder);
    const QString lists = dir.filePath(QStringLiteral("Listen"));
    QDir().mkpath(lists);
    settingsStore().writeString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten"), lists);
    tGesamt_Schlagdaten store;
    THaupt haupt;
    haupt.setStore(&store);
    StartProgram(haupt, store, StartOptions{}); // the folder dialog that follows is cancelled
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Der Datenordner")));
    EXPECT_TRUE(messages.first().contains(QStringLiteral("kann nicht gelesen werden")));
    // The unreadable folder is reported on its own; the message about missing field data does not
    // follow.
    EXPECT_FALSE(messages.contains(QStringLiteral("Es wurden keine Schlagdaten gefunden")));
    EXPECT_EQ(store.YearCount(), 0);
    EXPECT_FALSE(haupt.openFieldToolAction()->isEnabled());
    EXPECT_FALSE(haupt.fieldList()->toggleButton()->isEnabled());
    // The field commands are disabled while the menu bar stays usable.
    EXPECT_TRUE(haupt.menuBar()->isEnabled());
    // The folder stays as it was for the next start.
    CloseProgram(haupt);
    // The stored path is not replaced by a fallback when the program closes.
    EXPECT_EQ(settingsStore().readString(QStringLiteral("Setup"), QStringLiteral("Daten")), notAFolder);
}

TEST_F(StartProgramTest, ClosingTheWindowSavesChangedMasterDataAndTheSettings)
{
    writeDemo();
    StartOptions opt;
    opt.dataDir = data;
    tGesamt_Schlagdaten store;
    THaupt haupt;
    haupt.setStore(&store);
    // Closing the window runs CloseProgram, which saves master data that are marked as changed.
    haupt.setCloseHandler([&haupt] { CloseProgram(haupt); });
    StartProgram(haupt, store, opt);
    const int before = Hilfslisten().Duenger.Count();
    auto entry = std::make_unique<toDNG>();
    entry->setName(QStringLiteral("Testdünger"));
    Hilfslisten().Duenger.Add(std::move(entry));
    // Without this mark the added entry is not treated as a change that needs saving.
    Hilfslisten().Duenger.SetChanged(true);
    EXPECT_TRUE(haupt.close());

    // A fresh THilfslisten loads from the folder, so the new entry must have been written to disk.
    THilfslisten reread;
    reread.Load(data);
    EXPECT_EQ(reread.Duenger.Count(), before + 1);
    EXPECT_GE(reread.Duenger.IndexOfName(QStringLiteral("Testdünger")), 0);
}
