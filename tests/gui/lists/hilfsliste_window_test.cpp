// The master-data list windows: rows of copies, edit, insert, delete, activation, closing questions and
// the list file written back.

#include "lists_test_support.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/duenger_item.h"
#include "gui/lists/hilfsliste_dng.h"
#include "gui/lists/hilfsliste_mas.h"
#include "gui/lists/hilfsliste_psm.h"
#include "gui/lists/hilfsliste_vrp.h"
#include "gui/lists/hilfslisten_fenster.h"
#include "gui/lists/verpaechter_item.h"
#include "gui/shell/haupt.h"
#include "report/grid_report.h"
#include "report/table_data.h"
#include "gui/shell/grid_basis.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

namespace kw {
namespace {

// Fixture for one fertiliser list window on a three-entry list that is saved to dir() first; close
// questions and error messages go into the recording lambdas, and fileBefore shows whether a later
// save touched the file.
class HilfslisteWindow : public test::HilfslistenFolder {
protected:
    void SetUp() override
    {
        // The base setup runs before anything here calls dir().
        HilfslistenFolder::SetUp();
        for (const char* n : {"KAS", "Harnstoff", "Kali"}) {
            auto e = std::make_unique<toDNG>();
            e->setName(QString::fromLatin1(n));
            e->setAktiv(true);
            // The first content of every entry is 10.0; the grid shows it in column 6 as " 10.0".
            e->setGehalte(0, 10.0);
            list.Add(std::move(e));
        }
        // An assert in SetUp stops the test if the starting file cannot be written.
        ASSERT_TRUE(list.Save(dir()));
        fileBefore = fileBytes();
    }
    QByteArray fileBytes() const
    {
        QFile f(QDir(dir()).filePath(QStringLiteral("Duengemittel.dat")));
        // An unreadable or missing file gives an empty array, so it never matches non-empty saved
        // bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<THilfslisteDNG> open()
    {
        // The window works on the fixture's list, not a global one, and shows copies of its
        // entries; the list changes only when a save succeeds.
        auto w = std::make_unique<THilfslisteDNG>(nullptr, &list, dir());
        // Each close question is recorded and answered with nextAnswer, so a test must set it
        // before a close that will ask.
        w->setCloseQuestion([this](QWidget*, const QString& q) {
            questions << q;
            return nextAnswer;
        });
        w->setErrorMessage([this](QWidget*, const QString& t) { errors << t; });
        return w;
    }
    // The dialog sets the name and confirms (or cancels).
    static THilfslisteBase::DialogRunner nameRunner(const QString& name, bool ok = true)
    {
        // Stands in for exec(): the dialog is never shown, the name is set and the result returned
        // directly; the reference cast throws std::bad_cast if the dialog is of another kind.
        return [name, ok](QDialog& d) {
            auto& dlg = dynamic_cast<THilfDuengerItem&>(d);
            dlg.NameEdit()->setText(name);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    QStringList names(const THilfslisteBase& w) const
    {
        QStringList out;
        // Row 0 is the heading, so rows start at 1; the empty entry row ">" is always the last
        // name returned.
        for (int r = 1; r < w.Grid()->RowCount(); ++r)
            out << w.Grid()->Cells(1, r);
        return out;
    }

    toDuengerListe list;
    QByteArray fileBefore;
    QStringList questions;
    QStringList errors;
    // Cancel by default, so an unexpected question keeps the window open instead of saving.
    QMessageBox::StandardButton nextAnswer = QMessageBox::Cancel;
};

TEST_F(HilfslisteWindow, OpensWithCopiesAndEmptyEntryRow)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Liste D\u00FCngemittel"));
    EXPECT_EQ(names(*w), (QStringList{"KAS", "Harnstoff", "Kali", ">"}));
    EXPECT_EQ(w->Grid()->Cells(0, 1), QStringLiteral("(X)"));
    // Three entries plus the heading put the cursor on row 4, the empty entry row.
    EXPECT_EQ(w->Grid()->Row(), 4);
    EXPECT_NE(w->RowEntry(1), list.at(0)); // a copy, not the list's entry
    EXPECT_EQ(w->Grid()->Cells(6, 1), QStringLiteral(" 10.0"));
    // Opening and closing without changes asks nothing.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(HilfslisteWindow, InsertEditDeactivateAndCloseWithYesWritesTheFile)
{
    auto w = open();
    // Insert at row 2: the new row takes the place, the others move down.
    w->Grid()->SetRow(2);
    w->setDialogRunner(nameRunner(QStringLiteral("Neu")));
    w->Zeile_einfuegen();
    EXPECT_EQ(names(*w), (QStringList{"KAS", "Neu", "Harnstoff", "Kali", ">"}));
    // Edit row 1 with Enter.
    w->Grid()->SetRow(1);
    w->setDialogRunner(nameRunner(QStringLiteral("KAS 27")));
    QTest::keyClick(w->Grid(), Qt::Key_Return);
    EXPECT_EQ(w->Grid()->Cells(1, 1), QStringLiteral("KAS 27"));
    // Deactivate the last entry; a new entry on the empty row goes above it.
    w->ToggleAktiv(4);
    EXPECT_EQ(w->Grid()->Cells(0, 4), QStringLiteral("(  )"));
    // The last row is the entry row; editing it adds a new entry instead of changing one.
    w->Grid()->SetRow(w->Grid()->RowCount() - 1);
    w->setDialogRunner(nameRunner(QStringLiteral("Letzter")));
    EXPECT_TRUE(w->EditRow());
    EXPECT_EQ(names(*w).last(), QStringLiteral(">"));
    EXPECT_EQ(list.Count(), 3); // the master list is untouched so far
    EXPECT_TRUE(w->hasUnsavedChanges());

    // Cancel keeps the window open and changes nothing.
    nextAnswer = QMessageBox::Cancel;
    // Cancel makes close() return false and writes nothing; the question is still recorded, which
    // is why two questions are counted below.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(fileBytes(), fileBefore);
    nextAnswer = QMessageBox::Yes;
    EXPECT_TRUE(w->close());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.at(0), QStringLiteral("\u00C4nderungen in die D\u00FCngemittelliste \u00FCbernehmen?"));

    // Five entries in grid order: KAS 27, Neu, Harnstoff, Kali (index 3, inactive), Letzter.
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.at(0)->Name(), QStringLiteral("KAS 27"));
    EXPECT_EQ(list.at(1)->Name(), QStringLiteral("Neu"));
    EXPECT_FALSE(list.at(3)->Aktiv());
    EXPECT_EQ(list.at(4)->Name(), QStringLiteral("Letzter"));
    EXPECT_FALSE(list.Changed());
    // The file holds exactly the list's serialised bytes, and reading it back into a new list
    // gives the same bytes.
    EXPECT_EQ(fileBytes(), list.ToFileBytes());
    toDuengerListe reread;
    EXPECT_TRUE(reread.Load(dir()));
    EXPECT_EQ(reread.ToFileBytes(), list.ToFileBytes());
}

TEST_F(HilfslisteWindow, DeleteThenNoLeavesListAndFile)
{
    auto w = open();
    w->Grid()->SetRow(2);
    // The Delete key removes row 2, Harnstoff, from the window's copies only.
    QTest::keyClick(w->Grid(), Qt::Key_Delete);
    EXPECT_EQ(names(*w), (QStringList{"KAS", "Kali", ">"}));
    nextAnswer = QMessageBox::No;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.Changed());
    // Answering No closes the window but leaves the list unchanged and the file as it was.
    EXPECT_EQ(fileBytes(), fileBefore);
}

TEST_F(HilfslisteWindow, DeleteThenYesSavesWithoutTheEntry)
{
    auto w = open();
    w->Grid()->SetRow(1);
    w->Zeile_entfernen();
    // Deleting on the empty entry row does nothing.
    w->Grid()->SetRow(w->Grid()->RowCount() - 1);
    // On the entry row there is no entry, so this second call removes nothing and the saved list
    // keeps two entries.
    w->Zeile_entfernen();
    nextAnswer = QMessageBox::Yes;
    EXPECT_TRUE(w->close());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.at(0)->Name(), QStringLiteral("Harnstoff"));
    EXPECT_EQ(fileBytes().size(), 6 + 2 * 494);
}

TEST_F(HilfslisteWindow, InsertCancelledLeavesGridUnchanged)
{
    auto w = open();
    w->Grid()->SetRow(2);
    w->setDialogRunner(nameRunner(QStringLiteral("X"), false));
    // The Insert key opens the dialog; a rejected dialog adds no row and leaves the window
    // unmodified, so closing asks nothing.
    QTest::keyClick(w->Grid(), Qt::Key_Insert);
    EXPECT_EQ(names(*w), (QStringList{"KAS", "Harnstoff", "Kali", ">"}));
    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(HilfslisteWindow, ToggleTwiceStillAsksAndAllOnOff)
{
    auto w = open();
    w->ToggleAktiv(1);
    // Toggling back to the first state still counts as a change: the close below asks once.
    w->ToggleAktiv(1);
    EXPECT_TRUE(w->RowEntry(1)->Aktiv());
    // Switches every entry row, rows 1 to 3, off; the entry row has no marker to change.
    w->AlleAktivieren(false);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(w->Grid()->Cells(0, r), QStringLiteral("(  )"));
    w->AlleAktivieren(true);
    nextAnswer = QMessageBox::No;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(HilfslisteWindow, HeadingSortKeepsTheEntryRowLastAndRowsAreWrittenInGridOrder)
{
    list.at(0)->setGehalte(0, 100.0); // KAS
    list.at(1)->setGehalte(0, 46.0);  // Harnstoff
    list.at(2)->setGehalte(0, 9.5);   // Kali
    auto w = open();
    // Sorting by N compares values, 9.5 < 46 < 100, giving Kali, Harnstoff, KAS.
    w->Grid()->HeadSort(6); // N, by value
    EXPECT_EQ(names(*w), (QStringList{"Kali", "Harnstoff", "KAS", ">"}));
    // By name KAS comes before Kali: at the second letter 'A' (65) sorts before 'a' (97), so the
    // comparison is case-sensitive.
    w->Grid()->HeadSort(1);
    EXPECT_EQ(names(*w), (QStringList{"Harnstoff", "KAS", "Kali", ">"}));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(w->RowEntry(r)->Name(), w->Grid()->Cells(1, r));
    // The entry row has no entry behind it, while the sorted rows still map to the matching
    // entries.
    EXPECT_EQ(w->RowEntry(4), nullptr);
    // After the name sort row 3 is Kali; the save writes the grid order, so Kali ends at index 2,
    // inactive.
    w->ToggleAktiv(3);
    nextAnswer = QMessageBox::Yes;
    EXPECT_TRUE(w->close());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.at(0)->Name(), QStringLiteral("Harnstoff"));
    EXPECT_EQ(list.at(2)->Name(), QStringLiteral("Kali"));
    EXPECT_FALSE(list.at(2)->Aktiv());
}

TEST_F(HilfslisteWindow, ClickInColumnZeroTogglesAndEscapeCloses)
{
    auto w = open();
    w->resize(900, 300);
    test::showActive(*w);
    const QRect cell = w->Grid()->CellRect(0, 2);
    ASSERT_TRUE(cell.isValid());
    // A click on the column-0 cell of row 2 toggles Harnstoff off without a dialog.
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w->RowEntry(2)->Aktiv());
    EXPECT_EQ(w->Grid()->Cells(0, 2), QStringLiteral("(  )"));
    // A click elsewhere in the row only selects it.
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, w->Grid()->CellRect(1, 1).center());
    EXPECT_TRUE(w->RowEntry(1)->Aktiv());
    nextAnswer = QMessageBox::No;
    // Escape closes the window through the same question; No keeps the file as it was.
    QTest::keyClick(w->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(fileBytes(), fileBefore);
}

TEST_F(HilfslisteWindow, DoubleClickEditsAndPopupMenuActs)
{
    auto w = open();
    w->resize(900, 300);
    test::showActive(*w);
    int runs = 0;
    w->setDialogRunner([&runs](QDialog& d) {
        ++runs;
        EXPECT_EQ(dynamic_cast<THilfDuengerItem&>(d).NameEdit()->text(), QStringLiteral("Harnstoff"));
        return int(QDialog::Rejected);
    });
    // A double click on row 2 opens the dialog with Harnstoff; the runner rejects, so nothing
    // changes.
    QTest::mouseDClick(w->Grid()->viewport(), Qt::LeftButton, {}, w->Grid()->CellRect(1, 2).center());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(w->Modified()); // cancelled

    QStringList texts;
    for (QAction* a : w->PopupMenu()->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Einf\u00FCgen"), QStringLiteral("L\u00F6schen"),
                                  QStringLiteral("Alle aktivieren"), QStringLiteral("Alle deaktivieren"),
                                  QStringLiteral("Als CSV-Datei speichern..."), QStringLiteral("Als PDF-Datei speichern...")}));
    // Finds an action by its text and gives nullptr if none matches.
    const auto action = [&w](const QString& text) {
        for (QAction* a : w->PopupMenu()->actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction*>(nullptr);
    };

    // the shown list as a CSV file for the adviser
    QTemporaryDir out;
    const QString csvPath = out.filePath(QStringLiteral("duenger.csv"));
    // The chooser returns the temporary path without asking and is restored at once, so later code
    // gets the previous chooser.
    const SaveFileChooser oldChooser = setSaveFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
        return csvPath;
    });
    action(QStringLiteral("Als CSV-Datei speichern..."))->trigger();
    setSaveFileChooser(oldChooser);
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The CSV starts with the UTF-8 byte order mark and uses ';' between fields.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("Harnstoff"));
    EXPECT_TRUE(bytes.contains(';'));

    action(QStringLiteral("Alle deaktivieren"))->trigger();
    EXPECT_FALSE(w->RowEntry(3)->Aktiv());
    w->Grid()->SetRow(1);
    // The index counts separators too, so this relies on Einfügen and Löschen being the first two
    // actions; row 1, KAS, is removed.
    w->PopupMenu()->actions().at(1)->trigger(); // Löschen
    EXPECT_EQ(names(*w), (QStringList{"Harnstoff", "Kali", ">"}));
    nextAnswer = QMessageBox::No;
    EXPECT_TRUE(w->close());
}

