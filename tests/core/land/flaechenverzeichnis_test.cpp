/*
 * Tests the land-area register built by TFlaechenverzeichnisDaten from one year's fields. Each
 * test fills a TOSchlaege with addField, then calls SortierteKopie with a crop lookup, and only
 * then reads the views, cells, warnings or table. The three views are checked against hand-worked
 * square-metre totals: per parcel, per block and field, and per block. Static helpers for the
 * start view, cell texts and row comparison are tested on their own.
 */
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/land/flaechenverzeichnis_daten.h"
#include "land_test_support.h"
#include "../store/store_test_util.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <map>

using namespace kw;
using kw::test::addField;

namespace {

using V = TFlaechenverzeichnisDaten;

// Builds a crop lookup from name-to-number pairs, where the last three digits give the code and
// any value from 1000 up sets the application flag. For example, 1115 gives code 115 with antrag,
// and 999 gives code 999 without it. Names not in the map return a default-constructed CropInfo
// with found left unset.
CropLookup cropsOf(std::map<QString, int> codes)
{
    // The map is captured by value, so the lookup still works after the caller's temporary map is
    // gone.
    return [codes](const QString& name) {
        CropInfo c;
        auto it = codes.find(name);
        if (it != codes.end()) {
            c.found = true;
            c.code = it->second % 1000;
            c.antrag = it->second >= 1000;
        }
        return c;
    };
}

class FlaechenverzeichnisTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the same settings, and the year feeds the table title checked in
        // TableSumsShownColumns.
        resetProgramSettings();
        year.Jahr = 2024;
    }
    TOSchlaege year;
    V daten;
};

TEST_F(FlaechenverzeichnisTest, ViewOneMergesPerBlockFieldAndCrop)
{
    // Fields 1 and 2 share the user's number 7; field 3 has its own.
    addField(year, 1, "Acker A", "Weizen", 3,
             {{"Gem", "1", "10", "FB1", 2, 2}, {"Gem", "1", "11", "FB1", 1, 1}}, 7);
    addField(year, 2, "Acker B", "Raps", 1, {{"Gem", "1", "12", "FB1", 1, 1}}, 7);
    addField(year, 3, "Acker C", "Raps", 1, {{"Gem", "1", "13", "FB1", 1.5, 1, 1, 0.5}}, 7);
    daten.SortierteKopie(year, cropsOf({{"Weizen", 115}, {"Raps", 311}}));

    // There is one parcel row per share, for parcels 10, 11, 12 and 13.
    EXPECT_EQ(daten.Liste(V::Flurstuecke).Count(), 4);
    const tFlurVerzeichnis& l = daten.Liste(V::FeldbloeckeSchlag);
    // A's two shares are one row; B (other crop) its own; C carries an element area and joins the first
    // row of its block, number and part.
    ASSERT_EQ(l.Count(), 2);
    // Used area is A's 2 + 1 ha plus C's 1 ha, giving 40000 m². The total adds C's 1.5 ha to A's 3
    // ha, giving 45000 m², and C's 0.5 ha element gives 5000 m².
    EXPECT_EQ(l[0]->GenutztM2, 40000);
    EXPECT_EQ(l[0]->GesamtM2, 45000);
    EXPECT_EQ(l[0]->LEM2, 5000);
    EXPECT_EQ(l[0]->Flurstueck, QString());
    EXPECT_EQ(l[0]->Flur, QStringLiteral("1"));
    EXPECT_EQ(l[0]->Frucht, QStringLiteral("Weizen"));
    EXPECT_EQ(l[1]->Frucht, QStringLiteral("Raps"));
    EXPECT_EQ(l[1]->Code, 311);
}

