/*
 * Tests ComputeFieldBalance, which sums one field's fertilisations, N-min samplings and harvests
 * over a range of harvest years into rows, per-nutrient totals and messages. The field is picked
 * by number, part and name. The last argument decides whether an N-min sampling replaces the N
 * before it or is only shown. Expected N values are per hectare, a part area scales by its share
 * of the field, and harvests count negative.
 */
#include "balance_fixture.h"
#include "core/fertiliser/field_balance.h"

#include <gtest/gtest.h>

using namespace kw;
using namespace kw::test;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Returns true when any message matches both the kind and the exact text, in any position.
bool hasMessage(const FieldBalanceResult& r, MessageKind kind, const QString& text)
{
    for (const auto& m : r.Meldungen)
        if (m.kind == kind && m.text == text)
            return true;
    return false;
}

} // namespace

TEST(FieldBalance, FertiliserUnitsAndPartAreas)
{
    // Each case puts 2 dt per ha of 27 N onto a 10 ha field, so the full-area cases expect 54. For
    // m3, 10 m3 at 1.1 t per m3 is 110 dt, giving 2970. The part area gives 54 × 2.5 / 10 = 13.5.
    // The kg and t cases set density to 0, and their results still match.
    struct Case {
        const char* what;
        double menge;
        int einh;
        double dichte;
        bool teil;
        double tf;
        double expectN;
    } cases[] = {
        {"dt", 2, eDt, 1, false, 0, 54},
        {"kg without density", 200, eKg, 0, false, 0, 54},
        {"t", 0.2, eT, 0, false, 0, 54},
        {"m3 with density 1.1 t per m3", 10, eM3, 1.1, false, 0, 27 * 10 * 1000 * 1.1 / 100},
        {"part area 2.5 of 10 ha", 2, eDt, 1, true, 2.5, 13.5},
    };
    for (const Case& c : cases) {
        Farm farm;
        TSchlag5& f = farm.field(2020, 1, 0, QStringLiteral("Acker"), 10);
        toArb& op = Farm::fert(f, d(2020, 3, 1), QStringLiteral("KAS"), c.menge, c.einh, 27, 0, 0);
        op.setDichte(c.dichte);
        op.setTeilflaeche(c.teil);
        if (c.teil)
            op.setTFGroesse(c.tf);
        const auto r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("Acker"), 2020, 2020, true);
        EXPECT_NEAR(r.Summe[0], c.expectN, 1e-6) << c.what;
        ASSERT_EQ(r.Zeilen.size(), 1u) << c.what;
        EXPECT_NEAR(r.Zeilen[0].Werte[0].value_or(-1), c.expectN, 1e-6) << c.what;
        EXPECT_FALSE(r.Zeilen[0].Werte[3].has_value()) << "an empty nutrient stays empty: " << c.what;
    }
}

