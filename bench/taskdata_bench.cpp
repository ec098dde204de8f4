// Task data for terminals: the export of 2,000 fields with boundaries of 200 points each (building the data
// and writing TASKDATA.XML to a folder), and reading a time log of 1,000,000 records. Each stands next to
// the plain handling of the same bytes (writing the file; summing the log's bytes).
// Goals: the export within 1 s, the time log within 1 s.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/file_io.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/isoxml/taskdata_export.h"
#include "core/isoxml/taskdata_files.h"
#include "core/isoxml/taskdata_ids.h"
#include "core/isoxml/time_log.h"
#include "core/store/multi_year_store.h"
#include "support/offscreen_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace kw;
using namespace kw::isoxml;

// The harvest year shared by the store, the plan records and the export request.
constexpr int kYear = 2026;
constexpr int kFields = 2000;
constexpr int kPoints = 200;

// Built once: a farm of kFields fields in a temporary folder, made of the year store, one
// elliptical boundary per field, and a plan file with three rows per field, plus the export
// request for that year with the plan included.
struct Farm {
    QTemporaryDir dir;
    tGesamt_Schlagdaten store;
    ExportRequest request;

    Farm()
    {
        // Points logging at the temporary folder, sets the log level to 0 and turns backups off
        // before anything is stored.
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Bak = false;
        programSettings().BetriebName = QStringLiteral("Großbetrieb");
        store.setDataDir(dir.path());
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = kYear;
        y->setDataDir(dir.path());
        TOSchlaege* j = store.AddYear(std::move(y));
        std::vector<TDuengePlanRecord> plans;
        for (int i = 0; i < kFields; ++i) {
            auto f = std::make_unique<TSchlag5>(i + 1, kYear, 1);
            f->setName(QStringLiteral("Schlag %1").arg(i + 1));
            f->setFlaeche(2 + i % 17);
            j->Add(std::move(f));
            FieldOutline o;
            o.schlagNr = i + 1;
            o.teil = 1;
            QList<QPointF> ring;
            // Fields sit on a grid of 50 columns by 40 rows, 0.01 degrees apart. Each outline is
            // an ellipse with radii of 0.003 by 0.002 degrees, so neighbouring outlines never
            // touch (0.006 < 0.01).
            const double lon = 9 + (i % 50) * 0.01, lat = 52 + (i / 50) * 0.01;
            for (int p = 0; p < kPoints; ++p) {
                const double a = 2 * M_PI * p / kPoints;
                ring.append(QPointF(lon + 0.003 * std::cos(a), lat + 0.002 * std::sin(a)));
            }
            o.polygons = {{ring}};
            request.boundaries.append(o);
            TDuengePlanRecord plan;
            plan.setSchlagNr(i + 1);
            plan.setTeil(1);
            plan.setErntejahr(kYear);
            for (int z = 0; z < 3; ++z) {
                TPlanZeileRecord row;
                row.setName(z == 0 ? QStringLiteral("KAS 27") : z == 1 ? QStringLiteral("ASS") : QStringLiteral("Rindergülle"));
                row.setMenge(z == 2 ? 20 : 2.5);
                row.setEinh(z == 2 ? eM3 : eDt);
                plan.setZeile(z, row);
            }
            plans.push_back(plan);
        }
        // The plans are written as the plan file into the data folder, which is the folder later
        // passed to the export.
        writeFileAtomic(QDir(dir.path()).filePath(PlanFileName()), PlanFileBytes(plans));
        request.year = kYear;
        request.plan = true;
    }
};

// Function-local static: the farm is built on first use, outside the timed loops, and both export
// benchmarks share it.
Farm& farm()
{
    static Farm f;
    return f;
}

void BM_ExportTwoThousandFields(benchmark::State& state)
{
    Farm& f = farm();
    const QString out = f.dir.path() + QStringLiteral("/stick/TASKDATA");
    qint64 bytes = 0;
    for (auto _ : state) {
        // Emptied before each run so every iteration exports into an empty folder.
        QDir(out).removeRecursively();
        const ExportResult r = RunTaskdataExport(f.store, f.dir.path(), f.request, out);
        if (!r.ok)
            state.SkipWithError(r.error.toStdString().c_str());
        // Size of the last run's XML, reported in megabytes after the loop.
        bytes = QFileInfo(out + QStringLiteral("/TASKDATA.XML")).size();
        benchmark::DoNotOptimize(r.data.tasks.size());
    }
    state.counters["xml_mb"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ExportTwoThousandFields)->Unit(benchmark::kMillisecond);

// The physical side: writing bytes of the same size to the same folder.
void BM_WriteSameBytes(benchmark::State& state)
{
    Farm& f = farm();
    const QString out = f.dir.path() + QStringLiteral("/stick/TASKDATA/TASKDATA.XML");
    QFile in(out);
    // Uses the XML left behind by the export benchmark. When that file is not there, 80 << 20 =
    // 83,886,080 bytes of 'x' are written instead.
    QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray(80 << 20, 'x');
    const QString copy = f.dir.path() + QStringLiteral("/kopie.xml");
    for (auto _ : state)
        writeFileAtomic(copy, bytes);
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);

// One million time-log records, built once: the header is parsed from an XML text and the binary
// part comes from TimeLogWriter.
struct Log {
    TimeLogHeader header;
    QByteArray bin;
    Log()
    {
        header = ReadTimeLogHeader("<TIM A=\"\" D=\"4\"><PTN A=\"\" B=\"\" C=\"\" D=\"\" G=\"\"/><DLV A=\"0074\" B=\"\" C=\"DET1\"/>"
                                   "<DLV A=\"0051\" B=\"\" C=\"DET1\"/><DLV A=\"0077\" B=\"\" C=\"DET1\"/><DLV A=\"0006\" B=\"\" C=\"DET1\"/></TIM>",
                                   QStringLiteral("TLG00001.XML"));
        TimeLogWriter w;
        // Reserves 40 bytes per record, so the buffer does not keep growing while records are
        // added.
        w.bytes.reserve(1000000 * 40);
        const QDateTime t0(QDate(2026, 4, 12), QTime(6, 0));
        const QByteArray pos(14, '\1');
        for (int i = 0; i < 1000000; ++i)
            w.add(t0.addMSecs(qint64(i) * 200), {{0, i}, {1, i / 10}, {2, i / 5}, {3, 25000}}, pos);
        bin = std::move(w.bytes);
    }
};

Log& timeLog()
{
    static Log l;
    return l;
}

void BM_ReadTimeLogMillionRecords(benchmark::State& state)
{
    Log& l = timeLog();
    for (auto _ : state) {
        const TimeLogSummary s = ReadTimeLog(l.header, l.bin, QStringLiteral("TLG00001.BIN"));
        // A record count other than one million counts as a failure, just as a failed read does.
        if (!s.ok || s.records != 1000000)
            state.SkipWithError("Zeitprotokoll nicht gelesen");
        benchmark::DoNotOptimize(s.lastByDdi.size());
    }
    // Log size in megabytes, so the time can be set against the amount read.
    state.counters["mb"] = double(l.bin.size()) / 1e6;
}
BENCHMARK(BM_ReadTimeLogMillionRecords)->Unit(benchmark::kMillisecond);

// The physical side: touching every byte of the same log once.
void BM_SumSameBytes(benchmark::State& state)
{
    Log& l = timeLog();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        // Reads every byte once as unsigned; DoNotOptimize keeps the sum from being dropped.
        for (char c : l.bin)
            sum += std::uint8_t(c);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kw::bench::runOffscreenBenchmarks(argc, argv); }