TEST_F(FlaechenverzeichnisTest, ViewTwoMergesPerBlockAndEmptiesWhatDiffers)
{
    addField(year, 1, "Acker A", "Weizen", 2, {{"Gem", "1", "10", "FB1", 2, 2}});
    addField(year, 2, "Acker B", "Raps", 1, {{"Gem", "2", "10", "FB1", 1, 1}});
    addField(year, 3, "Acker C", "Raps", 1, {{"Gem", "3", "1", "FB2", 1, 1}});
    daten.SortierteKopie(year, cropsOf({{"Weizen", 115}, {"Raps", 311}}));

    const tFlurVerzeichnis& l = daten.Liste(V::Feldbloecke);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0]->Feldblock, QStringLiteral("FB1"));
    // A's 2 ha and B's 1 ha fall in FB1 and merge, giving 30000 m². Their names, numbers, crops,
    // codes and Flur differ and are emptied, while Gemarkung and parcel "10" agree and are kept.
    EXPECT_EQ(l[0]->GenutztM2, 30000);
    EXPECT_EQ(l[0]->SchlagName, QString());
    EXPECT_EQ(l[0]->Nummer, 0);
    EXPECT_EQ(l[0]->Frucht, QString());
    EXPECT_EQ(l[0]->Code, 0);
    EXPECT_EQ(l[0]->Gemarkung, QStringLiteral("Gem"));
    EXPECT_EQ(l[0]->Flur, QString());
    EXPECT_EQ(l[0]->Flurstueck, QStringLiteral("10"));
    // FB2 holds only field C, so its name and number survive.
    EXPECT_EQ(l[1]->SchlagName, QStringLiteral("Acker C"));
    EXPECT_EQ(l[1]->Nummer, 3);
}

TEST_F(FlaechenverzeichnisTest, MergedRowCountsEachParcelTotalOnce)
{
    // One parcel of 5 ha shared by two fields of one block, plus a second parcel of 2 ha.
    addField(year, 1, "Acker A", "Weizen", 3, {{"Gem", "1", "10", "FB1", 5, 3}});
    addField(year, 2, "Acker B", "Weizen", 2, {{"Gem", "1", "10", "FB1", 5, 2}, {"Gem", "1", "11", "FB1", 2, 2}});
    daten.SortierteKopie(year, cropsOf({{"Weizen", 115}}));

    const tFlurVerzeichnis& fb = daten.Liste(V::Feldbloecke);
    ASSERT_EQ(fb.Count(), 1);
    // Parcel 10's 5 ha total is counted once, plus parcel 11's 2 ha. Used area is 3 + 2 + 2 ha,
    // which also gives 70000 m².
    EXPECT_EQ(fb[0]->GesamtM2, 70000);
    EXPECT_EQ(fb[0]->GenutztM2, 70000);
    const tFlurVerzeichnis& fs = daten.Liste(V::FeldbloeckeSchlag);
    ASSERT_EQ(fs.Count(), 2);
    // Field B's row sums its two parcels: 5 + 2 ha.
    EXPECT_EQ(fs[1]->GesamtM2, 70000); // field B: two parcels
}

TEST_F(FlaechenverzeichnisTest, AntragByApplicationFlag)
{
    struct Case {
        int code;
        bool antrag;
    };
    // The codes straddle the 1000 boundary that cropsOf uses for the application flag.
    for (const Case& c : {Case{999, false}, Case{1000, true}, Case{1001, true}, Case{115, false}, Case{1115, true}}) {
        TOSchlaege y;
        y.Jahr = 2024;
        addField(y, 1, "A", "Frucht", 3, {{"G", "1", "1", "FB1", 2, 2}, {"G", "1", "2", "FB1", 1, 1}});
        addField(y, 2, "B", "Gras", 1, {{"G", "1", "3", "FB1", 1, 1}});
        V d;
        d.SortierteKopie(y, cropsOf({{"Frucht", c.code}, {"Gras", 459}}));
        // Every share of the application crop counts, also the merged one; the grass field does not.
        EXPECT_EQ(d.Liste(V::Feldbloecke)[0]->Antrag, c.antrag ? 30000 : 0) << c.code;
        EXPECT_EQ(d.Liste(V::Feldbloecke)[0]->Code, 0) << c.code; // crops differ
        EXPECT_EQ(d.Liste(V::FeldbloeckeSchlag)[0]->Antrag, 0) << c.code;
        EXPECT_EQ(d.Liste(V::Flurstuecke)[0]->Antrag, 0) << c.code;
        // The parcel row shows the code without the application thousand.
        EXPECT_EQ(d.Liste(V::Flurstuecke)[0]->Code, c.code % 1000) << c.code;
    }
}