TEST(FieldBalance, NminSamplingReplacesOrJustShows)
{
    // Both ways use the same operations: 80 N before the sampling, 60 in it (30 + 20 + 10) and 27
    // after it. Replacing gives 87; only showing gives 107.
    for (const bool nmin : {true, false}) {
        Farm farm;
        TSchlag5& f = farm.field(2021, 1, 0, QStringLiteral("A"), 5);
        Farm::fert(f, d(2021, 3, 1), QStringLiteral("KAS"), 80.0 / 27, eDt, 27, 0, 0);
        Farm::nmin(f, d(2021, 3, 10), 30, 20, 10);
        Farm::fert(f, d(2021, 4, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
        const auto r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2021, 2021, nmin);
        EXPECT_NEAR(r.Summe[0], nmin ? 60 + 27 : 80 + 27, 1e-9);
        ASSERT_EQ(r.Zeilen.size(), 3u);
        if (nmin) {
            EXPECT_EQ(r.Zeilen[1].Bezeichnung, QStringLiteral("N min"));
            EXPECT_DOUBLE_EQ(*r.Zeilen[1].Werte[0], 60);
        } else {
            EXPECT_EQ(r.Zeilen[1].Bezeichnung, QStringLiteral("N min:   30/ 20/ 10 (   60)"));
            EXPECT_FALSE(r.Zeilen[1].Werte[0].has_value());
        }
        // The N-min row never carries an amount.
        EXPECT_FALSE(r.Zeilen[1].Menge.has_value());
    }
}

TEST(FieldBalance, NminOfAnEarlierYearOnlyShows)
{
    Farm farm;
    Farm::nmin(farm.field(2020, 1, 0, QStringLiteral("A"), 5), d(2020, 3, 1), 30, 20, 10);
    Farm::fert(farm.field(2021, 1, 0, QStringLiteral("A"), 5), d(2021, 3, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    // With the range 2020 to 2021 and replacing on, the 2020 sampling adds nothing, and the sum is
    // just the 27 of 2021.
    const auto r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2020, 2021, true);
    EXPECT_DOUBLE_EQ(r.Summe[0], 27);
    EXPECT_EQ(r.Zeilen[0].NText, QStringLiteral("-"));
}

TEST(FieldBalance, HarvestAtReferenceDryMatter)
{
    // Weizen removes 2 N per dt. 80 dt per ha at 14 % moisture, the same as 86 % dry matter, minus
    // 2 % dirt leaves 78.4, hence -156.8. With no moisture, only the dirt is taken off. Residue
    // applies the 0.5 by-product rate to the same 78.4, and type 2 yields neither a row nor N.
    struct Case {
        const char* what;
        double feuchte;
        int feuchteTS;
        int typ;
        double expectN;
    } cases[] = {
        {"14 % moisture, 2 % dirt", 14, 0, 0, -78.4 * 2},
        {"86 % dry matter entered as TS", 86, 1, 0, -78.4 * 2},
        {"no moisture", 0, 0, 0, -78.4 * 2},
        {"residue removes by-product values", 14, 0, 1, -78.4 * 0.5},
        {"premium carries no product", 14, 0, 2, 0},
    };
    for (const Case& c : cases) {
        Farm farm;
        toFRT& w = farm.crop(QStringLiteral("Weizen"), 86, 2, 0.8, 0.6);
        w.setEntzugNeben(0, 0.5);
        TSchlag5& f = farm.field(2020, 1, 0, QStringLiteral("A"), 4);
        toArb& h = Farm::harvest(f, d(2020, 8, 1), QStringLiteral("Weizen"), 80, c.feuchte, 2, c.typ);
        h.setFeuchteTS(std::uint8_t(c.feuchteTS));
        const auto r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2020, 2020, true);
        EXPECT_NEAR(r.Summe[0], c.expectN, 1e-9) << c.what;
        EXPECT_EQ(r.Zeilen.size(), c.typ == 2 ? 0u : 1u) << c.what;
        if (c.typ == 0) {
            EXPECT_NEAR(*r.Zeilen[0].Werte[2], -78.4 * 0.8, 1e-9) << "row shows what it adds";
        }
    }
}

TEST(FieldBalance, HarvestDeliveriesAndUnknownCrops)
{
    Farm farm;
    farm.crop(QStringLiteral("Weizen"), 86, 2);
    TSchlag5& f = farm.field(2020, 1, 0, QStringLiteral("A"), 4);
    Farm::harvest(f, d(2020, 8, 1), QStringLiteral("Weizen"), 80);
    // 80 dt × 2 N gives -160. This Zeilentyp 1 line adds nothing and makes no row.
    Farm::harvest(f, d(2020, 8, 1), QStringLiteral("Weizen"), 40).setZeilentyp(1);
    // Each Dinkel line is missing from the crop list and raises its own error.
    Farm::harvest(f, d(2020, 8, 2), QStringLiteral("Dinkel"), 50);
    Farm::harvest(f, d(2020, 8, 3), QStringLiteral("Dinkel"), 50);
    const auto r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2020, 2020, true);
    EXPECT_DOUBLE_EQ(r.Summe[0], -160);
    EXPECT_EQ(r.Zeilen.size(), 1u);
    EXPECT_EQ(r.Meldungen.size(), 2u) << "one error per line";
    EXPECT_TRUE(hasMessage(r, MessageKind::Error,
                           QStringLiteral("Die Frucht Dinkel konnte in der Fruchtliste nicht gefunden werden.")));
}

