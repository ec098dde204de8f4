// The field card driven offscreen: rows, dialogs answered by timers, saving, closing questions, the
// clipboard between two cards, quick entry, printing and the main window's opener.

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/demo_farm.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/fertiliser/bodenanalyse_dlg.h"
#include "gui/fertiliser/humus_dlg.h"
#include "gui/fieldcard/aussaat_item.h"
#include "gui/fieldcard/duengung_item.h"
#include "gui/fieldcard/entry_editors.h"
#include "gui/fieldcard/schlageingabe.h"
#include "gui/fieldcard/schlageingabe_quick.h"
#include "report/field_record_report.h"
#include "gui/fieldcard/sonstige_item.h"
#include "gui/shell/haupt.h"
#include "gui/shell/spalten_cfg.h"
#include "report/report_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

#include <deque>
#include <functional>

namespace kw {
namespace {

// Records store dates as doubles; this gives the double for a calendar day.
double day(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

// Runs `fill` on the first visible modal dialog of type D once it is shown; closes any other modal window
// so that a test never hangs.
template <class D>
void answerDialog(std::function<void(D&)> fill, bool* seen = nullptr)
{
    // A zero-time timer fires only after the caller has entered the dialog's blocking modal loop.
    // It polls up to 50 times: a modal of type D gets fill, any other modal window is closed, and
    // if no modal appears the timer ends without acting.
    QTimer::singleShot(0, [fill, seen] {
        for (int tries = 0; tries < 50; ++tries) {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<D*>(w)) {
                if (seen)
                    *seen = true;
                fill(*d);
                // fill may already have closed the dialog with OK; it is rejected only if still
                // open, so that exec returns.
                if (d->isVisible())
                    d->reject();
                return;
            }
            if (w) {
                w->close();
                return;
            }
            QApplication::processEvents();
        }
    });
}

// Typing replaces any existing text because the text is selected first; moving focus to next is
// what commits the typed value.
void typeInto(QWidget* w, const QString& text, QWidget* next)
{
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (auto* le = qobject_cast<QLineEdit*>(w))
        le->selectAll();
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
        cb->lineEdit()->selectAll();
    QTest::keyClicks(w, text);
    if (next) {
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
}

// Each test gets a temporary data folder and fixed lists. It also gets a year 2025 with field a (4
// ha, two records) and field b (2 ha, none), and a message handler that answers from a queue.
class SchlageingabeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetProgramSettings();
        programSettings().DatenDir = dir.path() + "/";
        programSettings().Bak = false;
        // Settings go to an INI file in the temporary folder, so column configurations written by
        // one test stay within that test.
        openSettingsStore(dir.path() + "/KRUMWART.ini");
        // A fixed today keeps date defaults independent of the clock.
        setToday(QDate(2025, 4, 10));
        // Every message text is recorded, and answers are taken from the front of the queue, with
        // No given when the queue is empty. The previous handler is restored in TearDown.
        previous = setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            if (answers.empty())
                return MessageResult::No;
            const MessageResult r = answers.front();
            answers.pop_front();
            return r;
        });
        // Editors that would open further dialogs are replaced by ones that return false at once.
        setMachineDataEditor([](QWidget*, toMAS&, bool) { return false; });
        setFertiliserEditor([](QWidget*, toDNG&) { return false; });
        setNewEntryRoutine([](HilfslistenArt, tOBaseListe&, const QString&, QWidget*) { return false; });
        clearLists();
        // KAS carries 27 kg of nutrient 0 per dt, is priced at 30 per dt and is entered in kg; so
        // 300 kg is 3 dt and gives 81 kg N.
        auto kas = std::make_unique<toDNG>();
        kas->setName("KAS");
        kas->setGehalte(0, 27);
        kas->setEinheit(eKg);
        kas->setPreis(30);
        kas->setPreisEinheit(eDt);
        kas->setUmrechnungsfaktor(1.0);
        kas->setAktiv(true);
        DuengerListe().Add(std::move(kas));
        // An item priced per ha.
        auto sol = std::make_unique<toSOL>();
        sol->setName("Beratung");
        sol->setPreis(12);
        sol->setPreisEinheit(eHa);
        sol->setAktiv(true);
        SonstigesListe().Add(std::move(sol));
        auto crop = std::make_unique<toFRT>();
        crop->setName("Winterweizen");
        crop->setAktiv(true);
        FruchtListe().Add(std::move(crop));
        // Two machines costing 20 per ha, which the sowing test types into the sowing dialog.
        for (const char* name : {"Drille", "Kreiselegge"}) {
            auto m = std::make_unique<toMAS>();
            m->setMaschine(name);
            m->setMaschKostenHa(20);
            m->setAktiv(true);
            MaschinenListe().Add(std::move(m));
        }