TEST_F(HilfslisteWindow, FailedSaveSaysSoAndKeepsTheChanges)
{
    // A folder that cannot exist: a plain file stands where it would be.
    const QString blocker = QDir(dir()).filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // blocker is a plain file, so the folder blocker/sub cannot be made and every save into it
    // fails.
    auto w = std::make_unique<THilfslisteDNG>(nullptr, &list, blocker + QStringLiteral("/sub"));
    w->setErrorMessage([this](QWidget*, const QString& t) { errors << t; });
    w->setCloseQuestion([](QWidget*, const QString&) { return QMessageBox::Yes; });
    w->Grid()->SetRow(1);
    w->Zeile_entfernen();
    // A failed save reports one error containing "konnte nicht gespeichert werden", keeps the
    // window modified and keeps the two remaining rows.
    EXPECT_FALSE(w->saveDocument());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).contains(QStringLiteral("konnte nicht gespeichert werden")));
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->EntryRowCount(), 2);
    // The master list is as it was until a save succeeds.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.at(0)->Name(), QStringLiteral("KAS"));
    EXPECT_FALSE(list.Changed());
    // Yes on closing tries again, fails again, and the window stays.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(errors.size(), 2);
    w->setCloseQuestion([](QWidget*, const QString&) { return QMessageBox::No; });
    // With No the window closes without saving.
    EXPECT_TRUE(w->close());
}

