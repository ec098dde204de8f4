// Task data for tractor terminals: the zip helper, the XML and time-log readers, the export from the records
// and the import that books a terminal's completed work.

#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/base/zip_archive.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/isoxml/taskdata.h"
#include "core/isoxml/taskdata_export.h"
#include "core/isoxml/taskdata_files.h"
#include "core/isoxml/taskdata_ids.h"
#include "core/isoxml/taskdata_import.h"
#include "core/isoxml/time_log.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/tools/datensicherung.h"
#include "../store/store_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace kw;
using namespace kw::isoxml;

namespace {

// Year of all fields, plans and id files in these tests; the id file name
// TaskdataZuordnung2026.json checked below follows from it.
constexpr int kYear = 2026;

// Writes bytes to a path, creating the parent folders first. A failed ASSERT here ends only this
// helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Returns an empty array when the file cannot be opened, so two missing files compare equal.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A square ring of about 100 m around (lon, lat).
QList<QPointF> square(double lon, double lat, double half = 0.0007)
{
    // Corners run south-west, south-east, north-east, north-west as (lon, lat), and the ring is
    // not closed by repeating the first point. With half = 0.0007 each side spans 0.0014 degrees.
    return {{lon - half, lat - half}, {lon + half, lat - half}, {lon + half, lat + half}, {lon - half, lat + half}};
}

// Fixture: year 2026 with fields 1/1, 2/1 and 3/1 of 3.5, 5.0 and 2.25 ha, farm data in the
// program settings, and master lists holding two fertilisers and one crop protection product. The
// export and import look these up by name.
class TaskdataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Settings and backups are process-wide, and resetting them makes each test start the
        // same.
        resetProgramSettings();
        resetBackups();
        programSettings().BetriebName = QStringLiteral("Hof Sonnenwiese");
        programSettings().BetriebStrasse = QStringLiteral("Dorfstraße 3");
        programSettings().BetriebOrt = QStringLiteral("12345 Kleinfeld");
        data = dir.path() + QStringLiteral("/daten");
        QDir().mkpath(data);
        store.setDataDir(data);
        addYear(kYear);
        // KAS 27 is kept in kg but priced per dt at 32.5, with nutrient 0 at 0.27; the booking
        // test expects all of these copied into the operation.
        auto* kas = static_cast<toDNG*>(lists.Duenger.Add(std::make_unique<toDNG>()));
        kas->setName(QStringLiteral("KAS 27"));
        kas->setEinheit(eKg);
        kas->setPreisEinheit(eDt);
        kas->setPreis(32.5);
        kas->setGehalte(0, 0.27);
        auto* guelle = static_cast<toDNG*>(lists.Duenger.Add(std::make_unique<toDNG>()));
        guelle->setName(QStringLiteral("Rindergülle"));
        guelle->setEinheit(eM3);
        // Herbizid X is kept in litres and has an approval number, which a booked crop protection
        // operation takes over.
        auto* psm = static_cast<tOPSM*>(lists.Pflanzenschutz.Add(std::make_unique<tOPSM>()));
        psm->setName(QStringLiteral("Herbizid X"));
        psm->setEinheit(eL);
        psm->setZulassungsNr(QStringLiteral("012345-00"));
    }
    // Resets the global settings so the farm data set here does not leak into other tests.
    void TearDown() override { resetProgramSettings(); }

    // Adds a year with three fields, each as part 1, and saves it so the export and import find it
    // on disk.
    void addYear(int year)
    {
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = year;
        y->setDataDir(data);
        TOSchlaege* j = store.AddYear(std::move(y));
        const double areas[] = {3.5, 5.0, 2.25};
        for (int i = 0; i < 3; ++i) {
            auto f = std::make_unique<TSchlag5>(i + 1, year, 1);
            f->setName(QStringLiteral("Schlag %1").arg(i + 1));
            f->setFlaeche(areas[i]);
            j->Add(std::move(f));
        }
        ASSERT_TRUE(store.SaveYear(year));
    }

    // Saves a fertiliser plan for field nr/1 in kYear, one row per (name, amount, unit) in that
    // order; an export with plan = true turns each row into a task.
    void savePlan(int nr, const std::vector<std::tuple<QString, double, int>>& rows)
    {
        TDuengePlanRecord plan;
        plan.setSchlagNr(nr);
        plan.setTeil(1);
        plan.setErntejahr(kYear);
        for (int i = 0; i < int(rows.size()); ++i) {
            TPlanZeileRecord z;
            z.setName(std::get<0>(rows[std::size_t(i)]));
            z.setMenge(std::get<1>(rows[std::size_t(i)]));
            z.setEinh(std::get<2>(rows[std::size_t(i)]));
            plan.setZeile(i, z);
        }
        ASSERT_TRUE(SavePlan(data, plan));
    }

    // Counts the operations of field nr/1 in the in-memory store, which booking updates.
    int operations(int nr, int year = kYear) const
    {
        const TOSchlaege* j = store.GetYear(year);
        return j->at(j->FindIndex(nr, 1))->Arbeiten.Count();
    }

    QTemporaryDir dir;
    QString data;
    tGesamt_Schlagdaten store;
    THilfslisten lists;
};

// ---- zip ------------------------------------------------------------------------------------------------

