// The records for the authorities on the large farm (KW_LARGE_FARM_YEARS / KW_LARGE_FARM_FIELDS shrink it):
// - the plant protection record of the newest harvest year (goal <= 50 ms) and of the 30 calendar years
//   of every stored year (goal <= 0.3 s);
// - the yearly record under the fertiliser ordinance of the newest year, with a saved requirement of every
//   field (goal <= 0.2 s);
// - the plant protection overview of the newest year, for comparison with the record.
// Each reports the time of simply reading the year files as "read_all_s" beside it.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/evaluation/field_lists.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/lists/hilfslisten.h"
#include "core/records/duev_jahr.h"
#include "core/records/psm_aufzeichnung.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "support/large_farm.h"
#include "support/offscreen_main.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    bench::LargeFarmSize size = bench::largeFarmSizeFromEnvironment();
    QuietCallbacks callbacks;
    tGesamt_Schlagdaten store{&callbacks};
    THilfslisten lists;
    int year = 0;
    double readAll = 0; // seconds to read every year file's bytes
    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Flurpruefung = false;
        programSettings().Bak = false;
        const QString data = dir.filePath(QStringLiteral("daten"));
        bench::writeLargeFarm(data, size);
        QElapsedTimer t;
        t.start();
        qint64 bytes = 0;
        for (const QString& f : bench::yearFiles(data)) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        readAll = t.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(bytes);
        store.setDataDir(data);
        store.LoadAll();
        year = store.MaxYear();
        // The master data the records look names up in: the farm's crops and products, users.
        for (const char* c : {"Winterweizen", "Wintergerste", "Winterraps", "Silomais", "Zuckerrüben", "Sommergerste"}) {
            auto e = std::make_unique<toFRT>();
            e->setName(QString::fromUtf8(c));
            e->setEPPO(QStringLiteral("TRZAW"));
            e->setEntzugHaupt(2, 0.8);
            lists.Fruechte.Add(std::move(e));
        }
        auto p = std::make_unique<tOPSM>();
        p->setName(QStringLiteral("Tebuconazol 250"));
        p->setZulassungsNr(QStringLiteral("900201-00"));
        lists.Pflanzenschutz.Add(std::move(p));
        lists.Anwender.SetName(0, QStringLiteral("Hans Krumm"));
        // A saved requirement for every field of the newest year.
        std::vector<TBedarfItem> rows;
        for (const auto& f : *store.GetYear(year)) {
            TBedarfItem r;
            r.setSchlagName(f->Name());
            r.setFruchtName(f->AnbauFrucht());
            r.setDuengebedarf(180);
            r.setErwartet(80);
            r.setKlasse(QChar('C'));
            rows.push_back(r);
        }
        SaveBedarfFile(QDir(data).filePath(BedarfFileName(year)), rows);
    }
};

Farm& farm()
{
    static Farm f;
    return f;
}

void BM_PsmAufzeichnungYear(benchmark::State& state)
{
    Farm& f = farm();
    std::size_t rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = BuildPsmAufzeichnung(f.store, f.year, f.lists).Zeilen.size());
    state.counters["rows"] = double(rows);
    state.counters["read_all_s"] = f.readAll;
}
BENCHMARK(BM_PsmAufzeichnungYear)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PsmAufzeichnung30Years(benchmark::State& state)
{
    Farm& f = farm();
    const QDate von(f.size.firstYear - 1, 1, 1);
    const QDate bis(f.size.firstYear + f.size.years - 1, 12, 31);
    std::size_t rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = BuildPsmAufzeichnung(f.store, von, bis, f.lists).Zeilen.size());
    state.counters["rows"] = double(rows);
    state.counters["read_all_s"] = f.readAll;
}
BENCHMARK(BM_PsmAufzeichnung30Years)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DuevJahr(benchmark::State& state)
{
    Farm& f = farm();
    std::size_t fields = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fields = BuildDuevJahr(f.store, f.year, f.lists.Fruechte).Schlaege.size());
    state.counters["fields"] = double(fields);
    state.counters["read_all_s"] = f.readAll;
}
BENCHMARK(BM_DuevJahr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PsmUebersichtYear(benchmark::State& state)
{
    Farm& f = farm();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildPsmJahr(f.store, f.year).rows.size());
}
BENCHMARK(BM_PsmUebersichtYear)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