TEST_F(HilfslisteWindow, PrintTableAndMachineCells)
{
    auto m = std::make_unique<toMAS>(hMaschine);
    m->setMaschine(QStringLiteral("Drille"));
    m->setMaschKostenStd(45.0);
    m->setSchlepper(QStringLiteral("Fendt"));
    m->setSchlepperKostenStd(20.0);
    m->setMaschBesitzer(bLohnunternehmer);
    MaschinenListe().Add(std::move(m));
    auto sp = std::make_unique<toMAS>(hMaschine);
    sp->setMaschine(QStringLiteral("Haecksler"));
    sp->setMaschKostenHa(120.0);
    sp->setSchlepperzuordnung(szSelbstfahrend);
    sp->setSchlepper(QStringLiteral("bleibt leer"));
    MaschinenListe().Add(std::move(sp));
    // With a null list pointer the window shows MaschinenListe(), filled above with two machines.
    THilfslisteMAS w(nullptr, nullptr, dir());
    const TableData t = w.Table();
    ASSERT_EQ(t.rows.size(), 2);
    const QString euro = CurrencySymbolOf(wEuro);
    // The first machine was never set active, so its marker is "(  )"; hourly costs show the
    // currency symbol with "/h ".
    EXPECT_EQ(t.rows.at(0), (QStringList{QStringLiteral("(  )"), QStringLiteral("Drille"), QStringLiteral("L"),
                                         QStringLiteral(" 45.00"), euro + QStringLiteral("/h "), QStringLiteral("Fendt"),
                                         QStringLiteral("E"), QStringLiteral(" 20.00")}));
    // A self-propelled machine leaves the tractor cell empty although a tractor name was set, and
    // its per-hectare cost shows "/ha".
    EXPECT_EQ(t.rows.at(1).value(5), QString());
    EXPECT_EQ(t.rows.at(1).value(4), euro + QStringLiteral("/ha"));
    EXPECT_EQ(t.headers.size(), 8);
}

