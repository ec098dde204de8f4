#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_amount.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kw {
namespace {

toArb line(bool teil, double tf)
{
    toArb a(aBBA, false, 1, 3, 2024);
    a.setTeilflaeche(teil);
    a.setTFGroesse(tf);
    return a;
}

TEST(WorkedArea, PartAreaFlagDecides)
{
    struct Case {
        bool teil;
        double tf;
        double field;
        double expected;
    } cases[] = {
        {true, 1.5, 4.0, 1.5},  // part of the field
        {true, 0.0, 4.0, 0.0},  // a part of nothing stays nothing
        {false, 4.0, 4.0, 4.0}, // whole field as the dialogs store it
        {false, 0.0, 4.0, 4.0}, // whole-field line without TFGroesse (old records, bulk lines)
        {false, 3.0, 4.5, 4.5}, // the field was resized after the line was written
    };
    for (const Case& c : cases) {
        const toArb a = line(c.teil, c.tf);
        EXPECT_DOUBLE_EQ(WorkedArea(a, c.field), c.expected) << c.teil << " " << c.tf;
    }
}

TEST(WorkedArea, FindsTheFieldInItsYear)
{
    tGesamt_Schlagdaten store;
    auto year = std::make_unique<TOSchlaege>();
    year->Jahr = 2024;
    auto f = std::make_unique<TSchlag5>(3, 2024, 1);
    f->setFlaeche(7.25);
    year->Add(std::move(f));
    store.AddYear(std::move(year));

    const toArb whole = line(false, 0.0);
    EXPECT_DOUBLE_EQ(WorkedArea(whole, &store), 7.25);
    EXPECT_DOUBLE_EQ(WorkedArea(line(true, 2.0), &store), 2.0);
    toArb stray = line(false, 1.25);
    stray.SetKeys(99, 1, 2024); // no such field: TFGroesse is all there is
    EXPECT_DOUBLE_EQ(WorkedArea(stray, &store), 1.25);
    EXPECT_DOUBLE_EQ(WorkedArea(whole, static_cast<const tGesamt_Schlagdaten*>(nullptr)), 0.0);
}

TEST(HarvestAmount, DtPerHaAtStandardDryMatter)
{
    struct Case {
        double menge;
        int einh;
        double feuchte;
        int feuchteTS;
        double schmutz;
        double standardTS;
        double expected;
    } cases[] = {
        {80, eDt, 14, 0, 2, 86, 78.4},     // moisture 14 % = standard dry matter 86 %
        {8, eT, 0, 0, 0, 86, 80},          // t to dt, nothing measured
        {8000, eKg, 0, 0, 0, 86, 80},      // kg to dt
        {80, eDt, 86, 1, 0, 86, 80},       // dry matter given instead of moisture
        {80, eDt, 20, 0, 0, 86, 80 * 80.0 / 86.0},
        {80, eDt, 20, 0, 5, 0, 76},        // no standard: only the dirt comes off
        {40, eL, 0, 0, 0, 86, 40},         // litres stay as they are
    };
    for (const Case& c : cases) {
        toArb a(aERN, false, 1, 1, 2024);
        a.setMenge(c.menge);
        a.setEinh(std::uint8_t(c.einh));
        a.setFeuchte(c.feuchte);
        a.setFeuchteTS(std::uint8_t(c.feuchteTS));
        a.setSchmutz(c.schmutz);
        EXPECT_NEAR(HarvestDtJeHa(a, c.standardTS), c.expected, 1e-9) << c.menge << " " << c.einh;
    }
}

TEST(HarvestAmount, CropFromTheList)
{
    auto frt = std::make_unique<toFRT>();
    frt->setName(QStringLiteral("Weizen"));
    frt->setTS(86);
    FruchtListe().Add(std::move(frt));
    toArb a(aERN, false, 1, 1, 2024);
    a.setBezeichnung(QStringLiteral("WEIZEN"));
    a.setMenge(80);
    a.setEinh(eDt);
    a.setFeuchte(14);
    a.setSchmutz(2);
    EXPECT_NEAR(HarvestDtJeHa(a), 78.4, 1e-9);
    EXPECT_DOUBLE_EQ(CropStandardTS(QStringLiteral("Mais")), 0.0);
    FruchtListe().Clear();
}

} // namespace
} // namespace kw
