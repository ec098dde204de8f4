/*
 * Checks the evaluation's selection dialogs, one breakdown window and the chart text fitting on
 * their own, without a main window. The fixture records every user message into messages,
 * answering Ok. It also builds a store with Weizen and Raps in 2024 and Gerste and Weizen in 2025,
 * fields numbered 1 to 4 in that order. Dialogs are driven with real mouse and key events through
 * clickItem and QTest, so selection, focus changes and buttons behave as for a user. texts reads a
 * list back in display order.
 */
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/auswahlfenster.h"
#include "gui/evaluation/auswertungszeitraum.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/evaluation/betriebsmittel_sub.h"
#include "gui/evaluation/field_list_windows.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "report/evaluation_charts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace kw {
namespace {

class SelectionDialogs : public ::testing::Test {
protected:
    QStringList messages;
    std::unique_ptr<tGesamt_Schlagdaten> store;

    void SetUp() override
    {
        // Every message is recorded and answered Ok so no test stops at a message box; TearDown
        // removes the handler.
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
        store = std::make_unique<tGesamt_Schlagdaten>();
        const struct {
            int jahr;
            const char* frucht;
        } fields[] = {{2024, "Weizen"}, {2024, "Raps"}, {2025, "Gerste"}, {2025, "Weizen"}};
        int nr = 1;
        for (int j : {2024, 2025}) {
            auto y = std::make_unique<TOSchlaege>();
            y->Jahr = j;
            for (const auto& f : fields)
                if (f.jahr == j) {
                    auto s = std::make_unique<TSchlag5>(nr++, j, 1);
                    s->setAnbauFrucht(QString::fromUtf8(f.frucht));
                    y->Add(std::move(s));
                }
            store->AddYear(std::move(y));
        }
    }
    void TearDown() override { setUserMessageHandler({}); }