TEST(ZipArchive, RoundTripAndRefusals)
{
    // 100,000 equal bytes, which a deflating writer packs far below 2000 bytes.
    QByteArray big(100000, 'a');
    const std::vector<ZipEntry> entries{{QStringLiteral("TASKDATA/TASKDATA.XML"), big},
                                        {QStringLiteral("TASKDATA/TLG00001.BIN"), QByteArray("\x01\x02\x03", 3)},
                                        {QStringLiteral("leer.txt"), QByteArray()}};
    const QByteArray zip = ZipBytes(entries);
    EXPECT_LT(zip.size(), 2000);   // the repeated bytes were deflated
    // Entries come back in the written order with their names and contents, the empty one
    // included.
    const ZipContents back = ReadZip(zip);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    ASSERT_EQ(back.entries.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back.entries[i].name, entries[i].name);
        EXPECT_EQ(back.entries[i].data, entries[i].data);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray flipped = zip;
    // A changed byte inside packed data must make the read fail instead of returning altered
    // contents.
    flipped[60] = char(flipped[60] ^ 0x55);   // inside the first entry's packed data
    // A cut end, no bytes, a changed byte and bytes that are no zip must each fail with an error
    // and no partial entries.
    const Case bad[] = {{"cut", zip.left(zip.size() - 30)},
                        {"empty", QByteArray()},
                        {"flipped", flipped},
                        {"no zip", QByteArray(500, 'x')}};
    for (const Case& c : bad) {
        const ZipContents r = ReadZip(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.entries.empty()) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
    }
    // The second argument caps the total unpacked size; 1000 is below the 100,000-byte entry.
    EXPECT_FALSE(ReadZip(zip, 1000).ok);   // unpacked size above the cap
}

// ---- time log ---------------------------------------------------------------------------------------------

TEST(TimeLog, ReadsRecordsAndRefusesWhatDoesNotFit)
{
    // The header declares a position with a fixed up value (C="12") and three logged values. Index
    // 0 is DLV 0074 on DET-1, index 1 is DLV 0051 on DET-1, and index 2 is DLV 0074 on DET-2. The
    // unknown FOO element is skipped.
    const QByteArray header = "<?xml version=\"1.0\"?><TIM A=\"\" D=\"4\"><PTN A=\"\" B=\"\" D=\"\" C=\"12\"/>"
                              "<DLV A=\"0074\" B=\"\" C=\"DET-1\"/><DLV A=\"0051\" B=\"\" C=\"DET-1\"/>"
                              "<DLV A=\"0074\" B=\"\" C=\"DET-2\"/><FOO X=\"1\"/></TIM>";
    const TimeLogHeader h = ReadTimeLogHeader(header, QStringLiteral("TLG00001.XML"));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(h.positionBytes, 9);   // north, east, status; up is a fixed value, not in the records
    EXPECT_TRUE(h.hasPosition);
    ASSERT_EQ(h.entries.size(), 3);

    // Encodes a position as little-endian 32-bit north and east in units of 1e-7 degrees, then the
    // status byte: the 9 bytes the header asks for.
    auto position = [](double lat, double lon) {
        TimeLogWriter w;
        QByteArray b;
        for (qint32 v : {qint32(std::lround(lat * 1e7)), qint32(std::lround(lon * 1e7))})
            for (int i = 0; i < 4; ++i)
                b.append(char((quint32(v) >> (8 * i)) & 0xff));
        b.append(char(4));   // status
        return b;
    };
    TimeLogWriter w;
    const QDateTime t0(QDate(2026, 4, 12), QTime(8, 30));
    // Values are pairs of (index into the header's entries, value).
    w.add(t0, {{0, 100}, {1, 50}}, position(52.5, 9.5));
    // A record may carry no values at all.
    w.add(t0.addSecs(60), {}, position(52.5001, 9.5001));
    w.add(t0.addSecs(120), {{0, 40000}, {1, 2400}, {2, 20000}}, position(52.5002, 9.5002));
    int seen = 0;
    double lastLat = 0;
    const TimeLogSummary s = ReadTimeLog(h, w.bytes, QStringLiteral("TLG00001.BIN"), [&](const TimeLogRecord& r) {
        ++seen;
        lastLat = r.lat;
    });
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.records, 3);
    EXPECT_EQ(seen, 3);
    EXPECT_NEAR(lastLat, 52.5002, 1e-7);
    EXPECT_EQ(s.first, t0);
    EXPECT_EQ(s.last, t0.addSecs(120));
    EXPECT_EQ(s.lastByDdi.value(DdiTotalArea), 40000);   // the larger of the two elements' totals
    EXPECT_EQ(s.lastByDdi.value(DdiTotalMass), 2400);

    // Appends a record using index 7, while the header defines only indices 0 to 2.
    QByteArray badIndex = w.bytes;
    TimeLogWriter extra;
    extra.add(t0, {{7, 1}}, position(1, 1));
    badIndex += extra.bytes;
    // Each damaged log must fail with an error naming the file and report zero records, not the
    // records read before the damage.
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {{"cut in the values", w.bytes.left(w.bytes.size() - 2)},
               {"cut in the fixed part", w.bytes.left(w.bytes.size() - 13)},
               {"trailing byte", w.bytes + QByteArray(1, '\0')},
               {"unknown index", badIndex}};
    for (const auto& c : bad) {
        const TimeLogSummary r = ReadTimeLog(h, c.bytes, QStringLiteral("TLG00001.BIN"));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QStringLiteral("TLG00001.BIN"))) << c.what;
        EXPECT_EQ(r.records, 0) << c.what;
    }
    EXPECT_TRUE(ReadTimeLog(h, QByteArray(), QStringLiteral("x")).ok);   // an empty log has no records
    // Every cut is refused, except at the end of a whole record.
    std::set<qsizetype> ends;
    {
        // Each record takes 6 bytes of time, 9 of position, 1 count byte and 5 bytes per value (1
        // index byte plus a 4-byte value). Here that is 26, 16 and 31 bytes, so whole records end
        // at 26, 42 and 73.
        qsizetype at = 0;
        for (const auto& rec : {QList<std::pair<int, qint32>>{{0, 100}, {1, 50}}, QList<std::pair<int, qint32>>{},
                                QList<std::pair<int, qint32>>{{0, 40000}, {1, 2400}, {2, 20000}}}) {
            at += 6 + 9 + 1 + 5 * rec.size();
            ends.insert(at);
        }
    }
    // Tries every length from 1 to 72; only the 26- and 42-byte prefixes read as complete logs.
    for (qsizetype n = 1; n < w.bytes.size(); ++n)
        EXPECT_EQ(ReadTimeLog(h, w.bytes.left(n), QStringLiteral("x")).ok, ends.count(n) == 1) << n;
    // A root other than TIM, and XML cut inside an element, are both refused.
    EXPECT_FALSE(ReadTimeLogHeader("<PTN/>", QStringLiteral("h.xml")).ok);
    EXPECT_FALSE(ReadTimeLogHeader("<TIM><DLV", QStringLiteral("h.xml")).ok);
}

