// Conversion of the previous generation's records (512 bytes, lessors 175 bytes) and of whole old files.

#include "core/base/log.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "list_test_support.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kw {
namespace {

using test::asBytes;

// An old 512-byte record with the base fields every kind shares.
QByteArray oldBase(int art, const QString& name)
{
    // Bytes that are not set stay zero. Strings carry their length in the first byte, so a field
    // of n characters takes n + 1 bytes: the name at 25 with 21 characters ends at 47, where the
    // next byte field starts.
    QByteArray r(512, '\0');
    Bytes b = asBytes(r);
    setU8(b, 4, std::uint8_t(art));
    setShortString(b, 25, 21, name);
    setU8(b, 47, 1);
    // Prices and costs are 6-byte reals: 48 + 6 = 54, and 83, 89 and 95 follow each other by six.
    setReal48(b, 48, 38.5);
    setU8(b, 54, 1);
    setU8(b, 55, 2);
    // The machine text (15 characters at 56) ends at 72, and the tractor text (10 at 72) ends at
    // 83, where the costs begin.
    setShortString(b, 56, 15, QStringLiteral("Streuer"));
    setShortString(b, 72, 10, QStringLiteral("Deutz"));
    setReal48(b, 83, 12.0);
    setReal48(b, 89, 8.5);
    setReal48(b, 95, 25.25);
    setU8(b, 101, 2);
    setU8(b, 102, 3);
    setU8(b, 105, 1);
    return r;
}

TEST(OldConversion, BaseFieldsOfAMachine)
{
    // No conversion factor and no active flag are written into the record, so the expected 1.0 and
    // true come from ReadV4 itself, not from the bytes.
    const QByteArray r = oldBase(7, QStringLiteral("Kreiselegge"));
    toMAS m;
    m.ReadV4(asBytes(r));
    EXPECT_EQ(m.Art(), 7);
    EXPECT_EQ(m.Name(), QStringLiteral("Kreiselegge"));
    EXPECT_EQ(m.Einheit(), 1);
    EXPECT_DOUBLE_EQ(m.Preis(), 38.5);
    EXPECT_EQ(m.Waehrung(), 1);
    EXPECT_EQ(m.PreisEinheit(), 2);
    EXPECT_EQ(m.Maschine(), QStringLiteral("Streuer"));
    EXPECT_EQ(m.Schlepper(), QStringLiteral("Deutz"));
    EXPECT_DOUBLE_EQ(m.MaschKostenHa(), 12.0);
    EXPECT_DOUBLE_EQ(m.MaschKostenStd(), 8.5);
    EXPECT_DOUBLE_EQ(m.SchlepperKostenStd(), 25.25);
    EXPECT_EQ(m.MaschWaehrung(), 2);
    EXPECT_EQ(m.SchlepperWaehrung(), 3);
    EXPECT_EQ(m.Schlepperzuordnung(), 1);
    EXPECT_DOUBLE_EQ(m.Umrechnungsfaktor(), 1.0);
    EXPECT_TRUE(m.Aktiv());
}

TEST(OldConversion, OldStringLongerThanTargetIsCut)
{
    QByteArray r = oldBase(12, QString());
    // The target name holds 25 characters, more than the 21 of the old field; the test expects the
    // read to stop at the target length rather than follow the length byte.
    r[25] = char(200); // length byte beyond anything the record can hold
    toSOL s;
    s.ReadV4(asBytes(r));
    EXPECT_EQ(s.Name().size(), 25);
}

// Old kind and assignment codes written into the record, and the values the converted fertiliser
// must report for them.
struct DngCase {
    int oldArt, newArt, oldZu, newZu;
};

class OldFertiliser : public ::testing::TestWithParam<DngCase> {};

TEST_P(OldFertiliser, KindAndAnimalCodes)
{
    QByteArray r = oldBase(8, QStringLiteral("KAS"));
    Bytes b = asBytes(r);
    // Thirteen contents as 6-byte reals from 126 to 198; the last one ends at 204, where the
    // origin byte sits.
    for (int i = 0; i < 13; ++i)
        setReal48(b, 126 + std::size_t(i) * 6, i + 0.5);
    setU8(b, 204, 4);
    setU8(b, 205, std::uint8_t(GetParam().oldArt));
    setReal48(b, 206, 0.25);
    setU8(b, 212, std::uint8_t(GetParam().oldZu));
    toDNG d;
    d.ReadV4(asBytes(r));
    for (int i = 0; i < 13; ++i)
        EXPECT_DOUBLE_EQ(d.Gehalte(i), i + 0.5);
    EXPECT_EQ(d.Herkunft(), 4);
    EXPECT_EQ(d.Duengerart(), GetParam().newArt);
    EXPECT_EQ(d.Zuordnung(), GetParam().newZu);
    EXPECT_DOUBLE_EQ(d.NVerlust(), 0.25);
    EXPECT_EQ(d.Name(), QStringLiteral("KAS"));
}

// Most codes pass unchanged; old assignment 3 becomes 4, and old kind 7 with old assignment 9
// becomes kind 3 with assignment 0.
INSTANTIATE_TEST_SUITE_P(Codes, OldFertiliser,
    ::testing::Values(DngCase{0, 0, 0, 0}, DngCase{2, 2, 2, 2}, DngCase{3, 3, 3, 4}, DngCase{7, 3, 9, 0},
        DngCase{1, 1, 1, 1}));

TEST(OldConversion, PlantProtectionProduct)
{
    QByteArray r = oldBase(9, QStringLiteral("Fungizid X"));
    Bytes b = asBytes(r);
    setU8(b, 149, 2);
    // The 55-character text fits the 92 of the field; 156 + 1 + 92 = 249 starts the approval
    // number, and 249 + 1 + 7 = 257 holds the 16-bit waiting time.
    setShortString(b, 156, 92, QStringLiteral("Mehltau, Septoria, Braunrost, Gelbrost und Netzflecken"));
    setShortString(b, 249, 7, QStringLiteral("0245-01"));
    setU16(b, 257, 35);
    tOPSM p;
    p.ReadV4(asBytes(r));
    EXPECT_EQ(p.PSMArt(), 2);
    EXPECT_EQ(p.ZulassungsNr(), QStringLiteral("0245-01"));
    EXPECT_EQ(p.Wartezeit(), 35);
    EXPECT_EQ(p.Einsatzzwecke(), QStringLiteral("Mehltau, Septoria, Braunrost, Gelbrost und Netzflecken"));
}

TEST(OldConversion, Crop)
{
    QByteArray r = oldBase(11, QStringLiteral("Winterweizen"));
    Bytes b = asBytes(r);
    // Three tables of 13 six-byte reals at 126, 204 and 282, each 78 bytes long; the third ends at
    // 360, where the dry matter starts.
    for (int i = 0; i < 13; ++i) {
        setReal48(b, 126 + std::size_t(i) * 6, 100 + i);
        setReal48(b, 204 + std::size_t(i) * 6, 200 + i);
        setReal48(b, 282 + std::size_t(i) * 6, 300 + i);
    }
    setReal48(b, 360, 86);
    setReal48(b, 366, 230);
    setU8(b, 372, 0);
    setU8(b, 373, 1);
    setReal48(b, 374, 40);
    setU16(b, 380, 1115);
    setShortString(b, 382, 15, QStringLiteral("WW"));
    setShortString(b, 398, 15, QStringLiteral("alt1"));
    setShortString(b, 414, 15, QStringLiteral("alt2"));
    setI16(b, 430, -280);
    setF32(b, 432, 0.8f);
    toFRT f;
    f.ReadV4(asBytes(r));
    EXPECT_DOUBLE_EQ(f.AltGehalte(12), 112);
    EXPECT_DOUBLE_EQ(f.EntzugHaupt(0), 200);
    EXPECT_DOUBLE_EQ(f.EntzugNeben(3), 303);
    EXPECT_DOUBLE_EQ(f.TS(), 86);
    EXPECT_DOUBLE_EQ(f.NBedarf(), 230);
    EXPECT_TRUE(f.Leguminose());
    EXPECT_DOUBLE_EQ(f.NBindung(), 40);
    EXPECT_EQ(f.Fruchtcode(), 1115);
    EXPECT_EQ(f.CodeAlt(), QStringLiteral("WW"));
    EXPECT_EQ(f.AltText1(), QStringLiteral("alt1"));
    EXPECT_EQ(f.AltText2(), QStringLiteral("alt2"));
    EXPECT_EQ(f.HumusEntzug(), -280);
    EXPECT_FLOAT_EQ(f.Haupt2Rest(), 0.8f);
    // No byte sets a sampling depth, so the expected 90 is supplied by ReadV4.
    EXPECT_DOUBLE_EQ(f.NminTiefe(), 90);
}

QByteArray oldLessor(int d1, int m1, int d2, int m2, const QString& konto)
{
    // A lessor is 175 bytes: length-prefixed texts, day and month pairs at 126 and 130, and the
    // account at 164 with 10 characters ending the record.
    QByteArray r(175, '\0');
    Bytes b = asBytes(r);
    setShortString(b, 0, 25, QString::fromUtf8("Müller"));
    setShortString(b, 26, 15, QStringLiteral("Heinrich"));
    setShortString(b, 42, 25, QStringLiteral("Am Anger 3"));
    setShortString(b, 68, 5, QStringLiteral("31234"));
    setShortString(b, 74, 20, QStringLiteral("Edemissen"));
    setShortString(b, 95, 14, QStringLiteral("05176 1234"));
    setShortString(b, 110, 14, QStringLiteral("05176 1235"));
    setU8(b, 125, 4);
    setU8(b, 126, std::uint8_t(d1));
    setU8(b, 127, std::uint8_t(m1));
    setU8(b, 130, std::uint8_t(d2));
    setU8(b, 131, std::uint8_t(m2));
    setShortString(b, 134, 20, QStringLiteral("Volksbank"));
    setShortString(b, 155, 8, QStringLiteral("25190001"));
    setShortString(b, 164, 10, konto);
    return r;
}

TEST(OldConversion, LessorFieldsDatesAndIban)
{
    toVRP v;
    v.ReadOldVrp(asBytes(oldLessor(1, 11, 15, 5, QStringLiteral("12345"))));
    EXPECT_EQ(v.Name(), QString::fromUtf8("Müller"));
    EXPECT_EQ(v.Vorname(), QStringLiteral("Heinrich"));
    EXPECT_EQ(v.Strasse(), QStringLiteral("Am Anger 3"));
    EXPECT_EQ(v.PLZ(), QStringLiteral("31234"));
    EXPECT_EQ(v.Ort(), QStringLiteral("Edemissen"));
    EXPECT_EQ(v.Telefon(), QStringLiteral("05176 1234"));
    EXPECT_EQ(v.Fax(), QStringLiteral("05176 1235"));
    EXPECT_EQ(v.Modus(), 4);
    // Only day and month are stored, and the converted dates land in the year 2000.
    EXPECT_EQ(DoubleToDate(v.Stichtag1()), QDate(2000, 11, 1));
    EXPECT_EQ(DoubleToDate(v.Stichtag2()), QDate(2000, 5, 15));
    EXPECT_EQ(v.Bank(), QStringLiteral("Volksbank"));
    // The IBAN is built from the bank code and the account padded with zeros to ten digits: 12345
    // becomes 0000012345, placed behind DExx and 25190001.
    EXPECT_EQ(v.IBAN(), QStringLiteral("DExx251900010000012345"));
}

TEST(OldConversion, LessorImpossibleDateSkipsBothDates)
{
    toVRP v;
    // 31 February cannot exist, and the test expects the valid 15 May to be dropped with it; the
    // ten-digit account needs no padding.
    v.ReadOldVrp(asBytes(oldLessor(31, 2, 15, 5, QStringLiteral("1234567890"))));
    EXPECT_EQ(v.Stichtag1(), 0.0);
    EXPECT_EQ(v.Stichtag2(), 0.0);
    EXPECT_EQ(v.IBAN(), QStringLiteral("DExx251900011234567890"));
}

TEST(OldConversion, LessorOutOfRangeDayIsNoDateButNextIsConverted)
{
    toVRP v;
    // Day and month 0 give no first date, while 29 February is kept because 2000 is a leap year.
    v.ReadOldVrp(asBytes(oldLessor(0, 0, 29, 2, QString())));
    EXPECT_EQ(v.Stichtag1(), 0.0);
    EXPECT_EQ(DoubleToDate(v.Stichtag2()), QDate(2000, 2, 29));
}

TEST(OldConversion, OldFilesLoadWhenNoCurrentFileExists)
{
    // The crop file gets two 512-byte records and 100 trailing bytes, fewer than a record; the
    // test expects exactly two crops and no problem reported.
    QTemporaryDir dir;
    // Old names are matched without regard to case.
    test::writeFile(dir.filePath(QStringLiteral("frucht.DAT")),
        oldBase(11, QStringLiteral("Hafer")) + oldBase(11, QStringLiteral("Roggen")) + QByteArray(100, 'x'));
    test::writeFile(dir.filePath(QStringLiteral("VERPAECH.dat")),
        oldLessor(1, 1, 0, 0, QStringLiteral("1")) + oldLessor(2, 2, 0, 0, QStringLiteral("2")));

    THilfslisten h;
    QStringList problems;
    QStringList lines;
    {
        // The capture lives only in this block, so its destructor restores sink, folder and level
        // before the checks; the lines are copied out first.
        test::LogCapture log;
        problems = h.Load(dir.path());
        lines = log.lines;
    }

    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(h.Fruechte.Count(), 2);
    EXPECT_EQ(h.Fruechte[1]->Name(), QStringLiteral("Roggen"));
    EXPECT_FALSE(h.Fruechte.Changed());
    // The loader logs how many old records of each kind it read, zero included for the absent
    // machine file.
    EXPECT_TRUE(lines.contains(QStringLiteral("DETAIL|Alte FRT: 2"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("DETAIL|Alte MAS: 0")));
    // The crop list is written by the next save; the lessor list at once.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Fruechte.dat"))));
    ASSERT_EQ(h.Verpaechter.Count(), 2);
    EXPECT_FALSE(h.Verpaechter.Changed());
    // The lessor file is written during Load: a 6-byte header plus 327 bytes per lessor, 660 bytes
    // for two.
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("Verpaechter.dat"))).size(), 6 + 2 * 327);
    // The old files stay where they are.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("frucht.DAT"))));

    // Saving and loading again must give the same bytes per record.
    ASSERT_TRUE(h.Save(dir.path()));
    THilfslisten again;
    again.Load(dir.path());
    ASSERT_EQ(again.Fruechte.Count(), 2);
    EXPECT_EQ(again.Fruechte[0]->toByteArray(), h.Fruechte[0]->toByteArray());
    EXPECT_EQ(again.Verpaechter[1]->toByteArray(), h.Verpaechter[1]->toByteArray());
}

} // namespace
} // namespace kw
