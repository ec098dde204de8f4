// Loading and saving the field record of a large farm (30 years x 400 fields x 30 operation lines x 2
// parcel shares, about 650 MB), each next to the time of reading the same files with one plain read each.
// Counters: vs_plain_read = time / plain read time (buffers reused), vs_plain_read_held = the same against a
// plain read that keeps every file in memory; peak_vs_disk = heap held after LoadAll / bytes on disk;
// SaveYear also against writing the same bytes atomically (vs_plain_write).

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "core/store/year_files.h"
#include "support/large_farm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>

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
    qint64 bytes = 0;
    bench::LargeFarmSize size = bench::largeFarmSizeFromEnvironment();
    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Flurpruefung = false;
        programSettings().Bak = false;
        bytes = bench::writeLargeFarm(dir.filePath(QStringLiteral("daten")), size);
    }
    QString data() const { return dir.filePath(QStringLiteral("daten")); }
};

Farm& farm()
{
    static Farm f;
    return f;
}

// Reads every year file into memory with one read call each; returns the bytes read. With hold, every
// buffer is kept until all files are read (all bytes in memory at once, as after LoadAll); without, each
// buffer is freed before the next file is read.
qint64 plainRead(const QString& dir, bool hold)
{
    qint64 total = 0;
    std::vector<QByteArray> held;
    for (const QString& p : bench::yearFiles(dir)) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            continue;
        QByteArray buf(f.size(), Qt::Uninitialized);
        total += f.read(buf.data(), buf.size());
        benchmark::DoNotOptimize(buf.data());
        if (hold)
            held.push_back(std::move(buf));
    }
    return total;
}

double plainReadSeconds(bool hold)
{
    plainRead(farm().data(), hold); // warm the cache
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        plainRead(farm().data(), hold);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// Bytes the heap hands out at the moment (freed memory that malloc keeps for reuse does not count).
double heapBytes()
{
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks) + double(mi.hblkhd);
}

void BM_PlainRead(benchmark::State& state)
{
    const QString data = farm().data();
    const bool hold = state.range(0) != 0;
    plainRead(data, hold);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = plainRead(data, hold);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["disk_MB"] = double(farm().bytes) / 1e6;
}

void BM_LoadAll(benchmark::State& state)
{
    const double plain = plainReadSeconds(false);
    const double plainHeld = plainReadSeconds(true);
    QuietCallbacks cb;
    double seconds = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<tGesamt_Schlagdaten>(&cb);
        store->setDataDir(farm().data());
        const double before = heapBytes();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const int years = store->LoadAll();
        seconds += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        held = heapBytes() - before;
        if (years != farm().size.years)
            state.SkipWithError("not every year loaded");
        store.reset();
        state.ResumeTiming();
    }
    const double perRun = seconds / double(state.iterations());
    state.counters["plain_read_s"] = plain;
    state.counters["vs_plain_read"] = perRun / plain;
    state.counters["plain_read_held_s"] = plainHeld;
    state.counters["vs_plain_read_held"] = perRun / plainHeld;
    state.counters["held_MB"] = held / 1e6;
    state.counters["peak_vs_disk"] = held / double(farm().bytes);
}

void BM_SaveYear(benchmark::State& state)
{
    QuietCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(farm().data());
    store.LoadAll();
    const int year = farm().size.firstYear + farm().size.years / 2;
    qint64 yearBytes = 0;
    for (const QString& n : {FieldsFileName(year), OperationsFileName(year), ParcelsFileName(year)})
        yearBytes += QFileInfo(QDir(farm().data()).filePath(n)).size();
    // The same three files read plainly, for comparison.
    double plain = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        for (const QString& n : {FieldsFileName(year), OperationsFileName(year), ParcelsFileName(year)}) {
            QFile f(QDir(farm().data()).filePath(n));
            f.open(QIODevice::ReadOnly);
            QByteArray b(f.size(), Qt::Uninitialized);
            f.read(b.data(), b.size());
            benchmark::DoNotOptimize(b.data());
        }
        plain = std::min(plain, t.nsecsElapsed() / 1e9);
    }
    // The same bytes written plainly: one atomic write per file, no records to gather.
    double plainWrite = 1e9;
    {
        QList<QByteArray> contents;
        for (const QString& n : {FieldsFileName(year), OperationsFileName(year), ParcelsFileName(year)}) {
            QFile f(QDir(farm().data()).filePath(n));
            f.open(QIODevice::ReadOnly);
            contents << f.readAll();
        }
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            for (int k = 0; k < contents.size(); ++k)
                writeFileAtomic(QDir(farm().data()).filePath(QStringLiteral("plain%1.dat").arg(k)), contents[k]);
            plainWrite = std::min(plainWrite, t.nsecsElapsed() / 1e9);
        }
        for (int k = 0; k < contents.size(); ++k)
            QFile::remove(QDir(farm().data()).filePath(QStringLiteral("plain%1.dat").arg(k)));
    }
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!store.SaveYear(year))
            state.SkipWithError("SaveYear failed");
        seconds += t.nsecsElapsed() / 1e9;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * yearBytes);
    state.counters["plain_read_year_s"] = plain;
    state.counters["vs_plain_read"] = seconds / double(state.iterations()) / plain;
    state.counters["plain_write_year_s"] = plainWrite;
    state.counters["vs_plain_write"] = seconds / double(state.iterations()) / plainWrite;
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Arg(0)->Arg(1);
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveYear)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