// ---- reader ----------------------------------------------------------------------------------------------

TEST(TaskDataXml, SkipsUnknownAndRefusesBrokenXml)
{
    // The document carries things the reader must step over or drop: an unknown root attribute,
    // unknown elements (VPN, DVC, GGP, OTP), an area that is not a number, and a point at latitude
    // 95. It also has a status that is not a number and a PDV whose DDI is not hexadecimal.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<ISO11783_TaskData VersionMajor=\"4\" VersionMinor=\"2\" Neu=\"x\" TaskControllerManufacturer=\"Terminal\">"
                           "<VPN A=\"VPN1\"/><DVC A=\"DVC1\"><DET A=\"DET1\"/></DVC>"
                           "<PFD A=\"PFD7\" C=\"Weide\" D=\"abc\"><PLN A=\"1\"><LSG A=\"1\"><PNT A=\"2\" C=\"95\" D=\"9\"/>"
                           "<PNT A=\"2\" C=\"52.1\" D=\"9.2\" Z=\"1\"/></LSG></PLN><GGP/></PFD>"
                           "<TSK A=\"TSK1\" G=\"x\" H=\"1\"><TZN A=\"1\"><PDV A=\"zz\" B=\"1\"/><PDV A=\"0006\" B=\"25000\" C=\"PDT1\"/></TZN>"
                           "<OTP/><TIM A=\"2026-03-01T07:00:00\" D=\"4\"><DLV A=\"0074\" B=\"1\" C=\"DET1\"/></TIM></TSK>"
                           "</ISO11783_TaskData>";
    const ReadResult r = ReadTaskDataXml(xml);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.data.controllerManufacturer, QStringLiteral("Terminal"));
    ASSERT_EQ(r.data.partfields.size(), 1);
    EXPECT_EQ(r.data.partfields[0].area, 0);   // "abc" is no area
    ASSERT_EQ(r.data.partfields[0].polygons.size(), 1);
    // Of the two points, only the one at latitude 52.1 remains.
    EXPECT_EQ(r.data.partfields[0].polygons[0].rings[0].points.size(), 1);   // latitude 95 dropped
    ASSERT_EQ(r.data.tasks.size(), 1);
    // G="x" gives status 0.
    EXPECT_EQ(r.data.tasks[0].status, 0);
    ASSERT_EQ(r.data.tasks[0].zones[0].values.size(), 1);
    // The PDV with A="zz" is dropped, and "0006" reads as DDI 6.
    EXPECT_EQ(r.data.tasks[0].zones[0].values[0].ddi, 6);
    EXPECT_EQ(r.data.tasks[0].times[0].values[0].value, 1);

    // A document cut anywhere is refused, never half read.
    for (qsizetype n = 0; n < xml.size() - 21; ++n)
        EXPECT_FALSE(ReadTaskDataXml(xml.left(n)).ok) << n;
    // Unclosed elements, a root other than ISO11783_TaskData, and empty input must each fail with
    // an error and no tasks.
    for (const QByteArray& broken : {QByteArray("<ISO11783_TaskData><TSK A=\"1\">"), QByteArray("<Anderes/>"), QByteArray()}) {
        const ReadResult b = ReadTaskDataXml(broken);
        EXPECT_FALSE(b.ok) << broken.constData();
        EXPECT_FALSE(b.error.isEmpty());
        EXPECT_TRUE(b.data.tasks.isEmpty());
    }
}

// ---- export ----------------------------------------------------------------------------------------------

