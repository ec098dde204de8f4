// Field work on the large farm (KW_LARGE_FARM_YEARS / KW_LARGE_FARM_FIELDS shrink it):
// - a bulk pass on every field of the newest year with its save, next to one plain SaveYear
//   (vs_save_year, goal <= 1.5);
// - the collective printout of every field of that year: the report tables alone (goal <= 0.2 s) and the
//   whole PDF (goal <= 15 s);
// - the plant protection overview of a period over all years, the harvest list and the seed reproduction
//   over all years (goal <= 0.3 s each).

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/evaluation/field_lists.h"
#include "core/fieldcard/bulk_entry.h"
#include "core/fieldcard/field_card_model.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/field_record_report.h"
#include "report/report_output.h"
#include "support/large_farm.h"
#include "support/offscreen_main.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kw;

// Answers no to every question and discards messages, so loading and saving never wait on a user.
class QuietCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

// size is declared before store, so the farm size is read before the files are written and loaded
// in the constructor.
struct Farm {
    QTemporaryDir dir;
    bench::LargeFarmSize size = bench::largeFarmSizeFromEnvironment();
    QuietCallbacks callbacks;
    tGesamt_Schlagdaten store{&callbacks};
    int year = 0;
    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Flurpruefung = false;
        programSettings().Bak = false;
        bench::writeLargeFarm(dir.filePath(QStringLiteral("daten")), size);
        store.setDataDir(dir.filePath(QStringLiteral("daten")));
        store.LoadAll();
        // Every benchmark below works on the newest loaded year.
        year = store.MaxYear();
    }
    // Builds a new list on each call, so callers take it once outside their loop.
    QStringList years() const
    {
        QStringList y;
        store.YearList(y);
        return y;
    }
};

Farm& farm()
{
    static Farm f;
    return f;
}

// The pointers stay owned by the year; they stay valid only while no field is removed from it.
std::vector<TSchlag5*> allFields(TOSchlaege& y)
{
    std::vector<TSchlag5*> v;
    for (const auto& f : y)
        v.push_back(f.get());
    return v;
}

void BM_BulkPassWithSave(benchmark::State& state)
{
    Farm& f = farm();
    TOSchlaege* y = f.store.GetYear(f.year);
    const std::vector<TSchlag5*> fields = allFields(*y);
    // The summed area of all fields is passed to RunBulk together with the field list.
    double total = 0;
    for (TSchlag5* s : fields)
        total += s->Flaeche();
    // One plain SaveYear as the yardstick.
    QElapsedTimer t;
    t.start();
    // One SaveYear, timed before any bulk pass, is the yardstick for vs_save_year.
    f.store.SaveYear(f.year);
    const double save = t.nsecsElapsed() / 1e9;
    // A single pass template is handed to RunBulk, which reports the lines it added in r.added.
    toArb pass(aSON, false, 1, 1, f.year);
    pass.setBelegt(true);
    pass.setBezeichnung(QStringLiteral("Steine lesen"));
    pass.setStunden(40);
    double seconds = 0;
    for (auto _ : state) {
        // Only RunBulk is summed into seconds; the framework's own timing also pauses for the
        // clean-up below.
        t.restart();
        const BulkResult r = RunBulk(f.store, f.year, fields, total, bcSonstiges, {&pass}, 1);
        seconds += t.nsecsElapsed() / 1e9;
        // A refused pass marks the benchmark as failed, but the iteration still goes on to the
        // clean-up.
        if (!r.ok)
            state.SkipWithError("bulk pass refused");
        state.PauseTiming();
        // Take the pass out again so every run books into the same year.
        for (toArb* op : r.added)
            for (TSchlag5* s : fields)
                if (const int i = s->Arbeiten.IndexOf(op); i >= 0) {
                    s->Arbeiten.Delete(i);
                    break;
                }
        // Called on the year after the deletions, while timing is still paused.
        y->AllOperations();
        state.ResumeTiming();
    }
    state.counters["fields"] = double(fields.size());
    state.counters["save_year_s"] = save;
    // For example, a 0.4 s save and 1.5 s over three runs give 0.5 / 0.4 = 1.25, which is within
    // the goal of 1.5.
    state.counters["vs_save_year"] = seconds / double(state.iterations()) / save;
}
BENCHMARK(BM_BulkPassWithSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CollectiveTables(benchmark::State& state)
{
    Farm& f = farm();
    const std::vector<TSchlag5*> fields = allFields(*f.store.GetYear(f.year));
    // The default column map and widths are copied once and shared by every report.
    const std::vector<int> positions = defaultFieldCardColumnMap();
    const std::vector<int> widths(fieldCardDefaultWidths().begin(), fieldCardDefaultWidths().end());
    for (auto _ : state) {
        std::size_t rows = 0;
        for (TSchlag5* s : fields)
            rows += FieldRecordReport(*s, FieldReportKind::Art, widths, positions).rows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["fields"] = double(fields.size());
}
BENCHMARK(BM_CollectiveTables)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CollectivePdf(benchmark::State& state)
{
    Farm& f = farm();
    const std::vector<TSchlag5*> fields = allFields(*f.store.GetYear(f.year));
    const std::vector<int> positions = defaultFieldCardColumnMap();
    const std::vector<int> widths(fieldCardDefaultWidths().begin(), fieldCardDefaultWidths().end());
    // The PDF lies in the temporary folder and is written again in each iteration.
    const QString pdf = f.dir.filePath(QStringLiteral("sammel.pdf"));
    for (auto _ : state) {
        std::vector<PreparedReport> docs;
        docs.reserve(fields.size());
        for (TSchlag5* s : fields)
            docs.push_back(FieldRecordReport(*s, FieldReportKind::Art, widths, positions).prepare());
        // A failed write marks the benchmark as failed.
        if (!writeReportsPdf(docs, pdf))
            state.SkipWithError("PDF not written");
    }
    state.counters["fields"] = double(fields.size());
}
// One iteration only, since the whole PDF may take up to 15 s.
BENCHMARK(BM_CollectivePdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PsmPeriodAllYears(benchmark::State& state)
{
    Farm& f = farm();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildPsmZeitraum(f.store, 1.0, 1e6).rows.size());
}
BENCHMARK(BM_PsmPeriodAllYears)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HarvestListAllYears(benchmark::State& state)
{
    Farm& f = farm();
    const QStringList years = f.years();
    // The crop list is built once outside the loop, so only BuildErnteliste is timed.
    const QStringList crops = ErnteCrops(f.store, years);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildErnteliste(f.store, years, crops, hpHaupt | hpRest | hpPraemie).rows.size());
}
BENCHMARK(BM_HarvestListAllYears)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SeedReproductionAllYears(benchmark::State& state)
{
    Farm& f = farm();
    const QStringList years = f.years();
    // As with the harvest list, only BuildNachbau is inside the timed loop.
    const QStringList crops = NachbauCrops(f.store, years);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildNachbau(f.store, years, crops).rows.size());
}
BENCHMARK(BM_SeedReproductionAllYears)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
