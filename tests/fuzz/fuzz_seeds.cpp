// Writes the seed corpus of every fuzz target: valid files made by the program's own writers from the demo
// farm and its master data, so that each target starts past the file checks and fuzzes the record parsing.
//   fuzz_seeds OUTDIR      (one folder per target below OUTDIR)

#include "core/base/bytes.h"
#include "core/base/log.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/fertiliser/dv_dat.h"
#include "core/isoxml/taskdata.h"
#include "core/isoxml/time_log.h"
#include "core/lists/demo_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/management/crop_plan.h"
#include "core/management/harvest_store.h"
#include "core/management/psm_stock.h"
#include "core/store/demo_farm.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace kw;

namespace {

// Set once in main from the command line; every seed path is built below it.
QString outDir;
// Counts the files written, for the closing message.
int written = 0;

// Writes one corpus file to outDir/target/name. If the file cannot be opened, or not all of its
// bytes are written, the program exits with status 1 before the success message.
void seed(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString dir = outDir + QLatin1Char('/') + QLatin1String(target);
    // mkpath also succeeds when the folder already exists, so calling it for every seed is
    // harmless.
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "%s nicht geschrieben\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    ++written;
}

// These lengths are read back by load_year_fuzz as four little-endian bytes.
QByteArray u32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    setU32(Bytes(reinterpret_cast<std::uint8_t*>(b.data()), 4), 0, v);
    return b;
}

// Concatenates the record bytes of at most max entries. Because n is compared before it is
// incremented, max 3 over five entries appends entries 0 to 2 and stops at the fourth.
template <class Rec>
QByteArray recordsOf(const Rec& list, int max)
{
    QByteArray out;
    int n = 0;
    for (const auto& r : list) {
        if (n++ == max)
            break;
        out += r->toByteArray();
    }
    return out;
}

// The framing of load_year_fuzz: a flag byte (even: current format), the lengths of the fields and the
// operations file, then the three files.
QByteArray yearInput(const YearFileBytes& y)
{
    // The flag byte 0 is even and selects the current format; only the fields and operations files
    // get a length, because the parcels file takes whatever follows.
    return QByteArray(1, '\0') + u32(std::uint32_t(y.fields.size())) + u32(std::uint32_t(y.operations.size())) + y.fields
        + y.operations + y.parcels;
}

// Years of one and of three fields of each demo year: whole demo years would make every input hundreds of
// kilobytes long and the target slow to mutate.
void yearSeeds()
{
    // Each demo year gives two seeds, one with a single field and one with three.
    for (int year = kDemoFirstYear; year <= kDemoLastYear; ++year)
        for (int keep : {1, 3}) {
            // A fresh demo store is needed for each seed because Take removes fields from the demo
            // year.
            tGesamt_Schlagdaten store;
            FillDemoFarm(store);
            TOSchlaege* demo = store.GetYear(year);
            // Years that the demo farm does not fill give no seed.
            if (!demo)
                continue;
            TOSchlaege small;
            small.Jahr = year;
            // The loop also stops early when the demo year holds fewer fields than keep.
            for (int i = 0; i < keep && demo->Count() > 0; ++i)
                small.Add(demo->Take(0));
            seed("load_year_fuzz", QStringLiteral("jahr%1_%2").arg(year).arg(keep), yearInput(YearFileContents(small)));
        }
}

// Seeds the record targets from the first demo year: at most six fields, their operations and
// their parcel shares.
void recordSeeds(tGesamt_Schlagdaten& store)
{
    const TOSchlaege* y = store.GetYear(kDemoFirstYear);
    int i = 0;
    for (const auto& f : *y) {
        if (i == 6)
            break;
        seed("field_record_fuzz", QStringLiteral("schlag%1").arg(i), f->toByteArray());
        // A field without operations gives no operation seed and no contribution-margin seed.
        if (f->Arbeiten.Count() > 0) {
            seed("operation_fuzz", QStringLiteral("arbeiten%1").arg(i), recordsOf(f->Arbeiten, 3));
            // The leading byte is the area times seven, capped at 255, which is the inverse of the
            // division by 7 in db_berechnung_fuzz. For example, 5.5 ha gives 38.5, stored as 38,
            // which reads back as about 5.43 ha. Areas above about 36.4 ha saturate at the cap.
            seed("db_berechnung_fuzz", QStringLiteral("arbeiten%1").arg(i),
                 QByteArray(1, char(std::min(255.0, f->Flaeche() * 7))) + recordsOf(f->Arbeiten, 8));
        }
        int k = 0;
        // Each parcel share becomes its own seed, numbered by k within its field.
        for (const auto& s : f->Fluren)
            seed("parcel_share_fuzz", QStringLiteral("flur%1_%2").arg(i).arg(k++), s->toByteArray());
        ++i;
    }
}

