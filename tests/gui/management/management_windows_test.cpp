// The farm management windows offscreen: edits through their controls, the preview before every write,
// the answers to the write-back and closing questions.
#include "core/base/user_message.h"
#include "core/management/crop_plan.h"
#include "core/store/year_files.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/management/anbauplan_window.h"
#include "gui/management/ernteabrechnung_window.h"
#include "gui/management/erntelagerung_window.h"
#include "gui/management/management_common.h"
#include "gui/management/preisnachtrag_window.h"
#include "gui/management/psm_verwaltung_window.h"
#include "../../core/management/management_test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace kw {
namespace {

using kw::mgmt_test::Farm;
using kw::test::readBytes;

// Fixture that stands in for message boxes and the change preview. messages keeps every message
// text. answers hands out queued replies in order and gives Ok once the queue is empty. The
// preview hook counts calls, copies the preview table and returns previewAnswer, where false acts
// as cancelling the write.
class ManagementWindows : public ::testing::Test {
protected:
    QStringList messages;
    std::deque<MessageResult> answers;
    int previews = 0;
    bool previewAnswer = true;
    // Holds only the most recent preview's table, as text, row by row.
    QList<QStringList> previewRows;

    void SetUp() override
    {
        // The kind and buttons of a message are ignored; only its text is kept.
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            if (answers.empty())
                return MessageResult::Ok;
            const MessageResult a = answers.front();
            answers.pop_front();
            return a;
        });
        setPreviewHook([this](TAenderungsVorschau& dlg) {
            ++previews;
            previewRows.clear();
            for (int r = 0; r < dlg.Tabelle->rowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < dlg.Tabelle->columnCount(); ++c)
                    row << dlg.Tabelle->item(r, c)->text();
                previewRows << row;
            }
            return previewAnswer;
        });
    }
    // Empty functions remove both hooks, so the next test starts with normal dialogs.
    void TearDown() override
    {
        setUserMessageHandler({});
        setPreviewHook({});
    }

    // Clicks the cell (col, grid row) of an extended grid.
    static void click(TExStringgrid* g, int col, int row)
    {
        g->window()->show();
        QApplication::processEvents();
        const QRect r = g->CellRect(col, row);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// Year 2020 with two fields and three fertiliser operations: two KAS at price 25 and one Kieserit.
// The KAS group total that the window shows is 3·2 + 2·4 = 14.
struct KasFarm : Farm {
    toArb* a = nullptr;
    toArb* b = nullptr;
    KasFarm()
    {
        TSchlag5* f1 = field(2020, 1, QStringLiteral("Acker"), 2);
        TSchlag5* f2 = field(2020, 2, QStringLiteral("Koppel"), 4);
        a = op(f1, aGRD, QStringLiteral("KAS"), 3, 2, eDt, 25, eDt);
        b = op(f2, aGRD, QStringLiteral("KAS"), 2, 4, eDt, 25, eDt);
        op(f2, aGRD, QStringLiteral("Kieserit"), 1, 4, eDt, 30, eDt);
        save();
    }
};

// Price supplement for fertilisers. Editing the price enables Übernehmen. A cancelled preview
// writes nothing and keeps the window changed. An accepted preview writes 32 into both KAS
// operations and saves the year file.
TEST_F(ManagementWindows, PriceSupplementPreviewThenWrite)
{
    KasFarm farm;
    TPreisnachtragDNG w(farm.store, PreisnachtragArt::Duenger);
    w.SetData({2020}, 0, 0);
    // The expected title has two spaces between the words.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Preisnachtrag  Düngemittel"));
    EXPECT_EQ(w.Grid()->Cells(0, 1), QStringLiteral("KAS"));
    EXPECT_EQ(w.Grid()->Cells(1, 1).trimmed(), QStringLiteral("14.0"));
    EXPECT_FALSE(w.UebernehmenButton()->isEnabled());
    w.resize(1100, 400);
    click(w.Grid(), w.PriceColumn(), 1);
    ASSERT_TRUE(w.PriceEditor()->isVisible());
    w.PriceEditor()->selectAll();
    QTest::keyClicks(w.PriceEditor(), QStringLiteral("32"));
    // Pushes the open editor's text into the model; only after that is the Übernehmen button
    // expected to be enabled.
    w.CommitEditors();
    EXPECT_TRUE(w.UebernehmenButton()->isEnabled());
    EXPECT_EQ(w.Grid()->Cells(w.PriceColumn(), 1).trimmed().left(5), QStringLiteral("32.00"));

    // Cancel in the preview: nothing written, the window stays changed.
    previewAnswer = false;
    EXPECT_FALSE(w.Uebernehmen());
    EXPECT_DOUBLE_EQ(farm.a->Preis(), 25);
    EXPECT_TRUE(w.hasUnsavedChanges());
    // The preview lists one row per KAS operation, two in all. Column 4 names the changed field
    // and column 6 shows the new value with four decimals.
    ASSERT_EQ(previewRows.size(), 2);
    EXPECT_EQ(previewRows[0].value(4), QStringLiteral("Preis"));
    EXPECT_EQ(previewRows[0].value(6), QStringLiteral("32.0000"));

    previewAnswer = true;
    EXPECT_TRUE(w.Uebernehmen());
    EXPECT_DOUBLE_EQ(farm.a->Preis(), 32);
    EXPECT_DOUBLE_EQ(farm.b->Preis(), 32);
    // The file on disk must equal, byte for byte, what YearFileContents builds from the year in
    // memory.
    EXPECT_TRUE(YearFileContents(*farm.store.GetYear(2020)).operations == readBytes(farm.dir.filePath(OperationsFileName(2020))));
}

// NoteChange marks the store as changed after the window read it. Übernehmen must then refuse with
// a message before any preview and leave the amount at 3.
TEST_F(ManagementWindows, PriceSupplementRefusesAChangedStoreAndAsksOnClosing)
{
    KasFarm farm;
    {
        TPreisnachtragDNG w(farm.store, PreisnachtragArt::Duenger);
        w.SetData({2020}, 0, 0);
        w.Model().SetMenge(0, 21);
        w.Model().SetModified(true);
        farm.store.NoteChange();
        EXPECT_FALSE(w.Uebernehmen());
        EXPECT_TRUE(messages.contains(QStringLiteral("Die Schlagdaten wurden inzwischen geändert. Bitte das Fenster neu öffnen.")));
        EXPECT_EQ(previews, 0);
        EXPECT_DOUBLE_EQ(farm.a->Menge(), 3);
    }
    // Answers to the closing question. Cancel keeps the window open; No closes without writing;
    // Yes closes and writes. The new total of 21 against the old 14 scales operation a from 3 to
    // 4.5, a factor of 1.5.
    const struct {
        MessageResult answer;
        bool closes;
        double mengeA;
    } cases[] = {{MessageResult::Cancel, false, 3}, {MessageResult::No, true, 3}, {MessageResult::Yes, true, 4.5}};
    for (const auto& c : cases) {
        TPreisnachtragDNG w(farm.store, PreisnachtragArt::Duenger);
        w.SetData({2020}, 0, 0);
        w.show();
        w.Model().SetMenge(0, 21);
        w.Model().SetModified(true);
        messages.clear();
        // Exactly one reply is queued, for the save question that close() asks while the window
        // has changes.
        answers = {c.answer};
        EXPECT_EQ(w.close(), c.closes);
        EXPECT_EQ(messages.value(0), QStringLiteral("Wollen Sie die unter Preisnachtrag  Düngemittel gemachten Änderungen abspeichern?"));
        EXPECT_DOUBLE_EQ(farm.a->Menge(), c.mengeA);
        // Yes has written into the shared farm, which took b from 2 to 3. Both amounts are set
        // back so the next case starts from the total of 14 again.
        if (c.answer == MessageResult::Yes) {
            farm.a->setMenge(3); // back for the next case
            farm.b->setMenge(2);
        }
    }
}

// Clicking the list column opens the breakdown dialog modally. Going back stages nothing and the
// group stays at 14. Accepting stages amount 4 for Acker, giving 4·2 + 2·4 = 16 in the model,
// while the operation keeps 3 until Übernehmen writes 4.
TEST_F(ManagementWindows, BreakdownStagesAmountsAndItsCancelStagesNothing)
{
    KasFarm farm;
    TPreisnachtragDNG w(farm.store, PreisnachtragArt::Duenger);
    w.SetData({2020}, 0, 0);
    w.resize(1100, 400);
    w.show();
    QApplication::processEvents();
    for (bool accept : {false, true}) {
        // A zero-length single shot runs once CellClicked has entered the modal dialog's event
        // loop. ASSERT_NE inside the lambda only returns from the lambda, not from the test.
        QTimer::singleShot(0, [accept] {
            auto* dlg = qobject_cast<TGeldnachSub*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Einzelauflistung KAS"));
            EXPECT_EQ(dlg->Tabelle->item(0, 1)->text(), QStringLiteral("Acker"));
            dlg->SetMenge(0, 4);
            if (accept)
                dlg->UebernehmenButton->click();
            else
                dlg->ZurueckButton->click();
        });
        // The dialog's own event loop runs the answer above.
        w.CellClicked(w.ListColumn(), 1);
        EXPECT_EQ(w.hasUnsavedChanges(), accept);
        EXPECT_DOUBLE_EQ(w.Model().Groups()[0]->Menge, accept ? 16 : 14);
        EXPECT_DOUBLE_EQ(farm.a->Menge(), 3) << "staged, not written";
    }
    // The staged amount is written only here, so the operation changes from 3 to 4.
    ASSERT_TRUE(w.Uebernehmen());
    EXPECT_DOUBLE_EQ(farm.a->Menge(), 4);
}

// The machine window lists the operation's machine and shows its cost per hectare in column 6 with
// two decimals. The content dialog's Werte is expected to return a box's value when the box is
// checked and 0 when it is not.
TEST_F(ManagementWindows, MachineWindowAndContentsDialog)
{
    KasFarm farm;
    farm.a->setMaschine(QStringLiteral("Streuer"));
    farm.a->setMKostenHa(12);
    TPreisnachtragMAS m(farm.store);
    m.SetData({2020}, 0, 0);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Preisnachtrag Maschinen"));
    EXPECT_EQ(m.Grid()->Cells(0, 1), QStringLiteral("Streuer"));
    EXPECT_EQ(m.Grid()->Cells(6, 1).trimmed(), QStringLiteral("12.00"));
    // Thirteen values, one per box, at indices 0 to 12.
    TInhaltsanpassung dlg({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    dlg.Box(0)->setChecked(true);
    dlg.Box(12)->setChecked(true);
    const auto v = dlg.Werte();
    EXPECT_DOUBLE_EQ(v[0], 1);
    EXPECT_DOUBLE_EQ(v[2], 0);
    EXPECT_DOUBLE_EQ(v[12], 13);
}

// Harvest settlement. The grid's column 7 shows 80 · 4 = 320.0 from the operation's two numbers. A
// delivery edit marks the window changed, and saving goes through exactly one preview before
// LieferNr is written.
TEST_F(ManagementWindows, SettlementEditsAndSaves)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 5);
    toArb* h = farm.op(f, aERN, QStringLiteral("Weizen"), 80, 4);
    h->setLieferNr(QStringLiteral("Silo"));
    farm.save();
    TErnteabrechnung w(farm.store);
    w.Execute({2020}, {QStringLiteral("Weizen")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ernteabrechnung Weizen zum Erntejahr 2020"));
    EXPECT_EQ(w.Grid()->Cells(7, 1).trimmed(), QStringLiteral("320.0"));
    w.resize(1000, 400);
    click(w.Grid(), 6, 1);
    ASSERT_TRUE(w.LieferEditor()->isVisible());
    w.LieferEditor()->setText(QStringLiteral("Lkw 7"));
    w.CommitEditor();
    EXPECT_EQ(w.Grid()->Cells(6, 1), QStringLiteral("Lkw 7"));
    EXPECT_TRUE(w.hasUnsavedChanges());
    // previewAnswer is still true, so the single preview accepts and the delivery text reaches the
    // operation.
    ASSERT_TRUE(w.saveDocument());
    EXPECT_EQ(h->LieferNr(), QStringLiteral("Lkw 7"));
    EXPECT_EQ(previews, 1);
}

TEST_F(ManagementWindows, StorageWindowEditsAllStoresAndSaves)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 5);
    for (const char* lager : {"Silo", "Halle"}) {
        toArb* h = farm.op(f, aERN, QStringLiteral("Weizen"), 60, 2);
        h->setLieferNr(QString::fromUtf8(lager));
    }
    TErntelagerung w(farm.store);
    w.SetData(2020, QStringLiteral("Weizen"));
    ASSERT_TRUE(w.Execute());
    EXPECT_EQ(w.LagerChoice()->count(), 3);
    EXPECT_EQ(w.Gesamtmenge()->text().trimmed(), QStringLiteral("240.0 dt"));
    w.VorherInput()->setText(QStringLiteral("Raps"));
    // Emitting editingFinished runs the same slot as leaving the field, without needing focus
    // changes.
    Q_EMIT w.VorherInput()->editingFinished();
    EXPECT_EQ(w.Model().CropStores()[1]->rec.Vorher(), QStringLiteral("Raps"));
    EXPECT_EQ(w.Model().CropStores()[2]->rec.Vorher(), QStringLiteral("Raps"));
    w.Belueftung()->item(0, 0)->setText(QStringLiteral("3.8.20"));
    w.Belueftung()->item(0, 1)->setText(QStringLiteral("Kühlen"));
    EXPECT_EQ(w.Model().CropStores()[1]->rec.Belueftung(0).Massnahme, QStringLiteral("Kühlen"));
    // An amount shown with the thousands separator reads back as itself when another cell of its row changes.
    w.Belueftung()->item(0, 2)->setText(QStringLiteral("1234.5"));
    // Selecting the store refills the table, and 1234.5 comes back with a narrow no-break space as
    // thousands separator. The next edit in that row has to parse this text back to 1234.5.
    w.SelectStore(1);
    EXPECT_EQ(w.Belueftung()->item(0, 2)->text(), QStringLiteral("1\u202F234.5"));
    w.Belueftung()->item(0, 4)->setText(QStringLiteral("nachts"));
    EXPECT_DOUBLE_EQ(w.Model().CropStores()[1]->rec.Belueftung(0).Menge, 1234.5);
    EXPECT_TRUE(w.hasUnsavedChanges());
    ASSERT_TRUE(w.Abspeichern());
    EXPECT_EQ(readBytes(farm.dir.filePath(QStringLiteral("Lager2020.DAT"))).size(), 2 * 989);
    // A new edit after saving makes the window changed again, so close() asks the storage question
    // and the queued Cancel keeps the window open.
    answers = {MessageResult::Cancel};
    w.SelectStore(1);
    w.VorherInput()->setText(QStringLiteral("Hafer"));
    Q_EMIT w.VorherInput()->editingFinished();
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(messages.last(), QStringLiteral("Sollen die Daten zur Lagerverwaltung abgespeichert werden?"));
}

// Plant protection. A 1 May application of 1 · 4 = 4 l plus a 1 March receipt of 10 l leaves 10 −
// 4 = 6.00 in stock, in both the journal and the stock view. Deleting the receipt through its
// marker brings the journal back to one entry, and the saved receipts file then holds only the six
// bytes "V5.0.0".
TEST_F(ManagementWindows, PsmWindowReceiptsStockAndDeletion)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 4);
    toArb* o = farm.op(f, aPFS, QStringLiteral("Fungizid"), 1, 4, eL, 0, eL);
    o->setDatum(DateToDouble(QDate(2020, 5, 1)));
    farm.save();
    // DateToDouble turns the QDate into the double date the window takes.
    TPflanzenschutzmittelverwaltung w(farm.store, DateToDouble(QDate(2020, 12, 31)));
    EXPECT_EQ(w.Grid()->Cells(1, 1), QStringLiteral("Fungizid"));
    EXPECT_EQ(w.Grid()->Cells(8, 1), QStringLiteral("[+]"));
    EXPECT_FALSE(w.UebernehmenButton()->isEnabled());
    w.DatumInput()->setDate(QDate(2020, 3, 1));
    w.MittelInput()->setEditText(QStringLiteral("Fungizid"));
    w.MengeInput()->SetWert(10);
    w.EinheitInput()->setCurrentText(QStringLiteral("l"));
    // The button is expected to be enabled once date, product, amount and unit have all been set.
    EXPECT_TRUE(w.UebernehmenButton()->isEnabled());
    w.UebernehmenButton()->click();
    ASSERT_EQ(w.Model().Journal().Count(), 2);
    EXPECT_EQ(w.Grid()->Cells(8, 1), QStringLiteral("X"));
    EXPECT_EQ(w.Grid()->Cells(6, 2).trimmed(), QStringLiteral("6.00"));
    // The button switches between journal and stock view. While the stock view is shown its text
    // reads Journal, and the second click switches back.
    w.LagerbestandButton()->click();
    EXPECT_EQ(w.LagerbestandButton()->text(), QStringLiteral("Journal"));
    EXPECT_EQ(w.Grid()->Cells(2, 1).trimmed(), QStringLiteral("6.00"));
    w.LagerbestandButton()->click();
    answers = {MessageResult::Yes};
    w.MarkerClicked(1);
    EXPECT_EQ(messages.last(), QStringLiteral("Fungizid löschen?"));
    EXPECT_EQ(w.Model().Journal().Count(), 1);
    EXPECT_TRUE(w.hasUnsavedChanges());
    ASSERT_TRUE(w.saveDocument());
    EXPECT_EQ(readBytes(farm.dir.filePath(QStringLiteral("PSMEinkauf.dat"))), QByteArray("V5.0.0"));
}