TEST_F(FlaechenverzeichnisTest, MissingCropsMakeOneWarning)
{
    addField(year, 1, "A", "Hanf", 2, {{"G", "1", "1", "FB1", 1, 1}, {"G", "1", "2", "FB1", 1, 1}});
    addField(year, 2, "B", "Hirse", 1, {{"G", "1", "3", "FB2", 1, 1}});
    addField(year, 3, "C", "", 1, {{"G", "1", "4", "FB2", 1, 1}});
    daten.SortierteKopie(year, cropsOf({}));
    // Unknown crops give one warning per field, in field order. Field C has an empty crop name and
    // is expected to give no warning.
    EXPECT_EQ(daten.Warnings(),
              QStringList({QStringLiteral("Die Frucht Hanf vom Schlag A wurde in der Fruchtliste nicht gefunden!"),
                           QStringLiteral("Die Frucht Hirse vom Schlag B wurde in der Fruchtliste nicht gefunden!")}));
    EXPECT_EQ(daten.Liste(V::Flurstuecke)[0]->Code, 0);
}

TEST_F(FlaechenverzeichnisTest, ParkedFieldsCountAndElementsShowTheirName)
{
    // The share has a total of 1.2 ha, no used area, and an element of 0.2 ha.
    TSchlag5* f = addField(year, 1, "A", "Weizen", 1, {{"G", "1", "1", "FB1", 1.2, 0, 2, 0.2}});
    f->setGeparkt(true);
    daten.SortierteKopie(year, cropsOf({{"Weizen", 115}}));
    ASSERT_EQ(daten.Liste(V::Flurstuecke).Count(), 1);
    // The third argument is the number of decimals, as the "0.2000" and "1.20" texts below show.
    const QStringList c0 = V::Cells(*daten.Liste(V::Flurstuecke)[0], V::Flurstuecke, 4);
    // In the parcel view, column 10 shows the element's name. In the per-field view, the same
    // column shows the crop.
    EXPECT_EQ(c0[10], QStringLiteral("Baumreihen"));
    EXPECT_EQ(c0[15], QStringLiteral("2"));
    EXPECT_EQ(c0[16], QStringLiteral("0.2000"));
    EXPECT_EQ(c0[4], QStringLiteral("1.20"));
    EXPECT_EQ(c0[6], QStringLiteral("a"));
    const QStringList c1 = V::Cells(*daten.Liste(V::FeldbloeckeSchlag)[0], V::FeldbloeckeSchlag, 2);
    EXPECT_EQ(c1[10], QStringLiteral("Weizen"));
    EXPECT_EQ(c1[5], QStringLiteral("0.00"));
    EXPECT_EQ(c1[11], QString()); // zero areas stay empty
}

TEST_F(FlaechenverzeichnisTest, ImpossibleFileAreasCountZero)
{
    // A NaN total and a used area of 300000 ha are both expected to count as zero, and each logs
    // one line.
    test::ShareSpec bad{"G", "1", "1", "FB1", std::numeric_limits<double>::quiet_NaN(), 300000.0};
    addField(year, 1, "A", "Weizen", 1, {bad, {"G", "1", "2", "FB1", 214748, 214748}});
    // The log is created before SortierteKopie, so it records the lines written during the copy.
    test::ErrorLog log;
    daten.SortierteKopie(year, cropsOf({{"Weizen", 115}}));
    EXPECT_EQ(daten.Liste(V::Flurstuecke)[0]->GesamtM2, 0);
    EXPECT_EQ(daten.Liste(V::Flurstuecke)[0]->GenutztM2, 0);
    // 214748 ha is 2147480000 m², just below the largest 32-bit int of 2147483647, so it is kept.
    EXPECT_EQ(daten.Liste(V::Flurstuecke)[1]->GenutztM2, 2147480000);
    EXPECT_EQ(test::ErrorLog::lines().size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("gilt als 0")));
}