TEST_F(HilfslisteWindow, GridReportShowsTheShownColumnsOfTheEntryRows)
{
    list.at(1)->setAktiv(false);
    auto w = open();
    const TableData t = w->Table();
    // The table has one row per entry; the empty entry row is left out.
    ASSERT_EQ(t.rows.size(), 3); // not the empty entry row
    EXPECT_EQ(t.rows.at(1).value(0), QStringLiteral("(  )"));
    EXPECT_EQ(TFrGridReport3::layoutFor(t.columnCount()), TFrGridReport3::kLayoutLandscape);
    const QString pdf = QDir(dir()).filePath(QStringLiteral("liste.pdf"));
    QString why;
    ASSERT_TRUE(printTableToPdf(t, w->Caption(), pdf, &why)) << why.toStdString();
    QProcess p;
    // Needs the pdftotext program; its text output is searched for the caption, names, a heading
    // and a value.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"Liste D\xC3\xBCngemittel", "Harnsto", "Kali", "P2O5", "10.0"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // Products: the hidden columns stay out of the print; fewer than 7 shown, still 8 in the grid.
    auto psm = std::make_unique<tOPSM>();
    psm->setName(QStringLiteral("Mittel A"));
    psm->setWirkstoffe(QStringLiteral("geheimer Wirkstoff"));
    PflanzenschutzListe().Add(std::move(psm));
    THilfslistePSM pw(nullptr, nullptr, dir());
    const TableData pt = pw.Table();
    // Column 6 of the product list has width 0 and is kept out of the print, as the missing
    // Wirkstoffe text shows.
    EXPECT_EQ(pt.widths.value(6), 0);
    ASSERT_TRUE(printTableToPdf(pt, pw.Caption(), pdf, &why));
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString ptext = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(ptext.contains(QStringLiteral("Mittel A")));
    EXPECT_FALSE(ptext.contains(QStringLiteral("geheimer")));
}

