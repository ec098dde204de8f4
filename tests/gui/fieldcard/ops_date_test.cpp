// The date field of the operation dialogs: what is typed is what is stored, however the field was entered.
#include "gui/fieldcard/bodenbearbeitung_item.h"
#include "gui/fieldcard/date_stage_box.h"

#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"
#include "gui/controls/time_edit.h"
#include "ops_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace kw::opstest {
namespace {

// Today is fixed inside harvest year 2026, so typed dates without a year or with a two-digit year
// resolve the same way on every run.
class OpsDateTest : public OpsDialogTest {
protected:
    void SetUp() override
    {
        OpsDialogTest::SetUp();
        setToday(QDate(2026, 6, 20));
        dlg = std::make_unique<TBodenbearbeitungItem>();
        dlg->SetArea(3);
        dlg->SetHarvestYear(2026);
        toArb rec(aBBA, false, 0, 1, 2026);
        dlg->SetData(rec);
        showActive(dlg.get());
    }
    void TearDown() override
    {
        dlg.reset();
        OpsDialogTest::TearDown();
    }
    // The text field inside the date box, which is where the typed keys go.
    QLineEdit* edit() const { return dlg->DateBox()->DateEdit(); }
    std::unique_ptr<TBodenbearbeitungItem> dlg;
};

// The ways the date field can receive focus. Each one leaves a different selection or cursor
// position before typing starts.
enum class Entry { Tab, Click, ClickThenSelectAll, DoubleClick };

TEST_F(OpsDateTest, TypedDatesWhateverWayTheFieldWasEntered)
{
    // Short and long years, with or without separators, and slashes all read day first. "15.4."
    // takes the year from today, and "31.12.25" crosses into the previous calendar year.
    const struct {
        const char* typed;
        QDate expected;
    } cases[] = {
        {"15.04.26", QDate(2026, 4, 15)},  {"5.4.26", QDate(2026, 4, 5)},   {"15042026", QDate(2026, 4, 15)},
        {"15.4.2026", QDate(2026, 4, 15)}, {"150426", QDate(2026, 4, 15)},  {"05.04.2026", QDate(2026, 4, 5)},
        {"15.4.", QDate(2026, 4, 15)},     {"31.12.25", QDate(2025, 12, 31)}, {"1/3/26", QDate(2026, 3, 1)},
    };
    const Entry entries[] = {Entry::Tab, Entry::Click, Entry::ClickThenSelectAll, Entry::DoubleClick};
    for (Entry how : entries) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " / entry " + std::to_string(int(how)));
            // Each case starts from a known date and from focus outside the field, so nothing
            // carries over from the previous case.
            dlg->DateBox()->SetDate(QDate(2026, 6, 20));
            QWidget* other = dlg->TimeEdit();
            leaveTo(other);
            switch (how) {
            case Entry::Tab:
                edit()->setFocus(Qt::TabFocusReason);
                break;
            case Entry::Click:
                // A click near the left edge puts the cursor at the start instead of selecting the
                // text.
                QTest::mouseClick(edit(), Qt::LeftButton, {}, QPoint(6, edit()->height() / 2));
                break;
            case Entry::ClickThenSelectAll:
                QTest::mouseClick(edit(), Qt::LeftButton, {}, QPoint(20, edit()->height() / 2));
                QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
                break;
            case Entry::DoubleClick:
                QTest::mouseDClick(edit(), Qt::LeftButton, {}, QPoint(20, edit()->height() / 2));
                break;
            }
            QApplication::processEvents();
            QTest::keyClicks(edit(), QString::fromLatin1(c.typed));
            EXPECT_EQ(dlg->DateBox()->Date(), c.expected) << edit()->text().toStdString();
            // On leaving, the date stays and the text is rewritten in the short form dd.MM.yy.
            leaveTo(other);
            EXPECT_EQ(dlg->DateBox()->Date(), c.expected);
            EXPECT_EQ(edit()->text(), c.expected.toString(QStringLiteral("dd.MM.yy")));
        }
    }
}

// A date two years off is refused, and the message spells the date with its full year. A date
// inside 2026 is then accepted and stored as typed.
TEST_F(OpsDateTest, OkStoresTheTypedDayAndNamesItWhenOutsideTheYear)
{
    type(dlg->MachineBox(), "Kreiselegge", dlg->TimeEdit());
    type(edit(), "15.04.24", dlg->TimeEdit());
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Das Datum 15.04.2024 liegt außerhalb des Erntejahres 2026")))
        << messages().last().toStdString();

    type(edit(), "1.3.2026", dlg->TimeEdit());
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();
    toArb out(aBBA, false, 0, 1, 2026);
    dlg->GetData(out);
    EXPECT_DOUBLE_EQ(out.Datum(), DateToDouble(QDate(2026, 3, 1)));
}

TEST_F(OpsDateTest, TextThatIsNoDateIsRefusedOnOk)
{
    type(dlg->MachineBox(), "Kreiselegge", dlg->TimeEdit());
    // An impossible day, month 13, too few digits, letters and an empty part are each refused with
    // the same message.
    for (const char* bad : {"31.02.26", "15.13.26", "150", "abc", "15..26"}) {
        SCOPED_TRACE(bad);
        messages().clear();
        type(edit(), QString::fromLatin1(bad), dlg->TimeEdit());
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(messages().value(0), QStringLiteral("Bitte geben Sie ein gültiges Datum ein."));
    }
}

} // namespace
} // namespace kw::opstest
