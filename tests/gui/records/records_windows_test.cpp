// The windows of the records for the authorities, opened through the main window's menu on a small farm:
// rows shown, missing cells marked, the master-data dialog of a double-clicked missing cell and the row
// after its OK, the exports and the printout. With KW_SHOT_DIR set every window is saved there as a PNG.

#include "../../core/records/records_fixture.h"
#include "../shell/haupt_test_support.h"

#include "app/composition_root.h"
#include "core/lists/hilfslisten.h"
#include "gui/lists/frucht_item.h"
#include "gui/lists/pfs_item.h"
#include "gui/records/duenge_doku_fenster.h"
#include "gui/records/duev_jahr_fenster.h"
#include "gui/records/psm_aufzeichnung_fenster.h"
#include "gui/shell/grid_basis.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kw;
using namespace kw::testing;
using kw::test::RecordFarm;
using kw::test::tag;

namespace {

// Saves the widget only when KW_SHOT_DIR is set and not empty, as that directory plus "/", the
// given name and ".png"; without the variable every call does nothing.
void shot(QWidget* w, const char* name)
{
    if (qEnvironmentVariableIsEmpty("KW_SHOT_DIR"))
        return;
    // Pending events are handled first so that the picture shows the window after its latest
    // layout and paint, not a half-built state.
    QApplication::processEvents();
    w->grab().save(qEnvironmentVariable("KW_SHOT_DIR") + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Builds the farm for every test from scratch: master-data lists emptied, one user, two crops, one
// product, year 2025 with the fields Acker and Koppel, two plant-protection lines on Acker forming
// a tank mix, one on Koppel, and one fertiliser entry per field. The year is saved, the program
// windows are registered and the 2025 window is opened; the tests then reach the record windows
// only through menu ids.
class RecordWindows : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        // Every auxiliary list is cleared and marked unchanged, so that master data from an
        // earlier test cannot fill a cell that this farm leaves empty.
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
        PSMAnwender().Clear();
        // The single user sits at index 0, which psm() writes into every line; the herbicide row
        // then expects "Hans Meier".
        PSMAnwender().SetName(0, QStringLiteral("Hans Meier"));
        addCrop(QStringLiteral("Winterweizen"), QStringLiteral("TRZAW"));
        addCrop(QStringLiteral("Wintergerste"), QString()); // EPPO code not entered yet
        addProduct(QStringLiteral("Fungi A"), QStringLiteral("006789-00"));
        // "Herbi B" is not in the product list.
        TOSchlaege* y = addYear(2025, {{1, 1, "Acker", "Winterweizen", "", 4.0}, {2, 1, "Koppel", "Wintergerste", "", 2.5}});
        // The fields are taken in the order they were given to addYear, so acker is at(0) and
        // koppel is at(1).
        acker = y->at(0);
        koppel = y->at(1);
        // Acker gets two field blocks, which the plant-protection record joins into one cell as
        // "DEBBLI0000000001,DEBBLI0000000002".
        RecordFarm::block(*acker, QStringLiteral("DEBBLI0000000001"));
        RecordFarm::block(*acker, QStringLiteral("DEBBLI0000000002"));
        // Koppel has no parcel share: FLIK only as a note.
        psm(*acker, "Fungi A", tag(2025, 5, 10), 1.5, 0.3, 0);
        // Date 0 and line type 1 make this the tank-mix partner of the line above; the test
        // expects it dated 10.05.2025, the date of the Fungi A line on Acker.
        psm(*acker, "Herbi B", 0, 0.5, 0.3, 1); // tank mix partner
        psm(*koppel, "Fungi A", tag(2025, 4, 20), 1.0, 0.6, 0);
        // 3 dt of KAS with 27 in the first nutrient slot; the fertiliser record test expects 81.0
        // in its N column, 3 times 27.
        RecordFarm::duengung(*acker, QStringLiteral("KAS"), tag(2025, 3, 15), 3, eDt, 27, 27, 0, 0);
        RecordFarm::duengung(*koppel, QStringLiteral("Rindergülle"), tag(2025, 3, 20), 20, eM3, 0.4, 0.2, 0.15, 1);
        // ASSERT in SetUp ends SetUp at once when saving fails, so no window is opened on an
        // unsaved year.
        ASSERT_TRUE(store->SaveYear(2025));
        registerProgramWindows();
        openWindow(2025);
    }
    // The save-file chooser is reset first, because answerFile() installs a lambda that holds a
    // path inside this test's directory.
    void TearDown() override
    {
        setSaveFileChooser({});
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
        PSMAnwender().Clear();
        HauptFixture::TearDown();
    }
    static void addCrop(const QString& name, const QString& eppo)
    {
        auto c = std::make_unique<toFRT>();
        c->setName(name);
        c->setEPPO(eppo);
        c->setAktiv(true);
        FruchtListe().Add(std::move(c));
    }
    static void addProduct(const QString& name, const QString& nr)
    {
        auto p = std::make_unique<tOPSM>();
        p->setName(name);
        p->setZulassungsNr(nr);
        p->setAktiv(true);
        PflanzenschutzListe().Add(std::move(p));
    }
    // Adds a plant-protection line to the field with unit eL, passing the group and the line type
    // through unchanged. The user is always index 0, and the treated area is the whole field:
    // Acker's 4.0 times the rate 1.5 matches the 6.000 the first test expects.
    static void psm(TSchlag5& f, const char* name, double date, double menge, double gruppe, int zeilentyp)
    {
        toArb& a = RecordFarm::op(f, aPFS, QString::fromUtf8(name), date, menge, eL, gruppe, zeilentyp);
        a.setAnwender(0); // the first user; further lines take the main line's
        a.setTFGroesse(f.Flaeche());
    }
    // Runs the menu entry and handles the resulting events so that the sub-window exists. When no
    // sub-window is active it falls back to the last one in the list. It returns nullptr when
    // there is no sub-window or its widget is not a W, which each test catches with ASSERT_NE.
    template <class W>
    W* open(const char* id)
    {
        haupt->runMenuId(QString::fromLatin1(id));
        QApplication::processEvents();
        QMdiSubWindow* sub = haupt->mdiArea()->activeSubWindow();
        if (!sub) {
            const auto list = haupt->mdiArea()->subWindowList();
            sub = list.isEmpty() ? nullptr : list.last();
        }
        return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
    }
    // Row of the grid whose Mittel and Schlag columns hold these texts; -1 when none.
    static int rowOf(const TPsmAufzeichnungFenster& w, const QString& mittel, const QString& schlag)
    {
        // Row 0 of the grid is the header, so the search starts at row 1.
        for (int r = 1; r < w.Grid->RowCount(); ++r)
            if (w.Grid->Cells(TPsmAufzeichnungFenster::cMittel, r) == mittel && w.Grid->Cells(TPsmAufzeichnungFenster::cSchlag, r) == schlag)
                return r;
        return -1;
    }
    // From here on every save dialog answers with this path in the fixture's directory, whatever
    // caption or suggested name it shows. The path is returned so that the test can read the file
    // afterwards.
    QString answerFile(const QString& name)
    {
        const QString file = dir.filePath(name);
        setSaveFileChooser([file](QWidget*, const QString&, const QString&, const QString&) { return file; });
        return file;
    }
    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened gives an empty array, so the following startsWith or
        // contains checks fail instead of the test stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TSchlag5* acker = nullptr;
    TSchlag5* koppel = nullptr;
};

TEST_F(RecordWindows, PlantProtectionRecordMarksMissingCellsAndTheFieldBlockOnlyAsNote)
{
    auto* w = open<TPsmAufzeichnungFenster>("psm_aufzeichnung");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(haupt->currentHelpAnchor(), QStringLiteral("aufzeichnungen"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pflanzenschutz-Aufzeichnung Erntejahr 2025"));
    ASSERT_EQ(w->record().Zeilen.size(), 3u);
    // Two of the three lines are incomplete: Herbi B lacks its registration number and Koppel's
    // crop lacks its EPPO code.
    EXPECT_EQ(w->Zusammenfassung->text(), QStringLiteral("3 Anwendungen, davon 2 unvollständig"));
    shot(w->window(), "psm_aufzeichnung");

    // Date order: Koppel in April first, then the tank mix on Acker with one row per product.
    const int koppelRow = rowOf(*w, QStringLiteral("Fungi A"), QStringLiteral("Koppel"));
    const int fungi = rowOf(*w, QStringLiteral("Fungi A"), QStringLiteral("Acker"));
    const int herbi = rowOf(*w, QStringLiteral("Herbi B"), QStringLiteral("Acker"));
    // Koppel's line from 20 April comes before both May lines, so it is row 1.
    ASSERT_EQ(koppelRow, 1);
    ASSERT_GT(fungi, 0);
    ASSERT_GT(herbi, 0);
    using C = TPsmAufzeichnungFenster;
    EXPECT_EQ(w->Grid->Cells(C::cDatum, herbi), QStringLiteral("10.05.2025"));
    EXPECT_EQ(w->Grid->Cells(C::cAnwender, herbi), QStringLiteral("Hans Meier"));
    EXPECT_EQ(w->Grid->Cells(C::cFLIK, fungi), QStringLiteral("DEBBLI0000000001,DEBBLI0000000002"));
    EXPECT_EQ(w->Grid->Cells(C::cMenge, fungi), QStringLiteral("6.000"));
    EXPECT_EQ(w->Grid->Cells(C::cAnwendungsart, fungi), QStringLiteral("Freiland"));

    // Complete row: nothing marked.
    EXPECT_FALSE(w->rowIncomplete(fungi));
    // Every column up to cSpalten is checked, not only the ones that could miss something.
    for (int c = 0; c < C::cSpalten; ++c)
        EXPECT_TRUE(w->missingItem(c, fungi).isEmpty()) << c;
    // Unknown product: its registration number is the missing cell.
    EXPECT_TRUE(w->rowIncomplete(herbi));
    EXPECT_EQ(w->missingItem(C::cZulassung, herbi), QStringLiteral("Zulassung"));
    EXPECT_EQ(w->Grid->Cells(C::cZulassung, herbi), QStringLiteral("(fehlt)"));
    EXPECT_EQ(w->Grid->Cells(C::cFehlt, herbi), QStringLiteral("Zulassung"));
    // Koppel: the crop lacks its EPPO code; the missing field block is a note, not a missing item.
    EXPECT_EQ(w->missingItem(C::cEPPO, koppelRow), QStringLiteral("EPPO"));
    EXPECT_EQ(w->Grid->Cells(C::cFehlt, koppelRow), QStringLiteral("EPPO"));
    EXPECT_TRUE(w->missingItem(C::cFLIK, koppelRow).isEmpty());
    EXPECT_EQ(w->Grid->Cells(C::cHinweis, koppelRow), QStringLiteral("kein Feldblock (FLIK)"));
    EXPECT_TRUE(w->Grid->Cells(C::cHinweis, fungi).isEmpty());

    // The missing cell is painted differently from a complete one.
    auto cellColor = [&](int col, int row) {
        w->Grid->scrollTo(w->Grid->model()->index(row - 1, col));
        QApplication::processEvents();
        const QImage img = w->Grid->viewport()->grab().toImage();
        const int x = w->Grid->columnViewportPosition(col) + 3;
        const int y = w->Grid->rowViewportPosition(row - 1) + 3;
        return img.pixelColor(x, y);
    };
    EXPECT_NE(cellColor(C::cZulassung, herbi), cellColor(C::cZulassung, fungi));
    EXPECT_NE(cellColor(C::cHinweis, koppelRow), cellColor(C::cHinweis, fungi));
}

TEST_F(RecordWindows, DoubleClickOnAMissingCellOpensTheMasterDataAndRefreshesTheRow)
{
    auto* w = open<TPsmAufzeichnungFenster>("psm_aufzeichnung");
    ASSERT_NE(w, nullptr);
    using C = TPsmAufzeichnungFenster;
    const int koppelRow = rowOf(*w, QStringLiteral("Fungi A"), QStringLiteral("Koppel"));
    ASSERT_GT(koppelRow, 0);

    // The crop's entry: the EPPO code typed in, OK.
    QString seen;
    // cellDoubleClicked opens a modal dialog and blocks until it closes. The zero-delay timer
    // fires inside that dialog's event loop, where the dialog can be read, filled and closed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<THilfFruchtItem*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = d->NameEdit()->text();
        shot(d, "psm_aufzeichnung_frucht");
        d->EppoEdit()->setText(QStringLiteral("HORVW"));
        d->accept();
    });
    w->cellDoubleClicked(C::cEPPO, koppelRow);
    EXPECT_EQ(seen, QStringLiteral("Wintergerste"));
    EXPECT_EQ(FruchtListe().EppoCode(QStringLiteral("Wintergerste")), QStringLiteral("HORVW"));
    EXPECT_EQ(w->Grid->Cells(C::cEPPO, koppelRow), QStringLiteral("HORVW"));
    EXPECT_FALSE(w->rowIncomplete(koppelRow));
    // The EPPO code was Koppel's only missing item, so the incomplete count drops from 2 to 1.
    EXPECT_EQ(w->Zusammenfassung->text(), QStringLiteral("3 Anwendungen, davon 1 unvollständig"));
    // Saved at once into the master-data folder.
    toFruchtListe reread;
    reread.Load(programSettings().HilfslistenDir);
    EXPECT_EQ(reread.EppoCode(QStringLiteral("Wintergerste")), QStringLiteral("HORVW"));

    // A product missing from the list: a new entry under its name; Cancel changes nothing.
    const int herbi = rowOf(*w, QStringLiteral("Herbi B"), QStringLiteral("Acker"));
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<THilfPFSItem*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The Cancel dialog is rejected without typing anything, so the product list still holds
        // only Fungi A.
        d->reject();
    });
    w->cellDoubleClicked(C::cZulassung, herbi);
    EXPECT_EQ(PflanzenschutzListe().Count(), 1);
    EXPECT_TRUE(w->rowIncomplete(herbi));
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<THilfPFSItem*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = d->NameEdit()->text();
        d->ZulassungEdit()->setText(QStringLiteral("024680-00"));
        d->accept();
    });
    w->cellDoubleClicked(C::cZulassung, herbi);
    EXPECT_EQ(seen, QStringLiteral("Herbi B"));
    // Accepting the dialog adds Herbi B as a second product, and the row now shows its number.
    EXPECT_EQ(PflanzenschutzListe().Count(), 2);
    EXPECT_EQ(w->Grid->Cells(C::cZulassung, herbi), QStringLiteral("024680-00"));
    EXPECT_EQ(w->Zusammenfassung->text(), QStringLiteral("3 Anwendungen, davon 0 unvollständig"));

    // Other columns open nothing.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    w->cellDoubleClicked(C::cSchlag, herbi);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RecordWindows, PlantProtectionRecordOfADateRangeAndItsFiles)
{
    auto* w = open<TPsmAufzeichnungFenster>("psm_aufzeichnung");
    ASSERT_NE(w, nullptr);
    // 1 May to 10 May with both ends included keeps the two Acker lines of 10 May and drops
    // Koppel's line of 20 April.
    w->ZeitraumRadio->setChecked(true);
    w->Von->setDate(QDate(2025, 5, 1));
    w->Bis->setDate(QDate(2025, 5, 10)); // both ends included
    QTest::mouseClick(w->AnzeigenButton, Qt::LeftButton);
    EXPECT_EQ(w->record().Zeilen.size(), 2u);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pflanzenschutz-Aufzeichnung 01.05.2025 - 10.05.2025"));

    // A range the wrong way round is refused with a message and leaves the rows.
    w->Von->setDate(QDate(2025, 6, 1));
    QTest::mouseClick(w->AnzeigenButton, Qt::LeftButton);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Beginn des Zeitraums")));
    EXPECT_EQ(w->record().Zeilen.size(), 2u);

    const QString csv = answerFile(QStringLiteral("psm.csv"));
    QTest::mouseClick(w->CsvButton, Qt::LeftButton);
    const QByteArray bytes = readAll(csv);
    // The file begins with the UTF-8 byte-order mark followed by the header.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Anwender;Frucht;EPPO;BBCH;Schlag;"));
    // Three line ends: the header plus the two rows of the range.
    EXPECT_EQ(bytes.count('\n'), 3);
    const QString json = answerFile(QStringLiteral("psm")); // no extension: ".json" is added
    QTest::mouseClick(w->JsonButton, Qt::LeftButton);
    const QJsonObject o = QJsonDocument::fromJson(readAll(json + QStringLiteral(".json"))).object();
    EXPECT_EQ(o.value(QStringLiteral("Zeitraum")).toObject().value(QStringLiteral("Von")).toString(), QStringLiteral("2025-05-01"));
    // Only the Herbi B row in the range is still incomplete.
    EXPECT_EQ(o.value(QStringLiteral("Unvollstaendig")).toInt(), 1);
    const QString pdf = answerFile(QStringLiteral("psm.pdf"));
    QTest::mouseClick(w->PdfButton, Qt::LeftButton);
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));

    // A file that cannot be written: a German message, no file.
    answerFile(QStringLiteral("fehlt/psm.csv"));
    const int before = int(messages.size());
    QTest::mouseClick(w->CsvButton, Qt::LeftButton);
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Die Datei \"psm.csv\" wurde nicht geschrieben.")));
}

