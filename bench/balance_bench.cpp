// The balances over the large farm (30 years x 400 fields x 30 operation lines): the field balance of one
// field over all years, the farm balance of a period from 1 July, and the humus balance over all years,
// the last next to the time of loading every year (counter vs_load_all: humus time / LoadAll time).
// Goals: field balance <= 5 ms, farm balance <= 50 ms, humus <= 0.3 s and <= half of loading.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/fertiliser/farm_balance.h"
#include "core/fertiliser/field_balance.h"
#include "core/fertiliser/humus_balance.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "support/large_farm.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace kw;

// Answers no to every question and discards warnings and errors, so LoadAll never waits on a user.
class QuietCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

// Members are built in declaration order, so the folder and the callbacks exist before the store
// that points at them is created.
struct Farm {
    QTemporaryDir dir;
    QuietCallbacks callbacks;
    std::unique_ptr<tGesamt_Schlagdaten> store;
    THilfslisten lists;
    // Read once from the environment; the benchmarks take their year range from it.
    bench::LargeFarmSize size = bench::largeFarmSizeFromEnvironment();
    double loadSeconds = 0;
    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        // Both settings are switched off before anything is written or loaded.
        programSettings().Flurpruefung = false;
        programSettings().Bak = false;
        bench::writeLargeFarm(dir.filePath(QStringLiteral("daten")), size);
        const char* crops[] = {"Winterweizen", "Wintergerste", "Winterraps", "Silomais", "Zuckerrüben", "Sommergerste"};
        // Six crops with identical values go into lists.Fruechte, which every balance below
        // receives.
        for (const char* name : crops) {
            auto c = std::make_unique<toFRT>();
            c->setName(QString::fromUtf8(name));
            c->setTS(86);
            c->setEntzugHaupt(0, 2.1);
            c->setEntzugHaupt(2, 0.8);
            c->setEntzugHaupt(3, 0.6);
            c->setEntzugNeben(12, 8);
            c->setHaupt2Rest(0.8f);
            c->setHumusEntzug(280);
            lists.Fruechte.Add(std::move(c));
        }
        // The store is created only after the farm files exist, and only LoadAll is timed;
        // loadSeconds is the denominator of vs_load_all.
        store = std::make_unique<tGesamt_Schlagdaten>(&callbacks);
        store->setDataDir(dir.filePath(QStringLiteral("daten")));
        QElapsedTimer t;
        t.start();
        store->LoadAll();
        loadSeconds = t.nsecsElapsed() / 1e9;
    }
};

Farm& farm()
{
    static Farm f;
    return f;
}

void BM_FieldBalanceAllYears(benchmark::State& state)
{
    Farm& f = farm();
    const int first = f.size.firstYear;
    // Inclusive last year. For example, 30 years from 1995 give 1995 to 2024.
    const int last = first + f.size.years - 1;
    for (auto _ : state) {
        auto r = ComputeFieldBalance(*f.store, f.lists.Fruechte, 7, 1, QStringLiteral("Schlag 7"), first, last, true);
        // Keeps the result alive so the computation is not optimised away.
        benchmark::DoNotOptimize(r.Summe.data());
    }
}

void BM_FarmBalanceJulyPeriod(benchmark::State& state)
{
    Farm& f = farm();
    for (auto _ : state) {
        TDVBilanz b;
        // The middle year of the range. For example, 30 years from 1995 give 1995 + 15 = 2010.
        b.Jahr = f.size.firstYear + f.size.years / 2;
        b.StartMonat = 7;
        b.Berechnen(*f.store, f.lists.Fruechte, nullptr);
        benchmark::DoNotOptimize(b.Saldo.N);
    }
}

void BM_HumusBalanceAllYears(benchmark::State& state)
{
    Farm& f = farm();
    const int first = f.size.firstYear;
    const int last = first + f.size.years - 1;
    // One timer is restarted each iteration, so total sums only the ComputeHumusBalance calls.
    QElapsedTimer t;
    double total = 0;
    for (auto _ : state) {
        t.start();
        auto r = ComputeHumusBalance(*f.store, f.lists.Fruechte, f.lists.Duenger, first, last);
        total += t.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(r.Bilanz);
    }
    // Average humus time over load time. For example, 1.0 s over 5 iterations is 0.2 s, and 0.2 /
    // 0.5 s of LoadAll gives 0.4, which is within the goal of at most half.
    state.counters["vs_load_all"] = total / double(state.iterations()) / f.loadSeconds;
    state.counters["load_all_s"] = f.loadSeconds;
}

} // namespace

BENCHMARK(BM_FieldBalanceAllYears)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FarmBalanceJulyPeriod)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count of 5 iterations keeps the average in vs_load_all comparable between runs.
BENCHMARK(BM_HumusBalanceAllYears)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
