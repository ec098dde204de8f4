/*
 * Tests the selection models behind evaluation dialogs. These cover turning typed years into
 * harvest years, keeping a year range in order, choosing years or a date range, and listing the
 * crops of chosen years. They also cover a tickable item list with single or multiple choice, and
 * the cell text of material rows built from operations.
 */
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/evaluation/auswertungszeitraum2_model.h"
#include "core/evaluation/auswertungszeitraum_model.h"
#include "core/evaluation/betriebsmittel_sub_model.h"
#include "core/evaluation/kombi_auswahl_model.h"
#include "core/store/multi_year_store.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(AuswertungszeitraumModel, TwoDigitYears)
{
    // Inputs 0 to 69 map to 2000 onward and 70 to 99 map to the 1900s. Values of 100 and above
    // stay as typed.
    const std::pair<int, int> cases[] = {{5, 2005}, {69, 2069}, {70, 1970}, {99, 1999},
                                         {100, 100}, {2010, 2010}, {0, 2000}};
    for (auto [typed, year] : cases)
        EXPECT_EQ(ErntejahrAusEingabe(typed), year) << typed;
}

TEST(AuswertungszeitraumModel, BisNeverBeforeVon)
{
    AuswertungszeitraumModel m;
    m.SetVon(20);
    // "Bis" before "von" is raised to "von", so 19 becomes 2020.
    m.SetBis(19);
    EXPECT_EQ(m.ResultVon(), 2020);
    EXPECT_EQ(m.ResultBis(), 2020);
    m.SetBis(22);
    EXPECT_EQ(m.ResultBis(), 2022);
    // With Einzeln set, the end is always the start year.
    m.Einzeln = true;
    EXPECT_EQ(m.ResultBis(), 2020);
}

