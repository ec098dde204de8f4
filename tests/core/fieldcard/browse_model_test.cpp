/*
 * Tests for BrowseModel, which shows one field's operations as field-card rows and pages between
 * the fields of a year and across years. SetUp builds 2024 and 2025, each with fields 1 to 4 of
 * areas 1 to 4 ha. Field 3 exists only in 2025, and field 2 is parked in 2025. Field 1 of 2025
 * gets a used Hafer sowing and a Hafer harvest, so the view has two kinds of records to show.
 */
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/fieldcard/browse_model.h"
#include "core/store/multi_year_store.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class BrowseTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Settings are reset so that options left by other tests do not change the view.
        resetProgramSettings();
        for (int year : {2024, 2025}) {
            auto y = std::make_unique<TOSchlaege>();
            y->Jahr = year;
            TOSchlaege* ys = store.AddYear(std::move(y));
            for (int i = 1; i <= 4; ++i) {
                if (year == 2024 && i == 3)
                    continue; // field 3 is new in 2025
                // The third argument is 1, the same value the operations below use for their field
                // part.
                auto f = std::make_unique<TSchlag5>(i, year, 1);
                f->setName(QStringLiteral("Schlag %1").arg(i));
                f->setFlaeche(i);
                f->setGeparkt(year == 2025 && i == 2);
                ys->Add(std::move(f));
            }
        }
        TSchlag5* f1 = store.GetYear(2025)->at(0);
        auto sow = std::make_unique<toArb>(aSAT, false, 1, 1, 2025);
        sow->setBelegt(true);
        sow->setBezeichnung(QStringLiteral("Hafer"));
        sow->setDatum(DateToDouble(QDate(2025, 3, 20)));
        f1->Arbeiten.Add(std::move(sow));
        auto harvest = std::make_unique<toArb>(aERN, false, 1, 1, 2025);
        harvest->setBelegt(true);
        harvest->setBezeichnung(QStringLiteral("Hafer"));
        harvest->setDatum(DateToDouble(QDate(2025, 8, 2)));
        f1->Arbeiten.Add(std::move(harvest));
    }
    FieldCardOptions sorted() const
    {
        FieldCardOptions o;
        // With chronologisch false, rows are grouped by kind under header rows instead of running
        // by date.
        o.chronologisch = false;
        return o;
    }
    tGesamt_Schlagdaten store;
};

TEST_F(BrowseTest, ByKindShowsOnlyTheKindsWithRecords)
{
    BrowseModel m(store, sorted());
    m.SetData(*store.GetYear(2025)->at(0));
    QStringList shown;
    for (int r = 0; r < int(m.rows().size()); ++r) {
        const FieldCardRowView v = m.rowView(r);
        shown << (v.type == FieldCardRowType::Header ? QStringLiteral("#") + v.caption : v.cells[fcBezeichnung]);
    }
    // Two kinds each give a header and one line: "#header|Hafer|#header|Hafer".
    ASSERT_EQ(shown.size(), 4) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown[1], "Hafer");
    EXPECT_EQ(shown[3], "Hafer");
    EXPECT_EQ(m.shownOperations().size(), 2u);
}

TEST_F(BrowseTest, LeafsPastParkedFieldsAndAcrossYears)
{
    BrowseModel m(store, sorted());
    m.SetData(*store.GetYear(2025)->at(0));
    // From field 1, nextField passes the parked field 2 and lands on 3; from field 1 there is no
    // previous field.
    EXPECT_TRUE(m.nextField()); // field 2 is parked
    EXPECT_EQ(m.current()->SchlagNr(), 3);
    EXPECT_TRUE(m.previousField());
    EXPECT_EQ(m.current()->SchlagNr(), 1);
    EXPECT_FALSE(m.previousField());
    // A failed year change returns a message and keeps the year. The texts differ: a later year
    // has "noch keine" data, an earlier one "keine".
    EXPECT_EQ(m.nextYear(), "Zum Jahr 2026 sind noch keine Daten vorhanden.");
    EXPECT_EQ(m.year(), 2025);
    // An empty string means the change worked, and the view stays on field 1.
    EXPECT_EQ(m.previousYear(), "");
    EXPECT_EQ(m.year(), 2024);
    EXPECT_EQ(m.current()->SchlagNr(), 1);
    EXPECT_EQ(m.previousYear(), "Zum Jahr 2023 sind keine Daten vorhanden.");
    EXPECT_EQ(m.nextYear(), "");
    EXPECT_TRUE(m.nextField());
    EXPECT_EQ(m.current()->SchlagNr(), 3);
    // Field 3 is not there in 2024: the view stays on 2025.
    EXPECT_EQ(m.previousYear(), "Zum Jahr 2024 ist der Schlag Schlag 3 nicht vorhanden.");
    EXPECT_EQ(m.year(), 2025);
    EXPECT_EQ(m.current()->SchlagNr(), 3);
}

TEST_F(BrowseTest, AllParkedButTheFirstStaysOnTheFirst)
{
    // Every field of 2025 except the first is parked.
    for (int i = 1; i < store.GetYear(2025)->Count(); ++i)
        store.GetYear(2025)->at(i)->setGeparkt(true);
    BrowseModel m(store, sorted());
    m.SetData(*store.GetYear(2025)->at(0));
    // With nothing else to show, nextField fails and the index stays at 0.
    EXPECT_FALSE(m.nextField());
    EXPECT_EQ(m.index(), 0);
}

} // namespace