TEST_F(TaskdataTest, ExportReadsBackWithFieldsBoundariesProductsAndSetpoints)
{
    // Field 1 plans 2.5 dt of KAS 27 and 20 m³ of Rindergülle per ha; field 2 plans 180 kg of KAS
    // 27. With plan = true these three rows become three tasks.
    savePlan(1, {{QStringLiteral("KAS 27"), 2.5, eDt}, {QStringLiteral("Rindergülle"), 20, eM3}});
    savePlan(2, {{QStringLiteral("KAS 27"), 180, eKg}});
    ExportRequest req;
    req.year = kYear;
    req.fields = {{1, 1}, {2, 1}};
    req.plan = true;
    FieldOutline o;
    o.schlagNr = 1;
    o.teil = 1;
    // One polygon of two rings: the outer square with half 0.0007 and a smaller square with half
    // 0.0001 around the same centre.
    o.polygons = {{square(9.123456789, 52.987654321), square(9.123456789, 52.987654321, 0.0001)}};
    req.boundaries = {o};
    const QString stick = dir.path() + QStringLiteral("/stick");
    // The target stick is written as a folder holding TASKDATA/TASKDATA.XML, as the reads below
    // show.
    const ExportResult ex = RunTaskdataExport(store, data, req, stick);
    ASSERT_TRUE(ex.ok) << ex.error.toStdString();
    // Only field 1 has an outline.
    EXPECT_EQ(ex.boundaries, 1);

    const TaskDataSource back = ReadTaskDataSource(stick);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    const TaskData& d = back.data;
    EXPECT_EQ(d.versionMajor, 4);
    EXPECT_EQ(d.versionMinor, 3);
    EXPECT_EQ(d.softwareManufacturer, QStringLiteral("Krumenwart"));
    ASSERT_EQ(d.customers.size(), 1);
    EXPECT_EQ(d.customers[0].name, QStringLiteral("Hof Sonnenwiese"));
    ASSERT_EQ(d.farms.size(), 1);
    // "12345 Kleinfeld" from the settings is split into postal code and city.
    EXPECT_EQ(d.farms[0].postalCode, QStringLiteral("12345"));
    EXPECT_EQ(d.farms[0].city, QStringLiteral("Kleinfeld"));
    // The farm refers to the single customer CTR1.
    EXPECT_EQ(d.farms[0].customerRef, QStringLiteral("CTR1"));
    ASSERT_EQ(d.partfields.size(), 2);
    EXPECT_EQ(d.partfields[0].designator, QStringLiteral("1/1 Schlag 1"));
    // Areas are written in m², so 3.5 ha becomes 35,000.
    EXPECT_EQ(d.partfields[0].area, 35000);
    EXPECT_EQ(d.partfields[1].area, 50000);
    EXPECT_TRUE(d.partfields[1].polygons.isEmpty());
    ASSERT_EQ(d.partfields[0].polygons.size(), 1);
    const Polygon& pg = d.partfields[0].polygons[0];
    ASSERT_EQ(pg.rings.size(), 2);
    // The first ring is the outer boundary (type 1) and the second the inner one (type 2).
    EXPECT_EQ(pg.rings[0].type, 1);
    EXPECT_EQ(pg.rings[1].type, 2);
    // Each corner survives the write and the read back within 1e-7 degrees.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(pg.rings[r].points[i].x(), o.polygons[0][r][i].x(), 1e-7);
            EXPECT_NEAR(pg.rings[r].points[i].y(), o.polygons[0][r][i].y(), 1e-7);
        }
    ASSERT_EQ(d.products.size(), 2);
    // Products appear in the order the plans first use them.
    EXPECT_EQ(d.products[0].designator, QStringLiteral("KAS 27"));
    EXPECT_EQ(d.products[1].designator, QStringLiteral("Rindergülle"));
    ASSERT_EQ(d.tasks.size(), 3);
    struct Want {
        const char* pfd;
        int ddi;
        qint64 value;
        int product;
    };
    // By these numbers a setpoint counts 100 per kg/ha and 10,000 per l/ha, so 180 kg/ha gives
    // 18,000.
    const Want want[] = {{"1/1", DdiSetpointMassPerArea, 25000, 0},      // 2.5 dt/ha = 250 kg/ha
                         {"1/1", DdiSetpointVolumePerArea, 200000000, 1}, // 20 m³/ha = 20,000 l/ha
                         {"2/1", DdiSetpointMassPerArea, 18000, 0}};
    for (int i = 0; i < 3; ++i) {
        const Task& t = d.tasks[i];
        EXPECT_EQ(t.status, StatusPlanned);
        EXPECT_EQ(t.defaultZone, 1);
        // Tasks keep plan order, two for field 1 and then one for field 2; each partfield's
        // designator begins with the field key.
        EXPECT_TRUE(d.partfield(t.partfieldRef)->designator.startsWith(QLatin1String(want[i].pfd)));
        ASSERT_EQ(t.zones.size(), 1);
        ASSERT_EQ(t.zones[0].values.size(), 1);
        EXPECT_EQ(t.zones[0].values[0].ddi, want[i].ddi);
        EXPECT_EQ(t.zones[0].values[0].value, want[i].value);
        EXPECT_EQ(t.zones[0].values[0].productRef, d.products[want[i].product].id);
    }
    // The DDI is written as four hex digits.
    EXPECT_TRUE(back.path.size() > 0);
    const QByteArray xml = readFile(stick + QStringLiteral("/TASKDATA/TASKDATA.XML"));
    EXPECT_TRUE(xml.contains("A=\"0006\""));
    // The file starts with the UTF-8 XML declaration.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const qsizetype lsg = xml.indexOf("<LSG");
    ASSERT_GE(lsg, 0);
    // The first point is the outer square's south-west corner. Latitude 52.987654321 - 0.0007 =
    // 52.986954321 goes in C and longitude 9.123456789 - 0.0007 = 9.122756789 in D, written with
    // nine decimals and indented four spaces under its LSG.
    EXPECT_TRUE(xml.mid(lsg).startsWith("<LSG A=\"1\">\n    <PNT A=\"2\" C=\"52.986954321\" D=\"9.122756789\"/>\n"))
        << xml.mid(lsg, 200).toStdString();
    // The outer ring's LSG closes before the inner ring's LSG A="2" opens, both at three spaces.
    EXPECT_TRUE(xml.contains("\"/>\n   </LSG>\n   <LSG A=\"2\">")) << xml.mid(lsg, 600).toStdString();

    // A second export keeps the ids and puts the first TASKDATA aside.
    QString kept;
    // kept receives the folder that the previous TASKDATA was moved into.
    const ExportResult again = RunTaskdataExport(store, data, req, stick, &kept);
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFile::exists(kept + QStringLiteral("/TASKDATA.XML")));
    // Partfield and task ids are taken from the stored id file rather than made anew.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(again.data.partfields[i].id, d.partfields[i].id);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.data.tasks[i].id, d.tasks[i].id);

    // As a zip.
    const QString zip = dir.path() + QStringLiteral("/auftrag.zip");
    // A target ending in .zip is written as a zip, and ReadTaskDataSource reads it back.
    ASSERT_TRUE(RunTaskdataExport(store, data, req, zip).ok);
    const TaskDataSource fromZip = ReadTaskDataSource(zip);
    ASSERT_TRUE(fromZip.ok) << fromZip.error.toStdString();
    EXPECT_EQ(fromZip.data.tasks.size(), 3);
}

