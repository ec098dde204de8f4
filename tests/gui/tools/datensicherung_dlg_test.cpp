// The backup dialog: list and marks, "Alle", a backup that stores the time and the folder, a restore that
// closes the windows first and re-reads the data afterwards.

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "gui/tools/datensicherung_dlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// The file is flushed before the time is set so the buffered bytes are already written. Written at
// close, they would change the modification time again.
void put(const QString& path, const QByteArray& data, const QDateTime& mtime)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.flush();
    f.setFileTime(mtime, QFileDevice::FileModificationTime);
}

// "daten" serves as both the data and the list folder, and "stick" is the backup target named in
// the settings. All messages are recorded and answered Ok.
class BackupDialogTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString daten, stick;
    QStringList messages;
    void SetUp() override
    {
        resetProgramSettings();
        daten = tmp.filePath(QStringLiteral("daten/"));
        stick = tmp.filePath(QStringLiteral("stick/"));
        QDir().mkpath(daten);
        QDir().mkpath(stick);
        programSettings().DatenDir = daten;
        programSettings().HilfslistenDir = daten;
        // A fixed old LastBackup lets the backup test see it replaced and the restore test see it
        // kept.
        programSettings().LastBackup = QStringLiteral("01.01.23 00:00:00");
        openSettingsStore(tmp.filePath(QStringLiteral("KRUMWART.ini")));
        settingsStore().writeString(QStringLiteral("Einstellungen"), QStringLiteral("SicherungsPfad"), stick);
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
        // The 2005 file is newer than LastBackup and the 2004 file older. That is why the first is
        // listed checked and the second unchecked.
        put(daten + "Schlaege2005.dat", "S2005", QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        put(daten + "Schlaege2004.dat", "S2004", QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
    }
    void TearDown() override
    {
        setUserMessageHandler({});
        closeSettingsStore();
    }
};

} // namespace

TEST_F(BackupDialogTest, BackupMarksChangedFilesAndStoresTimeAndFolder)
{
    TDatensicherung dlg;
    dlg.show();
    // Opening the dialog also saves the master files, such as SonstigesV5, so at least three files
    // appear.
    const int count = dlg.fileList()->count(); // two years and the master files saved on opening
    ASSERT_GE(count, 3);
    bool masterListed = false;
    for (const SicherungsDatei& d : dlg.model().Dateien)
        masterListed = masterListed || d.Name == QLatin1String("SonstigesV5");
    EXPECT_TRUE(masterListed);
    EXPECT_TRUE(dlg.fileList()->item(0)->text().startsWith(QStringLiteral("Schlaege2005.dat")));
    EXPECT_EQ(dlg.fileList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.fileList()->item(1)->checkState(), Qt::Unchecked);

    QTest::mouseClick(dlg.alleBox(), Qt::LeftButton);
    for (int i = 0; i < dlg.fileList()->count(); ++i)
        EXPECT_EQ(dlg.fileList()->item(i)->checkState(), Qt::Checked);
    // Unchecking one entry clears "Alle" and the Markiert flag in the model as well.
    dlg.fileList()->item(1)->setCheckState(Qt::Unchecked); // a click in the list unchecks "Alle"
    EXPECT_FALSE(dlg.alleBox()->isChecked());
    EXPECT_FALSE(dlg.model().Dateien[1].Markiert);

    // Start copies only the marked files: all but Schlaege2004.dat, which gives the count - 1 in
    // the message. LastBackup becomes a two-digit date and time. The folder is read back with
    // different letter case from the write in SetUp, so the lookup is expected to ignore case.
    QTest::mouseClick(dlg.startButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(stick + "Schlaege2005.dat"));
    EXPECT_FALSE(QFile::exists(stick + "Schlaege2004.dat"));
    EXPECT_EQ(messages.last(), QStringLiteral("Datensicherung abgeschlossen. %1 Dateien wurden \u00FCbertragen.").arg(count - 1));
    EXPECT_TRUE(programSettings().LastBackup.contains(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));
    EXPECT_EQ(settingsStore().readString(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("Sicherungspfad")), stick);
}

// The stick holds a newer copy of the 2005 file. Restore mode lists it unchecked until it is
// ticked.
TEST_F(BackupDialogTest, RestoreClosesWindowsFirstAndReloadsAfterwards)
{
    put(stick + "Schlaege2005.dat", "gesichert", QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    TDatensicherung dlg;
    QStringList steps;
    bool windowsClosed = false;
    dlg.setBeforeRestore([&] {
        steps << "schliessen";
        return windowsClosed;
    });
    dlg.setAfterRestore([&] { steps << "neu einlesen"; });
    dlg.setReplaceHandler([&](const QString&) {
        steps << "frage";
        return ReplaceAnswer::Yes;
    });
    QTest::mouseClick(dlg.restoreButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.fileList()->count(), 1);
    EXPECT_EQ(dlg.fileList()->item(0)->checkState(), Qt::Unchecked);
    dlg.fileList()->item(0)->setCheckState(Qt::Checked);

    // A window that stays open stops the restore before anything is copied.
    dlg.Start();
    EXPECT_EQ(steps, QStringList{"schliessen"});
    QFile f(daten + "Schlaege2005.dat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("S2005"));
    f.close();

    windowsClosed = true;
    steps.clear();
    // Once the windows close, the order is: close, ask about replacing, copy, then re-read. The
    // old file is kept as Schlaege2005.~at.
    dlg.Start();
    EXPECT_EQ(steps, (QStringList{"schliessen", "frage", "neu einlesen"}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("gesichert"));
    EXPECT_TRUE(QFile::exists(daten + "Schlaege2005.~at"));
    EXPECT_EQ(programSettings().LastBackup, QStringLiteral("01.01.23 00:00:00")); // a restore is no backup
}
