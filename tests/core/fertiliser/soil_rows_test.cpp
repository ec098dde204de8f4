/*
 * Tests for the soil-analysis rows. BuVerlaufZeilen lists one history row per distinct analysis of
 * a field across the stored years. BuPruefeWert checks a single value against its column's range
 * and returns an empty message when the value is accepted. BuJahresZeilen and BuUebernehmen read a
 * year's fields into editable rows and write the edited ones back into the fields, then save.
 */
#include "balance_fixture.h"
#include "core/fertiliser/soil_rows.h"

#include <gtest/gtest.h>

using namespace kw;
using namespace kw::test;

namespace {

// Sets the analysis date, the pH and BU slot 0, which the rows show as P2O5.
void analysis(TSchlag5& f, const QDate& date, double ph, double p2o5)
{
    f.setBU_Datum(DateToDouble(date));
    f.setph(ph);
    f.setBU(0, p2o5);
}

} // namespace

TEST(SoilRows, HistoryShowsEachAnalysisOnce)
{
    // Field 4 repeats the 2019 analysis in 2019–2021. In 2022 it gets a new one. In 2023 it
    // carries an analysis dated 2020, earlier than the 2022 one, and that adds no row; neither
    // does field 5.
    Farm farm;
    analysis(farm.field(2019, 4, 0, QStringLiteral("Au"), 3), QDate(2019, 3, 1), 6.5, 12);
    analysis(farm.field(2020, 4, 0, QStringLiteral("Au"), 3), QDate(2019, 3, 1), 6.5, 12);
    analysis(farm.field(2021, 4, 0, QStringLiteral("Au"), 3), QDate(2019, 3, 1), 6.5, 12);
    analysis(farm.field(2022, 4, 0, QStringLiteral("Au"), 3), QDate(2022, 2, 1), 6.8, 15);
    analysis(farm.field(2023, 4, 0, QStringLiteral("Au"), 3), QDate(2020, 2, 1), 6.1, 9);
    farm.field(2023, 5, 0, QStringLiteral("Other"), 3);
    analysis(farm.field(2050, 4, 0, QStringLiteral("Au"), 3), QDate(2050, 2, 1), 7.0, 20);
    const auto rows = BuVerlaufZeilen(farm.store, 4, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Erntejahr, 2019);
    EXPECT_EQ(rows[1].Erntejahr, 2022);
    EXPECT_DOUBLE_EQ(rows[1].P2O5, 15);
    EXPECT_EQ(rows[2].Erntejahr, 2050) << "every stored year, not only up to 2048";
}

TEST(SoilRows, ValueChecks)
{
    // Accepted ranges include pH 0 to 14 with both ends allowed and the recommendation up to
    // 32767. Negative P2O5 and NaN are refused.
    struct Case {
        int spalte;
        double v;
        bool ok;
    } cases[] = {
        {buPH, 0, true},     {buPH, 14, true},     {buPH, 14.01, false},  {buPH, -0.1, false},
        {buEmpf, 32767, true}, {buEmpf, 32768, false}, {buP2O5, -1, false}, {buHumus, 2.5, true},
        {buB, std::nan(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuPruefeWert(c.spalte, c.v).isEmpty(), c.ok) << c.spalte << " " << c.v;
}

TEST(SoilRows, TakingOverWritesOnlyEditedRowsAndSaves)
{
    Farm farm;
    TSchlag5& a = farm.field(2024, 1, 0, QStringLiteral("A"), 3);
    TSchlag5& b = farm.field(2024, 2, 0, QStringLiteral("B"), 3);
    analysis(a, QDate(2020, 1, 1), 6, 10);
    analysis(b, QDate(2020, 1, 1), 6, 10);
    a.setBU(7, 1.5); // C stays
    // One row per field of 2024; only rows[0], field A, is edited below.
    auto rows = BuJahresZeilen(farm.store, 2024);
    ASSERT_EQ(rows.size(), 2u);
    rows[0].setWert(buPH, 6.9);
    rows[0].setWert(buEmpf, 20.4);
    rows[0].setWert(buHumus, 2.2);
    const double datum = DateToDouble(QDate(2024, 4, 2));
    QString error;
    ASSERT_TRUE(BuUebernehmen(farm.store, 2024, rows, datum, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(a.ph(), 6.9);
    // The CaO recommendation 20.4 is stored as the whole number 20. BU(9) takes the humus value,
    // and BU(7), never edited, keeps 1.5.
    EXPECT_EQ(a.CaOEmpf(), 20);
    EXPECT_DOUBLE_EQ(a.BU(9), 2.2);
    EXPECT_DOUBLE_EQ(a.BU(7), 1.5);
    EXPECT_DOUBLE_EQ(a.BU_Datum(), datum);
    EXPECT_DOUBLE_EQ(b.BU_Datum(), DateToDouble(QDate(2020, 1, 1))) << "an untouched row keeps its field as it was";

    // A second store read from the same folder shows that the change was saved to disk.
    tGesamt_Schlagdaten reread(&farm.callbacks);
    reread.setDataDir(farm.dir.path());
    ASSERT_EQ(reread.LoadAll(), 1);
    EXPECT_DOUBLE_EQ(reread.GetYear(2024)->at(0)->ph(), 6.9);

    // There is no 1999 in the store, so nothing is taken over and an error text is returned.
    EXPECT_FALSE(BuUebernehmen(farm.store, 1999, rows, datum, &error));
    EXPECT_FALSE(error.isEmpty());
}