// Each case builds a fresh farm. Abbrechen and Nein leave Weizen with no preview. Ja with a
// cancelled preview also leaves Weizen. Ja or Alle with an accepted preview write Mais. Only
// Acker/1 is expected to be asked, once.
TEST_F(ManagementWindows, PlanWriteBackAnswersAndClosing)
{
    const struct {
        PlanAntwort answer;
        bool preview;
        const char* want;
    } cases[] = {{PlanAntwort::Abbrechen, true, "Weizen"}, {PlanAntwort::Nein, true, "Weizen"}, {PlanAntwort::Ja, false, "Weizen"},
                 {PlanAntwort::Ja, true, "Mais"},          {PlanAntwort::Alle, true, "Mais"}};
    for (const auto& c : cases) {
        Farm farm;
        // Field 1 grows Raps in 2019 and Weizen in 2020. Field 2 is grassland with Nutzungsart 1
        // in both years.
        for (int y : {2019, 2020}) {
            TSchlag5* f = farm.field(y, 1, QStringLiteral("Acker"), 10);
            f->setAnbauFrucht(y == 2019 ? QStringLiteral("Raps") : QStringLiteral("Weizen"));
            TSchlag5* g = farm.field(y, 2, QStringLiteral("Wiese"), 3);
            g->setAnbauFrucht(QStringLiteral("Grünland"));
            g->setNutzungsart(1);
        }
        farm.save();
        TAnbauplan w(farm.store);
        ASSERT_TRUE(w.Start());
        EXPECT_EQ(w.YearBox()->currentText(), QStringLiteral("2020"));
        // The crop chosen at index 9 is expected in the plan grid's column 10, one column to the
        // right.
        w.ChooseCrop(0, 9, QStringLiteral("Mais"));
        EXPECT_TRUE(w.hasUnsavedChanges());
        EXPECT_EQ(w.PlanGrid()->Cells(10, 1), QStringLiteral("Mais"));
        int asked = 0;
        // The asker stands in for the question dialog; its second parameter is not used here.
        w.setAsker([&](const QString& q, bool) {
            ++asked;
            EXPECT_EQ(q, QStringLiteral("Der Schlag Acker/1 enthält bereits den Fruchteintrag Weizen.\nSoll dieser mit Mais überschrieben werden?"));
            return c.answer;
        });
        previewAnswer = c.preview;
        previews = 0;
        w.InSchlagSpeichern();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(previews, c.answer == PlanAntwort::Ja || c.answer == PlanAntwort::Alle ? 1 : 0);
        EXPECT_EQ(farm.store.GetYear(2020)->at(0)->AnbauFrucht(), QString::fromUtf8(c.want));
        // After Alle the plan still counts as unsaved. Closing asks "Anbauplan abspeichern?";
        // Cancel keeps the window, and No then lets it close.
        if (c.answer == PlanAntwort::Alle) {
            w.show();
            answers = {MessageResult::Cancel};
            EXPECT_FALSE(w.close()) << "Anbauplan abspeichern? Cancel keeps the window";
            EXPECT_EQ(messages.last(), QStringLiteral("Anbauplan abspeichern?"));
            answers = {MessageResult::No};
            EXPECT_TRUE(w.close());
        }
    }
}