void listSeeds()
{
    THilfslisten h;
    FillDemoHilfslisten(h);
    const auto lists = h.Lists();
    // lists_file_fuzz picks list data[0] % 7, so the leading byte i sends the file back to the
    // list it came from as long as i is below seven.
    for (std::size_t i = 0; i < lists.size(); ++i)
        seed("lists_file_fuzz", lists[i]->FileName(), QByteArray(1, char(i)) + lists[i]->ToFileBytes());
    // lists_file_fuzz hands every input to Anwender.LoadFromBytes as well, so this seed only needs
    // some flag byte in front.
    seed("lists_file_fuzz", QStringLiteral("Anwender"), QByteArray(1, '\0') + h.Anwender.ToBytes());

    // Records of the previous generation in their layout: the shared base fields of every kind, a lessor.
    for (int art : {0, 1, 2, 3, 4, 5}) {
        QByteArray r(512, '\0');
        const Bytes b(reinterpret_cast<std::uint8_t*>(r.data()), 512);
        setU8(b, 4, std::uint8_t(art));
        setShortString(b, 25, 21, QStringLiteral("Eintrag %1").arg(art));
        setU8(b, 47, 1);
        setReal48(b, 48, 38.5);
        setU8(b, 54, 1);
        setU8(b, 55, 2);
        setShortString(b, 56, 15, QStringLiteral("Streuer"));
        setShortString(b, 72, 10, QStringLiteral("Deutz"));
        setReal48(b, 83, 12.0);
        setReal48(b, 89, 8.5);
        setReal48(b, 95, 25.25);
        seed("lists_old_fuzz", QStringLiteral("alt%1").arg(art), r);
    }
    // The lessor record is 175 bytes long and is filled at fixed offsets with text and single
    // bytes.
    QByteArray v(175, '\0');
    const Bytes b(reinterpret_cast<std::uint8_t*>(v.data()), 175);
    setShortString(b, 0, 25, QString::fromUtf8("Müller"));
    setShortString(b, 26, 15, QStringLiteral("Heinrich"));
    setShortString(b, 74, 20, QStringLiteral("Edemissen"));
    setU8(b, 125, 4);
    setU8(b, 126, 1);
    setU8(b, 127, 10);
    setU8(b, 130, 30);
    setU8(b, 131, 9);
    setShortString(b, 164, 10, QStringLiteral("1234567"));
    seed("lists_old_fuzz", QStringLiteral("verpaechter"), v);
}

