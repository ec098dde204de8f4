/*
 * Tests the harvest storage model and the harvest settlement model against a farm built in code.
 * The storage tests write a Lager2020.DAT of marker-prefixed records, run SetData and then
 * Execute, and check the store choice list, each store's entries and totals, and what Abspeichern
 * writes back. A damaged file must make Execute fail and keep its bytes, and record markers are
 * rewritten on save. The settlement test saves the farm first, then edits rows and checks that
 * Save refuses an open field card, a failed commit or a changed store, leaving the operations
 * untouched in each of those cases.
 */
#include "core/management/harvest_settlement.h"
#include "core/management/harvest_store.h"
#include "core/store/file_commit.h"
#include "core/store/year_files.h"
#include "management_test_util.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kw;
using kw::mgmt_test::Farm;
using kw::test::readBytes;
using kw::test::writeBytes;

namespace {

// Builds one harvest (aERN) operation. zeilentyp 0 is used below for a main line and 1 for a
// delivery, and lager becomes the delivery number that names the store.
toArb* harvest(Farm& farm, TSchlag5* f, const QString& crop, int zeilentyp, double menge, double tf, const QString& lager, int einh = eDt)
{
    toArb* o = farm.op(f, aERN, crop, menge, tf, einh);
    o->setZeilentyp(std::uint8_t(zeilentyp));
    o->setLieferNr(lager);
    return o;
}

// One record as the file holds it: the two marker bytes followed by the serialized record, 989
// bytes in all as the size checks below show. The year is fixed at 2020 to match the file name the
// tests use.
QByteArray lagerRecord(const QString& crop, const QString& lager, const QString& vorher)
{
    tLagerRecord r;
    r.setJahr(2020);
    r.setFrucht(crop);
    r.setLager(lager);
    r.setVorher(vorher);
    QByteArray a;
    a.append(char(0x40)).append(char(0x9C)); // 40000
    return a + r.toByteArray();
}

} // namespace

TEST(HarvestStore, LineChoiceStoresAndTotals)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 5);
    TSchlag5* p = farm.field(2020, 2, QStringLiteral("Geparkt"), 5);
    // The parked field's harvest must be left out of every store.
    p->setGeparkt(true);
    f->setSorte(QStringLiteral("Julius"));
    // A pass with a main line and two deliveries: only the deliveries count, with their own amounts.
    harvest(farm, f, QStringLiteral("Weizen"), 0, 80, 5, QString());
    harvest(farm, f, QStringLiteral("Weizen"), 1, 150, 5, QStringLiteral("Halle Nord mit langem Namen"));
    harvest(farm, f, QStringLiteral("Weizen"), 1, 2, 5, QStringLiteral("Silo"), eT);
    // A lone main line counts Menge x area.
    harvest(farm, f, QStringLiteral("WEIZEN"), 0, 70, 2, QStringLiteral("Silo"));
    // Straw and other crops and parked fields do not count.
    harvest(farm, f, QStringLiteral("Weizen"), 0, 30, 5, QStringLiteral("Silo"))->setErnteTyp(1);
    harvest(farm, f, QStringLiteral("Raps"), 0, 40, 5, QStringLiteral("Silo"));
    harvest(farm, p, QStringLiteral("Weizen"), 0, 40, 5, QStringLiteral("Silo"));
    // The file holds a store of the same name for another crop and one for wheat not used this year.
    writeBytes(farm.dir.filePath(QStringLiteral("Lager2020.DAT")),
               lagerRecord(QStringLiteral("Raps"), QStringLiteral("Silo"), QStringLiteral("Gerste")) +
                   lagerRecord(QStringLiteral("weizen"), QStringLiteral("Silo"), QStringLiteral("Raps")) +
                   lagerRecord(QStringLiteral("Weizen"), QStringLiteral("Alt"), QString()));
    TErntelagerungModel m(farm.store);
    m.SetData(2020, QStringLiteral("Weizen"));
    ASSERT_TRUE(m.Execute()) << m.Error().toStdString() << m.Info().toStdString();
    // Silo comes before the long store name, and names are cut to 20 characters, so "Halle Nord
    // mit langem Namen" becomes "Halle Nord mit lange".
    EXPECT_EQ(m.Choice(), (QStringList{QStringLiteral("<alle>"), QStringLiteral("Silo"), QStringLiteral("Halle Nord mit lange")}));
    // Index 1 is Silo, matched to the file's "weizen" record although the case differs, so crop
    // names are compared without case; the "Raps/Silo" record is not taken.
    const LagerStore* silo = m.CropStores()[1];
    EXPECT_EQ(silo->rec.Vorher(), QStringLiteral("Raps")) << "the wheat store of the file";
    ASSERT_EQ(silo->Eintraege.size(), 2u);
    // The 2 t delivery keeps its own amount and unit; the lone main line gives 70 x 2 ha = 140 and
    // carries the field's variety.
    EXPECT_DOUBLE_EQ(silo->Eintraege[0].Menge, 2);
    EXPECT_DOUBLE_EQ(silo->Eintraege[1].Menge, 140);
    EXPECT_EQ(silo->Eintraege[1].Sorte, QStringLiteral("Julius"));
    double total = 0;
    int unit = 0;
    // Totals come out in dt: the 2 t delivery counts as 20 dt, so 20 + 140 = 160.
    LagerGesamtmenge(silo->Eintraege, &total, &unit);
    EXPECT_EQ(unit, eDt);
    EXPECT_DOUBLE_EQ(total, 20 + 140);
    // The "<alle>" entry also holds the 150 dt delivery of the other store: 150 + 20 + 140 = 310.
    LagerGesamtmenge(m.CropStores()[0]->Eintraege, &total, &unit);
    EXPECT_DOUBLE_EQ(total, 150 + 20 + 140);
    // An empty list still reports dt as its unit.
    LagerGesamtmenge({}, &total, &unit);
    EXPECT_EQ(unit, eDt);

    // Editing "<alle>" changes every store of the crop; saving writes every store of every crop.
    m.Select(0);
    m.SetVorher(QStringLiteral("Hafer"));
    EXPECT_EQ(m.CropStores()[0]->rec.Vorher(), QStringLiteral("Hafer"));
    m.Select(1);
    m.SetVorher(QStringLiteral("Gerste"));
    EXPECT_EQ(m.CropStores()[0]->rec.Vorher(), QString()) << "stores differ: <alle> shows nothing";
    // The file gets back its three records in their order, with the used wheat store now set to
    // Gerste, and the new store is appended as a fourth record of 989 bytes.
    ASSERT_TRUE(m.Abspeichern());
    const QByteArray file = readBytes(farm.dir.filePath(QStringLiteral("Lager2020.DAT")));
    ASSERT_EQ(file.size(), 4 * 989);
    const LagerFileResult back = ParseLagerFile(file);
    ASSERT_FALSE(back.damaged);
    QStringList names;
    for (const auto& r : back.records)
        names << r.Frucht() + QLatin1Char('/') + r.Lager() + QLatin1Char('/') + r.Vorher();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Raps/Silo/Gerste"), QStringLiteral("weizen/Silo/Gerste"), QStringLiteral("Weizen/Alt/"),
                                  QStringLiteral("Weizen/Halle Nord mit lange/Hafer")}));
}

