// The farm contribution margin (Auswertungsart 4 with every breakdown list) over the large farm: 30 years x
// 400 fields x 30 operation lines, the store loaded once outside the loop. Goal: within 0.2 s (Release).
// Counters: fields, lines, plain_pass_s = one plain pass over the same lines that only reads two values of
// each (the floor for any walk over them), vs_plain_pass = time / that pass; breakdown_MB = snapshot memory.
// Also the farm consumption list (fertilisers) and machine use over one year and over all years.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/evaluation/betriebsmittel.h"
#include "core/evaluation/db_auswertung.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "support/large_farm.h"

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

struct Farm {
    QTemporaryDir dir;
    QuietCallbacks callbacks;
    tGesamt_Schlagdaten store{&callbacks};
    QStringList years;
    long long lines = 0;
    int fields = 0;
    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Flurpruefung = false;
        programSettings().Bak = false;
        const QString data = dir.filePath(QStringLiteral("daten"));
        bench::writeLargeFarm(data, bench::largeFarmSizeFromEnvironment());
        store.setDataDir(data + QLatin1Char('/'));
        store.LoadAll();
        store.YearList(years);
        for (int i = 0; i < store.YearCount(); ++i)
            for (const auto& f : *store.yearAt(i)) {
                ++fields;
                lines += f->Arbeiten.Count();
            }
    }
};

Farm& farm()
{
    static Farm f;
    return f;
}

double plainPass()
{
    QElapsedTimer t;
    t.start();
    double sum = 0;
    for (int i = 0; i < farm().store.YearCount(); ++i)
        for (const auto& f : *farm().store.yearAt(i))
            for (const auto& op : f->Arbeiten)
                sum += op->Menge() * op->Preis();
    benchmark::DoNotOptimize(sum);
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_FarmMargin(benchmark::State& state)
{
    Farm& f = farm();
    if (f.years.isEmpty()) {
        state.SkipWithError("no years loaded");
        return;
    }
    const double plain = plainPass();
    double breakdownBytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        DBAuswertung a;
        SetData(a, f.store, 4, QString(), {}, f.years, true);
        benchmark::DoNotOptimize(a.Ergebnisse[0].Maschinen);
        seconds += double(t.nsecsElapsed()) / 1e9;
        breakdownBytes = double(a.Listen.PostenAnzahl()) * sizeof(DBPosten);
    }
    state.counters["fields"] = f.fields;
    state.counters["lines"] = double(f.lines);
    state.counters["plain_pass_s"] = plain;
    state.counters["vs_plain_pass"] = seconds / double(state.iterations()) / plain;
    state.counters["breakdown_MB"] = breakdownBytes / 1e6;
}

void BM_Verbrauch(benchmark::State& state)
{
    Farm& f = farm();
    const bool allYears = state.range(0) != 0;
    BetriebsmittelZeitraum z;
    if (allYears) {
        z.Von = 0;
        z.Bis = 1e6;
    } else {
        z.Erntejahr = f.years.isEmpty() ? 0 : f.years.last().toInt();
    }
    for (auto _ : state) {
        auto rows = Verbrauch(f.store, bmDuenger, z);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Maschineneinsatz(benchmark::State& state)
{
    Farm& f = farm();
    BetriebsmittelZeitraum z;
    z.Erntejahr = f.years.isEmpty() ? 0 : f.years.last().toInt();
    for (auto _ : state) {
        auto rows = Maschineneinsatz(f.store, z);
        benchmark::DoNotOptimize(rows.data());
    }
}

} // namespace

BENCHMARK(BM_FarmMargin)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Verbrauch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Arg(0)->Arg(1);
BENCHMARK(BM_Maschineneinsatz)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
