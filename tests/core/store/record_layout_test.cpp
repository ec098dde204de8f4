// The three records: every named field at its offset with its type, accessors reading and writing in
// place, and reserved bytes travelling unchanged through a save and load.

#include "core/base/program_settings.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"
#include "store_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace kw;

namespace {

// One entry of a layout table. A string takes strLen + 1 bytes, a length byte then the characters:
// Name at 6 with 25 characters ends at 32, where Flaeche starts. count is 16 for BU and 13 for
// Naehrstoffe, 1 otherwise.
struct Expected {
    const char* name;
    FieldType type;
    int offset;
    int count;  // array elements
    int strLen; // N of string[N]
};

constexpr auto U8 = FieldType::U8, I16 = FieldType::I16, U16 = FieldType::U16, I32 = FieldType::I32,
               F64 = FieldType::F64, B = FieldType::Bool, D = FieldType::Date, S = FieldType::String;

// Offsets are packed without alignment: Flaeche, an F64, starts at 32 and Nutzungsart at 40. Gaps,
// such as from the end of BU at 199 + 16 * 8 = 327 up to WSGebiet at 455, are bytes no entry
// names.
const Expected kField[] = {
    {"SchlagNr", U16, 0, 1, 0}, {"Teil", U16, 2, 1, 0}, {"Erntejahr", U16, 4, 1, 0}, {"Name", S, 6, 1, 25},
    {"Flaeche", F64, 32, 1, 0}, {"Nutzungsart", U8, 40, 1, 0}, {"BArt", S, 145, 1, 25}, {"Geparkt", B, 171, 1, 0},
    {"Krumentiefe", U8, 172, 1, 0}, {"Ackerzahl", U8, 173, 1, 0}, {"Hofentfernung", U16, 176, 1, 0},
    {"Index", U16, 178, 1, 0}, {"BU_Datum", D, 180, 1, 0}, {"ph", F64, 189, 1, 0}, {"CaOEmpf", I16, 197, 1, 0},
    {"BU", F64, 199, 16, 0}, {"WSGebiet", B, 455, 1, 0}, {"Drainage", B, 456, 1, 0}, {"Flachgruendig", B, 457, 1, 0},
    {"Markierung", U8, 458, 1, 0}, {"AnbauFrucht", S, 460, 1, 25}, {"Sorte", S, 486, 1, 25},
    {"ZwFrucht", S, 512, 1, 25}, {"ZwSorte", S, 538, 1, 25}, {"SchlagMemo", S, 565, 1, 255},
    {"Vorfrucht", S, 821, 1, 25}, {"VorZwFrucht", S, 847, 1, 25}, {"VorVorFrucht", S, 873, 1, 25},
    {"VorVorZwFrucht", S, 899, 1, 25}, {"Nummer", U16, 977, 1, 0}, {"HumusDatum", D, 979, 1, 0},
};

// Fields follow each other without padding, e.g. Gruppe, an F64, at 12 right after the byte at 11,
// and the 13 Naehrstoffe doubles fill 180 to 284, where Herkunft starts. The keys here are signed
// 16-bit, unlike the unsigned ones in the field record.
const Expected kOperation[] = {
    {"Erntejahr", I16, 0, 1, 0}, {"SchlagNr", I16, 2, 1, 0}, {"Art", U8, 4, 1, 0}, {"Teil", I16, 5, 1, 0},
    {"Kopfzeile", B, 7, 1, 0}, {"Belegt", B, 8, 1, 0}, {"Notiz", B, 9, 1, 0}, {"NMin", B, 10, 1, 0},
    {"Zeilentyp", U8, 11, 1, 0}, {"Gruppe", F64, 12, 1, 0}, {"Bezeichnung", S, 21, 1, 25}, {"Menge", F64, 47, 1, 0},
    {"Einh", U8, 55, 1, 0}, {"Preis", F64, 56, 1, 0}, {"Waehrung", U8, 64, 1, 0}, {"PEinh", U8, 65, 1, 0},
    {"Maschine", S, 66, 1, 25}, {"Maschine2", S, 92, 1, 25}, {"MKostenHa", F64, 118, 1, 0},
    {"MKostenStd", F64, 126, 1, 0}, {"SKostenStd", F64, 134, 1, 0}, {"MWaehrung", U8, 142, 1, 0},
    {"SWaehrung", U8, 143, 1, 0}, {"MBesitzer", U8, 144, 1, 0}, {"SBesitzer", U8, 145, 1, 0},
    {"Schlepperzuordnung", U8, 146, 1, 0}, {"Dichte", F64, 147, 1, 0}, {"Datum", D, 155, 1, 0},
    {"Stadium", I32, 163, 1, 0}, {"Stunden", U8, 167, 1, 0}, {"Minuten", U8, 168, 1, 0},
    {"Teilflaeche", B, 171, 1, 0}, {"TFGroesse", F64, 172, 1, 0}, {"Naehrstoffe", F64, 180, 13, 0},
    {"Herkunft", U8, 284, 1, 0}, {"Duengerart", U8, 285, 1, 0}, {"Zuordnung", I32, 286, 1, 0},
    {"Fahrgeschw", F64, 290, 1, 0}, {"Einstellung", S, 298, 1, 25}, {"SatSorte", S, 332, 1, 25},
    {"AnerkNr", S, 358, 1, 25}, {"Tiefe", U8, 384, 1, 0}, {"TKG", F64, 385, 1, 0}, {"Keim", F64, 393, 1, 0},
    {"PflQm", F64, 401, 1, 0}, {"Zertifiziert", B, 409, 1, 0}, {"Beize", S, 410, 1, 25},
    {"BeizMenge", F64, 436, 1, 0}, {"BeizPreis", F64, 444, 1, 0}, {"BeizWaehrung", U8, 463, 1, 0},
    {"AufbWaehrung", U8, 464, 1, 0}, {"Wasser", U16, 465, 1, 0}, {"Duese", S, 467, 1, 25}, {"Druck", F64, 493, 1, 0},
    {"Geschw", F64, 501, 1, 0}, {"PSMTyp", U8, 509, 1, 0}, {"Notiztext", S, 518, 1, 255},
    {"Anwender", U8, 776, 1, 0}, {"ZulassungsNr", S, 777, 1, 25}, {"Wartezeit", I16, 803, 1, 0},
    {"ErnteTyp", U8, 805, 1, 0}, {"AltFormat", U8, 806, 1, 0}, {"FeuchteTS", U8, 807, 1, 0},
    {"Feuchte", F64, 808, 1, 0}, {"Schmutz", F64, 816, 1, 0}, {"Qualitaet", F64, 824, 1, 0},
    {"LieferNr", S, 832, 1, 25}, {"TransportID", S, 858, 1, 25}, {"Stunden2", U8, 936, 1, 0},
    {"Minuten2", U8, 937, 1, 0}, {"TransportMaschine", S, 938, 1, 25}, {"TransportSchlepper", S, 964, 1, 25},
    {"EKostenStd1", F64, 990, 1, 0}, {"EKostenStd2", F64, 998, 1, 0}, {"EKostenHa", F64, 1006, 1, 0},
    {"EWaehrung1", U8, 1014, 1, 0}, {"EWaehrung2", U8, 1015, 1, 0}, {"TMEigentum", U8, 1016, 1, 0},
    {"TSEigentum", U8, 1017, 1, 0}, {"EKostenEinh", F64, 1018, 1, 0}, {"EWaehrung3", U8, 1026, 1, 0},
    {"BeizEinh", U8, 1027, 1, 0}, {"BeizPEinh", U8, 1028, 1, 0}, {"Bild1", S, 1029, 1, 255},
    {"Bild2", S, 1285, 1, 255},
};

// The parcel record keeps its keys as 32-bit integers, and bytes 12 to 19 between Erntejahr and
// Gemarkung are unnamed.
const Expected kParcel[] = {
    {"SchlagNr", I32, 0, 1, 0}, {"Teil", I32, 4, 1, 0}, {"Erntejahr", I32, 8, 1, 0}, {"Gemarkung", S, 20, 1, 25},
    {"Flur", S, 46, 1, 25}, {"Flurstueck", S, 72, 1, 25}, {"Feldblock", S, 98, 1, 25},
    {"GesamtFlaeche", F64, 124, 1, 0}, {"Flaeche", F64, 132, 1, 0}, {"Pachtflaeche", B, 140, 1, 0},
    {"Verpaechter", S, 141, 1, 25}, {"Pacht", F64, 193, 1, 0}, {"PachtWaehrung", U8, 201, 1, 0},
    {"PachtVon", D, 202, 1, 0}, {"PachtBis", D, 210, 1, 0}, {"Verlaengerung", B, 218, 1, 0},
    {"LEArt", U8, 243, 1, 0}, {"LEFlaeche", F64, 244, 1, 0},
};

template <std::size_t N>
void expectLayout(std::span<const FieldDesc> actual, const Expected (&expected)[N])
{
    // Descriptors are looked up by name, so their order does not matter; ASSERT_NE ends the whole
    // check at the first missing name, and the size check catches an extra entry the lookups alone
    // would miss.
    std::map<std::string, FieldDesc> byName;
    for (const FieldDesc& d : actual)
        byName[d.name] = d;
    EXPECT_EQ(actual.size(), N);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        auto it = byName.find(e.name);
        ASSERT_NE(it, byName.end());
        EXPECT_EQ(int(it->second.type), int(e.type));
        EXPECT_EQ(it->second.offset, e.offset);
        EXPECT_EQ(it->second.count, e.count);
        EXPECT_EQ(it->second.strLen, e.strLen);
    }
}

