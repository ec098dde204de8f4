// The records for the authorities computed on a farm in memory: plant protection record, fertiliser record
// and the yearly record under the fertiliser ordinance.

#include "core/base/program_settings.h"
#include "core/records/duenge_doku.h"
#include "core/records/duev_jahr.h"
#include "core/records/psm_aufzeichnung.h"
#include "json_schema_check.h"
#include "records_fixture.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using namespace kw::test;

namespace {

// KW_SOURCE_DIR must expand to a string literal, because it is pasted in front of "/docs/" inside
// QStringLiteral; the result is the absolute path of a schema file in the source tree.
QString schemaPath(const char* name) { return QStringLiteral(KW_SOURCE_DIR "/docs/") + QString::fromLatin1(name); }

// Every test in this fixture starts from reset program settings. It has two crops with their EPPO
// codes, two products with approval numbers, a name for user index 2, and one 4 ha field in
// harvest year 2025 growing Winterweizen.
class PsmRecord : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        farm.crop(QStringLiteral("Winterweizen"), QStringLiteral("TRZAW"));
        farm.crop(QStringLiteral("Senf"), QStringLiteral("SINAL"));
        farm.product(QStringLiteral("Fungi A"), QStringLiteral("006789-00"));
        farm.product(QStringLiteral("Fungi B"), QStringLiteral("004321-00"));
        farm.lists.Anwender.SetName(2, QStringLiteral("Hans Meier"));
        // The reference that field returns is kept as a pointer so that the tests and the psm
        // helper can add lines to it.
        acker = &farm.field(2025, 1, QStringLiteral("Acker"), 4.0, QStringLiteral("Winterweizen"));
        RecordFarm::block(*acker, QStringLiteral("DEBBLI0000000001"));
        RecordFarm::block(*acker, QStringLiteral("DEBBLI0000000002"));
        // The first block is added a second time on purpose. MissingItemsAreListed... expects the
        // FLIK column to list each block once, joined by a comma, in the order they were first
        // added.
        RecordFarm::block(*acker, QStringLiteral("DEBBLI0000000001"));
    }
    // The helper adds a line of kind aPFS with unit eL. It takes the given product name, date as
    // day number, amount per ha, group and line type, then gives the line user index 2 so that the
    // user is normally complete. Lines that share a gruppe value, with zeilentyp 1 on the further
    // ones, make up one tank mix.
    toArb& psm(TSchlag5& f, const char* name, double date, double menge, double gruppe, int zeilentyp = 0)
    {
        toArb& a = RecordFarm::op(f, aPFS, QString::fromUtf8(name), date, menge, eL, gruppe, zeilentyp);
        a.setAnwender(2);
        return a;
    }
    RecordFarm farm;
    TSchlag5* acker = nullptr;
};

TEST_F(PsmRecord, TankMixGivesOneRowPerProductWithTheMainLinesDateCropAndUser)
{
    // The main line carries the date, stage and note. The further line below has date 0 and no
    // user, so all of these must come from the main line.
    toArb& main = psm(*acker, "Fungi A", tag(2025, 5, 10), 1.5, 0.3);
    main.setStadium(32);
    main.setNotiztext(QStringLiteral("Septoria"));
    toArb& further = psm(*acker, "Fungi B", 0, 0.5, 0.3, 1);
    further.setAnwender(0); // further lines carry no user of their own
    // The year overload collects the plant protection lines of harvest year 2025 into one row per
    // product.
    const PsmAufzeichnung rec = BuildPsmAufzeichnung(farm.store, 2025, farm.lists);
    ASSERT_EQ(rec.Zeilen.size(), 2u);
    for (const PsmAufzeichnungZeile& r : rec.Zeilen) {
        EXPECT_EQ(IsoDatum(r.Datum), "2025-05-10");
        EXPECT_EQ(r.Schlag, "Acker");
        EXPECT_EQ(r.Frucht, "Winterweizen");
        EXPECT_EQ(r.EPPO, "TRZAW");
        EXPECT_EQ(r.Anwender, "Hans Meier");
        EXPECT_EQ(r.BBCH, 32);
        EXPECT_EQ(r.Anwendungsart, "Freiland");
        EXPECT_TRUE(r.Fehlt.isEmpty()) << r.Fehlt.join(',').toStdString();
    }
    EXPECT_EQ(rec.Zeilen[0].Mittel, "Fungi A");
    EXPECT_EQ(rec.Zeilen[1].Mittel, "Fungi B");
    EXPECT_EQ(rec.Zeilen[1].Zulassung, "004321-00");
    // Unvollstaendig counts rows whose Fehlt list is not empty, so a fully described tank mix
    // gives 0.
    EXPECT_EQ(rec.Unvollstaendig(), 0);
}