TEST_F(FlaechenverzeichnisTest, StartView)
{
    // Years before 2005 always start in the parcel view. From 2005 the index picks the view, and
    // index 0 also maps to the parcel view.
    EXPECT_EQ(V::StartView(2004, 2), V::Flurstuecke);
    EXPECT_EQ(V::StartView(2005, 2), V::Feldbloecke);
    EXPECT_EQ(V::StartView(2005, 0), V::Flurstuecke);
    EXPECT_EQ(V::StartView(2010, 9), V::FeldbloeckeSchlag); // out of range: the default
}

TEST_F(FlaechenverzeichnisTest, SortRules)
{
    // Only Gemarkung, Flur, parcel and total area are filled. The other cells of the 17 stay
    // empty.
    auto row = [](const char* gem, const char* flur, const char* fst, const char* gesamt) {
        QStringList r(17);
        r[0] = QString::fromUtf8(gem);
        r[1] = QString::fromUtf8(flur);
        r[2] = QString::fromUtf8(fst);
        r[4] = QString::fromUtf8(gesamt);
        return r;
    };
    // Parcel numbers: numeric pads, alphanumeric compares as texts.
    EXPECT_LT(V::Compare(row("G", "1", "9", ""), row("G", "1", "10", ""), 2, true), 0);
    // With the last argument false, "9" compares after "10", as text would.
    EXPECT_GT(V::Compare(row("G", "1", "9", ""), row("G", "1", "10", ""), 2, false), 0);
    // Areas always compare as numbers.
    EXPECT_LT(V::Compare(row("G", "1", "1", "9.50"), row("G", "1", "1", "10.00"), 4, false), 0);
    EXPECT_LT(V::Compare(row("G", "1", "1", "4.00"), row("G", "1", "1", "10.00"), 4, true), 0);
    EXPECT_GT(V::Compare(row("G", "1", "1", "10.00"), row("G", "1", "1", "4.00"), 4, false), 0);
    // Ties on Gemarkung go to Flur, then to Flurstück.
    EXPECT_LT(V::Compare(row("G", "2", "1", ""), row("G", "10", "1", ""), 0, true), 0);
    EXPECT_LT(V::Compare(row("G", "1", "2", ""), row("G", "1", "10", ""), 0, true), 0);
    // An empty Gemarkung on both sides is expected to compare equal, even though the parcels
    // differ.
    EXPECT_EQ(V::Compare(row("", "1", "2", ""), row("", "1", "10", ""), 0, true), 0);
}

TEST_F(FlaechenverzeichnisTest, TableSumsShownColumns)
{
    addField(year, 1, "A", "Weizen", 3, {{"G", "1", "1", "FB1", 2, 2}, {"G", "1", "2", "FB2", 1.5, 1, 1, 0.5}});
    // 1115 makes Weizen code 115 with the application flag, so all used area also counts as
    // Antrag.
    daten.SortierteKopie(year, cropsOf({{"Weizen", 1115}}));
    std::vector<int> shown = ShownColumns(DefaultColumnMap(17, 11), DefaultColumnMap(17, 11));
    LandTable t = daten.Table(V::Feldbloecke, 4, shown);
    EXPECT_EQ(t.title, QStringLiteral("Flächenverzeichnis 2024"));
    ASSERT_EQ(t.columns.size(), 11u);
    // Column 5 sums used area at four decimals: 2 + 1 ha.
    EXPECT_EQ(t.sums[5], QStringLiteral("3.0000"));
    EXPECT_EQ(t.rows[0][9], QStringLiteral("115"));
    // The column map reorders the 17 columns and yields 13 shown ones. The two checked below are
    // Antrag and LE Fläche.
    shown = ShownColumns(ColumnMapFromText(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,-13,-14,-15,-16,13,"), 17, {}),
                         DefaultColumnMap(17, 11));
    t = daten.Table(V::Feldbloecke, 2, shown);
    ASSERT_EQ(t.columns.size(), 13u);
    EXPECT_EQ(t.columns[11].title, QStringLiteral("Antrag"));
    // Antrag equals all 3 ha of used area, and LE Fläche is the 0.5 ha element on parcel 2.
    EXPECT_EQ(t.sums[11], QStringLiteral("3.00"));
    EXPECT_EQ(t.columns[12].title, QStringLiteral("LE Fläche"));
    EXPECT_EQ(t.sums[12], QStringLiteral("0.50"));
}

} // namespace
