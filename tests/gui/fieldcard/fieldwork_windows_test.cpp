// Bulk entry from the main window, the split dialog, the browse window and the three overviews, driven
// offscreen.

#include "../shell/haupt_test_support.h"

#include "core/base/utils.h"
#include "gui/controls/num_edit.h"
#include "gui/evaluation/field_list_windows.h"
#include "gui/fieldcard/blaettern.h"
#include "gui/fieldcard/sammeleingabe.h"
#include "gui/fieldcard/schlagteilen.h"
#include "gui/fieldcard/sonstige_item.h"
#include "gui/fieldcard/schlageingabe.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/fieldcard/date_stage_box.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QRegularExpression>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kw;
using namespace kw::testing;

namespace {

// Fixture for the main window: it registers the bulk-entry and field-card windows, then builds
// harvest year 2025 with three fields of 2, 6 and 4 ha and saves it, so every test starts from
// stored data.
class FieldworkWindowsTest : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        registerSammeleingabe();
        registerFieldCardWindow();
        // The third field is given the trailing true. The bulk test shows that Alle leaves this
        // field unmarked, and the browse test shows that paging skips it.
        year = addYear(2025, {{1, 1, "Breite", "Winterweizen", "Julius", 2},
                              {2, 1, "Koppel", "Winterweizen", "", 6},
                              {3, 1, "Brache", "", "", 4, true}});
        store->SaveYear(2025);
    }
    TOSchlaege* year = nullptr;
};

// Drives the bulk pass end to end. The dialog is modal, so the start click blocks until it closes;
// the dialog is filled from a zero-delay timer that runs inside its own event loop.
TEST_F(FieldworkWindowsTest, BulkStartBooksTheDialogsPassIntoTheMarkedFields)
{
    openWindow(2025);
    // Kind 5 opens the other-work dialog, and the list switches to selection mode 2 for it.
    haupt->startBulkSelection(5);
    ASSERT_EQ(haupt->listMode(), 2);
    // Alle marks only two of the three fields, because the third one is excluded.
    panel().Alle();
    ASSERT_EQ(panel().markedCount(), 2);
    // The queued Yes answers the dialog's booking question, which comes up before the pass is
    // accepted.
    answers = {MessageResult::Yes};
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TSonstigeItem*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        d->DateBox()->SetDate(QDate(2025, 5, 4));
        d->NameBox()->setEditText(QStringLiteral("Steine lesen"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        if (d->isVisible()) { // refused: end it so the test reports instead of hanging
            ADD_FAILURE() << messages.join(QLatin1Char('|')).toStdString();
            d->reject();
        }
    });
    QTest::mouseClick(panel().startButton(), Qt::LeftButton);
    EXPECT_TRUE(seen);
    // Booked: the user is told on how many fields, and the list stays in the selection of this kind, marks
    // cleared, for the next pass.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Die Sammeleingabe wurde auf 2 Schläge gebucht.")))
        << messages.last().toStdString();
    EXPECT_EQ(haupt->listMode(), 2);
    EXPECT_EQ(haupt->bulkKind(), 5);
    EXPECT_EQ(panel().markedCount(), 0);
    ASSERT_EQ(year->at(0)->Arbeiten.Count(), 1);
    EXPECT_EQ(year->at(0)->Arbeiten[0]->Bezeichnung(), "Steine lesen");
    // The booked part area equals the field's own 2 ha, so each marked field gets its full area.
    EXPECT_DOUBLE_EQ(year->at(0)->Arbeiten[0]->TFGroesse(), 2);
    EXPECT_EQ(year->at(1)->Arbeiten.Count(), 1);
    // The unmarked third field receives nothing.
    EXPECT_EQ(year->at(2)->Arbeiten.Count(), 0);
}