TEST_F(PsmRecord, CropSownAfterTheMainCropShowsInTheRowsAfterThatSowing)
{
    psm(*acker, "Fungi A", tag(2025, 5, 10), 1, 0.1);
    // A sowing of Senf on 20 August changes the crop only for lines dated after it. The May line
    // keeps the field's crop and the September line gets Senf with code SINAL.
    RecordFarm::op(*acker, aSAT, QStringLiteral("Senf"), tag(2025, 8, 20), 10, eKg, 0.2);
    psm(*acker, "Fungi B", tag(2025, 9, 1), 1, 0.3);
    const PsmAufzeichnung rec = BuildPsmAufzeichnung(farm.store, 2025, farm.lists);
    ASSERT_EQ(rec.Zeilen.size(), 2u);
    EXPECT_EQ(rec.Zeilen[0].Frucht, "Winterweizen");
    EXPECT_EQ(rec.Zeilen[1].Frucht, "Senf");
    EXPECT_EQ(rec.Zeilen[1].EPPO, "SINAL");
}

TEST_F(PsmRecord, MissingItemsAreListedAndAFieldWithoutBlockIsOnlyAWarning)
{
    psm(*acker, "Unbekannt", tag(2025, 4, 2), 2, 0.1);
    // The field has no block and its crop Hafer was never registered with farm.crop, so its row
    // cannot get an EPPO code.
    TSchlag5& ohne = farm.field(2025, 2, QStringLiteral("Ohne Block"), 3, QStringLiteral("Hafer"));
    // The line has no product name, date 0 and amount 0, so nearly every item of its row is
    // missing.
    toArb& leer = RecordFarm::op(ohne, aPFS, QString(), 0, 0, eL, 0.2);
    leer.setAnwender(5); // a user index without a name
    const PsmAufzeichnung rec = BuildPsmAufzeichnung(farm.store, 2025, farm.lists);
    ASSERT_EQ(rec.Zeilen.size(), 2u);
    // no date sorts first
    const PsmAufzeichnungZeile& empty = rec.Zeilen[0];
    // Missing items are listed in a fixed order, not in column order. The unnamed user index 5
    // counts as a missing Anwender.
    EXPECT_EQ(empty.Fehlt, (QStringList{"Anwender", "EPPO", "Datum", "Mittel", "Zulassung", "Aufwand"}));
    // A missing block only sets FlikFehlt and never enters Fehlt, which keeps it a warning rather
    // than an incomplete row.
    EXPECT_TRUE(empty.FlikFehlt);
    EXPECT_EQ(empty.FLIK, "");
    const PsmAufzeichnungZeile& unknown = rec.Zeilen[1];
    EXPECT_EQ(unknown.Zulassung, "");
    // A product that is not in the product list has no approval number, so only Zulassung is
    // missing.
    EXPECT_EQ(unknown.Fehlt, QStringList{"Zulassung"});
    EXPECT_EQ(unknown.FLIK, "DEBBLI0000000001,DEBBLI0000000002");
    EXPECT_FALSE(unknown.FlikFehlt);
    // Both rows are counted as incomplete: the empty line and the unknown product.
    EXPECT_EQ(rec.Unvollstaendig(), 2);
}