        // Year 2025 with fields 1 and 2, both in part 1; records are added to a only.
        store.setDataDir(dir.path() + "/");
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = 2025;
        year = store.AddYear(std::move(y));
        a = addField(1, "Hofkoppel", 4.0);
        b = addField(2, "Bruchwiese", 2.0);
        // A fertilisation of 200 kg KAS taking 1 h, in group 0.25.
        auto f = std::make_unique<toArb>(aGRD, false, 1, 1, 2025);
        f->setBelegt(true);
        f->setBezeichnung("KAS");
        f->setDatum(day(2025, 3, 1));
        f->setMenge(200);
        f->setEinh(eKg);
        f->setDichte(1);
        f->setNaehrstoffe(0, 27);
        f->setStunden(1);
        f->setGruppe(0.25);
        a->Arbeiten.Add(std::move(f));
        // A plough tillage inserted at the front, so a holds the plough and then the fertiliser;
        // on the card they sit at grid rows 2 and 5.
        auto t = std::make_unique<toArb>(aBBA, false, 1, 1, 2025);
        t->setBelegt(true);
        t->setMaschine("Pflug");
        t->setDatum(day(2024, 10, 1));
        t->setGruppe(0.5);
        a->Arbeiten.Insert(std::move(t), 0);
    }
    void TearDown() override
    {
        clearLists();
        // The clipboard is shared by all cards; clearing it keeps a copy from reaching the next
        // test.
        FieldCardModel::clipboard().Clear();
        setUserMessageHandler(previous);
        setMachineDataEditor({});
        setFertiliserEditor({});
        setNewEntryRoutine({});
        setToday(QDate());
        resetProgramSettings();
    }
    static void clearLists()
    {
        DuengerListe().Clear();
        SonstigesListe().Clear();
        FruchtListe().Clear();
        MaschinenListe().Clear();
    }
    TSchlag5* addField(int nr, const char* name, double ha)
    {
        // The year takes ownership; the returned pointer stays valid while the year lives.
        auto f = std::make_unique<TSchlag5>(nr, 2025, 1);
        f->setName(name);
        f->setFlaeche(ha);
        return year->Add(std::move(f));
    }
    // The card is shown at a fixed size with events processed, so the grid has laid out before a
    // test clicks into it.
    std::unique_ptr<TSchlageingabe> open(TSchlag5& f, bool chrono = false)
    {
        auto card = std::make_unique<TSchlageingabe>(&store);
        card->SetSchlag(f, chrono);
        card->resize(1100, 600);
        card->show();
        QApplication::processEvents();
        return card;
    }
    // Reads one grid column from row 1 down, skipping the caption row 0.
    static QStringList column(TSchlageingabe& c, int col)
    {
        QStringList out;
        for (int r = 1; r < c.grid()->RowCount(); ++r)
            out << c.grid()->Cells(col, r);
        return out;
    }

    QTemporaryDir dir;
    tGesamt_Schlagdaten store;
    TOSchlaege* year = nullptr;
    TSchlag5* a = nullptr;
    TSchlag5* b = nullptr;
    QStringList messages;
    std::deque<MessageResult> answers;
    UserMessageHandler previous;
};

TEST_F(SchlageingabeTest, OpensWithCaptionRowsAndTheFirstNewRowSelected)
{
    auto card = open(*a);
    EXPECT_EQ(card->windowTitle(), "Eingabe " + a->Caption());
    // One caption row sits above the model rows.
    EXPECT_EQ(card->grid()->RowCount(), card->model().Count() + 1);
    EXPECT_EQ(card->grid()->Cells(0, 0), "Datum");
    // H0 Pflug >0 H1 KAS >1 ...
    EXPECT_EQ(column(*card, 1).mid(0, 5), (QStringList{"", "Pflug", "", "", "KAS"}));
    // Grid row 3 is the new row after the plough, the first new row on the card.
    EXPECT_EQ(card->grid()->Row(), 3);
    EXPECT_EQ(column(*card, 0).at(2), ">");
    // The area is shown with four decimals.
    EXPECT_TRUE(card->headerLabel1()->text().contains("4.0000"));
    EXPECT_FALSE(card->hasUnsavedChanges());

    card->setChronologisch(true);
    // Chronological order keeps one header, lists both records by date and ends with a single new
    // row, which is selected at grid row 4.
    EXPECT_EQ(column(*card, 1), (QStringList{"", "Pflug", "KAS", ""}));
    EXPECT_EQ(card->grid()->Row(), 4);
    card->setChronologisch(false);
    // Back in groups: six groups of a header and a new row make 12 model rows, field a's two
    // records make 14, and the caption row makes 15.
    EXPECT_EQ(card->grid()->RowCount(), 15);
}