void fertiliserSeeds(tGesamt_Schlagdaten& store)
{
    THilfslisten h;
    FillDemoHilfslisten(h);
    // askContinue always answers yes and warn discards its message, so the requirement calculation
    // runs to the end without stopping.
    BedarfPrompts quiet;
    quiet.askContinue = [](const QString&) { return true; };
    quiet.warn = [](const QString&) {};
    for (int year = kDemoFirstYear; year <= kDemoLastYear; ++year) {
        // A year that yields no rows gives no seed, while "leer" below still provides the file
        // with zero rows.
        const BedarfBerechnung b = BerechneBedarf(store, year, h.Fruechte, nullptr, quiet);
        if (!b.rows.empty())
            seed("duenge_bedarf_fuzz", QStringLiteral("bedarf%1").arg(year), BedarfFileBytes(b.rows));
    }
    seed("duenge_bedarf_fuzz", QStringLiteral("leer"), BedarfFileBytes({}));

    // Plans accumulate, so plan0 holds one record, plan1 two and plan2 three.
    std::vector<TDuengePlanRecord> plans;
    int nr = 0;
    for (const auto& f : *store.GetYear(kDemoLastYear)) {
        if (nr == 3)
            break;
        TDuengePlanRecord p;
        p.setSchlagNr(f->SchlagNr());
        p.setTeil(f->Teil());
        p.setErntejahr(kDemoLastYear);
        p.setAnfangsjahr(kDemoLastYear - 1);
        p.setFrucht(f->AnbauFrucht());
        p.setErtragserwartung(80);
        p.setKorrBodenart(nr % 2 == 0);
        for (int i = 0; i < 10; ++i)
            p.setFruchtBedarf(i, 10.0 * (i + 1));
        p.setZuschlagLeicht(20);
        // The year is stored as its offset from 1900, for example 2024 gives 124, which fits the
        // byte.
        p.setNminDatum(PackedDate{1, 3, std::uint8_t(kDemoLastYear - 1900), 0}.toU32());
        p.setNminWert(35);
        // Plan nr gets nr + 1 lines: the first is KAS and the others Rindergülle, and each line
        // takes its index as Einh and PEinh.
        for (int z = 0; z <= nr; ++z) {
            TPlanZeileRecord line;
            line.setName(z == 0 ? QStringLiteral("KAS") : QStringLiteral("Rindergülle"));
            line.setFlaeche(f->Flaeche());
            line.setEinh(z);
            line.setPEinh(z);
            line.setMenge(2.5 * (z + 1));
            line.setDichte(1);
            line.setPreis(30);
            for (int g = 0; g < 10; ++g)
                line.setGehalt(g, 0.5 * g);
            p.setZeile(z, line);
        }
        plans.push_back(p);
        seed("duenge_plan_fuzz", QStringLiteral("plan%1").arg(nr), PlanFileBytes(plans));
        ++nr;
    }
    // The trailing bytes "Rest" form the unread tail that duenge_plan_fuzz must write back
    // unchanged.
    seed("duenge_plan_fuzz", QStringLiteral("mit_rest"), PlanFileBytes(plans, QByteArray("Rest")));

    // Farm balance of a period and the excretion table.
    DVBilanzDatei d;
    d.Datum = 45000;
    d.StartMonat = 7;
    d.Jahr = kDemoFirstYear;
    d.Flaeche = 120.5;
    DVListe tiere;
    // Every third saved list gets one record, and each of those steps also adds one animal to the
    // excretion table.
    for (int l = 0; l < kDVSavedLists; l += 3) {
        DVDat r;
        r.setKategorie(l);
        r.setName(QStringLiteral("Posten %1").arg(l));
        r.setN(3.5 + l);
        r.setP2O5(1.5);
        r.setK2O(4.5);
        r.setMenge(100 + l);
        r.setEinh(l % 4);
        r.setDichte(1);
        d.Listen[std::size_t(l)].push_back(r);
        DVDat t;
        t.setName(QStringLiteral("Milchkuh %1").arg(l));
        t.setZuordnung(l % 4);
        t.setN(110);
        t.setP2O5(40);
        t.setK2O(150);
        t.setAnfang(std::uint16_t(20 + l));
        t.setTiere(std::uint16_t(30 + l));
        t.setGewichtAnfang(550);
        t.setGewichtEnde(650);
        tiere.push_back(t);
    }
    // The odd flag byte 1 sends this input to the balance reader in balance_files_fuzz; the 0 in
    // front of the excretion table sends it to the other reader.
    seed("balance_files_fuzz", QStringLiteral("bilanz"), QByteArray(1, '\1') + DVBilanzToBytes(d));
    seed("balance_files_fuzz", QStringLiteral("tiere"), QByteArray(1, '\0') + TierausscheidungToBytes(tiere));
}