TEST_F(PsmRecord, AmountUsedIsAmountPerHaTimesTreatedArea)
{
    // On a part-area line the treated area is TFGroesse: 1.2 per ha × 2.5 ha gives 3.0.
    toArb& part = psm(*acker, "Fungi A", tag(2025, 5, 1), 1.2, 0.1);
    part.setTeilflaeche(true);
    part.setTFGroesse(2.5);
    toArb& whole = psm(*acker, "Fungi B", tag(2025, 5, 2), 0.8, 0.2);
    // TFGroesse is read only when Teilflaeche is set. Here the field's 4 ha are used, and 0.8 × 4
    // gives 3.2.
    whole.setTFGroesse(9); // stale part area of a line that covered the whole field
    const PsmAufzeichnung rec = BuildPsmAufzeichnung(farm.store, 2025, farm.lists);
    ASSERT_EQ(rec.Zeilen.size(), 2u);
    EXPECT_DOUBLE_EQ(rec.Zeilen[0].Flaeche, 2.5);
    EXPECT_DOUBLE_EQ(rec.Zeilen[0].Menge, 3.0);
    EXPECT_DOUBLE_EQ(rec.Zeilen[1].Flaeche, 4.0);
    EXPECT_DOUBLE_EQ(rec.Zeilen[1].Menge, 3.2);
}

TEST_F(PsmRecord, DateRangeIncludesBothEndsFromEveryYearInDateOrder)
{
    TSchlag5& alt = farm.field(2024, 1, QStringLiteral("Acker"), 4.0, QStringLiteral("Winterweizen"));
    // Dates are day numbers whose fraction is the time of day. The range compares whole days, so
    // an evening pass on the first day and a late pass on the last day both count, while 31 March
    // and 1 July fall outside.
    psm(alt, "Fungi A", tag(2024, 3, 31), 1, 0.1);                // before
    psm(alt, "Fungi A", tag(2024, 4, 1) + 0.75, 1, 0.2);          // first day, evening
    psm(*acker, "Fungi B", tag(2025, 6, 30) + 0.9, 1, 0.3);        // last day, late
    psm(*acker, "Fungi B", tag(2025, 7, 1), 1, 0.4);              // after
    psm(*acker, "Fungi A", tag(2024, 10, 1), 1, 0.5);             // autumn pass in the next harvest year's file
    // The date-range overload searches every harvest-year file and sorts the rows by date. Each
    // row keeps the harvest year of the file it came from, which is why the October 2024 pass
    // reports 2025.
    const PsmAufzeichnung rec = BuildPsmAufzeichnung(farm.store, QDate(2024, 4, 1), QDate(2025, 6, 30), farm.lists);
    ASSERT_EQ(rec.Zeilen.size(), 3u);
    EXPECT_EQ(IsoDatum(rec.Zeilen[0].Datum), "2024-04-01");
    EXPECT_EQ(rec.Zeilen[0].Erntejahr, 2024);
    EXPECT_EQ(IsoDatum(rec.Zeilen[1].Datum), "2024-10-01");
    EXPECT_EQ(rec.Zeilen[1].Erntejahr, 2025);
    EXPECT_EQ(IsoDatum(rec.Zeilen[2].Datum), "2025-06-30");
    // The title shows both range ends in day.month.year form.
    EXPECT_EQ(rec.Titel(), "Pflanzenschutz-Aufzeichnung 01.04.2024 - 30.06.2025");
}

TEST_F(PsmRecord, CsvIsForGermanSpreadsheets)
{
    toArb& a = psm(*acker, "Fungi A", tag(2025, 5, 10), 1.25, 0.1);
    a.setNotiztext(QStringLiteral("Mehltau; \"stark\""));
    // The CSV starts with a three-byte prefix and separates lines with CR LF. The header row is
    // the key list joined with semicolons.
    const QByteArray csv = PsmAufzeichnungCsv(BuildPsmAufzeichnung(farm.store, 2025, farm.lists));
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], PsmAufzeichnungSchluessel().join(';'));
    // Numbers use a decimal comma with four places. The total amount is 1.25 per ha × 4 ha =
    // 5,0000. The note contains a semicolon and quotes, so it is enclosed in quotes and its inner
    // quotes are doubled.
    EXPECT_EQ(lines[1], QStringLiteral("Hans Meier;Winterweizen;TRZAW;;Acker;1;1;DEBBLI0000000001,DEBBLI0000000002;4,0000;"
                                       "2025-05-10;;Fungi A;006789-00;1,2500;l;5,0000;Freiland;\"Mehltau; \"\"stark\"\"\";"));
}