TEST_F(SchlageingabeTest, HeaderRowRefusesInputWithAMessage)
{
    auto card = open(*a);
    // CellRect takes column then row; grid row 4 is the fertilisation header.
    QTest::mouseDClick(card->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, card->grid()->CellRect(2, 4).center());
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1); // the group caption "Düngung"
    EXPECT_TRUE(messages.first().startsWith("In dieser Zeile ist keine Eingabe möglich!"));
    // Grid row 1 is the first group header, and it refuses input too.
    card->activateRow(1);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_FALSE(card->hasUnsavedChanges());
}

TEST_F(SchlageingabeTest, FertilisationThroughTheDialogThenSaveAndReload)
{
    auto card = open(*b);
    bool seen = false;
    QSignalSpy changed(card.get(), &MdiChild::unsavedChangesChanged);
    answerDialog<TDuengungItem>(
        [](TDuengungItem& d) {
            typeInto(d.FertiliserBox(0), "KAS", d.AmountEdit(0));
            typeInto(d.AmountEdit(0), "300", d.PriceEdit(0));
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        },
        &seen);
    card->activateRow(4); // H0 >0 H1 [>1] ...
    ASSERT_TRUE(seen);
    // Model row 3, the new row, now holds the record; if it does not, the messages are printed.
    ASSERT_EQ(card->model().at(3)->Bezeichnung(), "KAS") << messages.join("|").toStdString();
    EXPECT_TRUE(card->hasUnsavedChanges());
    ASSERT_GE(changed.count(), 1);
    // The first emission carries true.
    EXPECT_TRUE(changed.first().first().toBool());
    // 300 kg KAS with 27 kg N per dt: 81 kg N, on the row and in the sums.
    EXPECT_EQ(card->model().rowView(3).zusatz.value(0).trimmed(), "81 /  0");
    // Model row 4 is the group's new row, which shows the group sum: again 81, with one record in
    // the group.
    EXPECT_EQ(card->model().rowView(4).zusatz.value(0).trimmed(), "81 /  0");

    EXPECT_TRUE(card->saveDocument());
    EXPECT_FALSE(card->hasUnsavedChanges());
    ASSERT_EQ(b->Arbeiten.Count(), 1);
    EXPECT_EQ(b->Arbeiten.at(0)->Bezeichnung(), "KAS");
    EXPECT_DOUBLE_EQ(b->Arbeiten.at(0)->Menge(), 300);

    // A separate year object reads the file from disk, which proves the save reached it; FindIndex
    // takes field and part number.
    TOSchlaege reloaded;
    reloaded.setDataDir(dir.path() + "/");
    ASSERT_EQ(reloaded.LoadYear(2025), 1);
    const TSchlag5* f = reloaded.at(reloaded.FindIndex(2, 1));
    ASSERT_EQ(f->Arbeiten.Count(), 1);
    EXPECT_EQ(f->Arbeiten.at(0)->Bezeichnung(), "KAS");
    EXPECT_TRUE(f->Arbeiten.at(0)->Belegt());
}

TEST_F(SchlageingabeTest, CancelledDialogChangesNothing)
{
    auto card = open(*a);
    const int rows = card->grid()->RowCount();
    answerDialog<TSonstigeItem>([](TSonstigeItem& d) { d.reject(); });
    card->activateRow(12); // new row of "Sonstiges"
    EXPECT_EQ(card->grid()->RowCount(), rows);
    EXPECT_FALSE(card->hasUnsavedChanges());
}

TEST_F(SchlageingabeTest, ClosingWithUnsavedChangesAsks)
{
    struct Case {
        MessageResult answer;
        bool closed;
        int stored;
    } cases[] = {{MessageResult::Cancel, false, 2}, {MessageResult::No, true, 2}, {MessageResult::Yes, true, 1}};
    for (const Case& c : cases) {
        auto card = open(*a);
        card->grid()->setFocus();
        card->selectGridRow(2); // Pflug
        // Deleting the plough row changes only the working copy.
        QTest::keyClick(card->grid(), Qt::Key_Delete);
        ASSERT_TRUE(card->hasUnsavedChanges());
        messages.clear();
        answers = {c.answer};
        const bool closed = card->close();
        EXPECT_EQ(closed, c.closed);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.first(), "Den Schlag: Hofkoppel  Teil: 1   abspeichern?");
        EXPECT_EQ(a->Arbeiten.Count(), c.stored);
        // After Cancel the card is still open; it is closed with No before the next case.
        if (!closed) {
            answers = {MessageResult::No};
            EXPECT_TRUE(card->close());
        }
    }
    TOSchlaege reloaded;
    reloaded.setDataDir(dir.path() + "/");
    ASSERT_EQ(reloaded.LoadYear(2025), 1);
    // Only the Yes case wrote the year, so one record is left on disk.
    EXPECT_EQ(reloaded.at(reloaded.FindIndex(1, 1))->Arbeiten.Count(), 1);
}