TEST_F(RecordWindows, FertiliserRecordPerFieldAndYear)
{
    auto* w = open<TDuengeDokuFenster>("duenge_doku");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(haupt->currentHelpAnchor(), QStringLiteral("aufzeichnungen"));
    EXPECT_EQ(w->JahrBox->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(w->record().Zeilen.size(), 2u);
    // Two fertiliser rows, a sum per field and the farm sum.
    EXPECT_EQ(w->Grid->RowCount(), 1 + 2 + 2 + 1);
    EXPECT_EQ(w->Grid->Cells(5, 1), QStringLiteral("KAS"));
    EXPECT_EQ(w->Grid->Cells(7, 1), QStringLiteral("81.0")); // 3 dt x 27 kg N/dt
    EXPECT_EQ(w->Zusammenfassung->text(), QStringLiteral("2 Düngungen auf 2 Schlägen"));
    shot(w->window(), "duenge_doku");

    // Three entries, of which index 2 is Koppel; choosing it refilles the record with Koppel's
    // single line.
    ASSERT_EQ(w->SchlagBox->count(), 3);
    w->SchlagBox->setCurrentIndex(2); // Koppel
    EXPECT_EQ(w->record().Zeilen.size(), 1u);
    EXPECT_EQ(w->Grid->Cells(5, 1), QStringLiteral("Rindergülle"));
    const QString csv = answerFile(QStringLiteral("dd.csv"));
    QTest::mouseClick(w->CsvButton, Qt::LeftButton);
    // These are the UTF-8 bytes of "Rindergülle"; the absence of KAS shows that the export follows
    // the chosen field.
    EXPECT_TRUE(readAll(csv).contains("Rinderg\xC3\xBClle"));
    EXPECT_FALSE(readAll(csv).contains("KAS"));
}

TEST_F(RecordWindows, YearlyFertiliserRecordShowsBothTablesAndTheLimit)
{
    auto* w = open<TDuevJahrFenster>("duev_jahr");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Jährliche Aufzeichnung nach DüV 2025"));
    // Both fields and the farm row in each table.
    EXPECT_EQ(w->BedarfGrid->RowCount(), 4);
    EXPECT_EQ(w->EinsatzGrid->RowCount(), 4);
    EXPECT_EQ(w->BedarfGrid->Cells(4, 1), QStringLiteral("nicht ermittelt"));
    EXPECT_TRUE(w->Hinweise->text().contains(QStringLiteral("keine Düngebedarfsermittlung gespeichert")));
    EXPECT_TRUE(w->Zusammenfassung->text().contains(QStringLiteral("Grenze 170 kg N/ha")));
    EXPECT_TRUE(w->Zusammenfassung->text().contains(QStringLiteral("Gedüngt ohne ermittelten Düngebedarf: Acker (1/1), Koppel (2/1)")));
    shot(w->window(), "duev_jahr");
    const QString json = answerFile(QStringLiteral("duev.json"));
    QTest::mouseClick(w->JsonButton, Qt::LeftButton);
    const QJsonObject o = QJsonDocument::fromJson(readAll(json)).object();
    EXPECT_EQ(o.value(QStringLiteral("Jahr")).toInt(), 2025);
    EXPECT_TRUE(o.value(QStringLiteral("Grenze170Eingehalten")).toBool());
}

} // namespace