TEST_F(PsmRecord, JsonFitsItsSchema)
{
    // BetriebAngaben::ausEinstellungen reads the farm name from these settings into the Betrieb
    // object of the JSON.
    programSettings().BetriebName = QStringLiteral("Hof Sonnenwiese");
    psm(*acker, "Fungi A", tag(2025, 5, 10), 1.5, 0.3).setStadium(32);
    // A line with date 0 and an unknown product makes exactly one row incomplete, so the JSON must
    // hold Unvollstaendig 1 and still fit the schema.
    psm(*acker, "Unbekannt", 0, 0, 0.4);
    const QJsonObject schema = JsonSchemaCheck::load(schemaPath("psm-aufzeichnung.schema.json"));
    ASSERT_FALSE(schema.isEmpty());
    const JsonSchemaCheck check;
    const QJsonObject year = PsmAufzeichnungJson(BuildPsmAufzeichnung(farm.store, 2025, farm.lists), BetriebAngaben::ausEinstellungen());
    EXPECT_EQ(check.check(year, schema), QStringList());
    EXPECT_EQ(year.value("Unvollstaendig").toInt(), 1);
    EXPECT_EQ(year.value("Betrieb").toObject().value("Name").toString(), "Hof Sonnenwiese");
    // A record built for a date range with empty farm details must fit the same schema.
    const QJsonObject range = PsmAufzeichnungJson(
        BuildPsmAufzeichnung(farm.store, QDate(2025, 1, 1), QDate(2025, 12, 31), farm.lists), BetriebAngaben{});
    EXPECT_EQ(check.check(range, schema), QStringList());
    // the checker is no pushover: a wrong row is caught
    QJsonObject bad = year;
    QJsonArray rows = bad.value("Zeilen").toArray();
    QJsonObject row = rows[0].toObject();
    row.insert("Fehlt", QJsonArray{"FLIK"});
    row.remove("Uhrzeit");
    rows[0] = row;
    bad.insert("Zeilen", rows);
    // Each of the two changes must give exactly one finding: FLIK is not allowed as a missing
    // item, and Uhrzeit is required.
    EXPECT_EQ(check.check(bad, schema).size(), 2);
    // This fixture has no TearDown, so the changed farm name is reset here.
    resetProgramSettings();
}

// ---- fertiliser record ----------------------------------------------------------------------------------

TEST(DuengeDokuTest, EveryFertiliserLineWithNutrientsPerHaAndOverTheTreatedArea)
{
    RecordFarm farm;
    TSchlag5& f = farm.field(2025, 1, QStringLiteral("Acker"), 4.0);
    RecordFarm::block(f, QStringLiteral("DEBBLI0000000001"));
    // 20 m³ slurry at 1 t/m³ = 200 dt with 0.4 kg N and 0.2 kg NH4-N per dt
    RecordFarm::duengung(f, QStringLiteral("Rindergülle"), tag(2025, 3, 20), 20, eM3, 0.4, 0.2, 0.15, 2);
    // 3 dt KAS on 2 ha of the field
    toArb& kas = RecordFarm::duengung(f, QStringLiteral("KAS"), tag(2025, 3, 1), 300, eKg, 27, 27, 0, 0, aGRD3);
    kas.setTeilflaeche(true);
    kas.setTFGroesse(2);
    // the fertiliser line of a plant protection pass counts, notes and N-min samples do not
    RecordFarm::duengung(f, QStringLiteral("Bittersalz"), tag(2025, 5, 2), 5, eKg, 0, 0, 0, 0).setZeilentyp(2);
    RecordFarm::duengung(f, QStringLiteral("Notiz"), tag(2025, 5, 3), 1, eDt, 10, 0, 0, 0).setNotiz(true);
    // The N-min sample is dated earliest of all, yet it must not appear as the first row.
    RecordFarm::duengung(f, QStringLiteral("N-min"), tag(2025, 2, 3), 0, eDt, 20, 10, 5, 0).setNMin(true);
    TSchlag5& g = farm.field(2025, 2, QStringLiteral("Wiese"), 2.0);
    RecordFarm::duengung(g, QStringLiteral("KAS"), tag(2025, 4, 1), 2, eDt, 27, 27, 0, 0);

    const DuengeDoku doc = BuildDuengeDoku(farm.store, 2025);
    // Four rows are expected: KAS, slurry and Bittersalz on Acker, and KAS on Wiese. The note and
    // the N-min sample are left out.
    ASSERT_EQ(doc.Zeilen.size(), 4u);
    const DuengeDokuZeile& k = doc.Zeilen[0]; // date order within the field
    EXPECT_EQ(k.Duenger, "KAS");
    EXPECT_DOUBLE_EQ(k.Flaeche, 2);
    // Nutrient fields are per ha. NGesamtKg multiplies them by the row's area.
    EXPECT_DOUBLE_EQ(k.NGesamt, 81);
    EXPECT_DOUBLE_EQ(k.NGesamtKg(), 162);
    const DuengeDokuZeile& s = doc.Zeilen[1];
    EXPECT_EQ(s.Duenger, "Rindergülle");
    // The slurry gives 200 dt × 0.4 = 80 kg N, 200 × 0.2 = 40 available N and 200 × 0.15 = 30 kg
    // P2O5 per ha. Over the whole 4 ha that is 320 kg N.
    EXPECT_NEAR(s.NGesamt, 80, 1e-9);
    EXPECT_NEAR(s.NVerfuegbar, 40, 1e-9);
    EXPECT_NEAR(s.P2O5, 30, 1e-9);
    EXPECT_NEAR(s.NGesamtKg(), 320, 1e-9);
    EXPECT_EQ(s.FLIK, "DEBBLI0000000001");
    EXPECT_EQ(doc.Zeilen[2].Duenger, "Bittersalz");
    ASSERT_EQ(doc.Schlaege.size(), 2u);
    // The field total of 482 is 162 from KAS plus 320 from slurry; Bittersalz brings no N. Wiese
    // adds 2 dt × 27 × 2 ha = 108 to the farm total.
    EXPECT_NEAR(doc.Schlaege[0].NGesamt, 482, 1e-9);
    EXPECT_NEAR(doc.Gesamt.NGesamt, 482 + 108, 1e-9);

    // Passing a field pointer restricts the record to that one field.
    const DuengeDoku one = BuildDuengeDoku(farm.store, 2025, &g);
    ASSERT_EQ(one.Zeilen.size(), 1u);
    EXPECT_EQ(one.Zeilen[0].Schlag, "Wiese");

    const QJsonObject schema = JsonSchemaCheck::load(schemaPath("duenge-doku.schema.json"));
    ASSERT_FALSE(schema.isEmpty());
    EXPECT_EQ(JsonSchemaCheck().check(DuengeDokuJson(doc, BetriebAngaben{}), schema), QStringList());
}