// A record whose every byte differs from its neighbours, so a wrong offset reads a wrong value.
template <class Rec>
void fillPattern(Rec& r)
{
    // 37 is odd, so neighbouring bytes differ by 37 modulo 256 and never match: byte 0 holds 11,
    // byte 1 holds 48, and the pattern repeats only every 256 bytes.
    for (std::size_t i = 0; i < Rec::Size; ++i)
        r.raw[i] = std::uint8_t((i * 37 + 11) & 0xFF);
}

} // namespace

TEST(RecordLayout, DescriptorTablesNameEveryFieldAtItsOffset)
{
    expectLayout(TSchlag5::fields(), kField);
    expectLayout(toArb::fields(), kOperation);
    expectLayout(toFlur::fields(), kParcel);
}

TEST(RecordLayout, AccessorsReadAndWriteAtTheirOffsets)
{
    TSchlag5 f(0, 0, 0);
    // Each pair writes through a raw helper and reads through the accessor, or the reverse, so
    // either side at a wrong offset or width fails.
    setU16(f.bytes(), 977, 4711);
    EXPECT_EQ(f.Nummer(), 4711);
    // BU element 9 lies at 199 + 9 * 8 = 271.
    setF64(f.bytes(), 199 + 9 * 8, 2.75);
    EXPECT_DOUBLE_EQ(f.BU(9), 2.75);
    f.setHumusDatum(45000.5);
    EXPECT_DOUBLE_EQ(getF64(f.bytes(), 979), 45000.5);
    f.setName(QStringLiteral("Großer Acker"));
    // The length byte is 12, the character count of the name, so ß takes one byte in the record;
    // in UTF-8 it would take two.
    EXPECT_EQ(f.raw[6], 12);
    EXPECT_EQ(getShortString(f.bytes(), 6, 25), QStringLiteral("Großer Acker"));

    toArb a;
    // A negative Stadium checks that the 32-bit field is read signed.
    setI32(a.bytes(), 163, -77);
    EXPECT_EQ(a.Stadium(), -77);
    setU16(a.bytes(), 465, 300);
    EXPECT_EQ(a.Wasser(), 300);
    // Element 12 is the last of the 13, at 180 + 96 = 276.
    a.setNaehrstoffe(12, 1.5);
    EXPECT_DOUBLE_EQ(getF64(a.bytes(), 180 + 12 * 8), 1.5);
    a.setWartezeit(-3);
    EXPECT_EQ(getI16(a.bytes(), 803), -3);
    a.setBeizPEinh(13);
    EXPECT_EQ(a.raw[1028], 13);
    setBool(a.bytes(), 409, true);
    EXPECT_TRUE(a.Zertifiziert());

    toFlur p;
    setI32(p.bytes(), 8, 2024);
    EXPECT_EQ(p.Erntejahr(), 2024);
    p.setLEFlaeche(0.25);
    EXPECT_DOUBLE_EQ(getF64(p.bytes(), 244), 0.25);
    p.setVerpaechter(QStringLiteral("Müller"));
    EXPECT_EQ(getShortString(p.bytes(), 141, 25), QStringLiteral("Müller"));
}

