// The land register on large data: a year of 2,000 fields with 3 parcel shares each, its three area
// register views built and the grid filled (goal: 50 ms), and the lessor choice over the large farm's 30
// years (goal: 50 ms). Counter vs_plain_scan: time / time of reading every share's texts and areas once.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/land/flaechenverzeichnis_daten.h"
#include "core/land/pachtvertraege_daten.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "gui/land/flaechenverzeichnis.h"
#include "support/large_farm.h"
#include "support/offscreen_main.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kw;

// Answers no and drops warnings and errors, so the store loads without dialogs.
class QuietCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

// Index n % 10 picks a field's crop, and the same ten names fill the global crop list with codes
// 1100 to 1109.
const char* const kCrops[] = {"Winterweizen", "Wintergerste", "Winterraps", "Silomais", "Sommergerste",
                              "Zuckerrüben", "Kartoffeln", "Hafer", "Ackerbohnen", "Winterroggen"};

// A single in-memory year of 2,000 fields with three shares each, 6,000 share rows in all, never
// saved to disk.
struct BigYear {
    QTemporaryDir dir;
    TOSchlaege year;
    BigYear()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        // Settings go to an ini file inside the temporary directory.
        openSettingsStore(dir.filePath(QStringLiteral("KRUMWART.ini")));
        toFruchtListe& crops = FruchtListe();
        // The global crop list is cleared before it is refilled, so only these ten crops are
        // known.
        crops.Clear();
        for (int i = 0; i < 10; ++i) {
            auto c = std::make_unique<toFRT>();
            c->setName(QString::fromUtf8(kCrops[i]));
            c->setFruchtcode(std::uint16_t(1100 + i));
            crops.Add(std::move(c));
        }
        year.Jahr = 2024;
        for (int n = 1; n <= 2000; ++n) {
            auto f = std::make_unique<TSchlag5>(n, 2024, 1);
            f->setName(QStringLiteral("Schlag %1").arg(n));
            f->setNummer(std::uint16_t(n));
            f->setAnbauFrucht(QString::fromUtf8(kCrops[n % 10]));
            // 6.0 equals three shares of 2.0 each.
            f->setFlaeche(6.0);
            for (int p = 0; p < 3; ++p) {
                auto s = std::make_unique<toFlur>(2024, 1, n);
                // Gemarkung repeats every 17 fields and Flur every 23, while Flurstueck is unique
                // as n/p. n / 4 gives four fields one Feldblock: fields 8 to 11 share 21000002.
                s->setGemarkung(QStringLiteral("Gemarkung %1").arg(n % 17));
                s->setFlur(QString::number(n % 23));
                s->setFlurstueck(QStringLiteral("%1/%2").arg(n).arg(p));
                s->setFeldblock(QStringLiteral("DENILI05%1").arg(21000000 + n / 4));
                s->setGesamtFlaeche(2.5);
                s->setFlaeche(2.0);
                // Only the third share of each field is leased, with lessors repeating every 40
                // fields and a rent of 400.
                if (p == 2) {
                    s->setPachtflaeche(true);
                    s->setVerpaechter(QStringLiteral("Verpächter %1").arg(n % 40));
                    s->setPacht(400);
                }
                f->Fluren.Add(std::move(s));
            }
            year.Add(std::move(f));
        }
        year.AllParcels();
    }
};

// Built on first use and shared by both grid benchmarks.
BigYear& bigYear()
{
    static BigYear y;
    return y;
}