// ---- yearly record under the fertiliser ordinance --------------------------------------------------------

class DuevRecord : public testing::Test {
protected:
    // Requirement files are read from the store's data directory, so every test gets its own
    // temporary directory. Winterweizen is registered with a third argument of 0.8.
    void SetUp() override
    {
        resetProgramSettings();
        ASSERT_TRUE(dir.isValid());
        farm.store.setDataDir(dir.path());
        farm.crop(QStringLiteral("Winterweizen"), QStringLiteral("TRZAW"), 0.8);
    }
    // Reset again after each test so that settings changed by one test cannot reach the next.
    void TearDown() override { resetProgramSettings(); }
    // The requirement rows are written to the file name that BedarfFileName gives for the year in
    // the temporary directory. A failing ASSERT here only leaves this helper, and the test goes
    // on.
    void saveBedarf(int year, const std::vector<TBedarfItem>& rows)
    {
        ASSERT_TRUE(SaveBedarfFile(QDir(dir.path()).filePath(BedarfFileName(year)), rows));
    }
    // Looks a field up by its number; the result is nullptr when no field has it.
    const DuevSchlag* find(const DuevJahr& d, int nr) const
    {
        for (const DuevSchlag& s : d.Schlaege)
            if (s.SchlagNr == nr)
                return &s;
        return nullptr;
    }
    QTemporaryDir dir;
    RecordFarm farm;
};