TEST(RecordLayout, ShorteningAStringKeepsTheBytesBehindItsLength)
{
    TSchlag5 f(1, 2024, 1);
    fillPattern(f);
    const auto before = f.raw;
    // Writing "Au" sets the length byte to 2 and the two characters at 7 and 8; bytes 9 to 31, the
    // rest of the 26-byte slot, must keep the pattern.
    f.setName(QStringLiteral("Au"));
    EXPECT_EQ(f.raw[6], 2);
    for (std::size_t i = 9; i < 32; ++i)
        EXPECT_EQ(f.raw[i], before[i]) << i;
    // A Boolean byte other than 1 reads as true and is not rewritten by reading.
    f.raw[455] = 7;
    EXPECT_TRUE(f.WSGebiet());
    EXPECT_EQ(f.raw[455], 7);
}

TEST(RecordLayout, YearFilesRoundTripEveryByte)
{
    QTemporaryDir dir;
    kw::test::RecordingCallbacks cb;
    TSchlag5 f(0, 0, 0);
    fillPattern(f);
    // SetKeys overwrites the pattern in the key bytes so all three records belong to field 3, part
    // 1, year 2024 and are joined under one field when loaded.
    f.SetKeys(3, 1, 2024);
    toArb a;
    fillPattern(a);
    a.SetKeys(3, 1, 2024);
    toFlur p;
    fillPattern(p);
    p.SetKeys(3, 1, 2024);
    // Keep the share sound, or loading would repair it.
    p.raw[98] = 5;
    p.setLEArt(2);
    p.setGesamtFlaeche(3.0);
    p.setFlaeche(1.0);
    p.setLEFlaeche(0.5);
    kw::test::writeBytes(dir.filePath("Schlaege2024.dat"), kw::test::yearFile(f));
    kw::test::writeBytes(dir.filePath("Arbeiten2024.dat"), kw::test::yearFile(a));
    kw::test::writeBytes(dir.filePath("Fluren2024.dat"), kw::test::yearFile(p));

    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(dir.path());
    programSettings().Flurpruefung = false;
    // LoadAll returns the number of years read, here the single year 2024.
    ASSERT_EQ(store.LoadAll(), 1);
    TOSchlaege* y = store.GetYear(2024);
    ASSERT_EQ(y->Count(), 1);
    ASSERT_EQ(y->at(0)->Arbeiten.Count(), 1);
    ASSERT_EQ(y->at(0)->Fluren.Count(), 1);
    EXPECT_EQ(y->at(0)->raw, f.raw);
    EXPECT_EQ(y->at(0)->Arbeiten[0]->raw, a.raw);
    EXPECT_EQ(y->at(0)->Fluren[0]->raw, p.raw);

    // Only the fields file is removed, so SaveYear must write it anew, and the byte comparison
    // then shows the loaded records reproduce the files exactly, reserved bytes included.
    QDir(dir.path()).remove("Schlaege2024.dat");
    ASSERT_TRUE(store.SaveYear(2024));
    EXPECT_EQ(kw::test::readBytes(dir.filePath("Schlaege2024.dat")), kw::test::yearFile(f));
    EXPECT_EQ(kw::test::readBytes(dir.filePath("Arbeiten2024.dat")), kw::test::yearFile(a));
    EXPECT_EQ(kw::test::readBytes(dir.filePath("Fluren2024.dat")), kw::test::yearFile(p));
    // Neither loading nor saving may report an error through the callbacks.
    EXPECT_TRUE(cb.errors.isEmpty());
    // programSettings is global, so the Flurpruefung change is undone before the test ends.
    resetProgramSettings();
}