TEST_F(SchlageingabeTest, CopyAndPasteBetweenTwoCardsScalesTheTime)
{
    auto from = open(*a);
    auto to = open(*b);
    QSignalSpy paste(to.get(), &MdiChild::pastePossibleChanged);
    from->selectGridRow(5); // KAS
    EXPECT_TRUE(from->canCopy());
    // Ctrl+C fills the shared clipboard, which is what lets the other card paste.
    QTest::keyClick(from->grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(to->canPaste());
    to->grid()->setFocus();
    QTest::keyClick(to->grid(), Qt::Key_V, Qt::ControlModifier);
    // The paste fills b's fertilisation new row at model row 3 and takes b's field number.
    const toArb* pasted = to->model().at(3);
    ASSERT_EQ(pasted->Bezeichnung(), "KAS");
    EXPECT_EQ(pasted->SchlagNr(), 2);
    // 1:00 h on 4 ha becomes 0:30 on 2 ha.
    EXPECT_EQ(pasted->Stunden(), 0);
    EXPECT_EQ(pasted->Minuten(), 30);
    EXPECT_TRUE(to->hasUnsavedChanges());
    // Copying marks nothing as unsaved in the source card.
    EXPECT_FALSE(from->hasUnsavedChanges());
    answers = {MessageResult::No};
    to->close();
    // Discarding leaves b without records.
    EXPECT_EQ(b->Arbeiten.Count(), 0);
}

TEST_F(SchlageingabeTest, MarkedRowsAreCopiedTogether)
{
    auto card = open(*a);
    QWidget* vp = card->grid()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, card->grid()->CellRect(1, 2).center()); // Pflug
    // Ctrl+click adds a second row to the marking instead of replacing it.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, card->grid()->CellRect(1, 5).center()); // KAS
    QApplication::processEvents();
    EXPECT_EQ(card->grid()->MarkedRows(), (std::vector<int>{2, 5}));
    card->copySelection();
    // Both marked records reach the clipboard in row order.
    ASSERT_EQ(FieldCardModel::clipboardCount(), 2);
    EXPECT_EQ(FieldCardModel::clipboard().at(0)->Maschine(), "Pflug");
    EXPECT_EQ(FieldCardModel::clipboard().at(1)->Bezeichnung(), "KAS");
}

TEST_F(SchlageingabeTest, TypedCharacterStartsANoteRow)
{
    auto card = open(*a);
    card->selectGridRow(2); // Pflug
    card->grid()->setFocus();
    // A printable key on a record row opens the note editor with that character already typed.
    QTest::keyClicks(card->grid(), "S");
    ASSERT_TRUE(card->noteRowEditor()->isVisible());
    QTest::keyClicks(card->noteRowEditor(), "teine");
    QTest::keyClick(card->noteRowEditor(), Qt::Key_Return);
    EXPECT_FALSE(card->noteRowEditor()->isVisible());
    // The note becomes its own record after the plough, at model row 2 and grid row 3; after
    // saving it sits between the two records.
    EXPECT_EQ(card->model().at(2)->Notiztext(), "Steine");
    EXPECT_TRUE(card->model().at(2)->Notiz());
    EXPECT_EQ(card->grid()->Cells(0, 3), "Anm.: Steine");
    EXPECT_TRUE(card->Save());
    ASSERT_EQ(a->Arbeiten.Count(), 3);
    EXPECT_EQ(a->Arbeiten.at(1)->Notiztext(), "Steine");
}