void managementSeeds(tGesamt_Schlagdaten& store)
{
    // Rotation plans of two plan years, and one loaded two years later (shifted columns).
    for (int year : {kDemoLastYear - 1, kDemoLastYear}) {
        // Each plan year is built from the same store by a model of its own.
        TAnbauplanModel m(store);
        m.Aufbauen(year);
        seed("management_files_fuzz", QStringLiteral("anbauplan%1").arg(year), m.PlanBytes());
    }
    {
        TAnbauplanModel m(store);
        m.Aufbauen(kDemoLastYear);
        // Keeps only the first 6 + 2 * toAnbau::Size bytes, giving a short plan input.
        QByteArray small = m.PlanBytes().left(6 + 2 * qsizetype(toAnbau::Size));
        seed("management_files_fuzz", QStringLiteral("anbauplan_klein"), small);
    }
    // The older 497-byte format: a header with the base year and two fields.
    QByteArray legacy(497 * 3, '\0');
    // Returns a view of the i-th 497-byte slice of legacy.
    auto rec = [&legacy](int i) { return Bytes(reinterpret_cast<std::uint8_t*>(legacy.data()) + i * 497, 497); };
    setI16(rec(0), 21, std::int16_t(kDemoLastYear - 1));
    for (int i = 1; i <= 2; ++i) {
        setShortString(rec(i), 0, 20, QStringLiteral("Altschlag %1").arg(i));
        setI16(rec(i), 21, std::int16_t(90 + i));
        setI16(rec(i), 23, std::int16_t(90 + i));
        setI16(rec(i), 25, 1);
        setReal48(rec(i), 27, 2.5 * i);
        // Sixteen columns of 29 bytes each start at offset 33. Column 15 starts at 468 and ends at
        // 497, exactly filling the record. Each pair of columns shares a year (c / 2), with Weizen
        // in the even columns and Senf in the odd ones.
        for (int c = 0; c < 16; ++c) {
            const std::size_t o = 33 + std::size_t(c) * 29;
            setI16(rec(i), o, std::int16_t(kDemoLastYear - 5 + c / 2));
            setF32(rec(i), o + 4, float(2.5 * i));
            setShortString(rec(i), o + 8, 20, c % 2 == 0 ? QStringLiteral("Weizen") : QStringLiteral("Senf"));
        }
    }
    seed("management_files_fuzz", QStringLiteral("anbauplan_format4"), legacy);

    // Harvest storage: two stores with aeration and checks.
    std::vector<tLagerRecord> lager;
    // Store i gets i + 1 aeration and check entries, and only the second store is marked as
    // drying.
    for (int i = 0; i < 2; ++i) {
        tLagerRecord r;
        r.setJahr(std::int16_t(kDemoLastYear));
        r.setFrucht(QStringLiteral("Winterweizen"));
        r.setLager(i == 0 ? QStringLiteral("Halle 1") : QStringLiteral("Silo"));
        r.setVorher(QStringLiteral("Raps"));
        r.setReinigung(QStringLiteral("gefegt"));
        r.setReinigungDatum(PackedDate{20, 7, std::uint8_t(kDemoLastYear - 1900), 0});
        r.setTrocknung(i == 1);
        for (int k = 0; k <= i; ++k) {
            LagerBelueftung e;
            e.Datum = PackedDate{std::uint8_t(1 + k), 8, std::uint8_t(kDemoLastYear - 1900), 0};
            e.Massnahme = QStringLiteral("Belüften");
            e.Menge = 12 + k;
            e.Einh = 1;
            r.setBelueftung(k, e);
            LagerUeberwachung u;
            u.Datum = e.Datum;
            u.Temperatur = 14.5;
            u.Bemerkung = QStringLiteral("trocken");
            u.Pruefer = QStringLiteral("Hansen");
            r.setUeberwachung(k, u);
        }
        lager.push_back(r);
    }
    seed("management_files_fuzz", QStringLiteral("lager"), LagerFileBytes(lager));

    // Plant protection purchases.
    toPFSListe journal;
    // Three purchases 30 apart in Datum; only the last one is marked as IstBestand.
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<TPFSItem>();
        item->setDatum(45000 + i * 30);
        item->setMittel(i == 0 ? QStringLiteral("Atlantis Flex") : QStringLiteral("Folicur"));
        item->setZugang(5 + i);
        item->setZugangEinh(std::uint8_t(i));
        item->setPEinh(std::uint8_t(i));
        item->setDichte(1);
        item->setIstBestand(i == 2);
        journal.Add(std::move(item));
    }
    seed("management_files_fuzz", QStringLiteral("psm_einkauf"), PsmFileBytes(journal));
}