// An open field card blocks bulk entry: the list never reaches selection mode and exactly one
// message says why.
TEST_F(FieldworkWindowsTest, BulkEntryWaitsForOpenFieldCards)
{
    openWindow(2025);
    haupt->openFieldCard(*year->at(0));
    // Lets the card window open before the messages from opening it are cleared, so only the
    // refusal is counted.
    QApplication::processEvents();
    messages.clear();
    haupt->startBulkSelection(0);
    EXPECT_NE(haupt->listMode(), 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Es sind noch Schlageingabefenster offen."));
}

// Field 2 gets two parcels of 4 and 2 ha. Moving the second parcel across splits the area 4 / 2,
// and taking it over adds a fourth field to the year.
TEST_F(FieldworkWindowsTest, SplitDialogMovesSharesAndSplitsOnOk)
{
    TSchlag5* f = year->at(1);
    for (const char* nr : {"1", "2"}) {
        auto s = std::make_unique<toFlur>(2025, 1, 2);
        s->setGemarkung(QStringLiteral("Nordfeld"));
        s->setFlur(QStringLiteral("3"));
        s->setFlurstueck(QString::fromLatin1(nr));
        s->setFlaeche(QByteArray(nr) == "1" ? 4.0 : 2.0);
        f->Fluren.Add(std::move(s));
    }
    TSchlagteilen dlg;
    dlg.SetYear(year);
    dlg.SetField(f);
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.ParcelPanel()->isHidden());
    // Row 1 is the 2 ha parcel, so after the move the first part keeps 4 and the second part gets
    // 2.
    dlg.SrcList()->item(1)->setSelected(true);
    QTest::mouseClick(dlg.button(">"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg.Teil1Edit()->Wert(), 4);
    EXPECT_DOUBLE_EQ(dlg.Teil2Edit()->Wert(), 2);
    EXPECT_EQ(dlg.DstList()->count(), 1);
    QTest::mouseClick(dlg.button(QStringLiteral("Übernehmen")), Qt::LeftButton);
    TSchlag5 *field = nullptr, *part = nullptr;
    dlg.GetResult(field, part);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(year->Count(), 4);
    EXPECT_EQ(part->Fluren.Count(), 1);
    // The moved parcel records 2 as its part.
    EXPECT_EQ(part->Fluren[0]->Teil(), 2);
}

// A sowing dated October 2024 still belongs to harvest year 2025, so the grid shows at least that
// row and one more.
TEST_F(FieldworkWindowsTest, BrowseWindowLeafsAndSaysWhenTheYearIsMissing)
{
    auto op = std::make_unique<toArb>(aSAT, false, 1, 1, 2025);
    op->setBelegt(true);
    op->setBezeichnung(QStringLiteral("Winterweizen"));
    op->setDatum(DateToDouble(QDate(2024, 10, 2)));
    year->at(0)->Arbeiten.Add(std::move(op));
    TBlaettern w(*store);
    w.resize(1200, 500);
    w.SetData(*year->at(0));
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.windowTitle().startsWith("Blättern:  Breite  1   2025"));
    EXPECT_GE(w.grid()->rowCount(), 2);
    QTest::keyClick(w.grid(), Qt::Key_PageDown);
    EXPECT_TRUE(w.windowTitle().contains("Koppel"));
    QTest::keyClick(w.grid(), Qt::Key_PageDown); // the parked field is skipped: stays
    EXPECT_TRUE(w.windowTitle().contains("Koppel"));
    messages.clear();
    // Plus moves to the next year. Year 2026 was never added, so the window only reports it and
    // does not switch.
    QTest::keyClick(w.grid(), Qt::Key_Plus);
    EXPECT_EQ(messages, QStringList{"Zum Jahr 2026 sind noch keine Daten vorhanden."});
}

// Fills field 1 with a certified sowing, a plant-protection pass and a harvest on 2 ha. Each of
// the three overview windows is then checked on its title, its key cells and, for plant
// protection, its CSV export.
TEST_F(FieldworkWindowsTest, OverviewWindowsShowTheirRowsAndExport)
{
    TSchlag5* f = year->at(0);
    auto sow = std::make_unique<toArb>(aSAT, false, 1, 1, 2025);
    sow->setBelegt(true);
    sow->setBezeichnung(QStringLiteral("Winterweizen"));
    sow->setMenge(180);
    sow->setEinh(1);
    sow->setZertifiziert(true);
    f->Arbeiten.Add(std::move(sow));
    auto psm = std::make_unique<toArb>(aPFS, false, 1, 1, 2025);
    psm->setBelegt(true);
    psm->setBezeichnung(QStringLiteral("Herbizid"));
    psm->setDatum(DateToDouble(QDate(2025, 4, 2)));
    f->Arbeiten.Add(std::move(psm));
    auto harvest = std::make_unique<toArb>(aERN, false, 1, 1, 2025);
    harvest->setBelegt(true);
    harvest->setBezeichnung(QStringLiteral("Winterweizen"));
    harvest->setMenge(80);
    harvest->setEinh(2);
    harvest->setTFGroesse(2);
    f->Arbeiten.Add(std::move(harvest));

    TNachbau n(*store);
    n.SetData({"2025"}, {"Winterweizen"});
    n.resize(900, 300);
    n.show();
    EXPECT_EQ(n.windowTitle(), "Saatgutnachbau 2025");
    EXPECT_EQ(n.Stringgrid1->Cells(0, 1), "Winterweizen");
    EXPECT_EQ(n.Stringgrid1->Cells(2, 2), "Summe:");

    TErntepositionen e(*store);
    e.SetData({"2025"}, {"Winterweizen"}, false, false, true);
    e.resize(900, 300);
    e.show();
    // A width of zero hides the first column in this flag combination.
    EXPECT_EQ(e.Stringgrid1->ColWidths(0), 0);
    EXPECT_EQ(e.Stringgrid1->Cells(4, 1), "Breite");

    TPFSMassnahmenGesamt p(*store);
    p.resize(1300, 300);
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(p.windowTitle(), "Pflanzenschutzmaßnahmen  Erntejahr 2025");
    EXPECT_EQ(p.Stringgrid1->Cells(6, 1), "Herbizid");
    // The program's short date in the cells and the date boxes, no time.
    EXPECT_EQ(p.Von->displayFormat(), QStringLiteral("dd.MM.yy"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$")).match(p.Stringgrid1->Cells(1, 1)).hasMatch())
        << p.Stringgrid1->Cells(1, 1).toStdString();
    const QString file = dir.filePath("psm.csv");
    // The save chooser is replaced so the export writes straight to the test directory. It is
    // reset afterwards so later tests get the default chooser again.
    setSaveFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return file; });
    QTest::mouseClick(p.ExportButton, Qt::LeftButton);
    setSaveFileChooser({});
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The export begins with the UTF-8 byte-order mark, followed by a semicolon-separated header.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Anwender;Frucht;EPPO;BBCH;Schlag;"));
    EXPECT_TRUE(bytes.contains("Herbizid"));
}

} // namespace