TEST_F(TaskdataTest, AnIdOnceGivenIsNeverGivenToAnotherField)
{
    ExportRequest req;
    req.year = kYear;
    req.fields = {{2, 1}};
    const QString out = dir.path() + QStringLiteral("/a.zip");
    // The first export gives field 2/1 an id in the 2026 id file.
    ASSERT_TRUE(RunTaskdataExport(store, data, req, out).ok);
    addYear(kYear + 1);
    req.year = kYear + 1;
    req.fields = {{1, 1}, {2, 1}};
    // The 2027 export covers 1/1 and 2/1, and none of its partfields may carry 2026's id for 2/1,
    // not even 2/1 itself.
    const ExportResult next = RunTaskdataExport(store, data, req, out);
    ASSERT_TRUE(next.ok);
    TaskdataZuordnung first;
    ASSERT_TRUE(first.Load(data, kYear));
    const QString idOf2 = first.Fields().value(QStringLiteral("2/1"));
    ASSERT_FALSE(idOf2.isEmpty());
    for (const Partfield& p : next.data.partfields)
        EXPECT_NE(p.id, idOf2);
    // Even when the year's file loses its entries, the numbers stay taken.
    TaskdataZuordnung later;
    // 2028 has no id file yet, yet a new id for 3/1 still avoids every id handed out in 2026 and
    // 2027.
    ASSERT_TRUE(later.Load(data, kYear + 2));
    const QString fresh = later.FieldId(3, 1);
    for (const Partfield& p : next.data.partfields)
        EXPECT_NE(fresh, p.id);
    EXPECT_NE(fresh, idOf2);
    // A damaged id file stops every export: ids could be handed out twice otherwise.
    writeFile(QDir(data).filePath(TaskdataZuordnung::FileName(kYear)), "{kaputt");
    const ExportResult refused = RunTaskdataExport(store, data, req, dir.path() + QStringLiteral("/b.zip"));
    // The 2027 export is refused with an error naming the damaged file, and writes no zip.
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("TaskdataZuordnung2026.json")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/b.zip")));
}

TEST_F(TaskdataTest, ExportRefusesUnitsATerminalCannotTakeNamingTheRow)
{
    // Row 2 plans 3 of Kalk in eEinh, a unit with no setpoint.
    savePlan(1, {{QStringLiteral("KAS 27"), 2, eDt}, {QStringLiteral("Kalk"), 3, eEinh}});
    ExportRequest req;
    req.year = kYear;
    req.plan = true;
    const QString out = dir.path() + QStringLiteral("/stick");
    const ExportResult r = RunTaskdataExport(store, data, req, out);
    // The whole export fails, naming the field, the row and the unit.
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Schlag 1/1"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("Zeile 2"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("Einh"))) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // Neither the stick nor the id file is written, so a refused export hands out no ids.
    EXPECT_FALSE(QFile::exists(QDir(data).filePath(TaskdataZuordnung::FileName(kYear))));

    const struct {
        double amount;
        int unit;
        int ddi;
        qint64 value;
    } cases[] = {{1, eKg, DdiSetpointMassPerArea, 100}, {1, eT, DdiSetpointMassPerArea, 100000},
                 {1, eL, DdiSetpointVolumePerArea, 10000}, {150, eMl, DdiSetpointVolumePerArea, 1500}};
    // 1 kg/ha gives 100, 1 t/ha gives 100,000, 1 l/ha gives 10,000 and 150 ml/ha gives 1,500.
    for (const auto& c : cases) {
        const auto v = SetpointFor(c.amount, c.unit);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->ddi, c.ddi);
        EXPECT_EQ(v->value, c.value);
    }
    // Hectares, hours, metres and eEinh have no setpoint.
    for (int u : {int(eHa), int(eH), int(eM), int(eEinh)})
        EXPECT_FALSE(SetpointFor(1, u).has_value()) << u;
}

// ---- import ----------------------------------------------------------------------------------------------

