/*
 * Checks the byte layout of DVDat records and the two file formats built from them. Balance files
 * are a 50-byte header followed by records, which are sorted into Listen by their first byte.
 * Excretion tables are a six-byte tag followed by records. The helpers assemble the expected bytes
 * field by field, so each test can compare parsed values and rewritten output against known bytes.
 * Damaged inputs show how much parsing keeps and how many problems it reports.
 */
#include "core/fertiliser/dv_dat.h"
#include "../lists/list_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kw;
using namespace kw::test;

namespace {

// A DVDat built byte by byte at the record's offsets.
QByteArray dvRecord(int kategorie, const QByteArray& name, int zuordnung, double n, double p, double k, double menge,
                    int einh, std::uint16_t anfang = 0, std::uint16_t tiere = 0)
{
    // Each record is 95 bytes. Byte 0 is the list number, byte 2 the name length and bytes 3 to 42
    // the name. A 32-bit integer follows at 44, then six-byte reals for N, P2O5, K2O and amount at
    // 48 to 66. Bytes left at zero here round-trip unchanged.
    QByteArray a(95, '\0');
    Bytes b = asBytes(a);
    b[0] = std::uint8_t(kategorie);
    b[1] = 1;
    b[2] = std::uint8_t(name.size());
    std::memcpy(a.data() + 3, name.constData(), std::size_t(name.size()));
    setI32(b, 44, zuordnung);
    setReal48(b, 48, n);
    setReal48(b, 54, p);
    setReal48(b, 60, k);
    setReal48(b, 66, menge);
    b[72] = std::uint8_t(einh);
    // This real at 73 stays 1.0 in every record. With it, the amount 120 in unit 5 reads back as
    // MengeDt 1.2.
    setReal48(b, 73, 1.0);
    setReal48(b, 79, 650);
    setU16(b, 85, anfang);
    setU16(b, 87, tiere);
    setReal48(b, 89, 700);
    return a;
}

// The header holds a six-byte version tag, a double date at 6, start month and year as 16-bit
// values at 14 and 16, and the area as a double at 18. It is zero-filled up to 50 bytes.
QByteArray dblHeader(double datum, int monat, int jahr, double flaeche)
{
    QByteArray a(50, '\0');
    Bytes b = asBytes(a);
    std::memcpy(a.data(), "V5.0.0", 6);
    setF64(b, 6, datum);
    setU16(b, 14, std::uint16_t(monat));
    setU16(b, 16, std::uint16_t(jahr));
    setF64(b, 18, flaeche);
    return a;
}

} // namespace

TEST(DVFiles, RecordFieldsAtTheirOffsets)
{
    // The name byte 0xFC must come back as ü, and 65535 shows that Tiere is read as an unsigned
    // 16-bit value.
    const QByteArray raw = dvRecord(3, "G\xfclle", 2, 0.5, 0.25, 0.75, 120, 5, 300, 65535);
    DVDat r;
    r.assign(raw.constData());
    EXPECT_EQ(r.Kategorie(), 3);
    EXPECT_EQ(r.Name(), QStringLiteral("Gülle"));
    EXPECT_EQ(r.Zuordnung(), 2);
    EXPECT_DOUBLE_EQ(r.N(), 0.5);
    EXPECT_DOUBLE_EQ(r.K2O(), 0.75);
    EXPECT_DOUBLE_EQ(r.Menge(), 120);
    EXPECT_EQ(r.Einh(), 5);
    EXPECT_EQ(r.Anfang(), 300);
    EXPECT_EQ(r.Tiere(), 65535);
    EXPECT_DOUBLE_EQ(r.GewichtEnde(), 700);
    EXPECT_DOUBLE_EQ(r.MengeDt(), 1.2) << "120 l at density 1";
    // "Gülle" took 5 name bytes and "Mist" takes 4, so setName must zero the old fifth byte and
    // the rest of the 40-byte field.
    r.setName(QStringLiteral("Mist"));
    EXPECT_EQ(r.toByteArray().mid(3, 40), QByteArray("Mist") + QByteArray(36, '\0')) << "name zero-filled";
}

TEST(DVFiles, BalanceFileRoundTripsByteForByte)
{
    // There are two records in list 0 and one each in lists 2 and 17. The comparison with
    // DVBilanzToBytes below shows that parsing and writing keep every byte, header included.
    const QByteArray file = dblHeader(44000.5, 7, 2020, 123.25) + dvRecord(0, "Milchkuh", 0, 100, 40, 150, 60, 2)
        + dvRecord(0, "Rind", 0, 50, 20, 70, 10, 2) + dvRecord(2, "Mist", 1, 0.6, 0.3, 0.8, 12, 3)
        + dvRecord(17, "Hand", 0, 9, 0, 0, 1, 2);
    DVBilanzDatei d;
    QStringList problems;
    ASSERT_TRUE(DVBilanzFromBytes(file, d, &problems));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(d.StartMonat, 7);
    EXPECT_EQ(d.Jahr, 2020);
    EXPECT_DOUBLE_EQ(d.Flaeche, 123.25);
    EXPECT_EQ(d.Listen[0].size(), 2u);
    EXPECT_EQ(d.Listen[2].size(), 1u);
    EXPECT_EQ(d.Listen[17].size(), 1u);
    EXPECT_EQ(DVBilanzToBytes(d), file);

    QTemporaryDir dir;
    ASSERT_TRUE(SaveDVBilanz(dir.path(), d, nullptr));
    // Start month 7 makes the period span two years, so the file name carries both. Month 1 gives
    // a one-year name, which is why the existence check for month 1 finds nothing.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Duengerbilanz2020_2021.DBL"))), file);
    EXPECT_TRUE(DVBilanzExists(dir.path(), 7, 2020));
    EXPECT_FALSE(DVBilanzExists(dir.path(), 1, 2020));
    EXPECT_EQ(DVBilanzDateiname(1, 2020), QStringLiteral("Duengerbilanz2020.DBL"));
}

