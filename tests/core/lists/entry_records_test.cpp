// Records of the master-data entries: decoding at the file offsets and byte-exact round trips.

#include "core/lists/hilfslisten.h"
#include "core/base/units.h"
#include "list_test_support.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace kw {
namespace {

using test::asBytes;
using test::patternRecord;

// Checks the byte layout of each entry record. EntryRoundTrip loads a patterned record of each
// kind's size through a stream and expects exactly those bytes back from SaveToStream, CopyTo and
// toByteArray. The EntryRecords tests write single fields and read them at known offsets. KindCase
// holds the test name, the size RecordSize must report, and a factory for a blank entry of that
// kind. The offsets show that a short string takes one length byte plus its room: Name at 1 with
// room 25 ends just before Einheit at 27.
struct KindCase {
    const char* name;
    std::size_t size;
    std::function<std::unique_ptr<tOBaseListe>()> make;
};

class EntryRoundTrip : public ::testing::TestWithParam<KindCase> {};

TEST_P(EntryRoundTrip, StreamRoundTripKeepsEveryByte)
{
    const KindCase& c = GetParam();
    // The pattern is seeded with the size, so each kind gets its own byte sequence.
    const QByteArray rec = patternRecord(c.size, int(c.size));
    auto e = c.make();
    ASSERT_EQ(e->RecordSize(), c.size);

    QBuffer in;
    in.setData(rec);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(e->LoadFromStream(in), qint64(c.size));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(e->SaveToStream(out));
    EXPECT_EQ(out.data(), rec);

    // CopyTo carries the whole record, Clear keeps only the kind.
    auto copy = e->NewOfSameClass();
    e->CopyTo(*copy);
    EXPECT_EQ(copy->toByteArray(), rec);
    copy->Clear();
    // Byte 0 keeps the kind taken from the pattern, and the other bytes, 205 for a toMAS, are
    // zeroed.
    EXPECT_EQ(copy->Art(), std::uint8_t(rec[0]));
    EXPECT_EQ(copy->toByteArray().mid(1), QByteArray(qsizetype(c.size) - 1, '\0'));
}

// toMAS and toSOL have the 206-byte layout; the other kinds are longer and add fields after byte
// 206.
INSTANTIATE_TEST_SUITE_P(AllKinds, EntryRoundTrip,
    ::testing::Values(KindCase{"Maschine", 206, [] { return std::make_unique<toMAS>(hMaschine); }},
        KindCase{"Duenger", 494, [] { return std::make_unique<toDNG>(); }},
        KindCase{"PSM", 702, [] { return std::make_unique<tOPSM>(); }},
        KindCase{"Frucht", 1209, [] { return std::make_unique<toFRT>(); }},
        KindCase{"Sonstiges", 206, [] { return std::make_unique<toSOL>(); }},
        KindCase{"Verpaechter", 327, [] { return std::make_unique<toVRP>(); }}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

TEST(EntryRecords, CreationValues)
{
    toFRT f;
    // A new toFRT starts with its kind set, a factor of 1.0 and an NminTiefe of 90.0, not zeros.
    EXPECT_EQ(f.Art(), hFrucht);
    EXPECT_DOUBLE_EQ(f.Umrechnungsfaktor(), 1.0);
    EXPECT_DOUBLE_EQ(f.NminTiefe(), 90.0);
    toMAS s(hSchlepper);
    EXPECT_EQ(s.Art(), hSchlepper);
    EXPECT_TRUE(s.IsSchlepper());
}

TEST(EntryRecords, BaseFieldsAtTheirOffsets)
{
    // Every field of the 206-byte part is placed by hand. Strings sit at 1, 38 and 64 with room
    // 25, doubles at 28, 90, 98, 106 and 119, and single bytes in between.
    QByteArray rec(206, '\0');
    Bytes b = asBytes(rec);
    setU8(b, 0, 7);
    setShortString(b, 1, 25, QString::fromUtf8("Kreiselegge"));
    setU8(b, 27, 14);
    setF64(b, 28, 12.5);
    setU8(b, 36, 13);
    setU8(b, 37, 1);
    setShortString(b, 38, 25, QStringLiteral("KE 3m"));
    setShortString(b, 64, 25, QStringLiteral("Fendt"));
    setF64(b, 90, 20.0);
    setF64(b, 98, 30.0);
    setF64(b, 106, 40.0);
    setU8(b, 114, 2);
    setU8(b, 115, 3);
    setU8(b, 116, 1);
    setU8(b, 117, 2);
    setU8(b, 118, 2);
    setF64(b, 119, 1.25);
    // This byte is the one the Aktiv check below reads as true.
    setU8(b, 127, 1);
    toMAS m;
    m.LoadFromBytes(asBytes(rec));
    EXPECT_EQ(m.Art(), 7);
    EXPECT_EQ(m.Name(), QStringLiteral("Kreiselegge"));
    EXPECT_EQ(m.Einheit(), 14);
    EXPECT_DOUBLE_EQ(m.Preis(), 12.5);
    EXPECT_EQ(m.PreisEinheit(), 13);
    EXPECT_EQ(m.Waehrung(), 1);
    EXPECT_EQ(m.Maschine(), QStringLiteral("KE 3m"));
    // EigenerName reads the same bytes as Maschine.
    EXPECT_EQ(m.EigenerName(), QStringLiteral("KE 3m"));
    EXPECT_EQ(m.Schlepper(), QStringLiteral("Fendt"));
    EXPECT_DOUBLE_EQ(m.MaschKostenHa(), 20.0);
    EXPECT_DOUBLE_EQ(m.MaschKostenStd(), 30.0);
    EXPECT_DOUBLE_EQ(m.SchlepperKostenStd(), 40.0);
    EXPECT_EQ(m.MaschWaehrung(), 2);
    EXPECT_EQ(m.SchlepperWaehrung(), 3);
    EXPECT_EQ(m.MaschBesitzer(), 1);
    EXPECT_EQ(m.SchlepperBesitzer(), 2);
    EXPECT_EQ(m.Schlepperzuordnung(), 2);
    EXPECT_DOUBLE_EQ(m.Umrechnungsfaktor(), 1.25);
    EXPECT_TRUE(m.Aktiv());
}

TEST(EntryRecords, ExtensionFieldsAtTheirOffsets)
{
    toDNG d;
    d.setGehalte(12, 4.5);
    d.setZuordnung(-2);
    d.setNVerlust(0.25);
    // Gehalte are eight-byte doubles from offset 206, so index 12 sits at 206 + 96 = 302.
    EXPECT_DOUBLE_EQ(getF64(d.bytes(), 206 + 12 * 8), 4.5);
    EXPECT_EQ(getI32(d.bytes(), 346), -2);
    EXPECT_DOUBLE_EQ(getF64(d.bytes(), 358), 0.25);

    tOPSM p;
    p.setWasser(300);
    p.setAnwender(8);
    p.setEinsatzzwecke(QString(300, QLatin1Char('x')));
    // Wasser is an unsigned 16-bit value at 271.
    EXPECT_EQ(getU16(p.bytes(), 271), 300);
    EXPECT_EQ(getU8(p.bytes(), 573), 8);
    // A 300-character text leaves a length byte of 255 at 315, the largest value one byte holds.
    EXPECT_EQ(getU8(p.bytes(), 315), 255);

    toFRT f;
    f.setHaupt2Rest(0.8f);
    f.setFruchtcode(1115);
    f.setEPPO(QStringLiteral("TRZAW"));
    f.setTiefe(3.0);
    EXPECT_FLOAT_EQ(getF32(f.bytes(), 642), 0.8f);
    // Setting Fruchtcode 1115 reads back as Code 115 with Antragsflaeche set.
    EXPECT_EQ(f.Code(), 115);
    EXPECT_TRUE(f.Antragsflaeche());
    EXPECT_EQ(getShortString(f.bytes(), 969, 15), QStringLiteral("TRZAW"));
    EXPECT_DOUBLE_EQ(getF64(f.bytes(), 945), 3.0);

    toVRP v;
    v.setVorname(QStringLiteral("Anna"));
    v.setStrasse(QStringLiteral("Dorfstr. 1"));
    v.setTelefon(QStringLiteral("0511 1"));
    v.setFax(QStringLiteral("0511 2"));
    v.setIBAN(QStringLiteral("DE00"));
    EXPECT_EQ(getShortString(v.bytes(), 38, 25), QStringLiteral("Anna"));
    EXPECT_EQ(getShortString(v.bytes(), 64, 25), QStringLiteral("Dorfstr. 1"));
    EXPECT_EQ(getShortString(v.bytes(), 128, 25), QStringLiteral("0511 1"));
    EXPECT_EQ(getShortString(v.bytes(), 154, 25), QStringLiteral("0511 2"));
    EXPECT_EQ(getShortString(v.bytes(), 301, 25), QStringLiteral("DE00"));
}

TEST(EntryRecords, ShortStreamKeepsWhatWasRead)
{
    const QByteArray rec = patternRecord(300, 1);
    toDNG d;
    QBuffer in;
    in.setData(rec);
    in.open(QIODevice::ReadOnly);
    // Reading a 300-byte stream into a 494-byte toDNG returns 300, the count actually read, and
    // those first 300 bytes match.
    EXPECT_EQ(d.LoadFromStream(in), 300);
    EXPECT_EQ(d.toByteArray().left(300), rec);
}

TEST(EntryRecords, MengePreisFaktorUsesUnitsAndFactor)
{
    toDNG d;
    d.setEinheit(eL);
    d.setPreisEinheit(eKg);
    d.setUmrechnungsfaktor(1.2);
    // From eL to eKg the result is the Umrechnungsfaktor itself, 1.2.
    EXPECT_DOUBLE_EQ(d.MengePreisFaktor(), 1.2);
    d.setEinheit(eKg);
    d.setPreisEinheit(eDt);
    // From eKg to eDt the result is 0.01 while the factor is still 1.2, so the factor plays no
    // part between these units.
    EXPECT_DOUBLE_EQ(d.MengePreisFaktor(), 0.01);
}

} // namespace
} // namespace kw