    static QStringList texts(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    static void clickItem(QListWidget* l, int row)
    {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
};

TEST_F(SelectionDialogs, AuswertungszeitraumCompletesTypedYears)
{
    // Typed years are completed on leaving the field: one or two digits up to 69 become 20xx, 70
    // to 99 become 19xx, and three or more digits stay as typed, so 100 stays 100.
    const std::pair<const char*, int> cases[] = {{"5", 2005}, {"69", 2069}, {"70", 1970},
                                                 {"99", 1999}, {"100", 100}, {"2010", 2010}};
    for (auto [typed, year] : cases) {
        // Each case gets a new dialog that is shown and active, because the completion is
        // triggered by moving focus, which needs an active window.
        TAuswertungszeitraum dlg;
        dlg.Setup(2019, 2020, false);
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        dlg.VonEdit->setFocus();
        dlg.VonEdit->selectAll();
        QTest::keyClicks(dlg.VonEdit, QLatin1String(typed));
        dlg.BisEdit->setFocus(); // leaving the field completes the year
        QApplication::processEvents();
        EXPECT_EQ(dlg.VonEdit->value(), year) << typed;
    }
    TAuswertungszeitraum dlg;
    // A bis year before the von year yields von for both ends: 2021 and 19 give 2021 to 2021.
    dlg.Setup(2021, 19, false);
    int von = 0, bis = 0;
    dlg.GetSelection(von, bis);
    EXPECT_EQ(von, 2021);
    EXPECT_EQ(bis, 2021); // "bis" before "von"
    // The third argument switches to a single harvest year: title and label change, the bis field
    // is hidden and GetSelection returns the von year for both.
    dlg.Setup(2021, 2023, true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Auswahl Erntejahr"));
    EXPECT_EQ(dlg.VonLabel->text(), QStringLiteral("Erntejahr"));
    EXPECT_TRUE(dlg.BisEdit->isHidden());
    dlg.GetSelection(von, bis);
    EXPECT_EQ(bis, 2021);
    dlg.Setup(2019, 2020, false);
}

TEST_F(SelectionDialogs, KombiAuswahlRebuildsCropsAndKeepsTicks)
{
    TKombiAuswahl dlg(store.get());
    // Only 2025's crops are listed at first, so the dialog starts from the last year; items keep
    // the order their fields were added in, not the alphabet.
    dlg.Setup({QStringLiteral("2024"), QStringLiteral("2025")}, nullptr, true, true, QStringLiteral("Frucht"));
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.YearBox->title(), QStringLiteral("Zeitraum"));
    EXPECT_EQ(dlg.ItemBox->title(), QStringLiteral("Frucht"));
    EXPECT_EQ(texts(dlg.ItemList), (QStringList{QStringLiteral("Gerste"), QStringLiteral("Weizen")}));
    clickItem(dlg.ItemList, 1); // tick Weizen
    // A plain click replaces the year selection, so the list is rebuilt from 2024 alone; Weizen
    // keeps its tick across the rebuild while Raps arrives unticked.
    clickItem(dlg.YearList, 0); // only 2024 now
    EXPECT_EQ(texts(dlg.ItemList), (QStringList{QStringLiteral("Weizen"), QStringLiteral("Raps")}));
    EXPECT_EQ(dlg.ItemList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.ItemList->item(1)->checkState(), Qt::Unchecked);
    QStringList years, items;
    dlg.GetSelection(years, items);
    EXPECT_EQ(years, QStringList{QStringLiteral("2024")});
    EXPECT_EQ(items, QStringList{QStringLiteral("Weizen")});
    // After the Alle button, AllItemsChosen must report true.
    QTest::mouseClick(dlg.AlleButton, Qt::LeftButton);
    EXPECT_TRUE(dlg.AllItemsChosen());
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
}

// The harvest list's choice (with its group of harvested parts beside the crops) shows whole crop names.
TEST_F(SelectionDialogs, KombiAuswahlShowsWholeCropNames)
{
    // The items come from the passed list rather than the store; each item's text width and
    // rectangle must fit inside the viewport, so no name is cut off.
    TKombiAuswahl2 dlg(store.get());
    const QStringList crops{QStringLiteral("Winterweizen"), QStringLiteral("Sommergerste Braugerste"),
                            QStringLiteral("Senf (Zwischenfrucht)")};
    dlg.Setup({QStringLiteral("2024"), QStringLiteral("2025")}, &crops, true, true, QStringLiteral("Frucht"));
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.ItemList->count(), 3);
    for (int i = 0; i < dlg.ItemList->count(); ++i) {
        const QRect r = dlg.ItemList->visualItemRect(dlg.ItemList->item(i));
        EXPECT_LE(dlg.ItemList->sizeHintForColumn(0), dlg.ItemList->viewport()->width()) << i;
        EXPECT_LE(r.right(), dlg.ItemList->viewport()->width()) << i;
    }
}

// A chart keeps its texts whole: a long title is set smaller, crowded category names are turned.
TEST(ChartTexts, LongTitleShrinksAndCrowdedLabelsTurn)
{
    // Eight crops and a long title in a 480 by 360 chart crowd the category axis and overflow the
    // title width.
    std::vector<VergleichWert> items;
    for (const char* n : {"Winterweizen", "Wintergerste", "Winterraps", "Silomais", "Zuckerrüben", "Sommergerste",
                          "Ackerbohnen", "Futtererbsen"}) {
        VergleichWert w;
        w.Name = QString::fromUtf8(n);
        w.Ertrag = 1500;
        w.Aufwand = 900;
        items.push_back(w);
    }
    const QString title = QStringLiteral("Frucht-Vergleich 2019, 2020, 2021, 2022, 2023, 2024, 2025 aller Schläge des Betriebs");
    std::unique_ptr<QChart> chart(VergleichChart(items, 1, title, QStringLiteral("€/ha")));
    const QSizeF size(480, 360);
    FitChartTexts(chart.get(), size);
    const QFont f = chart->titleFont();
    // Either the title shrank to 7 points or less, or it now fits the width minus 30.
    EXPECT_TRUE(f.pointSizeF() <= 7.0 || QFontMetricsF(f).horizontalAdvance(title) <= size.width() - 30) << f.pointSizeF();
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_NE(axis->labelsAngle(), 0);
    // Room enough: straight labels and the title's own size again.
    FitChartTexts(chart.get(), QSizeF(2400, 800));
    EXPECT_EQ(axis->labelsAngle(), 0);
    EXPECT_GT(chart->titleFont().pointSizeF(), f.pointSizeF());
}

TEST_F(SelectionDialogs, KombiAuswahlRefusesOkWithoutTick)
{
    const QStringList lessors{QStringLiteral("<eigene>"), QStringLiteral("Meier")};
    // No store is needed since the items come from the lessor list; with one year and both flags
    // false the year box reads Erntejahr and the Alle button is hidden.
    TKombiAuswahl dlg(nullptr);
    dlg.Setup({QStringLiteral("2025")}, &lessors, false, false, QStringLiteral("Verpächter"));
    dlg.show();
    EXPECT_EQ(dlg.YearBox->title(), QStringLiteral("Erntejahr"));
    EXPECT_TRUE(dlg.AlleButton->isHidden());
    // Ok with nothing ticked keeps the dialog open and shows one message naming the item group
    // passed to Setup.
    QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Zu Verpächter wurde kein Element ausgewählt."));
    // Only one item may be ticked: ticking the second unticks the first.
    clickItem(dlg.ItemList, 0);
    clickItem(dlg.ItemList, 1);
    EXPECT_EQ(dlg.ItemList->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.ItemList->item(1)->checkState(), Qt::Checked);
    QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    QStringList years, items;
    dlg.GetSelection(years, items);
    EXPECT_EQ(items, QStringList{QStringLiteral("Meier")});
}

TEST_F(SelectionDialogs, KombiAuswahlWithoutYearsCancels)
{
    TKombiAuswahl dlg(store.get());
    // An empty year list makes exec return Rejected without waiting for input, and the message
    // says why.
    dlg.Setup({}, nullptr, true, true, QStringLiteral("Frucht"));
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Es sind keine auswertbaren Erntejahre vorhanden")});

    // Clicking the only chosen year away ends the dialog the same way.
    messages.clear();
    TKombiAuswahl dlg2(store.get());
    dlg2.Setup({QStringLiteral("2024"), QStringLiteral("2025")}, nullptr, true, true, QStringLiteral("Frucht"));
    // The timer fires once exec's loop runs. Ctrl-clicking 2025, the only year chosen, leaves no
    // year and must end the dialog as rejected; the accept runs only if it stayed open, so the
    // test fails instead of hanging.
    QTimer::singleShot(0, &dlg2, [&] {
        QTest::mouseClick(dlg2.YearList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          dlg2.YearList->visualItemRect(dlg2.YearList->item(1)).center());
        if (dlg2.isVisible())
            dlg2.accept();
    });
    EXPECT_EQ(dlg2.exec(), QDialog::Rejected);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Es sind keine auswertbaren Erntejahre vorhanden")});
}

TEST_F(SelectionDialogs, KombiAuswahlDoubleClickConfirmsThatItem)
{
    TKombiAuswahl dlg(store.get());
    // Single choice without Alle: a double click on the first item accepts the dialog with that
    // crop and the preselected year 2025.
    dlg.Setup({QStringLiteral("2024"), QStringLiteral("2025")}, nullptr, false, false, QStringLiteral("Frucht"));
    dlg.show();
    QApplication::processEvents();
    const QPoint p = dlg.ItemList->visualItemRect(dlg.ItemList->item(0)).center();
    QTest::mouseClick(dlg.ItemList->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(dlg.ItemList->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    QStringList years, items;
    dlg.GetSelection(years, items);
    EXPECT_EQ(items, QStringList{QStringLiteral("Gerste")});
    EXPECT_EQ(years, QStringList{QStringLiteral("2025")});
}

TEST_F(SelectionDialogs, AuswahlfensterFirstPreselected)
{
    TAuswahlfenster dlg;
    // The first entry is preselected; an empty list gives an empty selection.
    dlg.Setup({QStringLiteral("Standard"), QStringLiteral("Kurz")});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Auswahl"));
    EXPECT_EQ(dlg.GetSelection(), QStringLiteral("Standard"));
    dlg.Liste->setCurrentRow(1);
    EXPECT_EQ(dlg.GetSelection(), QStringLiteral("Kurz"));
    dlg.Setup({});
    EXPECT_EQ(dlg.GetSelection(), QString());
}

TEST_F(SelectionDialogs, Auswertungszeitraum2YearsOrRange)
{
    TAuswertungszeitraum2 dlg;
    // Without saved selections the saved box stays hidden, harvest years are active, the last year
    // is chosen and von stays 0.
    dlg.Setup({QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")}, false, false);
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.SavedBox->isVisible());
    EXPECT_EQ(dlg.width(), 439);
    EXPECT_TRUE(dlg.YearList->isEnabled());
    EXPECT_FALSE(dlg.VonDatum->isEnabled());
    QStringList years;
    double von = -1, bis = -1;
    dlg.GetSelection(years, von, bis);
    EXPECT_EQ(years, QStringList{QStringLiteral("2026")});
    EXPECT_EQ(von, 0.0);
    // The range radio unchecks the year radio and disables the year list; GetSelection then
    // returns no years and both dates as DateToDouble values.
    QTest::mouseClick(dlg.ZeitraumRadio, Qt::LeftButton);
    EXPECT_FALSE(dlg.ErntejahrRadio->isChecked());
    EXPECT_FALSE(dlg.YearList->isEnabled());
    dlg.VonDatum->setDate(QDate(2025, 3, 1));
    dlg.BisDatum->setDate(QDate(2025, 3, 31));
    dlg.GetSelection(years, von, bis);
    EXPECT_TRUE(years.isEmpty());
    EXPECT_EQ(von, DateToDouble(QDate(2025, 3, 1)));
    EXPECT_EQ(bis, DateToDouble(QDate(2025, 3, 31)));

    TAuswertungszeitraum2 saved;
    // Both flags true show the saved box; an entry selected under GespeicherteRadio comes back in
    // Selection().Gespeicherte.
    saved.Setup({QStringLiteral("2024")}, true, true);
    saved.SetSavedEntries({QStringLiteral("Auswahl 1")});
    saved.show();
    EXPECT_TRUE(saved.SavedBox->isVisible());
    saved.GespeicherteRadio->setChecked(true);
    saved.SavedList->item(0)->setSelected(true);
    EXPECT_EQ(saved.Selection().Gespeicherte, QStringList{QStringLiteral("Auswahl 1")});
}

TEST_F(SelectionDialogs, BetriebsmittelSubShowsTheOperations)
{
    // The operation below names part 1, field 1 of 2024, the first field of that year, so the
    // breakdown can look up its name Hofkoppel in the store.
    store->GetYear(2024)->at(0)->setName(QStringLiteral("Hofkoppel"));
    store->GetYear(2024)->at(0)->setFlaeche(3.5);
    toArb a(aGRD, false, 1, 1, 2024);
    a.setDatum(DateToDouble(QDate(2024, 3, 14)));
    a.setBezeichnung(QStringLiteral("KAS"));
    a.setMenge(2.5);
    a.setEinh(eDt);
    a.setPreis(31.5);
    a.setPEinh(eDt);
    TBetriebsmittelSub sub;
    // Fill returns the number of rows it wrote and titles the window after the item; an empty
    // operation list gives 0 rows.
    EXPECT_EQ(sub.Fill(QStringLiteral("KAS"), std::vector<const toArb*>{&a}, store.get(), 4), 1);
    EXPECT_EQ(sub.windowTitle(), QStringLiteral("Aufschlüsselung KAS"));
    EXPECT_EQ(sub.Grid->Cells(2, 1), QStringLiteral("Hofkoppel"));
    EXPECT_EQ(sub.Grid->Cells(0, 0), QStringLiteral("Datum"));
    EXPECT_EQ(sub.Fill(QStringLiteral("leer"), std::vector<const toArb*>{}, store.get()), 0);
}

} // namespace
} // namespace kw