TEST(FieldBalance, MissingParkedAndPartYears)
{
    // Field 3 is checked over 2019 to 2023. 2019 has it (10 N), 2020 exists without it, 2021 has
    // it parked, 2022 has only part 1 (5 N), and 2023 has no data. The parked year adds nothing
    // and yields information rather than a warning.
    Farm farm;
    Farm::fert(farm.field(2019, 3, 0, QStringLiteral("Berg"), 2), d(2019, 3, 1), QStringLiteral("KAS"), 1, eDt, 10, 0, 0);
    farm.year(2020);
    farm.field(2021, 3, 0, QStringLiteral("Berg"), 2).setGeparkt(true);
    Farm::fert(farm.field(2022, 3, 1, QStringLiteral("Berg"), 1), d(2022, 3, 1), QStringLiteral("KAS"), 1, eDt, 5, 0, 0);
    const auto r = ComputeFieldBalance(farm.store, farm.crops, 3, 0, QStringLiteral("Berg"), 2019, 2023, true);
    EXPECT_DOUBLE_EQ(r.Summe[0], 15) << "2022 falls back to part 1";
    EXPECT_TRUE(hasMessage(r, MessageKind::Warning, QStringLiteral("Der Schlag Berg ist im Jahr 2020 nicht vorhanden!")));
    EXPECT_TRUE(hasMessage(r, MessageKind::Warning, QStringLiteral("Der Schlag Berg ist im Jahr 2023 nicht vorhanden!")));
    EXPECT_TRUE(hasMessage(r, MessageKind::Information, QStringLiteral("Der Schlag Berg ist im Jahr 2021 geparkt")));
    EXPECT_EQ(r.Meldungen.size(), 3u);
}

TEST(FieldBalance, OrganicPerYearAndRefusedRange)
{
    Farm farm;
    // Each year adds slurry at 30 dt × 0.4 = 12 N of kind 2, KAS at 27 N of kind 0 and sludge at
    // 10 × 1 = 10 N of kind 3.
    for (int y : {2020, 2021, 2022}) {
        TSchlag5& f = farm.field(y, 1, 0, QStringLiteral("A"), 1);
        Farm::fert(f, d(y, 3, 1), QStringLiteral("Gülle"), 30, eDt, 0.4, 0.2, 0.5, 2, 0);
        Farm::fert(f, d(y, 4, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0, 0);
        Farm::fert(f, d(y, 4, 2), QStringLiteral("Klärschlamm"), 10, eDt, 1, 0, 0, 3);
    }
    auto r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2020, 2022, true);
    // Only the kind 2 slurry counts as organic: 3 years × 12 = 36, which OrganischJaehrlich
    // divides by 3 years.
    EXPECT_NEAR(r.Organisch[0], 36, 1e-9);
    EXPECT_NEAR(r.OrganischJaehrlich()[0], 12, 1e-9);
    EXPECT_NEAR(r.NGesamt, 3 * (12 + 27 + 10), 1e-9);
    r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2021, 2021, true);
    EXPECT_NEAR(r.OrganischJaehrlich()[0], r.Organisch[0], 1e-12) << "one year: the organic sums themselves";

    // A start year after the end year is refused with no rows and one error.
    r = ComputeFieldBalance(farm.store, farm.crops, 1, 0, QStringLiteral("A"), 2022, 2020, true);
    EXPECT_TRUE(r.Abgewiesen);
    EXPECT_TRUE(r.Zeilen.empty());
    EXPECT_TRUE(hasMessage(r, MessageKind::Error, QStringLiteral("Geben Sie bitte einen gültigen Auswertungszeitraum ein.")));
}

TEST(FieldBalance, Caption)
{
    // Part 0 adds no part suffix to the caption.
    EXPECT_EQ(FieldBalanceCaption(QStringLiteral("Acker"), 0), QStringLiteral("Einzelschlagbilanz Acker"));
    EXPECT_EQ(FieldBalanceCaption(QStringLiteral("Acker"), 2), QStringLiteral("Einzelschlagbilanz Acker Teil 2"));
}