// A terminal's completed task on "2/1 Schlag 2": 2,400 kg over 40,000 m² in the binary log.
struct TerminalFiles {
    // The task data XML, the time log header and the binary log of one terminal answer.
    QByteArray taskdata, header, bin;
};
// Builds a terminal answer with two tasks. TSK-1 is completed (G="4") on partfield PFD-4 with the
// given designator and product; its time runs 08:30 to 09:45 and it links the log TLG00001. TSK-2
// is only planned (G="1").
TerminalFiles terminalFiles(const QString& designator = QStringLiteral("2/1 Schlag 2"), const QString& product = QStringLiteral("KAS 27"))
{
    TerminalFiles f;
    f.taskdata = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<ISO11783_TaskData VersionMajor=\"4\" VersionMinor=\"3\" ManagementSoftwareManufacturer=\"X\" "
                                "ManagementSoftwareVersion=\"1\" TaskControllerManufacturer=\"Terminal GmbH\" TaskControllerVersion=\"7.1\" "
                                "DataTransferOrigin=\"2\">\n"
                                "<CTR A=\"CTR1\" B=\"Kunde\"/><FRM A=\"FRM1\" B=\"Hof\" I=\"CTR1\"/>\n"
                                "<PDT A=\"PDT9\" B=\"%2\"/>\n"
                                "<PFD A=\"PFD-4\" C=\"%1\" D=\"50000\"/>\n"
                                "<DVC A=\"DVC1\" B=\"Streuer\"><DET A=\"DET1\" B=\"1\" C=\"1\" E=\"1\"/></DVC>\n"
                                "<TSK A=\"TSK-1\" B=\"Düngung\" E=\"PFD-4\" G=\"4\" H=\"1\">"
                                "<TZN A=\"1\"><PDV A=\"0006\" B=\"60000\" C=\"PDT9\"/></TZN>"
                                "<TIM A=\"2026-04-12T08:30:00\" B=\"2026-04-12T09:45:00\" D=\"4\"/>"
                                "<TLG A=\"TLG00001\"/></TSK>\n"
                                "<TSK A=\"TSK-2\" B=\"Geplant\" G=\"1\"/>\n"
                                "</ISO11783_TaskData>\n")
                     .arg(designator, product)
                     .toUtf8();
    // Index 0 logs DLV 0074, index 1 DLV 0051 and index 2 DLV 0077, all on DET1. PTN declares
    // north and east only, matching the 8-byte positions built by pos below.
    f.header = "<?xml version=\"1.0\"?>\n<TIM A=\"\" D=\"4\"><PTN A=\"\" B=\"\"/>"
               "<DLV A=\"0074\" B=\"\" C=\"DET1\"/><DLV A=\"0051\" B=\"\" C=\"DET1\"/><DLV A=\"0077\" B=\"\" C=\"DET1\"/></TIM>";
    TimeLogWriter w;
    const QDateTime t0(QDate(2026, 4, 12), QTime(8, 30));
    auto pos = [](double lat, double lon) {
        QByteArray b;
        for (qint32 v : {qint32(std::lround(lat * 1e7)), qint32(std::lround(lon * 1e7))})
            for (int i = 0; i < 4; ++i)
                b.append(char((quint32(v) >> (8 * i)) & 0xff));
        return b;
    };
    // 41 records one minute apart run from 08:30 to 09:10, moving north 1e-5 degrees per minute
    // along longitude 9.0. At the last record index 0 reads 40,000 (4 ha) and indices 1 and 2 read
    // 2,400.
    for (int i = 0; i <= 40; ++i)
        w.add(t0.addSecs(i * 60), {{0, i * 1000}, {1, i * 60}, {2, i * 60}}, pos(52.0 + i * 1e-5, 9.0));
    f.bin = w.bytes;
    return f;
}

// Lays the three files out under TASKDATA/ in a stick folder.
void writeTerminal(const QString& stick, const TerminalFiles& f)
{
    writeFile(stick + QStringLiteral("/TASKDATA/TASKDATA.XML"), f.taskdata);
    writeFile(stick + QStringLiteral("/TASKDATA/TLG00001.XML"), f.header);
    writeFile(stick + QStringLiteral("/TASKDATA/tlg00001.bin"), f.bin);   // letter case as some sticks have it
}

TEST_F(TaskdataTest, ImportBooksTheTerminalsWorkOnceOnTheRightField)
{
    const QString stick = dir.path() + QStringLiteral("/stick");
    writeTerminal(stick, terminalFiles());
    // The importer works from the in-memory store, the data folder and the master lists.
    const TaskdataImport imp(store, data, lists);
    ImportPreview p = imp.Read(stick);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    // The source joins the terminal's manufacturer and version.
    EXPECT_EQ(p.source, QStringLiteral("Terminal GmbH 7.1"));
    ASSERT_EQ(p.rows.size(), 2u);
    const ImportRow& r = p.rows[0];
    EXPECT_EQ(r.taskId, QStringLiteral("TSK-1"));
    // Matched by designator, because "2/1 Schlag 2" names field 2/1 together with its name.
    EXPECT_EQ(r.match, FieldMatch::Designator);
    EXPECT_EQ(r.fieldKey(), QStringLiteral("2/1"));
    EXPECT_EQ(r.year, kYear);
    // Kind 1 because KAS 27 is in the fertiliser list; a crop protection product gives kind 4
    // further down.
    EXPECT_EQ(r.art, 1);
    EXPECT_EQ(r.date, QDate(2026, 4, 12));
    EXPECT_DOUBLE_EQ(r.amount, 2400);
    EXPECT_EQ(r.unit, int(eKg));
    EXPECT_DOUBLE_EQ(r.areaHa, 4);
    // 2,400 kg over 4 ha.
    EXPECT_DOUBLE_EQ(r.perHa, 600);
    EXPECT_TRUE(r.selected);
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_FALSE(p.rows[1].selected);   // the planned task has nothing to book
    EXPECT_FALSE(p.rows[1].problem.isEmpty());

    const BookingResult b = BookTaskdataImport(store, data, lists, p);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(b.booked, 1);
    EXPECT_TRUE(b.warning.isEmpty());
    // Only field 2/1 receives an operation.
    EXPECT_EQ(operations(1), 0);
    ASSERT_EQ(operations(2), 1);

    // What the year files hold after loading them again.
    tGesamt_Schlagdaten reread;
    reread.setDataDir(data);
    reread.LoadAll();
    const TOSchlaege* y = reread.GetYear(kYear);
    const toArb* op = y->at(y->FindIndex(2, 1))->Arbeiten[0];
    EXPECT_EQ(op->Art(), aGRD);
    EXPECT_TRUE(op->Belegt());
    EXPECT_EQ(op->Bezeichnung(), QStringLiteral("KAS 27"));
    EXPECT_DOUBLE_EQ(op->Menge(), 600);
    EXPECT_EQ(op->Einh(), eKg);
    EXPECT_DOUBLE_EQ(op->Preis(), 32.5);          // copied from the master entry
    EXPECT_EQ(op->PEinh(), eDt);
    EXPECT_DOUBLE_EQ(op->Naehrstoffe(0), 0.27);
    EXPECT_TRUE(op->Teilflaeche());
    // The worked 4 ha is booked as a part area of the field's 5 ha.
    EXPECT_DOUBLE_EQ(op->TFGroesse(), 4);
    EXPECT_EQ(DoubleToDate(op->Datum()), QDate(2026, 4, 12));
    // 40 minutes is the span from the first to the last logged record, 08:30 to 09:10, not the 75
    // minutes of the task's time element.
    EXPECT_EQ(op->Stunden(), 0);
    EXPECT_EQ(op->Minuten(), 40);

    // A second import offers the task as booked and books nothing.
    const QByteArray before = readFile(QDir(data).filePath(QStringLiteral("Arbeiten2026.dat")));
    // The second read finds the booking already made and unticks the row.
    ImportPreview again = imp.Read(stick);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.rows[0].booked);
    EXPECT_FALSE(again.rows[0].selected);
    again.rows[0].selected = true;   // ticked by hand: still not booked twice
    // Booking skips the row even when ticked by hand, leaving the operations file byte for byte
    // the same.
    const BookingResult b2 = BookTaskdataImport(store, data, lists, again);
    EXPECT_TRUE(b2.ok);
    EXPECT_EQ(b2.booked, 0);
    EXPECT_EQ(operations(2), 1);
    EXPECT_EQ(readFile(QDir(data).filePath(QStringLiteral("Arbeiten2026.dat"))), before);
}