// A crop's area in the plan's sum line is never cut at the left: its column holds the figure beside the share.
TEST_F(ManagementWindows, PlanSumColumnsHoldTheirWholeFigures)
{
    // One field of 104.75 ha with Winterweizen in both years. Its area printed as "104.7500" is
    // the widest figure the sum line must hold.
    Farm farm;
    for (int y : {2019, 2020}) {
        TSchlag5* f = farm.field(y, 1, QStringLiteral("Grosse Breite"), 104.75);
        f->setAnbauFrucht(QStringLiteral("Winterweizen"));
    }
    farm.save();
    TAnbauplan w(farm.store);
    ASSERT_TRUE(w.Start());
    w.show();
    QApplication::processEvents();
    TExStringgrid* sums = w.SummenGrid();
    const QFontMetrics fm(sums->font());
    // The area is drawn right-aligned before 50 pixels kept for the share: the columns of the two years
    // that hold the crop are wide enough for both.
    int wide = 0;
    for (int c = 1; c < sums->ColCount(); ++c) {
        // A column whose width minus 52 pixels cannot fit the figure in the grid's font is
        // skipped; the remaining ones are counted as wide.
        if (sums->ColWidths(c) - 52 < fm.horizontalAdvance(QStringLiteral("104.7500")))
            continue;
        ++wide;
        // The plan grid has one more leading column than the sum grid, so sum column c must have
        // the width of plan column c + 1.
        EXPECT_EQ(w.PlanGrid()->ColWidths(c + 1), sums->ColWidths(c)) << "plan and sums stay aligned in column " << c;
    }
    // At least the two columns of the two years holding the crop must be wide.
    EXPECT_GE(wide, 2);
}

} // namespace
} // namespace kw