// Each case breaks one record: a second record cut to 100 bytes, a unit byte set to 40, a NaN
// written into a double, or a length byte set to 200. The offsets skip the two marker bytes.
// Execute must fail with the open-error message, and the file must keep its bytes.
TEST(HarvestStore, DamagedFilesAreRefusedWhole)
{
    const QByteArray good = lagerRecord(QStringLiteral("Weizen"), QStringLiteral("Silo"), QString());
    QByteArray badUnit = good;
    badUnit[2 + 111 + 33] = char(40);
    QByteArray nanTemp = good;
    const double q = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nanTemp.data() + 2 + 411 + 4, &q, 8);
    QByteArray badLen = good;
    badLen[2 + 23] = char(200);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"cut", good + good.left(100)}, {"unit", badUnit}, {"NaN", nanTemp}, {"length", badLen}};
    for (const auto& c : cases) {
        Farm farm;
        TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 5);
        harvest(farm, f, QStringLiteral("Weizen"), 0, 80, 5, QStringLiteral("Silo"));
        const QString path = farm.dir.filePath(QStringLiteral("Lager2020.DAT"));
        writeBytes(path, c.bytes);
        TErntelagerungModel m(farm.store);
        m.SetData(2020, QStringLiteral("Weizen"));
        EXPECT_FALSE(m.Execute()) << c.what;
        EXPECT_TRUE(m.Error().startsWith(QStringLiteral("Fehler beim Öffnen der Datei "))) << c.what;
        EXPECT_EQ(readBytes(path), c.bytes) << c.what;
    }
    // Two whole records parse as undamaged, so each refusal above comes from the single broken
    // spot.
    EXPECT_FALSE(ParseLagerFile(good + good).damaged);
}