TEST_F(SchlageingabeTest, QuickEntryRecordsAnOperationAndRefusesADateOutsideTheYear)
{
    programSettings().QuickMode = true;
    auto card = open(*b);
    card->selectGridRow(4); // new row of "Düngung"
    card->grid()->setFocus();
    // With quick mode on, a digit on a new row opens the quick bar instead of the dialog.
    QTest::keyClick(card->grid(), Qt::Key_1);
    TSchlagQuickBar* bar = card->quickBar();
    ASSERT_TRUE(bar->isVisible());
    // A two-digit year: 23 is read as 2023.
    bar->dateEdit()->setText("1.3.23");
    // Index 1 of the entry box is the fertiliser from the list, and its unit kg is shown next to
    // the amount.
    bar->entryBox()->setCurrentIndex(1);
    EXPECT_EQ(bar->entryBox()->currentText(), "KAS");
    EXPECT_EQ(bar->amountUnitLabel()->text(), "kg");
    bar->amountEdit()->setText("250");
    bar->timeEdit()->setText("0:45");
    bar->machineBox()->setFocus();
    // Return in the machine box submits the bar.
    QTest::keyClick(bar->machineBox(), Qt::Key_Return);
    // 2023 lies outside the harvest year 2025: message, the bar keeps what was typed.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("außerhalb des Erntejahres 2025"));
    EXPECT_TRUE(bar->isVisible());
    // The entry was refused, so the card still has the 12 rows of an empty card.
    EXPECT_EQ(card->model().Count(), 12);
    bar->dateEdit()->setText("1.3.25");
    QTest::keyClick(bar->machineBox(), Qt::Key_Return);
    EXPECT_FALSE(bar->isVisible());
    const toArb* r = card->model().at(3);
    ASSERT_TRUE(r->Belegt());
    EXPECT_EQ(r->Bezeichnung(), "KAS");
    EXPECT_DOUBLE_EQ(r->Menge(), 250);
    EXPECT_EQ(r->Minuten(), 45);
    // The price is taken from the list entry.
    EXPECT_DOUBLE_EQ(r->Preis(), 30);
    EXPECT_EQ(DoubleToDate(r->Datum()), QDate(2025, 3, 1));
    EXPECT_TRUE(card->hasUnsavedChanges());
}

TEST_F(SchlageingabeTest, PrintoutHoldsTheOperationsByKindInTheShownColumns)
{
    // The card opens in chronological order for the report.
    auto card = open(*a, true);
    TFrSchlagReportArt report;
    const PreparedReport doc = report.prepare(card->model().work(), card->columnWidths(), card->columnMap());
    ASSERT_FALSE(doc.pages.empty());
    if (!qEnvironmentVariableIsEmpty("KW_FIELDCARD_PDF"))
        writeReportPdf(doc, qEnvironmentVariable("KW_FIELDCARD_PDF"));
    const QString text = doc.pageText(0);
    EXPECT_TRUE(text.contains("Hofkoppel     2025"));
    EXPECT_TRUE(text.contains("Bodenbearbeitung"));
    EXPECT_TRUE(text.contains("Düngung"));
    EXPECT_TRUE(text.contains("KAS"));
    EXPECT_TRUE(text.contains("Summe"));
    EXPECT_TRUE(doc.landscape); // the default columns are wider than 800
    // Hiding "Zusatz" takes the nutrients off the paper.
    std::vector<int> map = card->columnMap();
    // A negative entry in the column map marks a column as hidden.
    map[fcZusatz] = -map[fcZusatz];
    TFrSchlagReportArt narrow;
    const PreparedReport doc2 = narrow.prepare(card->model().work(), card->columnWidths(), map);
    EXPECT_TRUE(doc2.items("N_P").empty());
    EXPECT_FALSE(doc.items("N_P").empty());
}

TEST_F(SchlageingabeTest, MainWindowOpensOneCardPerFieldAndBringsItForward)
{
    // Registers the card type with the main window, which opens cards through it.
    registerFieldCardWindow();
    THaupt haupt;
    haupt.setStore(&store);
    haupt.resize(1300, 900);
    haupt.show();
    haupt.showYear(2025);
    QApplication::processEvents();
    // Field 12's caption starts with field 1's, so matching windows by prefix would pick the wrong
    // one.
    auto* c = addField(12, "Hofkoppel", 1.0); // caption contains the one of field 1 as its start
    haupt.openFieldCard(*c);
    haupt.openFieldCard(*a);
    haupt.openFieldCard(*b);
    ASSERT_EQ(haupt.mdiArea()->subWindowList().size(), 3);
    // Opening c again raises its window instead of creating a fourth.
    haupt.openFieldCard(*c);
    QApplication::processEvents();
    EXPECT_EQ(haupt.mdiArea()->subWindowList().size(), 3);
    auto* active = qobject_cast<TSchlageingabe*>(haupt.activeChild());
    ASSERT_NE(active, nullptr);
    if (!qEnvironmentVariableIsEmpty("KW_FIELDCARD_MAIN_SHOT"))
        haupt.grab().save(qEnvironmentVariable("KW_FIELDCARD_MAIN_SHOT"));
    EXPECT_EQ(active->windowTitle(), "Eingabe " + c->Caption());
    // Save is enabled by the card's changes.
    active->selectGridRow(2);
    active->grid()->setFocus();
    // A note command changes the card, which must enable the main window's save action.
    active->insertNoteCommand("x");
    QApplication::processEvents();
    EXPECT_TRUE(haupt.saveAction()->isEnabled());
    // One No for each card that asks before closing.
    answers = {MessageResult::No, MessageResult::No, MessageResult::No};
    haupt.closeAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(haupt.childCount(), 0);
}

