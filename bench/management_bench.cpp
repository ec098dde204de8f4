// Farm management on the large farm: the price supplement groups over all 30 years, a commit of every year
// next to writing the same bytes plainly (vs_plain_write), the plant protection journal over all years, and
// a rotation plan of 2,000 fields.

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/management/crop_plan.h"
#include "core/management/price_supplement.h"
#include "core/management/psm_stock.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "core/store/year_files.h"
#include "support/large_farm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kw;

class QuietCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

struct LoadedFarm {
    QTemporaryDir dir;
    QuietCallbacks cb;
    tGesamt_Schlagdaten store{&cb};
    QList<int> years;
    LoadedFarm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Flurpruefung = false;
        programSettings().Bak = false;
        const QString data = dir.filePath(QStringLiteral("daten"));
        bench::writeLargeFarm(data, bench::largeFarmSizeFromEnvironment());
        store.setDataDir(data);
        store.LoadAll();
        for (int i = 0; i < store.YearCount(); ++i)
            years << store.yearAt(i)->Jahr;
    }
    QString data() const { return dir.filePath(QStringLiteral("daten")); }
    // Changes one operation in every year, so that a commit has every year to write.
    void touchEveryYear(double v)
    {
        for (int i = 0; i < store.YearCount(); ++i) {
            TOSchlaege* y = store.yearAt(i);
            if (y->Count() > 0 && y->at(0)->Arbeiten.Count() > 0)
                y->at(0)->Arbeiten[0]->setPreis(v);
        }
    }
};

LoadedFarm& farm()
{
    static LoadedFarm f;
    return f;
}

void BM_SupplementBuildList30Years(benchmark::State& state)
{
    LoadedFarm& f = farm();
    std::size_t groups = 0;
    for (auto _ : state) {
        TPreisnachtragModel m(f.store, PreisnachtragArt::Duenger);
        m.SetData(f.years, 0, 0);
        groups = m.Groups().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = double(groups);
    state.counters["years"] = double(f.years.size());
}
BENCHMARK(BM_SupplementBuildList30Years)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MachineBuildList30Years(benchmark::State& state)
{
    LoadedFarm& f = farm();
    for (auto _ : state) {
        TPreisnachtragModel m(f.store, PreisnachtragArt::Maschinen);
        m.SetData(f.years, 0, 0);
        benchmark::DoNotOptimize(m.Groups().size());
    }
}
BENCHMARK(BM_MachineBuildList30Years)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writing the same bytes of every year, each file through QSaveFile: what a commit cannot beat.
double plainWriteSeconds(LoadedFarm& f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < f.store.YearCount(); ++i) {
        TOSchlaege* y = f.store.yearAt(i);
        const YearFileBytes b = YearFileContents(*y);
        writeFileAtomic(DataFilePath(f.data(), FieldsFileName(y->Jahr)), b.fields);
        writeFileAtomic(DataFilePath(f.data(), OperationsFileName(y->Jahr)), b.operations);
        writeFileAtomic(DataFilePath(f.data(), ParcelsFileName(y->Jahr)), b.parcels);
    }
    return t.nsecsElapsed() / 1e9;
}

// Each round times a commit and then the plain write of the next change under the same conditions; one
// untimed round first lets the writes of the generated farm settle, which would otherwise burden whichever
// is timed first.
void BM_CommitAllYears(benchmark::State& state)
{
    LoadedFarm& f = farm();
    std::vector<int> years(f.years.begin(), f.years.end());
    double v = 1;
    f.touchEveryYear(v += 1);
    f.store.SaveYears(years);
    f.touchEveryYear(v += 1);
    plainWriteSeconds(f);
    double commit = 0, plain = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.touchEveryYear(v += 1);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!f.store.SaveYears(years))
            state.SkipWithError("commit failed");
        commit += t.nsecsElapsed() / 1e9;
        ++n;
        state.PauseTiming();
        f.touchEveryYear(v += 1);
        plain += plainWriteSeconds(f);
        state.ResumeTiming();
    }
    state.counters["plain_write_s"] = n > 0 ? plain / n : 0;
    state.counters["vs_plain_write"] = plain > 0 ? commit / plain : 0;
}
BENCHMARK(BM_CommitAllYears)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PsmJournalAllYears(benchmark::State& state)
{
    LoadedFarm& f = farm();
    std::size_t lines = 0;
    for (auto _ : state) {
        TPSMBestandModel m(f.store);
        m.setDataDir(f.dir.path());
        m.setPeriod(0, 1e6);
        m.LadeEinkauf();
        m.JournalAufbauen();
        lines = std::size_t(m.Journal().Count());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PsmJournalAllYears)->Unit(benchmark::kMillisecond)->Iterations(3);

// A plan of 2,000 fields with eight years of record (in memory, no files).
struct PlanFarm {
    QuietCallbacks cb;
    tGesamt_Schlagdaten store{&cb};
    PlanFarm()
    {
        const char* crops[] = {"Winterweizen", "Wintergerste", "Winterraps", "Zuckerrüben", "Silomais", "Hafer"};
        for (int y = 2016; y <= 2023; ++y) {
            auto year = std::make_unique<TOSchlaege>();
            year->Jahr = y;
            for (int nr = 1; nr <= 2000; ++nr) {
                auto f = std::make_unique<TSchlag5>(nr, y, 1);
                f->setName(QStringLiteral("Schlag %1").arg(nr));
                f->setFlaeche(1 + nr % 17);
                f->setAnbauFrucht(QString::fromUtf8(crops[(nr + y) % 6]));
                f->setNutzungsart(nr % 25 == 0 ? 1 : 0);
                year->Add(std::move(f));
            }
            store.AddYear(std::move(year));
        }
    }
};

void BM_Plan2000Fields(benchmark::State& state)
{
    static PlanFarm pf;
    for (auto _ : state) {
        TAnbauplanModel m(pf.store);
        m.Aufbauen(2021);
        benchmark::DoNotOptimize(m.Summen().size());
    }
}
BENCHMARK(BM_Plan2000Fields)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
