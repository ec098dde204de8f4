// Tab from a filled product box of every operation dialog lands on that product's amount.
#include "gui/fieldcard/aussaat_item.h"
#include "gui/fieldcard/duengung_item.h"
#include "gui/fieldcard/pflanzenschutz_item.h"
#include "gui/fieldcard/sonstige_item.h"

#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/unit_selector.h"
#include "ops_fixture.h"

#include <functional>

namespace kw::opstest {
namespace {

using OpsTabTest = OpsDialogTest;

// Types the name into the box as the user does and presses Tab; gives back where the focus went.
QWidget* tabFrom(TDroppedComboBox* box, const char* name)
{
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (box->lineEdit())
        box->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(name));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

TEST_F(OpsTabTest, TabFromEachProductBoxLandsOnItsAmount)
{
    {
        TDuengungItem d;
        d.SetArea(5);
        d.SetData(nullptr, nullptr, nullptr);
        showActive(&d);
        const char* names[3] = {"KAS", "AHL", "PK 10-20"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string("Düngung ") + names[i]);
            EXPECT_EQ(tabFrom(d.FertiliserBox(i), names[i]), d.AmountEdit(i));
        }
    }
    {
        TPflanzenschutzItem d;
        d.SetArea(5);
        d.SetData(TArbeiten(), nullptr, nullptr, 2025, 1, 1);
        showActive(&d);
        SCOPED_TRACE("Pflanzenschutz");
        EXPECT_EQ(tabFrom(d.ProductBox(), "Atlantis"), d.AmountEdit());
        EXPECT_EQ(tabFrom(d.FertiliserBox(0), "AHL"), d.FertiliserAmountEdit(0));
        EXPECT_EQ(tabFrom(d.FertiliserBox(1), "KAS"), d.FertiliserAmountEdit(1));
    }
    {
        TAussaatItem d;
        d.SetArea(5);
        toArb sowing(aSAT, false, 0, 1, 2025);
        d.SetData(sowing, nullptr, nullptr);
        showActive(&d);
        SCOPED_TRACE("Aussaat");
        EXPECT_EQ(tabFrom(d.FertiliserBox(), "KAS"), d.FertiliserAmountEdit());
        EXPECT_EQ(tabFrom(d.DressingBox(), "Cerone"), d.DressingAmountEdit());
    }
    {
        // An item priced per unit has an amount (one priced per ha has none: Tab goes to its price).
        auto sol = std::make_unique<toSOL>();
        sol->setName("Bodenprobe");
        sol->setPreis(18);
        sol->setPreisEinheit(eEinh);
        sol->setAktiv(true);
        SonstigesListe().Add(std::move(sol));
        TSonstigeItem d;
        d.SetArea(5);
        toArb rec(aSON, false, 0, 1, 2025);
        d.SetData(rec);
        showActive(&d);
        SCOPED_TRACE("Sonstiges");
        EXPECT_EQ(tabFrom(d.NameBox(), "Bodenprobe"), d.AmountEdit());
        EXPECT_EQ(tabFrom(d.NameBox(), "Beratung"), d.PriceEdit());
    }
}

// A click on a unit selector unfolds it to all its units, also after the dialog lays itself out anew.
void expectUnfoldsOnClick(TEinheitAuswahl* sel, QWidget* amount, const char* what)
{
    SCOPED_TRACE(what);
    // Leaving a typed amount changes the cost labels next to the selector: the dialog lays out again.
    amount->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(amount, QStringLiteral("12"));
    const int folded = sel->height();
    QTest::mouseClick(sel, Qt::LeftButton, {}, QPoint(sel->width() / 2, sel->height() / 2));
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    EXPECT_TRUE(sel->IsUnfolded());
    EXPECT_GE(sel->count(), 2);
    EXPECT_GE(sel->height(), folded + (sel->count() - 1) * sel->fontMetrics().height());
    amount->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(sel->IsUnfolded());
}

TEST_F(OpsTabTest, EveryUnitSelectorUnfoldsOnAClick)
{
    {
        TAussaatItem d;
        d.SetArea(5);
        toArb sowing(aSAT, false, 0, 1, 2025);
        d.SetData(sowing, nullptr, nullptr);
        showActive(&d);
        expectUnfoldsOnClick(d.UnitBox(), d.AmountEdit(), "Aussaat Menge");
        expectUnfoldsOnClick(d.PriceUnitBox(), d.AmountEdit(), "Aussaat Preis");
    }
    {
        TDuengungItem d;
        d.SetArea(5);
        d.SetData(nullptr, nullptr, nullptr);
        showActive(&d);
        tabFrom(d.FertiliserBox(0), "KAS");
        expectUnfoldsOnClick(d.UnitBox(0), d.AmountEdit(0), "Düngung");
    }
    {
        TPflanzenschutzItem d;
        d.SetArea(5);
        d.SetData(TArbeiten(), nullptr, nullptr, 2025, 1, 1);
        showActive(&d);
        tabFrom(d.ProductBox(), "Atlantis");
        expectUnfoldsOnClick(d.UnitBox(), d.AmountEdit(), "Pflanzenschutz");
    }
}

} // namespace
} // namespace kw::opstest
