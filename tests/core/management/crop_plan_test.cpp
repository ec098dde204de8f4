/*
 * Exercises the crop plan model built from a farm's yearly field records: its columns and crop
 * sums, row edits, current and old plan files, and writing planned crops back to the fields. Each
 * test fills a farm through rotation and calls Aufbauen for one year before it edits, saves or
 * loads anything. Columns come in pairs per year, the odd one for the main crop and the even one
 * for the catch crop, and column 9 holds the build year. A current plan file is a 6-byte version
 * header followed by fixed-size rows, and each refused load in these tests is expected to leave
 * the model's bytes unchanged.
 */
#include "core/management/crop_plan.h"
#include "core/store/year_files.h"
#include "management_test_util.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kw;
using kw::mgmt_test::Farm;
using kw::test::readBytes;

namespace {

// Gets the field for that year and number from the farm, then sets main crop, catch crop and use;
// an empty catch crop and use 0 are the defaults.
TSchlag5* cropField(Farm& farm, int year, int nr, const char* name, double area, const char* crop, const char* zw = "", int use = 0)
{
    TSchlag5* f = farm.field(year, nr, QString::fromUtf8(name), area);
    f->setAnbauFrucht(QString::fromUtf8(crop));
    f->setZwFrucht(QString::fromUtf8(zw));
    f->setNutzungsart(std::uint8_t(use));
    return f;
}

// 2018..2021: wheat-rape on the arable fields, grassland on the meadow.
void rotation(Farm& farm)
{
    // Acker grows Weizen, Raps, Weizen, Gerste from 2018 to 2021, with a catch crop and named
    // previous crops only in 2020; Koppel is wheat, spelled in upper case in 2020, and Wiese is
    // grassland with use 1.
    const char* crops[] = {"Weizen", "Raps", "Weizen", "Gerste"};
    for (int i = 0; i < 4; ++i) {
        const int y = 2018 + i;
        TSchlag5* a = cropField(farm, y, 1, "Acker", 10, crops[i], i == 2 ? "Senf" : "");
        if (i == 2) {
            a->setVorfrucht(QStringLiteral("Raps"));
            a->setVorVorFrucht(QStringLiteral("Weizen"));
        }
        cropField(farm, y, 2, "Koppel", 4, i == 2 ? "WEIZEN" : "weizen");
        cropField(farm, y, 3, "Wiese", 6, "Grünland", "", 1);
    }
}

const toSumme* sumOf(const TAnbauplanModel& m, const QString& crop)
{
    for (const auto& s : m.Summen())
        if (s.Frucht.compare(crop, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace

TEST(CropPlan, ColumnsFromTheRecordAndSums)
{
    Farm farm;
    rotation(farm);
    TAnbauplanModel m(farm.store);
    m.Aufbauen(2020);
    ASSERT_EQ(m.Zeilen().size(), 3u);
    const toAnbau& acker = *m.Zeile(0);
    const struct {
        int c;
        const char* crop;
    } cells[] = {{5, "Weizen"}, {7, "Raps"}, {9, "Weizen"}, {10, "Senf"}, {11, "Gerste"}, {13, ""}};
    for (const auto& cell : cells)
        EXPECT_EQ(acker.SpFrucht(cell.c), QString::fromUtf8(cell.crop)) << cell.c;
    EXPECT_EQ(acker.SpJahr(9), 2020);
    EXPECT_EQ(acker.SpJahr(11), 2021);
    EXPECT_TRUE(acker.SpBelegt(9));
    const toAnbau& wiese = *m.Zeile(2);
    for (int c : {11, 13, 15})
        EXPECT_EQ(wiese.SpFrucht(c), QStringLiteral("Grünland")) << c;
    EXPECT_EQ(wiese.SpNutzung(15), 1);
    // Letter case: one sum row; grassland outside the share base.
    const toSumme* weizen = sumOf(m, QStringLiteral("Weizen"));
    ASSERT_NE(weizen, nullptr);
    // Acker's 10 ha plus Koppel's 4 ha give 14 in one row, though Koppel's 2020 crop is spelled
    // WEIZEN; the share is 100 because the 6 ha of grassland are left out of the base.
    EXPECT_DOUBLE_EQ(weizen->Flaeche[9], 14);
    EXPECT_DOUBLE_EQ(weizen->Anteil[9], 100);
    const toSumme* gruen = sumOf(m, QStringLiteral("Grünland"));
    ASSERT_NE(gruen, nullptr);
    EXPECT_DOUBLE_EQ(gruen->Flaeche[9], 6);
    EXPECT_EQ(gruen->Nutzung[9], 1);
    EXPECT_EQ(&m.Summen().back(), gruen) << "grassland sorts last";
    EXPECT_EQ(m.LetzterAnbau(0, 9), QStringLiteral("Letzter Anbau von Weizen erfolgte in 2018"));
    // Column 13 lies after every field year, so no earlier record can be found for the newly
    // planned crop.
    m.SetCrop(0, 13, QStringLiteral("Mais"));
    EXPECT_EQ(m.LetzterAnbau(0, 13), QStringLiteral("Es ist kein Anbau von Mais auf Acker registriert.")) << "future column";
}

TEST(CropPlan, SplitParkAndEdits)
{
    Farm farm;
    rotation(farm);
    TAnbauplanModel m(farm.store);
    m.Aufbauen(2020);
    toAnbau* r = m.Zeile(0);
    r->setSpFlaeche(13, 3);
    // Splitting 4 ha off the 10-ha Acker: the existing row keeps 4 ha and part 1, the new row at
    // index 1 gets the other 6 ha and part 2, and the future 3 ha stay with the first row.
    ASSERT_TRUE(m.Split(0, 4));
    ASSERT_EQ(m.Zeilen().size(), 4u);
    EXPECT_EQ(m.Zeile(0)->Teil(), 1) << "the row keeps its part";
    EXPECT_EQ(m.Zeile(1)->Teil(), 2) << "the new row gets an unused part";
    EXPECT_DOUBLE_EQ(m.Zeile(0)->Flaeche(), 4);
    EXPECT_DOUBLE_EQ(m.Zeile(1)->Flaeche(), 6);
    EXPECT_DOUBLE_EQ(m.Zeile(0)->SpFlaeche(9), 4);
    EXPECT_DOUBLE_EQ(m.Zeile(1)->SpFlaeche(9), 6);
    EXPECT_DOUBLE_EQ(m.Zeile(0)->SpFlaeche(13), 3);
    EXPECT_DOUBLE_EQ(m.Zeile(1)->SpFlaeche(13), 0);
    EXPECT_TRUE(m.Modified());
    // Row 2 is now Koppel, pushed down by the new row; column 10 is its 2020 catch crop.
    ASSERT_TRUE(m.Park(2, 10)); // the second crop's column parks the main column too
    EXPECT_TRUE(m.Zeile(2)->SpGeparkt(9));
    EXPECT_TRUE(m.Zeile(2)->SpGeparkt(10));
    EXPECT_FALSE(m.SetCrop(2, 9, QStringLiteral("Mais"))) << "parked";
    EXPECT_FALSE(m.SetCrop(0, 7, QStringLiteral("Mais"))) << "past";
    ASSERT_TRUE(m.SetCrop(0, 13, QStringLiteral("Mais")));
    EXPECT_DOUBLE_EQ(sumOf(m, QStringLiteral("Mais"))->Flaeche[13], 3);
    EXPECT_DOUBLE_EQ(sumOf(m, QStringLiteral("Weizen"))->Flaeche[9], 10) << "parked Koppel not summed";
}

TEST(CropPlan, FileRoundTripShiftAndRefusals)
{
    Farm farm;
    rotation(farm);
    TAnbauplanModel m(farm.store);
    m.Aufbauen(2020);
    // Noise in the reserved texts and behind string lengths travels.
    m.Zeile(0)->raw[664 + 26 * 8 + 3] = 0x77;
    m.Zeile(0)->raw[248 + 26 * 8 + 20] = 0x55;
    const QByteArray bytes = m.PlanBytes();
    // A 6-byte version header plus 1112 bytes per row: 6 + 3 × 1112 = 3342.
    ASSERT_EQ(bytes.size(), 6 + 3 * 1112);
    const QString path = farm.dir.filePath(QStringLiteral("Anbauplan20.PLN"));
    ASSERT_TRUE(m.Speichern(path));
    EXPECT_EQ(readBytes(path), bytes);

    TAnbauplanModel fresh(farm.store);
    fresh.Aufbauen(2020);
    ASSERT_TRUE(fresh.Laden(path).ok);
    EXPECT_EQ(fresh.PlanBytes(), bytes);

    // Loaded two years later, the saved 2022 columns (13, 14) come into 9 and 10.
    toAnbau extra;
    extra.setName(QStringLiteral("Verkauft"));
    extra.setSchlagNr(99);
    extra.setTeil(1);
    extra.setSpJahr(9, 2020);
    extra.setSpFrucht(9, QStringLiteral("Mais"));
    {
        Farm later;
        cropField(later, 2022, 1, "Acker", 10, "Hafer");
        toAnbau saved;
        // Row 0 of the saved file (Acker, built for 2020) starts right after the 6-byte header;
        // the crops for 2022 go into columns 13 and 14.
        saved.assign(bytes.constData() + 6);
        saved.setSpFrucht(13, QStringLiteral("Roggen"));
        saved.setSpFrucht(14, QStringLiteral("Phacelia"));
        TAnbauplanModel p(later.store);
        p.Aufbauen(2022);
        // The model is built for 2022, two years after the file's column 9 year, so known rows
        // move by four columns: 13 to 9 and 14 to 10.
        ASSERT_TRUE(p.LadenBytes(QByteArray("V5.0.0") + saved.toByteArray() + extra.toByteArray()).ok);
        ASSERT_EQ(p.Zeilen().size(), 2u);
        EXPECT_EQ(p.Zeile(0)->SpFrucht(9), QStringLiteral("Roggen"));
        EXPECT_EQ(p.Zeile(0)->SpFrucht(10), QStringLiteral("Phacelia"));
        // The saved 2021 crop in column 11 would move to column 7, which is in the past here; the
        // test expects that column to stay as built, empty.
        EXPECT_EQ(p.Zeile(0)->SpFrucht(7), QString()) << "past columns stay";
        EXPECT_EQ(p.Zeile(1)->SpFrucht(9), QStringLiteral("Mais")) << "unknown rows come unshifted";

        // A plan of a year far ahead cannot be placed: refused whole.
        TAnbauplanModel r(later.store);
        r.Aufbauen(2022);
        toAnbau ahead = saved;
        // Column 9 now says 2028, six years after the build year, which the columns cannot hold;
        // the load is refused and nothing of it is kept.
        ahead.setSpJahr(9, 2028);
        const QByteArray before = r.PlanBytes();
        EXPECT_FALSE(r.LadenBytes(QByteArray("V5.0.0") + ahead.toByteArray()).ok);
        EXPECT_EQ(r.PlanBytes(), before);
    }
    // Damaged current plans are refused and never read as an older format.
    toAnbau bad;
    bad.assign(bytes.constData() + 6);
    toAnbau nan = bad;
    nan.setSpFlaeche(3, std::numeric_limits<double>::quiet_NaN());
    toAnbau use = bad;
    use.setSpNutzung(4, 7);
    const QByteArray before = fresh.PlanBytes();
    for (const QByteArray& b : {QByteArray("V5.0.0") + nan.toByteArray(), QByteArray("V5.0.0") + use.toByteArray(),
                                bytes.left(bytes.size() - 5), QByteArray(154 * 2, '\0')}) {
        QByteArray old = b;
        if (b.size() == 308)
            old[18] = char(95); // recognised old format: refused
        const PlanLoadResult r = fresh.LadenBytes(old);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(fresh.PlanBytes(), before);
    }
}

TEST(CropPlan, LegacyFormat4IsImported)
{
    Farm farm;
    rotation(farm);
    // Three format-4 records of 497 bytes: the first holds the plan year at offset 21, the others
    // name a field at 0, its number at 21 and its part at 25.
    QByteArray file(497 * 3, '\0');
    auto rec = [&file](int i) { return Bytes(reinterpret_cast<std::uint8_t*>(file.data()) + i * 497, 497); };
    setI16(rec(0), 21, 2020);
    setShortString(rec(1), 0, 20, QStringLiteral("ACKER")); // known: stays as built
    setI16(rec(1), 25, 1);
    setShortString(rec(2), 0, 20, QStringLiteral("Alte Weide"));
    // Field 7 does not exist on the farm, so this record becomes a new row with the 2.5 ha read
    // from offset 27.
    setI16(rec(2), 21, 7);
    setI16(rec(2), 25, 1);
    setReal48(rec(2), 27, 2.5);
    // A column entry holds a 16-bit year, a 4-byte area and a 20-character crop; this one is
    // expected to land in column 9 for 2020.
    setI16(rec(2), 33 + 8 * 29, 2020);
    setF32(rec(2), 33 + 8 * 29 + 4, 2.5f);
    setShortString(rec(2), 33 + 8 * 29 + 8, 20, QStringLiteral("Kleegras"));
    TAnbauplanModel m(farm.store);
    m.Aufbauen(2020);
    const PlanLoadResult r = m.LadenBytes(file);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.format, QStringLiteral("Dateiformat 4"));
    ASSERT_EQ(m.Zeilen().size(), 4u);
    EXPECT_EQ(m.Zeile(0)->SpFrucht(9), QStringLiteral("Weizen"));
    EXPECT_EQ(m.Zeile(3)->Name(), QStringLiteral("Alte Weide"));
    EXPECT_DOUBLE_EQ(m.Zeile(3)->Flaeche(), 2.5);
    EXPECT_EQ(m.Zeile(3)->SpFrucht(9), QStringLiteral("Kleegras"));
    EXPECT_DOUBLE_EQ(m.Zeile(3)->SpFlaeche(9), 2.5);
}

TEST(CropPlan, WriteBackAnswers)
{
    const struct {
        const char* what;
        std::vector<PlanAntwort> answers;
        bool cancelled;
        const char* wantAcker;  // AnbauFrucht of Acker afterwards
        const char* wantZw;     // ZwFrucht of Acker
        const char* wantKoppel; // AnbauFrucht of Koppel
        int questions;
    } cases[] = {
        {"yes to each", {PlanAntwort::Ja, PlanAntwort::Ja, PlanAntwort::Ja}, false, "Mais", "Klee", "Hafer", 3},
        {"no to each", {PlanAntwort::Nein, PlanAntwort::Nein, PlanAntwort::Nein}, false, "Weizen", "Senf", "WEIZEN", 3},
        {"all at the first", {PlanAntwort::Alle}, false, "Mais", "Klee", "Hafer", 1},
        {"cancel at the second", {PlanAntwort::Ja, PlanAntwort::Abbrechen}, true, "Weizen", "Senf", "WEIZEN", 2},
    };
    for (const auto& c : cases) {
        Farm farm;
        rotation(farm);
        ASSERT_TRUE(farm.save());
        TAnbauplanModel m(farm.store);
        m.Aufbauen(2020);
        // Three planned changes that each need an answer: Acker's main and catch crop and Koppel's
        // main crop.
        m.SetCrop(0, 9, QStringLiteral("Mais"));
        m.SetCrop(0, 10, QStringLiteral("Klee"));
        m.SetCrop(1, 9, QStringLiteral("Hafer"));
        m.ClearCell(2, 9); // empty cell: the field's crop goes without asking
        std::size_t asked = 0;
        bool cancelled = false;
        const auto changes = m.PlanRueckschreiben(
            [&](const QString& q, bool) {
                EXPECT_TRUE(q.startsWith(QStringLiteral("Der Schlag "))) << q.toStdString();
                // Answers are handed out in order; any question beyond the case's list gets Nein.
                return asked < c.answers.size() ? c.answers[asked++] : PlanAntwort::Nein;
            },
            &cancelled);
        EXPECT_EQ(int(asked), c.questions) << c.what;
        EXPECT_EQ(cancelled, c.cancelled) << c.what;
        const QByteArray before = readBytes(farm.dir.filePath(FieldsFileName(2020)));
        ASSERT_TRUE(m.Rueckschreiben(changes)) << c.what;
        const TOSchlaege* y = farm.store.GetYear(2020);
        EXPECT_EQ(y->at(0)->AnbauFrucht(), QString::fromUtf8(c.wantAcker)) << c.what;
        EXPECT_EQ(y->at(0)->ZwFrucht(), QString::fromUtf8(c.wantZw)) << c.what;
        EXPECT_EQ(y->at(1)->AnbauFrucht(), QString::fromUtf8(c.wantKoppel)) << c.what;
        // Wiese's cleared crop is written unless the run was cancelled, even when every question
        // was answered Nein.
        EXPECT_EQ(y->at(2)->AnbauFrucht(), c.cancelled ? QStringLiteral("Grünland") : QString()) << c.what;
        if (c.cancelled) {
            EXPECT_EQ(readBytes(farm.dir.filePath(FieldsFileName(2020))), before) << c.what;
        } else {
            EXPECT_TRUE(YearFileContents(*farm.store.GetYear(2020)).fields == readBytes(farm.dir.filePath(FieldsFileName(2020)))) << c.what;
        }
    }
}

// Whatever plan file is accepted saves and reads back byte for byte; what cannot be placed is refused whole.
TEST(CropPlan, AcceptedFilesRoundTripAndDuplicatesFitTheColumns)
{
    Farm farm;
    rotation(farm);
    // Builds a row whose column c has the year year - 4 + (c - 1) / 2, so columns pair up by year
    // and column 9 is the given year: for 2020, columns 1 and 2 are 2016 and 9 and 10 are 2020.
    auto rec = [](int nr, int teil, int year, const char* crop) {
        toAnbau a;
        a.setName(QStringLiteral("Schlag %1").arg(nr));
        a.setSchlagNr(std::uint16_t(nr));
        a.setTeil(std::uint16_t(teil));
        a.setFlaeche(3);
        for (int c = 1; c <= kPlanColumns; ++c) {
            a.setSpJahr(c, year - 4 + (c - 1) / 2);
            a.setSpFlaeche(c, 3);
            a.setSpFrucht(c, QString::fromUtf8(crop));
            a.setSpBelegt(c, true);
        }
        a.setSpJahr(9, year);
        return a;
    };
    const toAnbau acker = [&] {
        TAnbauplanModel m(farm.store);
        m.Aufbauen(2020);
        toAnbau a = *m.Zeile(0);
        // The built Acker row relabelled as a plan of 2018, with a crop in column 13, so loading
        // it into a 2020 model must shift it.
        a.setSpJahr(9, 2018);
        a.setSpFrucht(13, QStringLiteral("Roggen"));
        return a;
    }();
    // Field 40 is unknown to the farm; 2024 is accepted and 2031 refused by the same model, and
    // field 1 part 1 in the duplicates case is the built Acker's key.
    const struct {
        const char* what;
        std::vector<toAnbau> records;
        bool ok;
    } cases[] = {
        // The fuzzer's find: the second record of a new field lies further ahead than the columns reach.
        {"second record of a new field far ahead", {rec(40, 1, 2020, "Mais"), rec(40, 1, 2031, "Hafer")}, false},
        {"second record of a new field at the edge", {rec(40, 1, 2020, "Mais"), rec(40, 1, 2024, "Hafer")}, true},
        {"second record of a new field from the past", {rec(40, 1, 2020, "Mais"), rec(40, 1, 2016, "Hafer")}, true},
        {"built row merged from an older plan", {acker}, true},
        {"built row merged twice", {acker, acker, rec(1, 1, 2019, "Raps")}, true},
        {"unknown field of another year", {rec(41, 2, 2025, "Dinkel")}, true},
    };
    for (const auto& c : cases) {
        QByteArray file("V5.0.0");
        for (const toAnbau& a : c.records)
            file += a.toByteArray();
        TAnbauplanModel m(farm.store);
        m.Aufbauen(2020);
        const QByteArray built = m.PlanBytes();
        const PlanLoadResult r = m.LadenBytes(file);
        ASSERT_EQ(r.ok, c.ok) << c.what << ": " << r.error.toStdString();
        if (!r.ok) {
            EXPECT_EQ(m.PlanBytes(), built) << c.what;
            continue;
        }
        const QByteArray saved = m.PlanBytes();
        TAnbauplanModel again(farm.store);
        again.Aufbauen(2020);
        ASSERT_TRUE(again.LadenBytes(saved).ok) << c.what;
        EXPECT_EQ(again.PlanBytes(), saved) << c.what;
    }

    // A legacy plan naming a built field under another name is not added as a second row of the same key.
    QByteArray legacy(497 * 2, '\0');
    auto lrec = [&legacy](int i) { return Bytes(reinterpret_cast<std::uint8_t*>(legacy.data()) + i * 497, 497); };
    // The first record gives the year 2020; the second names field 1 part 1, the built Acker's
    // key, under another name.
    setI16(lrec(0), 21, 2020);
    setShortString(lrec(1), 0, 20, QStringLiteral("Umbenannt"));
    setI16(lrec(1), 21, 1);
    setI16(lrec(1), 25, 1);
    TAnbauplanModel m(farm.store);
    m.Aufbauen(2020);
    ASSERT_TRUE(m.LadenBytes(legacy).ok);
    EXPECT_EQ(m.Zeilen().size(), 3u);
    const QByteArray saved = m.PlanBytes();
    TAnbauplanModel again(farm.store);
    again.Aufbauen(2020);
    ASSERT_TRUE(again.LadenBytes(saved).ok);
    EXPECT_EQ(again.PlanBytes(), saved);
}