TEST_F(HilfslisteWindow, LessorAsksWithItsCaption)
{
    auto v = std::make_unique<toVRP>();
    v->setName(QStringLiteral("Huber"));
    v->setModus(4);
    v->setBank(QStringLiteral("Raiba"));
    VerpaechterListe().Add(std::move(v));
    // Clearing the changed flag means only the edit below counts as a change.
    VerpaechterListe().SetChanged(false);
    THilfsListeVRP w(nullptr, nullptr, dir());
    EXPECT_EQ(w.Grid()->Cells(7, 1), QStringLiteral("\u00DCberw."));
    EXPECT_EQ(w.Grid()->Cells(8, 1), QStringLiteral("Raiba"));
    QStringList asked;
    w.setCloseQuestion([&asked](QWidget*, const QString& q) {
        asked << q;
        return QMessageBox::Yes;
    });
    w.setDialogRunner([](QDialog& d) {
        dynamic_cast<TVerpaechterItem&>(d).NameEdit()->setText(QStringLiteral("Maier"));
        return int(QDialog::Accepted);
    });
    w.Grid()->SetRow(1);
    EXPECT_TRUE(w.EditRow());
    EXPECT_TRUE(w.close());
    // The question uses the lessor list's caption: no article and no question mark, unlike the
    // fertiliser list's.
    EXPECT_EQ(asked, QStringList{QStringLiteral("\u00C4nderungen in Verp\u00E4chter \u00FCbernehmen")});
    EXPECT_EQ(VerpaechterListe().at(0)->Name(), QStringLiteral("Maier"));
    // Yes saves the lessor list as Verpaechter.dat in dir().
    EXPECT_TRUE(QFile::exists(QDir(dir()).filePath(QStringLiteral("Verpaechter.dat"))));
}

TEST_F(HilfslisteWindow, MenuOpensOncePerCaption)
{
    registerHilfslistenWindows();
    EXPECT_TRUE(THaupt::hasOpener(QStringLiteral("liste.duengemittel")));
    THaupt haupt;
    THilfslisteBase* a = openHilfsliste(haupt, HilfslistenFenster::Duenger);
    // A second open of the same list brings the existing window forward instead of making another.
    THilfslisteBase* b = openHilfsliste(haupt, HilfslistenFenster::Duenger);
    EXPECT_EQ(a, b);
    THilfslisteBase* c = openHilfsliste(haupt, HilfslistenFenster::Schlepper);
    EXPECT_NE(a, c);
    // Two different lists give exactly two sub-windows.
    EXPECT_EQ(haupt.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(haupt.mdiArea()->subWindowList().at(0)->windowTitle(), QStringLiteral("Liste D\u00FCngemittel"));
    // All sub-windows are closed before haupt goes out of scope.
    haupt.mdiArea()->closeAllSubWindows();
}

} // namespace
} // namespace kw