TEST_F(TaskdataTest, ACutLogIsRefusedAndNothingIsBooked)
{
    const QString stick = dir.path() + QStringLiteral("/stick");
    TerminalFiles f = terminalFiles();
    // Removes the last 3 bytes, so the final record is incomplete.
    f.bin.chop(3);
    writeTerminal(stick, f);
    const QByteArray before = readFile(QDir(data).filePath(QStringLiteral("Arbeiten2026.dat")));
    ImportPreview p = TaskdataImport(store, data, lists).Read(stick);
    EXPECT_FALSE(p.ok);
    // The error names the log TLG00001.BIN although the file on disk has a lower-case name.
    EXPECT_TRUE(p.error.contains(QStringLiteral("TLG00001.BIN"))) << p.error.toStdString();
    EXPECT_TRUE(p.rows.empty());
    // Passing the failed preview to booking books nothing and leaves the file unchanged.
    const BookingResult b = BookTaskdataImport(store, data, lists, p);
    EXPECT_EQ(b.booked, 0);
    EXPECT_EQ(operations(2), 0);
    EXPECT_EQ(readFile(QDir(data).filePath(QStringLiteral("Arbeiten2026.dat"))), before);
}

TEST_F(TaskdataTest, ImportMatchesByOurIdsByBoundaryOrLeavesTheFieldOpen)
{
    // Our own export's ids name field 3, whatever the terminal made of the designator.
    ExportRequest req;
    req.year = kYear;
    // With no fields listed, the export covers all three fields, so the id file also holds an id
    // for 3/1.
    ASSERT_TRUE(RunTaskdataExport(store, data, req, dir.path() + QStringLiteral("/x.zip")).ok);
    TaskdataZuordnung ids;
    ASSERT_TRUE(ids.Load(data, kYear));
    const QString pfd3 = ids.Fields().value(QStringLiteral("3/1"));

    struct Case {
        const char* what;
        QString designator;
        bool withBoundaries;
        FieldMatch match;
        QString field;
    };
    // "schlag 3" matches field 3's name whatever the letter case. "2/1 Fremd" names 2/1 but with a
    // name that is not that field's, so it matches nothing.
    const Case cases[] = {{"unknown designator, no boundaries", QStringLiteral("Acker am Wald"), false, FieldMatch::None, QString()},
                          {"field name as designator", QStringLiteral("schlag 3"), false, FieldMatch::Designator, QStringLiteral("3/1")},
                          {"logged positions inside field 1", QStringLiteral("Acker am Wald"), true, FieldMatch::Boundary, QStringLiteral("1/1")},
                          {"designator with another name", QStringLiteral("2/1 Fremd"), false, FieldMatch::None, QString()}};
    for (const Case& c : cases) {
        // Each case gets its own stick folder named after it.
        const QString stick = dir.path() + QStringLiteral("/c_") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        writeTerminal(stick, terminalFiles(c.designator));
        BoundaryLoader loader;
        if (c.withBoundaries)
            loader = [](int) {
                FieldOutline near, far;
                near.schlagNr = 1;
                near.teil = 1;
                near.polygons = {{square(9.0, 52.0002, 0.001)}};
                far.schlagNr = 2;
                far.teil = 1;
                far.polygons = {{square(9.1, 52.1)}};
                return QList<FieldOutline>{far, near};
            };
        const ImportPreview p = TaskdataImport(store, data, lists, loader).Read(stick);
        ASSERT_TRUE(p.ok) << c.what;
        EXPECT_EQ(p.rows[0].match, c.match) << c.what;
        EXPECT_EQ(p.rows[0].fieldKey(), c.field) << c.what;
        // A row is ticked only when some field was matched.
        EXPECT_EQ(p.rows[0].selected, c.match != FieldMatch::None) << c.what;
    }

    TerminalFiles f = terminalFiles(QStringLiteral("Irgendwas"));
    // Replaces the terminal's partfield id with the one our export gave 3/1; the designator
    // "Irgendwas" names no field.
    f.taskdata.replace("PFD-4", pfd3.toUtf8());
    const QString stick = dir.path() + QStringLiteral("/ours");
    writeTerminal(stick, f);
    const TaskdataImport imp(store, data, lists);
    ImportPreview p = imp.Read(stick);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.rows[0].match, FieldMatch::Ids);
    EXPECT_EQ(p.rows[0].fieldKey(), QStringLiteral("3/1"));

    // Chosen by hand; a product chosen by hand from another list changes the kind.
    QString error;
    // Field 9 does not exist, so the choice is refused with a message.
    EXPECT_FALSE(imp.ChooseField(p.rows[0], 9, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(imp.ChooseField(p.rows[0], 1, 1, &error));
    // A successful choice turns the match into Chosen.
    EXPECT_EQ(p.rows[0].match, FieldMatch::Chosen);
    EXPECT_FALSE(imp.ChooseProduct(p.rows[0], QStringLiteral("Unbekannt"), &error));
    // The product is found whatever the letter case, and since it is in the crop protection list
    // the kind becomes 4.
    ASSERT_TRUE(imp.ChooseProduct(p.rows[0], QStringLiteral("herbizid x"), &error));
    EXPECT_EQ(p.rows[0].art, 4);
    EXPECT_EQ(p.rows[0].unit, int(eKg));   // mass logged, the entry is in litres: booked in kg
    const BookingResult b = BookTaskdataImport(store, data, lists, p);
    ASSERT_TRUE(b.ok);
    // Booked on field 1/1 as crop protection, with the approval number copied from the list.
    ASSERT_EQ(operations(1), 1);
    const TOSchlaege* y = store.GetYear(kYear);
    const toArb* op = y->at(y->FindIndex(1, 1))->Arbeiten[0];
    EXPECT_EQ(op->Art(), aPFS);
    EXPECT_EQ(op->ZulassungsNr(), QStringLiteral("012345-00"));
}

TEST_F(TaskdataTest, ImportReadsTotalsFromTimesAndAZipAndRefusesAnOpenField)
{
    TerminalFiles f = terminalFiles(QStringLiteral("2/1 Schlag 2"), QStringLiteral("Rindergülle"));
    // Totals in the task's time: 30,000 l over 1.5 ha; the log's mass is not used for this product.
    f.taskdata.replace("<TIM A=\"2026-04-12T08:30:00\" B=\"2026-04-12T09:45:00\" D=\"4\"/>",
                       "<TIM A=\"2026-04-13T10:00:00\" D=\"1\"/><TIM A=\"2026-04-12T08:30:00\" D=\"4\">"
                       "<DLV A=\"0050\" B=\"30000\" C=\"DET1\"/><DLV A=\"0074\" B=\"15000\" C=\"DET1\"/></TIM>");
    // Without the log reference, totals come only from the time elements. The first TIM (D="1")
    // carries no totals and a later date. The D="4" TIM gives 30,000 for DDI 0050 and 15,000 m²,
    // that is 1.5 ha.
    f.taskdata.replace("<TLG A=\"TLG00001\"/>", "");
    const QString zip = dir.path() + QStringLiteral("/terminal.zip");
    // The zip holds the file one folder deeper, under stick/TASKDATA/, and it is still found.
    writeFile(zip, ZipBytes({{QStringLiteral("stick/TASKDATA/TASKDATA.XML"), f.taskdata}}));
    ImportPreview p = TaskdataImport(store, data, lists).Read(zip);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    const ImportRow& r = p.rows[0];
    // The date comes from the D="4" element, 12 April, not from the D="1" element's 13 April.
    EXPECT_EQ(r.date, QDate(2026, 4, 12));
    EXPECT_EQ(r.unit, int(eM3));   // the entry's unit
    // 30,000 l is booked as 30 m³, which is 20 per ha over 1.5 ha.
    EXPECT_DOUBLE_EQ(r.amount, 30);
    EXPECT_DOUBLE_EQ(r.perHa, 20);
    ASSERT_TRUE(r.selected) << r.problem.toStdString();

    // The callback tells booking which fields are open for editing. Field 2/1 of 2026 is reported
    // open, so booking is refused with a message and nothing is written.
    const BookingResult refused = BookTaskdataImport(store, data, lists, p, [](int y, int nr, int teil) {
        return y == kYear && nr == 2 && teil == 1;
    });
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("Eingabefenster")));
    EXPECT_EQ(operations(2), 0);
    // Without that callback the same preview books its one row.
    const BookingResult ok = BookTaskdataImport(store, data, lists, p);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.booked, 1);
}

TEST_F(TaskdataTest, TheBackupCarriesTheIdFile)
{
    ExportRequest req;
    req.year = kYear;
    // The export creates the year's id file in the data folder.
    ASSERT_TRUE(RunTaskdataExport(store, data, req, dir.path() + QStringLiteral("/x.zip")).ok);
    const QString backup = dir.path() + QStringLiteral("/sicherung");
    QDir().mkpath(backup);
    Datensicherung ds(data, data);
    ds.setSicherungspfad(backup);
    ds.BuildFileList();
    // The id file must be in the backup list and marked, so a restored folder keeps the ids
    // already handed out.
    const auto it = std::find_if(ds.Dateien.begin(), ds.Dateien.end(), [](const SicherungsDatei& d) {
        return d.Name == TaskdataZuordnung::FileName(kYear);
    });
    ASSERT_NE(it, ds.Dateien.end());
    EXPECT_TRUE(it->Markiert);
}

} // namespace