TEST_F(DuevRecord, ApplicationsFallIntoTheirCalendarYearAcrossHarvestYearFiles)
{
    for (int y : {2024, 2025, 2026})
        farm.field(y, 1, QStringLiteral("Acker"), 5);
    // Each year holds just the one field, at index 0.
    TSchlag5& f25 = *farm.store.GetYear(2025)->at(0);
    TSchlag5& f26 = *farm.store.GetYear(2026)->at(0);
    // The year of the file does not matter: the test expects 31 December 2024 to count for 2024,
    // even though the line sits in the 2025 file.
    RecordFarm::duengung(f25, QStringLiteral("KAS"), tag(2024, 12, 31), 1, eDt, 10, 10, 0, 0); // autumn, file of 2025
    RecordFarm::duengung(f25, QStringLiteral("KAS"), tag(2025, 3, 1), 1, eDt, 20, 20, 0, 0);
    // The +0.99 keeps the line on 31 December 2025, so it counts for 2025 together with the 20
    // from March, giving 60.
    RecordFarm::duengung(f26, QStringLiteral("KAS"), tag(2025, 12, 31) + 0.99, 1, eDt, 40, 40, 0, 0); // file of 2026
    RecordFarm::duengung(f26, QStringLiteral("KAS"), tag(2026, 1, 1), 1, eDt, 80, 80, 0, 0);
    // Every calendar year must give exactly one field. If there is none, -1 is returned so the
    // comparison fails without indexing an empty vector.
    const auto n = [&](int year) {
        const DuevJahr d = BuildDuevJahr(farm.store, year, farm.lists.Fruechte);
        EXPECT_EQ(d.Schlaege.size(), 1u);
        return d.Schlaege.empty() ? -1.0 : d.Schlaege[0].NGesamt();
    };
    EXPECT_DOUBLE_EQ(n(2024), 10);
    EXPECT_DOUBLE_EQ(n(2025), 60);
    EXPECT_DOUBLE_EQ(n(2026), 80);
}

TEST_F(DuevRecord, RequirementAsSavedOrganicNitrogenAndFieldsWithoutRequirement)
{
    TSchlag5& rot = farm.field(2025, 1, QStringLiteral("Rotfeld"), 10, QStringLiteral("Winterweizen"));
    rot.SetRed(true);
    TSchlag5& gruen = farm.field(2025, 2, QStringLiteral("Grünfeld"), 5, QStringLiteral("Winterweizen"));
    TSchlag5& ohne = farm.field(2025, 3, QStringLiteral("Ohne"), 5);
    TSchlag5& park = farm.field(2025, 4, QStringLiteral("Brache"), 20);
    park.setGeparkt(true);
    // saved requirement: the red field's already reduced 132 kg (165 x 0.8), P2O5 80 dt x 0.8 = 64 kg at class B
    saveBedarf(2025, {bedarfZeile(QStringLiteral("Rotfeld"), QStringLiteral("Winterweizen"), 132, true, 80, QChar('B')),
                      bedarfZeile(QStringLiteral("Grünfeld"), QStringLiteral("Winterweizen"), 180, false, 80)});
    // slurry 20 m³ = 200 dt x 1 kg N: 200 kg N/ha organic; mineral and compost are not organic N
    RecordFarm::duengung(rot, QStringLiteral("Schweinegülle"), tag(2025, 3, 10), 20, eM3, 1.0, 0.6, 0.4, 2);
    RecordFarm::duengung(gruen, QStringLiteral("KAS"), tag(2025, 3, 12), 3, eDt, 27, 27, 0, 0);
    RecordFarm::duengung(gruen, QStringLiteral("Kompost"), tag(2025, 9, 1), 100, eDt, 1.0, 0.1, 0.5, 3);
    RecordFarm::duengung(ohne, QStringLiteral("Mist"), tag(2025, 4, 1), 50, eDt, 0.5, 0.1, 0.3, 1);

    const DuevJahr d = BuildDuevJahr(farm.store, 2025, farm.lists.Fruechte);
    EXPECT_TRUE(d.BedarfGespeichert);
    ASSERT_EQ(d.Schlaege.size(), 3u); // the parked field had nothing spread
    const DuevSchlag& r = *find(d, 1);
    EXPECT_TRUE(r.RotesGebiet);
    // The red field's saved 132 is taken as it is and not reduced again. Its P2O5 requirement is
    // 96.
    EXPECT_EQ(r.NBedarf, 132.0);
    EXPECT_EQ(r.P2O5Bedarf, 96.0);
    EXPECT_DOUBLE_EQ(r.NOrganisch(), 200);
    EXPECT_TRUE(r.UeberGrenzeRot());
    const DuevSchlag& g = *find(d, 2);
    EXPECT_EQ(g.NBedarf, 180.0);
    EXPECT_FALSE(g.P2O5Bedarf.has_value()); // no class saved: not determined
    // 3 dt × 27 from KAS plus 100 dt × 1.0 from compost gives 81 + 100 in total, but none of it is
    // organic.
    EXPECT_DOUBLE_EQ(g.NGesamt(), 81 + 100);
    EXPECT_DOUBLE_EQ(g.NOrganisch(), 0);
    const DuevSchlag& o = *find(d, 3);
    EXPECT_FALSE(o.NBedarf.has_value());
    // 50 dt of manure × 0.5 gives 25 kg organic N per ha, although the field has no requirement.
    EXPECT_DOUBLE_EQ(o.NOrganisch(), 25);

    // The area sum is 10 + 5 + 5 ha; the parked 20 ha field is not in the list.
    EXPECT_DOUBLE_EQ(d.Summen.Flaeche, 20);
    // Requirement sums are per ha × area. The field without a requirement adds nothing, so 132 ×
    // 10 + 180 × 5 = 2220.
    EXPECT_DOUBLE_EQ(d.Summen.NBedarf, 132 * 10 + 180 * 5);
    EXPECT_DOUBLE_EQ(d.Summen.P2O5Bedarf, 960);
    // 200 × 10 ha on the red field plus 25 × 5 ha on Ohne.
    EXPECT_DOUBLE_EQ(d.Summen.NOrganisch, 2000 + 125);
    // 2125 / 20 = 106.25 kg per ha, which keeps under the limit of 170.
    EXPECT_DOUBLE_EQ(d.NOrganischJeHa, 2125.0 / 20);
    EXPECT_TRUE(d.Grenze170Eingehalten);
    const auto ohneBedarf = d.OhneBedarf();
    ASSERT_EQ(ohneBedarf.size(), 1u);
    EXPECT_EQ(ohneBedarf[0]->Name, "Ohne");

    const QJsonObject json = DuevJahrJson(d, BetriebAngaben{});
    const QJsonObject schema = JsonSchemaCheck::load(schemaPath("duev-jahr.schema.json"));
    ASSERT_FALSE(schema.isEmpty());
    EXPECT_EQ(JsonSchemaCheck().check(json, schema), QStringList());
    // The entry at index 1 is Grünfeld's; its P2O5 requirement, which has no value, is written as
    // JSON null.
    EXPECT_TRUE(json.value("Schlaege").toArray()[1].toObject().value("P2O5Bedarf").isNull());
    // The JSON value is rounded to one decimal, so 106.25 becomes 106.3.
    EXPECT_DOUBLE_EQ(json.value("NOrganischJeHa").toDouble(), 106.3);
}