TEST(Auswertungszeitraum2Model, YearsOrRange)
{
    const QStringList years{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")};
    // In harvest-year mode, only the ticked years are kept and both dates are zero.
    auto a = AuswertungszeitraumErgebnis(ZeitraumModus::Erntejahr, years, {true, false, true}, 45000.5, 45010);
    EXPECT_EQ(a.Jahre, (QStringList{QStringLiteral("2024"), QStringLiteral("2026")}));
    EXPECT_EQ(a.Von, 0.0);
    EXPECT_EQ(a.Bis, 0.0);
    // In range mode, no years are kept and both bounds are cut to whole days: 45000.5 becomes
    // 45000 and 45010.75 becomes 45010.
    a = AuswertungszeitraumErgebnis(ZeitraumModus::Zeitraum, years, {true, true, true}, 45000.5, 45010.75);
    EXPECT_TRUE(a.Jahre.isEmpty());
    EXPECT_EQ(a.Von, 45000.0);
    EXPECT_EQ(a.Bis, 45010.0);
    // The last day of a range counts, whatever time the operation carries.
    EXPECT_TRUE(DatumImZeitraum(45010.9, a.Von, a.Bis));
    // The first day is inside, the day after the end is outside, and a NaN date is never inside.
    EXPECT_TRUE(DatumImZeitraum(45000.0, a.Von, a.Bis));
    EXPECT_FALSE(DatumImZeitraum(45011.0, a.Von, a.Bis));
    EXPECT_FALSE(DatumImZeitraum(std::nan(""), a.Von, a.Bis));
}

// Fields are numbered 1 to 6 across the three years. " Raps " with spaces and an empty crop test
// trimming and skipping.
std::unique_ptr<tGesamt_Schlagdaten> cropStore()
{
    auto store = std::make_unique<tGesamt_Schlagdaten>();
    const struct {
        int jahr;
        const char* frucht;
    } fields[] = {{2024, "Weizen"}, {2024, " Raps "}, {2024, ""}, {2025, "Gerste"}, {2025, "Weizen"}, {2026, "Mais"}};
    int nr = 1;
    for (int j : {2024, 2025, 2026}) {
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
    return store;
}

TEST(KombiAuswahlModel, CropsOfChosenYearsSortedOnce)
{
    auto store = cropStore();
    // Crops are trimmed, empty names are dropped, Weizen from both years appears once, and the
    // result is sorted. Mais from 2026 stays out.
    EXPECT_EQ(CropsOfYears(*store, {QStringLiteral("2024"), QStringLiteral("2025")}),
              (QStringList{QStringLiteral("Gerste"), QStringLiteral("Raps"), QStringLiteral("Weizen")}));
    // Years that are absent or not numbers give an empty list.
    EXPECT_TRUE(CropsOfYears(*store, {QStringLiteral("1999"), QStringLiteral("x")}).isEmpty());
}

TEST(KombiAuswahlModel, RebuildKeepsTicks)
{
    KombiAuswahlModel m;
    m.Setup({QStringLiteral("2024"), QStringLiteral("2025")}, nullptr, true, true, QStringLiteral("Frucht"));
    EXPECT_EQ(m.SelectedYears(), QStringList{QStringLiteral("2025")}); // last year preselected
    // Weizen is ticked at index 1. After the rebuild it comes first with its tick kept by text,
    // and the new Raps is unticked.
    m.Rebuild({QStringLiteral("Gerste"), QStringLiteral("Weizen")});
    m.SetTicked(1, true);
    m.Rebuild({QStringLiteral("Raps"), QStringLiteral("Weizen")});
    ASSERT_EQ(m.Items().size(), 2);
    EXPECT_EQ(m.Items()[0].Text, QStringLiteral("Weizen"));
    EXPECT_TRUE(m.Items()[0].Ticked);
    EXPECT_EQ(m.Items()[1].Text, QStringLiteral("Raps"));
    EXPECT_FALSE(m.Items()[1].Ticked);
    EXPECT_EQ(m.TickedItems(), QStringList{QStringLiteral("Weizen")});
}

TEST(KombiAuswahlModel, SingleItemTickingAndRefusal)
{
    const QStringList items{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    KombiAuswahlModel m;
    // With both flags false, only one item may be ticked at a time.
    m.Setup({QStringLiteral("2024")}, &items, false, false, QStringLiteral("Frucht"));
    EXPECT_EQ(m.YearCaption(), QStringLiteral("Erntejahr"));
    EXPECT_EQ(m.OkRefusal(), QStringLiteral("Zu Frucht wurde kein Element ausgewählt."));
    m.SetTicked(0, true);
    // Ticking C replaces the tick on A, because only one item may be chosen.
    m.Toggle(2);
    EXPECT_EQ(m.TickedItems(), QStringList{QStringLiteral("C")});
    m.TickAll(); // only where several may be chosen
    EXPECT_EQ(m.TickedItems(), QStringList{QStringLiteral("C")});
    EXPECT_TRUE(m.OkRefusal().isEmpty());
    // Unticking the only chosen item brings the refusal text back.
    m.Toggle(2);
    EXPECT_FALSE(m.OkRefusal().isEmpty());

    KombiAuswahlModel multi;
    // With both flags true, several items may be ticked and the year caption becomes "Zeitraum".
    multi.Setup({QStringLiteral("2024")}, &items, true, true, QStringLiteral("Verpächter"));
    EXPECT_EQ(multi.YearCaption(), QStringLiteral("Zeitraum"));
    multi.Toggle(0);
    multi.Toggle(1);
    EXPECT_FALSE(multi.AllTicked());
    multi.TickAll();
    EXPECT_TRUE(multi.AllTicked());
    EXPECT_EQ(multi.TickedItems(), items);
}

TEST(KombiAuswahlModel, SingleYearUsesCurrentYear)
{
    KombiAuswahlModel m;
    // With the fourth flag false only one year counts, and choosing 2024 also makes it the source
    // for the items.
    m.Setup({QStringLiteral("2024"), QStringLiteral("2025")}, nullptr, true, false, QStringLiteral("Frucht"));
    m.SetYearSelected(0, true);
    EXPECT_EQ(m.SelectedYears(), QStringList{QStringLiteral("2024")});
    EXPECT_EQ(m.ItemSourceYears(), QStringList{QStringLiteral("2024")});
    KombiAuswahlModel none;
    // With no years, nothing can be preselected.
    none.Setup({}, nullptr, true, true, QStringLiteral("Frucht"));
    EXPECT_TRUE(none.SelectedYears().isEmpty());
}

TEST(BetriebsmittelSubModel, RowCells)
{
    auto store = cropStore();
    // Field 1 of 2024 gives the name and the 3.5 ha area that line a uses.
    store->GetYear(2024)->at(0)->setName(QStringLiteral("Hofkoppel"));
    store->GetYear(2024)->at(0)->setFlaeche(3.5);
    toArb a(aGRD, false, 1, 1, 2024);
    a.setDatum(DateToDouble(QDate(2024, 3, 14)));
    a.setMenge(2.5);
    a.setEinh(eDt);
    a.setPreis(31.5);
    a.setPEinh(eDt);
    a.setWaehrung(0);
    toArb b(aGRD, false, 1, 1, 2024);
    b.setTeilflaeche(true);
    b.setTFGroesse(1.25);
    b.setEinh(200); // a damaged unit index shows no unit instead of reading past the table
    b.setPEinh(200);
    // The last argument sets the area decimals, so 4 gives " 3.5000 ha".
    const auto rows = BetriebsmittelSubModel::Rows({&a, &b}, store.get(), 4);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Zellen, (QStringList{QStringLiteral("14.03.2024"), QStringLiteral("  1/1 "),
                                           QStringLiteral("Hofkoppel"), QStringLiteral("  2.50 "), QStringLiteral("dt"),
                                           QStringLiteral(" 3.5000 ha"), QStringLiteral("31.50 "),
                                           CurrencySymbolOf(0) + QStringLiteral("/dt")}));
    EXPECT_EQ(rows[1].Zellen[4], QString());
    // Line b's part area of 1.25 ha replaces the field's area.
    EXPECT_EQ(rows[1].Zellen[5], QStringLiteral(" 1.2500 ha"));
    // Without a store, line b still shows its part area, here with two decimals.
    EXPECT_EQ(BetriebsmittelSubModel::Rows({&b}, nullptr, 2)[0].Zellen[5], QStringLiteral("   1.25 ha"));
}

} // namespace
} // namespace kw