TEST_F(SchlageingabeTest, InsertedRowGoesAwayOnCancelAndBecomesThePassOnOk)
{
    // A third record of kind aSON, with a group value of its own.
    auto s = std::make_unique<toArb>(aSON, false, 1, 1, 2025);
    s->setBelegt(true);
    s->setBezeichnung("Beratung");
    s->setDatum(day(2025, 2, 1));
    s->setGruppe(0.7);
    a->Arbeiten.Add(std::move(s));
    auto card = open(*a);
    // H0 Pflug >0 H1 KAS >1 H2 >2 H4 >4 H5 [Beratung] >5 H6 >6
    const int rows = card->grid()->RowCount();
    card->selectGridRow(12);
    // Model row 11 holds it; its grid row is one higher.
    ASSERT_EQ(card->model().at(11)->Bezeichnung(), "Beratung");
    answerDialog<TSonstigeItem>([](TSonstigeItem& d) { d.reject(); });
    // Insert opens the dialog for the selected row's kind; cancelling removes the inserted row
    // again.
    card->insertRowCommand();
    EXPECT_EQ(card->grid()->RowCount(), rows);
    EXPECT_FALSE(card->hasUnsavedChanges());

    card->selectGridRow(12);
    answerDialog<TSonstigeItem>([](TSonstigeItem& d) {
        typeInto(d.NameBox(), "Beratung", d.AmountEdit());
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    // OK keeps the inserted row above the selected one, with a group of its own, followed by the
    // old record and then the new row.
    card->insertRowCommand();
    ASSERT_EQ(card->grid()->RowCount(), rows + 1) << messages.join("|").toStdString();
    EXPECT_EQ(card->model().rowType(11), FieldCardRowType::Operation);
    EXPECT_EQ(card->model().at(11)->Bezeichnung(), "Beratung");
    EXPECT_TRUE(card->model().at(11)->Belegt());
    EXPECT_EQ(card->model().at(12)->Bezeichnung(), "Beratung");
    EXPECT_EQ(card->model().rowType(13), FieldCardRowType::New);
    EXPECT_NE(card->model().at(11)->Gruppe(), card->model().at(12)->Gruppe());
    EXPECT_TRUE(card->hasUnsavedChanges());
}

TEST_F(SchlageingabeTest, FailedSaveKeepsTheWindowAndTheChanges)
{
    // A file named datei stands where the data folder would be, so writing the year under it
    // fails.
    QFile blocker(dir.path() + "/datei");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store.setDataDir(dir.path() + "/datei/");
    auto card = open(*a);
    card->selectGridRow(2);
    card->deleteRowCommand();
    ASSERT_TRUE(card->hasUnsavedChanges());
    answers = {MessageResult::Yes};
    // Answering Yes tries to save; the failure keeps the card open and its changes pending.
    EXPECT_FALSE(card->close());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->hasUnsavedChanges());
    EXPECT_TRUE(messages.join("|").contains("Fehler beim Speichern des Erntejahres 2025")) << messages.join("|").toStdString();
    // The record is gone from the field in memory; the year stays marked for saving.
    EXPECT_EQ(a->Arbeiten.Count(), 1);
    EXPECT_TRUE(year->Geaendert);
    answers = {MessageResult::No};
    EXPECT_TRUE(card->close());
}

TEST_F(SchlageingabeTest, ColumnConfigurationFromTheSettings)
{
    // In a configuration string a positive entry shows a column and a negative one hides it, so
    // four positive entries give four columns. Selecting the configuration by name makes the next
    // card use it.
    settingsStore().writeString("ColumnSettings", "Kurz", "2,1,-3,-4,3,-5,-6,-7,4,-8,");
    settingsStore().writeString(TSchlageingabe::settingsSection(), "Konfiguration", "Kurz");
    auto card = open(*a);
    ASSERT_EQ(card->grid()->ColCount(), 4);
    EXPECT_EQ(card->grid()->Rows(0), (QStringList{"Bezeichnung", "Datum", "Preis", "Summe/ha"}));
    // Column 0 now shows the name, so the plough appears there.
    EXPECT_EQ(card->grid()->Cells(0, 2), "Pflug");
}

TEST_F(SchlageingabeTest, ColumnDialogHidesAColumnAndTheNextCardKeepsIt)
{
    auto card = open(*a);
    answerDialog<TSpaltenCfg>([](TSpaltenCfg& d) {
        // The dialog lists all ten columns; unchecking the fourth and accepting hides it.
        ASSERT_EQ(d.list()->count(), 10);
        EXPECT_EQ(d.list()->item(3)->text(), "Zusatz");
        d.list()->item(3)->setCheckState(Qt::Unchecked);
        d.accept();
    });
    card->configureColumns();
    EXPECT_EQ(card->grid()->ColCount(), 9);
    EXPECT_FALSE(card->grid()->Rows(0).contains("Zusatz"));
    EXPECT_EQ(card->grid()->Cells(1, 2), "Pflug"); // still drawn from the right logical columns
    card.reset();
    auto next = open(*b);
    // The configuration was saved, so a card opened later also has nine columns.
    EXPECT_EQ(next->grid()->ColCount(), 9);
}

TEST_F(SchlageingabeTest, HarvestFurtherRecordsFoldAwayAndArrowsSkipThem)
{
    for (int k = 0; k < 3; ++k) {
        auto h = std::make_unique<toArb>(aERN, false, 1, 1, 2025);
        h->setBelegt(true);
        h->setBezeichnung("Winterweizen");
        h->setDatum(day(2025, 8, 1));
        h->setGruppe(0.9);
        // The first harvest record is the main one; the other two are further records.
        h->setZeilentyp(std::uint8_t(k == 0 ? 0 : 1));
        a->Arbeiten.Add(std::move(h));
    }
    auto card = open(*a);
    // ... H6 [Weizen] [.] [.] >6 at model rows 12..16
    ASSERT_TRUE(card->model().rowView(13).foldable);
    card->selectGridRow(14);
    card->grid()->setFocus();
    QTest::keyClick(card->grid(), Qt::Key_Down);
    // Down from the main record passes over the two further records to the group's new row.
    EXPECT_EQ(card->grid()->Row(), 17); // over the further records to the new row
    QTest::keyClick(card->grid(), Qt::Key_Up);
    EXPECT_EQ(card->grid()->Row(), 16);
    const QRect r = card->grid()->CellRect(0, 14);
    // A click in column 0 of this row folds the further records to height zero, and a second click
    // unfolds them.
    QTest::mouseClick(card->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
    EXPECT_EQ(card->grid()->rowHeight(14), 0);
    EXPECT_EQ(card->grid()->rowHeight(15), 0);
    QTest::mouseClick(card->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
    EXPECT_GT(card->grid()->rowHeight(14), 0);
    // Shift+Enter goes to the new row of the group.
    card->selectGridRow(2);
    // Shift+Enter from the plough goes to the new row of its group.
    QTest::keyClick(card->grid(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(card->grid()->Row(), 3);
    EXPECT_FALSE(card->hasUnsavedChanges());
}

TEST_F(SchlageingabeTest, SowingPassPlacesItsCompanionsAndFillsTheHeaderCrop)
{
    auto card = open(*b);
    answerDialog<TAussaatItem>([](TAussaatItem& d) {
        typeInto(d.CropBox(), "Winterweizen", d.VarietyBox());
        typeInto(d.VarietyBox(), "Patras", d.AmountEdit());
        typeInto(d.AmountEdit(), "180", d.TkgEdit());
        typeInto(d.MachineBox(), "Drille", d.TillageBox());
        typeInto(d.TillageBox(), "Kreiselegge", d.FertiliserBox());
        typeInto(d.FertiliserBox(), "KAS", d.FertiliserAmountEdit());
        typeInto(d.FertiliserAmountEdit(), "100", d.OkButton());
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    // Grid row 6 is the new row of the sowing group on the empty field b.
    card->activateRow(6); // H0 >0 H1 >1 H2 [>2]
    QStringList rows;
    for (int i = 0; i < 9; ++i)
        rows << (card->model().rowType(i) == FieldCardRowType::Operation ? card->model().at(i)->Bezeichnung() : QString());
    EXPECT_EQ(rows, (QStringList{"", "Kreiselegge", "", "", "KAS", "", "", "Winterweizen", ""}))
        << messages.join("|").toStdString();
    // The header's crop and variety boxes are filled from the sowing.
    EXPECT_EQ(card->cropBox()->currentText(), "Winterweizen");
    EXPECT_EQ(card->varietyBox()->currentText(), "Patras");
    EXPECT_TRUE(card->hasUnsavedChanges());

    // The fertiliser of the sowing opens the sowing's dialog.
    bool seen = false;
    answerDialog<TAussaatItem>([](TAussaatItem& d) { d.reject(); }, &seen);
    // Grid row 5 holds the fertiliser placed by the sowing; activating it opens the sowing dialog,
    // and rejecting that leaves all 15 rows (12 plus 3).
    card->activateRow(5);
    EXPECT_TRUE(seen);
    EXPECT_EQ(card->model().Count(), 15);

    EXPECT_TRUE(card->Save());
    ASSERT_EQ(b->Arbeiten.Count(), 3);
    EXPECT_EQ(b->AnbauFrucht(), "Winterweizen");
    // All three records share the group of the first.
    for (const auto& r : b->Arbeiten)
        EXPECT_EQ(r->Gruppe(), b->Arbeiten.at(0)->Gruppe());
}

TEST_F(SchlageingabeTest, SoilAndHumusAnalysesGoIntoTheWorkingCopy)
{
    auto card = open(*a);
    answerDialog<TBodenanalyse>([](TBodenanalyse& d) {
        d.phEdit()->SetWert(6.4);
        // The value typed into edit 2 is stored as BU(0), and the humus value as BU(9).
        d.valueEdit(2)->SetWert(18);
        d.accept();
    });
    card->editSoilAnalysis();
    EXPECT_TRUE(card->hasUnsavedChanges());
    EXPECT_TRUE(card->headerLabel2()->text().contains("ph-Wert : 6.4")) << card->headerLabel2()->text().toStdString();
    answerDialog<THumusDlg>([](THumusDlg& d) {
        d.humusEdit()->SetWert(2.8);
        d.accept();
    });
    card->editHumus();
    EXPECT_TRUE(card->headerLabel2()->text().endsWith("Humus: 2.8 %"));
    EXPECT_DOUBLE_EQ(a->ph(), 0); // only the working copy so far
    ASSERT_TRUE(card->Save());
    EXPECT_DOUBLE_EQ(a->ph(), 6.4);
    EXPECT_DOUBLE_EQ(a->BU(0), 18);
    EXPECT_DOUBLE_EQ(a->BU(9), 2.8);
}

TEST_F(SchlageingabeTest, HeaderBoxesAreWrittenBackTrimmed)
{
    auto card = open(*a);
    // Leading and trailing spaces typed into the header are trimmed when saving.
    typeInto(card->cropBox(), "  Winterweizen ", card->varietyBox());
    typeInto(card->noteEdit(), "Quecke am Rand", card->catchCropBox());
    EXPECT_TRUE(card->hasUnsavedChanges());
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(a->AnbauFrucht(), "Winterweizen");
    EXPECT_EQ(a->SchlagMemo(), "Quecke am Rand");
    EXPECT_FALSE(card->hasUnsavedChanges());
}

TEST_F(SchlageingabeTest, DemoFieldOpensWithASeasonOfWork)
{
    tGesamt_Schlagdaten demo;
    FillDemoFarm(demo);
    TOSchlaege* y = demo.GetYear(kDemoLastYear);
    ASSERT_NE(y, nullptr);
    TSchlag5* f = nullptr;
    // Picks the demo field with the most records.
    for (const auto& field : *y)
        if (!f || field->Arbeiten.Count() > f->Arbeiten.Count())
            f = field.get();
    ASSERT_NE(f, nullptr);
    auto card = std::make_unique<TSchlageingabe>(&demo);
    card->SetSchlag(*f, false);
    card->resize(1300, 700);
    card->show();
    QApplication::processEvents();
    int ops = 0;
    // Every record, notes included, shows as exactly one Operation or Note row, in both orders.
    for (int i = 0; i < card->model().Count(); ++i)
        ops += card->model().rowType(i) == FieldCardRowType::Operation || card->model().rowType(i) == FieldCardRowType::Note;
    EXPECT_EQ(ops, f->Arbeiten.Count());
    if (!qEnvironmentVariableIsEmpty("KW_FIELDCARD_SHOT"))
        card->grab().save(qEnvironmentVariable("KW_FIELDCARD_SHOT"));
    card->setChronologisch(true);
    ops = 0;
    for (int i = 0; i < card->model().Count(); ++i)
        ops += card->model().rowType(i) == FieldCardRowType::Operation || card->model().rowType(i) == FieldCardRowType::Note;
    EXPECT_EQ(ops, f->Arbeiten.Count());
    if (!qEnvironmentVariableIsEmpty("KW_FIELDCARD_SHOT"))
        card->grab().save(qEnvironmentVariable("KW_FIELDCARD_SHOT").replace(".png", "-chrono.png"));
    // Viewing and reordering alone mark nothing as unsaved.
    EXPECT_FALSE(card->hasUnsavedChanges());
}

} // namespace
} // namespace kw