TEST(DVFiles, DamagedBalanceFilesLoadTheirSoundPart)
{
    const QByteArray good = dvRecord(4, "KAS", 0, 27, 0, 0, 3, 2);
    // Each case gives whether LoadDVBilanz still reports success, how many list 4 records survive
    // and how many problems are reported.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool readable;
        std::size_t mineral;
        int problems;
    } cases[] = {
        {"short header", QByteArray("V5.0.0", 6) + QByteArray(10, '\0'), false, 0, 1},
        {"wrong header", QByteArray("V4.0.0") + dblHeader(0, 1, 2020, 1).mid(6) + good, false, 0, 1},
        {"truncated record", dblHeader(0, 1, 2020, 1) + good + good.left(40), true, 1, 1},
        {"unknown list", dblHeader(0, 1, 2020, 1) + dvRecord(25, "x", 0, 1, 1, 1, 1, 2) + good, true, 1, 1},
        {"list 18 is never saved", dblHeader(0, 1, 2020, 1) + dvRecord(18, "x", 0, 1, 1, 1, 1, 2) + good, true, 1, 1},
        {"bad start month", dblHeader(0, 3, 2020, 1) + good, true, 1, 1},
    };
    for (const Case& c : cases) {
        DVBilanzDatei d;
        // A stale entry in list 5 must be gone after every parse, even a failed one, so parsing
        // replaces the whole target.
        d.Listen[5].push_back(DVDat());
        QStringList problems;
        // Every case is damaged, so the parse always fails. Good records before a truncated one,
        // or after an unknown or rejected list, are still kept.
        EXPECT_FALSE(DVBilanzFromBytes(c.bytes, d, &problems)) << c.what;
        EXPECT_EQ(d.Listen[4].size(), c.mineral) << c.what;
        EXPECT_TRUE(d.Listen[5].empty()) << c.what;
        EXPECT_EQ(problems.size(), c.problems) << c.what << problems.join('|').toStdString();

        QTemporaryDir dir;
        writeFile(dir.filePath(DVBilanzDateiname(1, 2020)), c.bytes);
        DVBilanzDatei l;
        // Loading fails here only for a short or wrong header. The file is looked up under the
        // month 1 name even where its header holds month 3.
        EXPECT_EQ(LoadDVBilanz(dir.path(), 1, 2020, l, nullptr), c.readable) << c.what;
        EXPECT_EQ(readFile(dir.filePath(DVBilanzDateiname(1, 2020))), c.bytes) << "reading changes no file";
    }
}

TEST(DVFiles, ExcretionTableRoundTripAndDamage)
{
    // An excretion table has only the six-byte tag before its records: no date, month, year or
    // area.
    const QByteArray file = QByteArray("V5.0.0") + dvRecord(0, "Milchkuh", 0, 110, 40, 150, 0, 0)
        + dvRecord(0, "Legehennen", 2, 0.8, 0.5, 0.4, 0, 0);
    DVListe list;
    QStringList problems;
    ASSERT_TRUE(TierausscheidungFromBytes(file, list, &problems));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Name(), QStringLiteral("Legehennen"));
    EXPECT_EQ(TierartText(list[1].Zuordnung()), QStringLiteral("Geflügel"));
    EXPECT_EQ(TierausscheidungToBytes(list), file);

    QTemporaryDir dir;
    DVListe loaded;
    EXPECT_TRUE(LoadTierausscheidung(dir.path(), loaded, nullptr)) << "a missing file is an empty table";
    EXPECT_TRUE(loaded.empty());
    ASSERT_TRUE(SaveTierausscheidung(dir.path(), list, nullptr));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Tierausscheidung.dat"))), file);
    ASSERT_TRUE(LoadTierausscheidung(dir.path(), loaded, nullptr));
    EXPECT_EQ(loaded.size(), 2u);

    list.clear();
    problems.clear();
    // Cutting 7 bytes leaves the second record incomplete, so the first is kept and one problem is
    // reported.
    EXPECT_FALSE(TierausscheidungFromBytes(file.left(file.size() - 7), list, &problems));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(problems.size(), 1);
    list.clear();
    // Input that does not start with the tag loads nothing.
    EXPECT_FALSE(TierausscheidungFromBytes(QByteArray("garbage"), list, nullptr));
    EXPECT_TRUE(list.empty());
}
