/*
 * Tests for the nutrient class table that TNaehrstoffklassen reads from NKlassen.dat in a data
 * folder. A file is a run of fixed-size TNKZeile records, each holding a nutrient code, up to
 * eight soil-type codes, a shallow flag, four class limits and five percentages. makeRow and
 * fileOf build such files from RowSpec, and the fixture writes them into a temporary folder before
 * the table is constructed from it. The tests cover class letters at the limits, the +/- class
 * suffixes, the fertiliser factor, missing or garbled files, defaults applied on load, the save
 * round trip, and the rules for adding and changing rows.
 */
#include "core/fertiliser/naehrstoffklassen.h"

#include "core/base/log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace kw {
namespace {

// One row in compact form: g holds the four limits that separate classes A to E, and p the five
// class percentages, which default to 200, 150, 100, 50, 0.
struct RowSpec {
    int nutrient;
    std::vector<QString> soils;
    bool flach;
    std::array<double, 4> g;
    std::array<int, 5> p{200, 150, 100, 50, 0};
};

TNKZeile makeRow(const RowSpec& s)
{
    TNKZeile z;
    z.setNutrient(std::uint8_t(s.nutrient));
    // Only as many soil slots are set as soils has; the rest keep whatever a default-constructed
    // row holds.
    for (std::size_t i = 0; i < s.soils.size(); ++i)
        z.setBodenart(int(i), s.soils[i]);
    z.setFlachgruendig(s.flach);
    for (int k = 0; k < 4; ++k)
        z.setGrenze(k, s.g[std::size_t(k)]);
    for (int k = 0; k < 5; ++k)
        z.setProzent(k, std::int16_t(s.p[std::size_t(k)]));
    return z;
}

QByteArray fileOf(const std::vector<RowSpec>& rows)
{
    // Records are appended with no header, so a file is simply its rows back to back.
    QByteArray out;
    for (const RowSpec& r : rows)
        out.append(makeRow(r).toByteArray());
    return out;
}

class NaehrstoffklassenTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void write(const QByteArray& bytes)
    {
        QFile f(dir.filePath(QStringLiteral("NKlassen.dat")));
        // A failing ASSERT only leaves this helper, so the calling test keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::vector<RowSpec> standard()
    {
        // Covers every nutrient tested below. P2O5 appears for S/lS both with and without the
        // shallow flag. Some limits have fractional steps (7.5, 0.15).
        return {
            {nsP2O5, {"S", "lS"}, false, {10, 20, 30, 40}},
            {nsP2O5, {"S", "lS"}, true, {5, 10, 15, 20}},
            {nsP2O5, {"L", "T"}, false, {6, 12, 18, 24}},
            {nsK2O, {"S"}, false, {4, 8, 12, 16}},
            {nsK2O, {"L", "lT"}, false, {7.5, 12.5, 17.5, 22.5}},
            {nsMgO, {"S", "hS"}, false, {2, 4, 6, 8}},
            {nsS, {"LS"}, false, {1, 2, 3, 4}},
            {nsCu, {"sL"}, false, {0.3, 0.6, 1.2, 2.4}},
            {nsMn, {"S"}, false, {10, 20, 40, 80}},
            {nsB, {"L"}, false, {0.15, 0.3, 0.5, 0.8}},
        };
    }
};

TEST(NKZeileTest, LayoutOffsets)
{
    // Checks the byte layout of a record. The nutrient code is at 0. Soil slots are 6 bytes each
    // from offset 1: a length byte, then the characters, so the second slot's length is at 7. The
    // percentages are int16 values from 51 to 59. The shallow flag is at 61. The limits are 6-byte
    // Real48 values from 62, so the third limit is at 62 + 12, and the record ends at 86.
    TNKZeile z = makeRow({nsK2O, {"S", "lS"}, true, {1, 2, 3.5, 4}, {200, 150, 100, 50, 0}});
    const auto b = z.bytes();
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 'S');
    EXPECT_EQ(b[7], 2);
    EXPECT_EQ(b[8], 'l');
    EXPECT_EQ(getI16(b, 51), 200);
    EXPECT_EQ(getI16(b, 59), 0);
    EXPECT_EQ(b[61], 1);
    EXPECT_DOUBLE_EQ(getReal48(b, 62 + 12), 3.5);
    EXPECT_EQ(z.bodenartenText(), QStringLiteral("S,lS"));
    // A fractional limit (3.5) gives a step of 0.1; with all limits whole numbers the step is 1.0.
    EXPECT_DOUBLE_EQ(z.Schrittweite(), 0.1);
    z.setGrenze(2, 3);
    EXPECT_DOUBLE_EQ(z.Schrittweite(), 1.0);
}

