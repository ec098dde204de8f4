/*
 * Tests the plant-protection stock model TPSMBestandModel against its purchase file and the farm's
 * spray operations. Each test builds a throwaway farm and drives the model in the order load,
 * change, save. LadeEinkauf reads the file of purchase and stocktake entries, AddEntry and
 * DeleteEntry edit the journal, and SpeichereEinkauf writes it back. The journal mixes those
 * entries with consumption lines taken from operations, and each line carries a running stock in
 * the product's unit. The unit factors behind that stock are checked on their own through PsmConv.
 */
#include "core/management/psm_stock.h"
#include "management_test_util.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kw;
using kw::mgmt_test::Farm;
using kw::test::readBytes;
using kw::test::writeBytes;

namespace {

// Serialises one journal entry as a raw file record, 101 bytes as the size checks below show. With
// ist set, the amount is a counted stock that replaces the running total instead of adding to it.
QByteArray receipt(const QDate& d, const QString& mittel, double menge, int einh, bool ist = false)
{
    TPFSItem e;
    e.setDatum(DateToDouble(d));
    e.setMittel(mittel);
    e.setZugang(menge);
    e.setZugangEinh(std::uint8_t(einh));
    e.setIstBestand(ist);
    return e.toByteArray();
}

// The model takes and returns dates as the double from DateToDouble, so the tests pass dates in
// that form.
double day(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

} // namespace

TEST(PsmStock, FileRoundTripZeroesOnlyReservedBytes)
{
    Farm farm;
    QByteArray rec = receipt(QDate(2020, 3, 1), QStringLiteral("Roundup"), 10, eL);
    rec[9 + 10] = 'X'; // behind the name's length: travels
    // Bytes 34 to 59 and 97 to 100 of the record are the reserved ranges; they are filled with a
    // pattern so the save can be seen to clear them.
    for (int i = 34; i < 60; ++i)
        rec[i] = char(0x5A);
    for (int i = 97; i < 101; ++i)
        rec[i] = char(0xA5);
    writeBytes(farm.dir.filePath(QStringLiteral("psmeinkauf.DAT")), QByteArray("V5.0.0") + rec);
    TPSMBestandModel m(farm.store);
    ASSERT_TRUE(m.LadeEinkauf());
    ASSERT_EQ(m.Journal().Count(), 1);
    EXPECT_EQ(m.Journal()[0]->Mittel(), QStringLiteral("Roundup"));
    ASSERT_TRUE(m.SpeichereEinkauf());
    // The expected file is the input shifted by the six header bytes, with only the two reserved
    // ranges zeroed; every other byte, including the one at 19, must come back unchanged.
    QByteArray want = QByteArray("V5.0.0") + rec;
    for (int i = 6 + 34; i < 6 + 60; ++i)
        want[i] = 0;
    for (int i = 6 + 97; i < 6 + 101; ++i)
        want[i] = 0;
    EXPECT_EQ(readBytes(farm.dir.filePath(QStringLiteral("psmeinkauf.DAT"))).toHex(), want.toHex());
}

TEST(PsmStock, ADamagedFileLoadsNothingAndIsKeptAsideBeforeAnOverwrite)
{
    const QByteArray good = receipt(QDate(2020, 3, 1), QStringLiteral("Roundup"), 10, eL);
    QByteArray badUnit = good;
    // Byte 68 of the record holds the unit, and 16 lies outside the range the loader accepts.
    badUnit[68] = char(16);
    QByteArray nan = good;
    const double q = std::numeric_limits<double>::quiet_NaN();
    // The eight bytes at offset 60 hold the amount as a double; a NaN there must reject the whole
    // file.
    std::memcpy(nan.data() + 60, &q, 8);
    // A trailing partial record of 50 bytes, a wrong version header, a bad record after a good
    // one, a NaN amount and a header cut to three bytes must each fail the load. A good first
    // record does not rescue the file.
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"short record", QByteArray("V5.0.0") + good + good.left(50)},
        {"wrong header", QByteArray("V4.0.0") + good},
        {"unit out of range", QByteArray("V5.0.0") + good + badUnit},
        {"NaN amount", QByteArray("V5.0.0") + nan},
        {"header only cut", QByteArray("V5.")},
    };
    // Each case gets a fresh farm, so no saved file or .defekt copy leaks from one case into the
    // next.
    for (const auto& c : cases) {
        Farm farm;
        const QString path = farm.dir.filePath(QLatin1String(kPSMEinkaufFile));
        writeBytes(path, c.file);
        TPSMBestandModel m(farm.store);
        EXPECT_FALSE(m.LadeEinkauf()) << c.what;
        EXPECT_EQ(m.Journal().Count(), 0) << c.what;
        EXPECT_TRUE(m.LoadError().contains(QStringLiteral("beschädigt"))) << c.what;
        // A failed load leaves the file byte for byte as it was.
        EXPECT_EQ(readBytes(path), c.file) << c.what;
        ASSERT_TRUE(m.AddEntry(day(2020, 5, 1), QStringLiteral("Neu"), 1, eKg, false));
        ASSERT_TRUE(m.SpeichereEinkauf()) << c.what;
        // Saving over a damaged file first keeps the old bytes under the .defekt suffix; the new
        // file then holds the header plus the single added record.
        EXPECT_EQ(readBytes(path + QStringLiteral(".defekt")), c.file) << c.what;
        EXPECT_EQ(readBytes(path).size(), 6 + 101) << c.what;
    }
}