// Task data: TASKDATA.XML of two fields with a boundary and a planned task, a time-log header with its
// records, each behind its length as the target splits them.
void taskdataSeeds()
{
    using namespace kw::isoxml;
    // Places the XML's length in front of it as two bytes, low byte first, so a 300-byte XML gives
    // 0x2C then 0x01, followed by the XML and then the binary part.
    auto framed = [](const QByteArray& xml, const QByteArray& bin) {
        QByteArray b;
        b.append(char(xml.size() & 0xff));
        b.append(char((xml.size() >> 8) & 0xff));
        return b + xml + bin;
    };
    TaskData d;
    d.softwareManufacturer = QStringLiteral("Krumenwart");
    d.customers.append({QStringLiteral("CTR1"), QStringLiteral("Hof")});
    d.farms.append({QStringLiteral("FRM1"), QStringLiteral("Hof"), QStringLiteral("Weg 1"), QStringLiteral("12345"), QStringLiteral("Dorf"), QStringLiteral("CTR1")});
    d.products.append({QStringLiteral("PDT1"), QStringLiteral("KAS 27")});
    for (int i = 1; i <= 2; ++i) {
        Partfield p;
        p.id = QStringLiteral("PFD%1").arg(i);
        p.designator = QStringLiteral("%1/1 Schlag").arg(i);
        p.area = 35000 * i;
        // Only the first partfield gets a boundary polygon; the second has just its area.
        if (i == 1)
            p.polygons.append({1, {{1, {{9.0, 52.0}, {9.001, 52.0}, {9.001, 52.001}, {9.0, 52.001}}}}});
        d.partfields.append(p);
    }
    Task t;
    t.id = QStringLiteral("TSK1");
    t.partfieldRef = QStringLiteral("PFD1");
    t.status = 4;
    t.defaultZone = 1;
    t.zones.append({1, QString(), {{DdiSetpointMassPerArea, 25000, QStringLiteral("PDT1")}}});
    t.times.append({QDateTime(QDate(2026, 4, 12), QTime(8, 0)), QDateTime(), 4, {{DdiTotalArea, 40000, QStringLiteral("DET1")}}});
    t.timeLogs << QStringLiteral("TLG00001");
    d.tasks.append(t);
    seed("taskdata_fuzz", QStringLiteral("taskdata"), framed(TaskDataXml(d), QByteArray()));
    const QByteArray header = "<TIM A=\"\" D=\"4\"><PTN A=\"\" B=\"\" D=\"\"/><DLV A=\"0074\" B=\"\" C=\"DET1\"/>"
                              "<DLV A=\"0051\" B=\"\" C=\"DET1\"/></TIM>";
    TimeLogWriter w;
    // Four time-log records one minute apart, each with two values and nine bytes all set to i.
    for (int i = 0; i < 4; ++i)
        w.add(QDateTime(QDate(2026, 4, 12), QTime(8, i)), {{0, 1000 * i}, {1, 60 * i}}, QByteArray(9, char(i)));
    seed("taskdata_fuzz", QStringLiteral("zeitprotokoll"), framed(header, w.bytes));
}

// Discards every log line while the seeds are built.
void quietLog(const QString&, const QString&) {}

} // namespace

// Expects exactly one argument, the output folder, and returns 2 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: fuzz_seeds ZIELORDNER\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    // The temporary log folder lives until main returns and is removed afterwards.
    QTemporaryDir logDir;
    setLogBaseDir(logDir.path());
    logConfig().LogLevel = 0;
    setLogSink(&quietLog);

    // One demo store serves the record, fertiliser and management seeds; listSeeds and yearSeeds
    // build their own data.
    tGesamt_Schlagdaten store;
    FillDemoFarm(store);
    recordSeeds(store);
    fertiliserSeeds(store);
    managementSeeds(store);
    listSeeds();
    yearSeeds();
    taskdataSeeds();
    std::printf("%d Startdateien in %s\n", written, argv[1]);
    return 0;
}