// Class letters at and just beyond each limit, for every nutrient and soil type of the table.
TEST_F(NaehrstoffklassenTest, ClassLettersAtTheLimits)
{
    write(fileOf(standard()));
    // The constructor loads the file at once; no separate Load call is needed.
    TNaehrstoffklassen t(dir.path());
    for (const RowSpec& r : standard()) {
        for (const QString& soil : r.soils) {
            // P2O5 rows only answer for their own flag; the others for any flag
            const bool flags[2] = {r.flach, !r.flach};
            for (bool flach : flags) {
                if (r.nutrient == nsP2O5 && flach != r.flach)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(NaehrstoffName(r.nutrient), soil).arg(flach).toStdString());
                // A value equal to limit k still falls in class k, and one eps above it moves to
                // the next letter. For limits 10, 20, 30, 40: 10 → A, 10.001 → B, 40 → D, 40.001 →
                // E.
                const double eps = 0.001;
                EXPECT_EQ(t.Klasse(std::uint8_t(r.nutrient), flach, 0, soil), 'A');
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(t.Klasse(std::uint8_t(r.nutrient), flach, r.g[std::size_t(k)], soil), char('A' + k));
                    EXPECT_EQ(t.Klasse(std::uint8_t(r.nutrient), flach, r.g[std::size_t(k)] + eps, soil),
                              char('B' + k));
                }
            }
        }
    }
    // P2O5: a shallow field matches only shallow rows
    EXPECT_EQ(t.Klasse(nsP2O5, true, 12, QStringLiteral("S")), 'C');
    // S without the shallow flag uses limits 10, 20, 30, 40, so 12 → B. The shallow S row (5, 10,
    // 15, 20) gives C, and shallow L has no row at all, giving ' '.
    EXPECT_EQ(t.Klasse(nsP2O5, false, 12, QStringLiteral("S")), 'B');
    EXPECT_EQ(t.Klasse(nsP2O5, true, 12, QStringLiteral("L")), ' ');
    // soil types compare exactly
    EXPECT_EQ(t.Klasse(nsK2O, false, 5, QStringLiteral("s")), ' ');
    EXPECT_EQ(t.Klasse(nsCaO, false, 5, QStringLiteral("S")), ' ');
    EXPECT_EQ(t.KlasseDiff(nsCaO, false, 5, QStringLiteral("S")), QString());
}

TEST_F(NaehrstoffklassenTest, MissingOrEmptyFileMeansNoClasses)
{
    std::vector<QString> errors;
    // The lambda captures nothing and reaches the local vector through this static pointer. The
    // sink is cleared again before errors goes out of scope.
    static std::vector<QString>* sink;
    sink = &errors;
    setLogSink([](const QString& cat, const QString& text) {
        if (cat.startsWith(QStringLiteral("ERROR")))
            sink->push_back(text);
    });
    TNaehrstoffklassen missing(dir.path());
    setLogSink(nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), QStringLiteral("Datei  NKlassen.dat  ist nicht vorhanden"));
    EXPECT_EQ(missing.Klasse(nsP2O5, false, 10, QStringLiteral("S")), ' ');
    EXPECT_EQ(missing.KlasseDiff(nsP2O5, false, 10, QStringLiteral("S")), QString());
    // With no table, Klasse gives ' ', KlasseDiff gives an empty string and Faktor gives the
    // neutral 1.0.
    EXPECT_DOUBLE_EQ(missing.Faktor(nsP2O5, false, 10, QStringLiteral("S")), 1.0);
    // A zero-byte file behaves like a missing one.
    write({});
    TNaehrstoffklassen empty(dir.path());
    EXPECT_DOUBLE_EQ(empty.Faktor(nsK2O, false, 10, QStringLiteral("S")), 1.0);
}