TEST(PsmStock, RunningStockMergeStocktakeAndDensity)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 4);
    TSchlag5* g = farm.field(2020, 2, QStringLiteral("Wiese"), 2);
    auto spray = [&](TSchlag5* field, const QString& mittel, double perHa, double tf, int einh, const QDate& d, double dichte = 0) {
        toArb* o = farm.op(field, aPFS, mittel, perHa, tf, einh, 0, eKg);
        o->setDatum(DateToDouble(d));
        o->setDichte(dichte);
        return o;
    };
    // The amounts here are per hectare, applied to 4 ha on Acker and 2 ha on Wiese.
    spray(f, QStringLiteral("Fungizid"), 1.0, 4, eKg, QDate(2020, 5, 10));
    spray(g, QStringLiteral("Fungizid"), 0.5, 2, eKg, QDate(2020, 5, 10)); // same day, product, unit: merged
    spray(g, QStringLiteral("Fungizid"), 1.0, 2, eL, QDate(2020, 5, 20), 0);   // litres, no density: factor of 1
    spray(g, QStringLiteral("Fungizid"), 1.0, 2, eL, QDate(2020, 5, 21), 1.2); // litres at 1.2 kg/l
    spray(f, QStringLiteral("Fungizid"), 1.0, 4, eKg, QDate(2019, 5, 10));     // before the period
    ASSERT_TRUE(farm.save());
    TPSMBestandModel m(farm.store);
    m.setProductUnits({{QStringLiteral("Fungizid"), eKg}});
    // The period filters consumption only, so the 2019 spray drops out while the 2019 purchase
    // still opens the stock.
    m.setPeriod(day(2020, 1, 1), day(2020, 12, 31));
    m.LadeEinkauf();
    ASSERT_TRUE(m.AddEntry(day(2019, 12, 1), QStringLiteral("Fungizid"), 0.02, eT, false)); // 20 kg before the period counts
    ASSERT_TRUE(m.AddEntry(day(2020, 6, 1), QStringLiteral("Fungizid"), 7, eKg, true));     // counted: 7 kg
    ASSERT_TRUE(m.AddEntry(day(2020, 6, 2), QStringLiteral("Fungizid"), 500, eG, false));
    // Journal in date order: 0.02 t is 20 kg. On 10 May, 1.0×4 + 0.5×2 = 5 kg leaves 15. On 20
    // May, 1 l/ha × 2 ha at factor 1 is 2, leaving 13. On 21 May, 2 l × 1.2 = 2.4 leaves 10.6. The
    // stocktake resets the stock to 7 with no outflow, and 500 g adds 0.5, giving 7.5.
    struct Row {
        bool verbrauch;
        double abgang;
        double bestand;
    } want[] = {{false, 0, 20}, {true, 5, 15}, {true, 2, 13}, {true, 2, 10.6}, {false, 0, 7}, {false, 0, 7.5}};
    ASSERT_EQ(m.Journal().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const TPFSItem& e = *m.Journal()[i];
        EXPECT_EQ(e.IsVerbrauch(), want[i].verbrauch) << i;
        EXPECT_NEAR(e.Abgang(), want[i].abgang, 1e-9) << i;
        EXPECT_NEAR(e.Bestand(), want[i].bestand, 1e-9) << i;
        EXPECT_EQ(e.BestandEinh(), eKg) << i;
    }
    // The merged 10 May line keeps both operations behind it.
    ASSERT_EQ(m.Journal()[1]->Arbeiten->Count(), 2);
    // The breakdown names each operation behind the merged line: field, amount per ha and its unit.
    const TPFSAnteile& parts = *m.Journal()[1]->Arbeiten;
    EXPECT_EQ(parts[0].SchlagNr, 1);
    EXPECT_EQ(parts[1].SchlagNr, 2);
    EXPECT_DOUBLE_EQ(parts[0].Menge, 1.0);
    EXPECT_DOUBLE_EQ(parts[1].Menge, 0.5);
    EXPECT_EQ(parts[1].Einh, eKg);
    EXPECT_DOUBLE_EQ(parts[1].Datum, day(2020, 5, 10));
    // With one product there is a single stock row, carrying the last journal line's 7.5 kg.
    auto stock = m.Lagerbestand();
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_NEAR(stock[0].Bestand, 7.5, 1e-9);
    // Unticking a product hides it from both the visible journal and the stock summary.
    m.SetTicked(QStringLiteral("Fungizid"), false);
    EXPECT_TRUE(m.VisibleRows().empty());
    EXPECT_TRUE(m.Lagerbestand().empty());
    EXPECT_FALSE(m.DeleteEntry(1)) << "consumption is not deleted";
    // Deleting the 2019 purchase leaves the stocktake and the 500 g purchase as the only file
    // entries.
    EXPECT_TRUE(m.DeleteEntry(0));
    ASSERT_TRUE(m.SpeichereEinkauf());
    // Header plus the two remaining entries; the three consumption lines are not stored.
    EXPECT_EQ(readBytes(farm.dir.filePath(QLatin1String(kPSMEinkaufFile))).size(), 6 + 2 * 101) << "consumption is never written";
}

// PsmConv gives the factor from the first unit to the second, with density in kg per litre linking
// volume and mass. Litres to kg without a density gives 0 here, and kg to litres at 1.25 gives
// 1/1.25 = 0.8.
TEST(PsmStock, ConversionTable)
{
    const struct {
        int from, to;
        double density, want;
    } cases[] = {{eKg, eKg, 0, 1}, {eT, eKg, 0, 1000}, {eL, eMl, 0, 1000}, {eL, eKg, 0, 0}, {eL, eKg, 1.2, 1.2},
                 {eKg, eL, 1.25, 0.8}, {eKg, eEinh, 3, 3}, {eG, eKg, 0, 0.001}};
    for (const auto& c : cases)
        EXPECT_NEAR(PsmConv(c.from, c.to, c.density), c.want, 1e-12) << c.from << "->" << c.to;
}