// The two bytes before a record are not checked: a record with another marker opens like any other and
// is saved with 40000.
TEST(HarvestStore, RecordWithAnotherMarkerIsReadAndSavedWith40000)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 5);
    harvest(farm, f, QStringLiteral("Weizen"), 0, 80, 5, QStringLiteral("Silo"));
    QByteArray other = lagerRecord(QStringLiteral("Weizen"), QStringLiteral("Silo"), QStringLiteral("Raps"));
    // The first record gets the marker 0x01 0x00 and the second two zero bytes.
    other[0] = char(0x01);
    other[1] = char(0x00);
    QByteArray zero = lagerRecord(QStringLiteral("Weizen"), QStringLiteral("Alt"), QStringLiteral("Hafer"));
    zero[0] = zero[1] = char(0);
    const QString path = farm.dir.filePath(QStringLiteral("Lager2020.DAT"));
    writeBytes(path, other + zero);
    ASSERT_FALSE(ParseLagerFile(other + zero).damaged);
    TErntelagerungModel m(farm.store);
    m.SetData(2020, QStringLiteral("Weizen"));
    ASSERT_TRUE(m.Execute()) << m.Error().toStdString();
    ASSERT_GE(m.CropStores().size(), 2u);
    EXPECT_EQ(m.CropStores()[1]->rec.Vorher(), QStringLiteral("Raps"));
    ASSERT_TRUE(m.Abspeichern());
    const QByteArray file = readBytes(path);
    // Both records are written back, each starting with the standard marker, while the 987 record
    // bytes stay byte for byte as they were read.
    ASSERT_EQ(file.size(), 2 * 989);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::uint8_t(file[i * 989]), 0x40) << i;
        EXPECT_EQ(std::uint8_t(file[i * 989 + 1]), 0x9C) << i;
    }
    EXPECT_EQ(file.mid(2, 987), other.mid(2));
    EXPECT_EQ(file.mid(989 + 2, 987), zero.mid(2));
}

// Rows: the main line gives 80 x 4 ha = 320, the lower-case "weizen" delivery gives its own 150,
// and the premium line (ErnteTyp 2) forms a row of its own; the Raps line is left out.
TEST(HarvestSettlement, RowsEditsAndSave)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 5);
    toArb* main = harvest(farm, f, QStringLiteral("Weizen"), 0, 80, 4, QStringLiteral("Silo"));
    toArb* delivery = harvest(farm, f, QStringLiteral("weizen"), 1, 150, 4, QStringLiteral("Lkw 1"));
    toArb* premium = harvest(farm, f, QStringLiteral("Weizen"), 0, 0, 4, QString());
    premium->setErnteTyp(2);
    harvest(farm, f, QStringLiteral("Raps"), 0, 40, 4, QString());
    ASSERT_TRUE(farm.save());
    TErnteabrechnungModel m(farm.store);
    m.Execute({2020, 2021}, {QStringLiteral("Weizen")});
    EXPECT_EQ(m.Caption(), QStringLiteral("Ernteabrechnung Weizen zum Erntejahr 2020"));
    ASSERT_EQ(m.Zeilen().size(), 3u);
    EXPECT_DOUBLE_EQ(m.Zeile(0)->Gesamt(), 320);
    EXPECT_DOUBLE_EQ(m.Zeile(1)->Gesamt(), 150);
    EXPECT_FALSE(m.SetGesamt(2, 10)) << "premium rows take prices only";
    EXPECT_FALSE(m.SetLieferNr(2, QStringLiteral("x")));
    EXPECT_TRUE(m.SetPreis(2, 50, wEuro));
    // A total of 360 on the main line becomes 360 / 4 ha = 90 per ha; 360.0004 would be 90.0001
    // per ha and is refused.
    EXPECT_TRUE(m.SetGesamt(0, 360));
    EXPECT_FALSE(m.SetGesamt(0, 360.0004)) << "below the resolution";
    EXPECT_TRUE(m.SetGesamt(1, 160));
    EXPECT_TRUE(m.SetLieferNr(1, QStringLiteral("Lkw 2")));
    // Four changes: the main amount, the delivery amount and number, and the premium price.
    EXPECT_EQ(m.Preview().size(), 4u);
    // The callback reports every field card as open, so nothing is written.
    EXPECT_EQ(m.Save([](int, int, int) { return true; }), TErnteabrechnungModel::SaveResult::FieldCardOpen);
    // The hook fails the step that moves the new file in; the commit fails and the edits stay out
    // of the operations, as the next two checks show.
    setCommitFaultHook([](CommitStep s, const QString&) { return s == CommitStep::MoveNewIn; });
    EXPECT_EQ(m.Save({}), TErnteabrechnungModel::SaveResult::Failed);
    setCommitFaultHook({});
    EXPECT_DOUBLE_EQ(main->Menge(), 80);
    EXPECT_EQ(delivery->LieferNr(), QStringLiteral("Lkw 1"));
    ASSERT_EQ(m.Save({}), TErnteabrechnungModel::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(main->Menge(), 90);
    EXPECT_DOUBLE_EQ(delivery->Menge(), 160);
    EXPECT_EQ(delivery->LieferNr(), QStringLiteral("Lkw 2"));
    EXPECT_DOUBLE_EQ(premium->Preis(), 50);
    // The operations file on disk holds the same bytes as the year held in memory.
    EXPECT_TRUE(YearFileContents(*farm.store.GetYear(2020)).operations == readBytes(farm.dir.filePath(OperationsFileName(2020))));
    m.SetPreis(0, 20, wEuro);
    // After the store notes a change, Save refuses with StoreChanged and the new price of 20 is
    // not applied.
    farm.store.NoteChange();
    EXPECT_EQ(m.Save({}), TErnteabrechnungModel::SaveResult::StoreChanged);
    EXPECT_DOUBLE_EQ(main->Preis(), 0);
}