TEST_F(NaehrstoffklassenTest, FaktorAndKlasseDiffOfTheWorkedExample)
{
    // Limits 10, 20, 30, 40 with the default percentages 200, 150, 100, 50, 0.
    write(fileOf({{nsK2O, {"S"}, false, {10, 20, 30, 40}}}));
    TNaehrstoffklassen t(dir.path());
    const QString S = QStringLiteral("S");
    // 25 lies in C (20–30) and gives 1.025. 45 in E gives 0.025, and 50 gives 0.
    EXPECT_NEAR(t.Faktor(nsK2O, false, 25, S), 1.025, 1e-9);
    EXPECT_NEAR(t.Faktor(nsK2O, false, 45, S), 0.025, 1e-9);
    EXPECT_NEAR(t.Faktor(nsK2O, false, 50, S), 0.0, 1e-9);
    EXPECT_NEAR(t.Faktor(nsK2O, false, 2, S), 2.0, 1e-9);   // at or below the middle of A
    const double a = t.Faktor(nsK2O, false, 9, S);          // between middle of A and G1: falls, within P1
    EXPECT_LT(a, 2.0);
    EXPECT_GT(a, 1.5);
    // Class B spans 10–20: 12 → "B-", 18 → "B+", 15 → plain "B". The open classes A and E get no
    // suffix.
    EXPECT_EQ(t.KlasseDiff(nsK2O, false, 12, S), QStringLiteral("B-"));
    EXPECT_EQ(t.KlasseDiff(nsK2O, false, 18, S), QStringLiteral("B+"));
    EXPECT_EQ(t.KlasseDiff(nsK2O, false, 15, S), QStringLiteral("B"));
    EXPECT_EQ(t.KlasseDiff(nsK2O, false, 1, S), QStringLiteral("A"));
    EXPECT_EQ(t.KlasseDiff(nsK2O, false, 99, S), QStringLiteral("E"));
}

TEST_F(NaehrstoffklassenTest, NarrowClassesGetNoSuffixAndFlatPercentagesGiveTheClassPercentage)
{
    // The MgO class B is only 2 wide (2–4); the S row has all percentages at 100.
    write(fileOf({{nsMgO, {"S"}, false, {2, 4, 6, 8}}, {nsS, {"S"}, false, {10, 20, 30, 40}, {100, 100, 100, 100, 100}}}));
    TNaehrstoffklassen t(dir.path());
    EXPECT_EQ(t.KlasseDiff(nsMgO, false, 2.1, QStringLiteral("S")), QStringLiteral("B"));
    EXPECT_EQ(t.KlasseDiff(nsMgO, false, 3.9, QStringLiteral("S")), QStringLiteral("B"));
    // With every percentage at 100, a value inside a class gives a factor of exactly 1.0.
    EXPECT_NEAR(t.Faktor(nsS, false, 25, QStringLiteral("S")), 1.0, 1e-9);
}

TEST_F(NaehrstoffklassenTest, EmptySoilTypeMatchesFirstRowWithAnUnusedSlot)
{
    // Every one of the eight slots is filled, so this row has no unused slot.
    RowSpec full{nsK2O, {"S", "lS", "LS", "sL", "L", "lT", "T", "hS"}, false, {1, 2, 3, 4}};
    write(fileOf({full, {nsK2O, {"S"}, false, {10, 20, 30, 40}}}));
    TNaehrstoffklassen t(dir.path());
    // An empty soil type skips the full row and matches the second one. There, 5 is below the
    // first limit of 10 and gives A, where the first row's limits would give E.
    EXPECT_EQ(t.Klasse(nsK2O, false, 5, QString()), 'A');
}