TEST_F(DuevRecord, OverTheLimitWithoutARequirementFile)
{
    TSchlag5& f = farm.field(2025, 1, QStringLiteral("Acker"), 2);
    // 40 m³ is 400 dt, and 400 × 0.5 gives 200 kg organic N per ha on the single 2 ha field, which
    // is above 170.
    RecordFarm::duengung(f, QStringLiteral("Gärrest"), tag(2025, 4, 1), 40, eM3, 0.5, 0.3, 0.2, 4);
    const DuevJahr d = BuildDuevJahr(farm.store, 2025, farm.lists.Fruechte);
    // No requirement file was saved in this test's directory.
    EXPECT_FALSE(d.BedarfGespeichert);
    EXPECT_DOUBLE_EQ(d.NOrganischJeHa, 200);
    EXPECT_FALSE(d.Grenze170Eingehalten);
    EXPECT_EQ(d.OhneBedarf().size(), 1u);
}

TEST(RecordText, NumbersForCsvAndForPaper)
{
    // CsvZahl uses a decimal comma and no thousands grouping. A small negative value that rounds
    // to zero loses its minus sign.
    EXPECT_EQ(CsvZahl(1234567.891, 2), "1234567,89");
    EXPECT_EQ(CsvZahl(-0.0001, 2), "0,00");
    // ZahlText groups thousands with U+202F and uses a point for decimals. The sign is kept, and
    // numbers under 1000 get no separator.
    EXPECT_EQ(ZahlText(1234567.891, 2), QStringLiteral("1\u202F234\u202F567.89"));
    EXPECT_EQ(ZahlText(-1234.5, 1), QStringLiteral("-1\u202F234.5"));
    EXPECT_EQ(ZahlText(999, 0), "999");
}

} // namespace
