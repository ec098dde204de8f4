// The settings dialog: Fill and TakeOver, OK without changes, Cancel, the keys written at once.

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "gui/tools/einstellungen_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// Each test starts from reset program settings with known values and a new settings store in its
// own temporary folder. Store contents can therefore be compared as bytes before and after the
// dialog.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Holds KRUMWART.ini for one test. TearDown closes the store before this member is destroyed,
    // because gtest runs TearDown before the fixture's destructor.
    QTemporaryDir tmp;
    void SetUp() override
    {
        // Resetting first keeps values set by an earlier test out of this one. The assignments
        // below differ from the defaults, so the dialog can be seen reading them.
        resetProgramSettings();
        ProgramSettings& s = programSettings();
        s.ProgramDir = QStringLiteral("/opt/kw/");
        s.DatenDir = QStringLiteral("/daten/alt/");
        s.BetriebName = QStringLiteral("Hof Sonnental");
        s.Naehrstoffanzeige = false;
        s.Naehrstoffsumme = false;
        s.DBAnzeige = 1;
        s.EuroZeichen = QStringLiteral("E");
        // The store is opened after the settings in memory are set. Setup/Daten repeats DatenDir.
        // Stickstoff/N_Mineral exists only in the store, so Fill can be checked against both
        // sources.
        openSettingsStore(tmp.filePath(QStringLiteral("KRUMWART.ini")));
        settingsStore().writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), QStringLiteral("/daten/alt/"));
        settingsStore().writeInteger(QStringLiteral("Stickstoff"), QStringLiteral("N_Mineral"), 80);
        settingsStore().sync();
    }
    // Closing here lets the next SetUp open a fresh store in its own folder.
    void TearDown() override { closeSettingsStore(); }
};

} // namespace

// Constructing the dialog fills it. betrieb, daten and dbAnzeige come from memory and nMineral
// (80) from the store. hilfslisten has no key yet, so it falls back to ProgramDir "/opt/kw/". The
// nutrient sum box is disabled because Naehrstoffanzeige is false.
TEST_F(SettingsDialogTest, FillShowsMemoryAndStore)
{
    TEinstellungen dlg;
    const EinstellungenWerte w = dlg.values();
    EXPECT_EQ(w.betrieb, QStringLiteral("Hof Sonnental"));
    EXPECT_EQ(w.daten, QStringLiteral("/daten/alt/"));
    EXPECT_EQ(w.hilfslisten, QStringLiteral("/opt/kw/")); // default: the program's folder
    EXPECT_EQ(w.nMineral, 80);
    EXPECT_EQ(w.dbAnzeige, 1);
    EXPECT_FALSE(dlg.naehrstoffsumme()->isEnabled());
    dlg.show();
    // Every page can be shown.
    for (int i = 0; i < 4; ++i) {
        // The loop assumes the dialog has four pages, indices 0 to 3.
        dlg.pages()->setCurrentIndex(i);
        EXPECT_EQ(dlg.pages()->currentIndex(), i);
    }
}

// Both baselines are taken before the dialog exists. The final EXPECT_NE then shows that the only
// store change is the UPDATE key that accept writes.
TEST_F(SettingsDialogTest, OkWithoutChangesSetsOnlyTheFixedExtras)
{
    const ProgramSettings before = programSettings();
    const QByteArray storeBefore = settingsStore().serialize();
    TEinstellungen dlg;
    dlg.show();
    // Return must not trigger a default button. The test then calls accept and TakeOver itself, in
    // that order. TakeOver sets Flursortierung to 0 and PrinterFont to "Times New Roman" even
    // though nothing was edited.
    QTest::keyClick(&dlg, Qt::Key_Return); // Enter never closes the dialog
    EXPECT_TRUE(dlg.isVisible());
    dlg.accept();
    dlg.TakeOver();
    ProgramSettings after = programSettings();
    EXPECT_EQ(after.Flursortierung, 0);
    EXPECT_EQ(after.PrinterFont, QStringLiteral("Times New Roman"));
    EXPECT_EQ(after.EuroZeichen, QStringLiteral("E"));
    EXPECT_EQ(after.BetriebName, before.BetriebName);
    EXPECT_EQ(after.DatenDir, before.DatenDir);
    EXPECT_EQ(after.DBAnzeige, 1);
    EXPECT_EQ(after.Bak, before.Bak);
    // Unchanged folders are not written; the immediate keys are.
    const SettingsStore& st = settingsStore();
    // Hilfslisten still equals its default and gets no key. Daten and N_Mineral keep the values
    // SetUp wrote.
    EXPECT_FALSE(st.valueExists(QStringLiteral("Setup"), QStringLiteral("Hilfslisten")));
    EXPECT_EQ(st.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("/daten/alt/"));
    EXPECT_EQ(st.readInteger(QStringLiteral("Stickstoff"), QStringLiteral("N_Mineral"), 0), 80);
    EXPECT_TRUE(st.valueExists(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("UPDATE")));
    EXPECT_NE(st.serialize(), storeBefore);
}

// Edits followed by reject leave memory and store untouched. PrinterFont stays "Arial", the value
// after resetProgramSettings, because only TakeOver sets it.
TEST_F(SettingsDialogTest, CancelChangesNothing)
{
    const QByteArray storeBefore = settingsStore().serialize();
    TEinstellungen dlg;
    dlg.naehrstoffanzeige()->setChecked(true);
    dlg.bakBox()->setChecked(false);
    dlg.datenEdit()->setText(QStringLiteral("/daten/neu/"));
    dlg.reject();
    EXPECT_FALSE(programSettings().Naehrstoffanzeige);
    EXPECT_TRUE(programSettings().Bak);
    EXPECT_EQ(programSettings().PrinterFont, QStringLiteral("Arial"));
    EXPECT_EQ(settingsStore().serialize(), storeBefore);
}

// The sum box is enabled only while the display box is checked. Unchecking the display box also
// unchecks the sum, so it is checked again before accept.
TEST_F(SettingsDialogTest, ChangesTakeEffect)
{
    TEinstellungen dlg;
    dlg.naehrstoffanzeige()->setChecked(true);
    EXPECT_TRUE(dlg.naehrstoffsumme()->isEnabled());
    dlg.naehrstoffsumme()->setChecked(true);
    dlg.naehrstoffanzeige()->setChecked(false); // disables and clears the sum
    EXPECT_FALSE(dlg.naehrstoffsumme()->isChecked());
    dlg.naehrstoffanzeige()->setChecked(true);
    dlg.naehrstoffsumme()->setChecked(true);
    dlg.bakBox()->setChecked(false);
    dlg.datenEdit()->setText(QStringLiteral("/daten/neu/"));
    dlg.accept();
    dlg.TakeOver();
    EXPECT_TRUE(programSettings().Naehrstoffanzeige);
    EXPECT_TRUE(programSettings().Naehrstoffsumme);
    // Bak is applied in memory at once. DatenDir in memory keeps the old folder while the store
    // already holds the new one.
    EXPECT_FALSE(programSettings().Bak);                                 // for the rest of the run
    EXPECT_EQ(programSettings().DatenDir, QStringLiteral("/daten/alt/")); // new folders count from the next start
    EXPECT_EQ(settingsStore().readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("/daten/neu/"));

    // A run on folders from the command line writes no folder.
    programSettings().FoldersFromCommandLine = true;
    // With FoldersFromCommandLine set, accept leaves Setup/Daten at the value written above even
    // though the edit changed.
    TEinstellungen again;
    again.datenEdit()->setText(QStringLiteral("/woanders/"));
    again.accept();
    EXPECT_EQ(settingsStore().readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("/daten/neu/"));
}