TEST_F(NaehrstoffklassenTest, LoadDefaultsPercentagesSaveRoundTripAndReloadDoesNotDuplicate)
{
    // Zero percentages on file are replaced by the defaults on load (prozent 0 = 200, prozent 3 =
    // 50).
    RowSpec zero{nsK2O, {"S"}, false, {1, 2, 3, 4}, {0, 0, 0, 0, 0}};
    RowSpec n0{nsN, {"S"}, false, {1, 2, 3, 4}};
    write(fileOf({zero, n0, {nsB, {"L"}, false, {0.15, 0.3, 0.5, 0.8}}}));
    TNaehrstoffklassen t(dir.path());
    ASSERT_EQ(t.rows(nsK2O).size(), 1u);
    EXPECT_EQ(t.rows(nsK2O)[0].prozent(0), 200);
    EXPECT_EQ(t.rows(nsK2O)[0].prozent(3), 50);
    EXPECT_EQ(t.rows(nsN).size(), 1u);
    // Loading again replaces the rows instead of appending them.
    t.Load();
    EXPECT_EQ(t.rows(nsK2O).size(), 1u);
    ASSERT_TRUE(t.Save());
    QFile f(dir.filePath(QStringLiteral("NKlassen.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // Two records of 86 bytes: the K2O row, written back with its defaulted percentages, and the B
    // row; the nutrient 0 row is dropped.
    ASSERT_EQ(saved.size(), 2 * 86);  // nutrient 0 is not written
    EXPECT_EQ(saved.mid(0, 86), makeRow({nsK2O, {"S"}, false, {1, 2, 3, 4}}).toByteArray());
    EXPECT_EQ(saved.at(86), char(nsB));
}

TEST_F(NaehrstoffklassenTest, GarbageFileLoadsTheSoundRecords)
{
    QByteArray bytes = fileOf({{nsK2O, {"S"}, false, {1, 2, 3, 4}}});
    TNKZeile bad = makeRow({nsK2O, {"S"}, false, {1, 2, 3, 4}});
    // A nutrient code of 200 makes this record unusable. The "xyz" after it is shorter than a
    // record.
    bad.setNutrient(200);
    bytes.append(bad.toByteArray());
    bytes.append("xyz");
    write(bytes);
    TNaehrstoffklassen t(dir.path());
    // Only the sound K2O record before the bad data is loaded.
    EXPECT_EQ(t.rows(nsK2O).size(), 1u);
}

TEST_F(NaehrstoffklassenTest, AddingARowWhoseSoilTypesAreTakenIsRefused)
{
    write(fileOf({{nsP2O5, {"S"}, false, {1, 2, 3, 4}}}));
    TNaehrstoffklassen t(dir.path());
    std::array<bool, 8> onlyS{true, false, false, false, false, false, false, false};
    // Every soil type asked for is already taken for P2O5 without the shallow flag, so the row is
    // refused. Nothing changes and modified stays false.
    EXPECT_FALSE(t.AddRow(nsP2O5, onlyS, false, {5, 6, 7, 8}, {200, 150, 100, 50, 0}));
    EXPECT_EQ(t.rows(nsP2O5).size(), 1u);
    EXPECT_FALSE(t.modified());
    // the same code with the other shallow flag is a new row
    EXPECT_TRUE(t.AddRow(nsP2O5, onlyS, true, {5, 6, 7, 8}, {200, 150, 100, 50, 0}));
    // S taken, lS free: only lS is set
    std::array<bool, 8> sAndLs{true, true, false, false, false, false, false, false};
    EXPECT_TRUE(t.AddRow(nsP2O5, sAndLs, false, {5, 6, 7, 8}, {200, 150, 100, 50, 0}));
    EXPECT_EQ(t.rows(nsP2O5).back().bodenartenText(), QStringLiteral("lS"));
    // changing a row keeps its own codes
    EXPECT_TRUE(t.ChangeRow(nsP2O5, 0, onlyS, false, {11, 12, 13, 14}, {200, 150, 100, 50, 0}));
    // Row 0 may keep S because a row's own codes do not count as taken.
    EXPECT_DOUBLE_EQ(t.rows(nsP2O5)[0].grenze(0), 11);
    EXPECT_TRUE(t.modified());
    t.RemoveRow(nsP2O5, 0);
    // Three rows existed (the loaded one and two added); removing row 0 leaves two.
    EXPECT_EQ(t.rows(nsP2O5).size(), 2u);
}

} // namespace
} // namespace kw