// Reads every share's texts and areas once: the least any view has to do.
double plainScanSeconds(const TOSchlaege& year)
{
    QElapsedTimer t;
    double best = 1e9;
    for (int rep = 0; rep < 5; ++rep) {
        t.start();
        qsizetype chars = 0;
        double area = 0;
        for (const auto& f : year)
            for (const auto& s : f->Fluren) {
                // Summing the lengths and areas and passing them to DoNotOptimize keeps every read
                // from being dropped.
                chars += s->Gemarkung().size() + s->Flur().size() + s->Flurstueck().size() + s->Feldblock().size();
                area += s->Flaeche() + s->GesamtFlaeche();
            }
        benchmark::DoNotOptimize(chars);
        benchmark::DoNotOptimize(area);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void BM_FlaechenverzeichnisViews(benchmark::State& state)
{
    BigYear& y = bigYear();
    // The crop lookup and the plain time are taken before the loop. vs_plain_scan is the mean per
    // iteration over the plain time, so 10 ms against 0.5 ms gives 20.
    const CropLookup crops = CropLookupFrom(FruchtListe());
    const double plain = plainScanSeconds(y.year);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // A fresh object each iteration, so every run builds all views from empty.
        TFlaechenverzeichnisDaten d;
        d.SortierteKopie(y.year, crops);
        benchmark::DoNotOptimize(d.Liste(2).Count());
        total += t.nsecsElapsed() / 1e9;
    }
    state.counters["vs_plain_scan"] = total / double(state.iterations()) / plain;
}
BENCHMARK(BM_FlaechenverzeichnisViews)->Unit(benchmark::kMillisecond);

// Goal: within 50 ms (three views built and the grid filled).
void BM_FlaechenverzeichnisWindow(benchmark::State& state)
{
    BigYear& y = bigYear();
    const double plain = plainScanSeconds(y.year);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Each iteration times constructing a window plus ShowYear for the year.
        TFlaechenverzeichnis w;
        w.ShowYear(y.year);
        benchmark::DoNotOptimize(w.Stringgrid1);
        total += t.nsecsElapsed() / 1e9;
    }
    // Fixed at 2,000 fields times 3 shares, not read from the grid.
    state.counters["rows"] = 6000;
    state.counters["vs_plain_scan"] = total / double(state.iterations()) / plain;
}
BENCHMARK(BM_FlaechenverzeichnisWindow)->Unit(benchmark::kMillisecond);

// Goal: within 50 ms for the large farm's 30 years.
void BM_LessorChoice(benchmark::State& state)
{
    // The statics make the large farm be written and loaded once for all runs. dir and quiet are
    // declared first because the lambda uses both.
    static QTemporaryDir dir;
    static QuietCallbacks quiet;
    static tGesamt_Schlagdaten* store = [] {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Flurpruefung = false;
        bench::writeLargeFarm(dir.filePath(QStringLiteral("daten")), bench::largeFarmSizeFromEnvironment());
        auto* s = new tGesamt_Schlagdaten(&quiet);
        s->setDataDir(dir.filePath(QStringLiteral("daten")));
        s->LoadAll();
        return s;
    }();
    // Sixty lessor names, built before timing starts.
    toVerpaechterListe lessors;
    for (int i = 0; i < 60; ++i) {
        auto e = std::make_unique<toVRP>();
        e->setName(QStringLiteral("Verpächter %1").arg(i));
        lessors.Add(std::move(e));
    }
    // Counted only for the shares counter.
    qsizetype shares = 0;
    for (int y = 0; y < store->YearCount(); ++y)
        for (const auto& f : *store->yearAt(y))
            shares += f->Fluren.Count();
    QElapsedTimer t;
    double plain = 1e9;
    // Best of three reads of every share's lessor text across all loaded years.
    for (int rep = 0; rep < 3; ++rep) {
        t.start();
        qsizetype chars = 0;
        for (int y = 0; y < store->YearCount(); ++y)
            for (const auto& f : *store->yearAt(y))
                for (const auto& s : f->Fluren)
                    chars += s->Verpaechter().size();
        benchmark::DoNotOptimize(chars);
        plain = std::min(plain, t.nsecsElapsed() / 1e9);
    }
    double total = 0;
    // Only the LessorChoice call is added to total.
    for (auto _ : state) {
        t.start();
        const QStringList l = TPachtvertraegeDaten::LessorChoice(*store, &lessors);
        benchmark::DoNotOptimize(l.size());
        total += t.nsecsElapsed() / 1e9;
    }
    state.counters["years"] = store->YearCount();
    state.counters["shares"] = double(shares);
    state.counters["vs_plain_scan"] = total / double(state.iterations()) / plain;
}
BENCHMARK(BM_LessorChoice)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
