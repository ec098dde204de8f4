// A backup of the large farm's year files (copy to a temporary file in the backup folder, byte-by-byte
// verification, rename) next to a plain copy of the same files (QFile::copy into an empty folder).
// Counter: vs_plain_copy = backup time / plain copy time; the goal is at most 3.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/tools/datensicherung.h"
#include "support/large_farm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kw;

// Built once through farm() and shared by both benchmarks: the temporary folder holds the
// generated farm under "daten" and the backup target under "stick", and bytes is the size that
// writeLargeFarm returns.
struct Farm {
    QTemporaryDir dir;
    qint64 bytes = 0;
    Farm()
    {
        // The log goes into the temporary folder with level 0 before the farm files are written.
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        // bytes is later multiplied by the iteration count, so both benchmarks report the same
        // throughput basis.
        bytes = bench::writeLargeFarm(dir.filePath(QStringLiteral("daten")), bench::largeFarmSizeFromEnvironment());
    }
    QString data() const { return dir.filePath(QStringLiteral("daten")); }
    QString target() const { return dir.filePath(QStringLiteral("stick")); }
};

Farm& farm()
{
    // As a function-local static, the farm is written on the first call, and the QTemporaryDir
    // removes it when the static is destroyed at exit.
    static Farm f;
    return f;
}

void emptyTarget()
{
    // Removing the folder and then creating it again leaves an empty target for every run, whether
    // or not an earlier run left files there.
    QDir(farm().target()).removeRecursively();
    QDir().mkpath(farm().target());
}

// Answers "replace all" and "stop on failure" and discards messages, so no question can block a
// timed run.
class AllFragen final : public SicherungsFragen {
public:
    ReplaceAnswer askReplace(const QString&) override { return ReplaceAnswer::All; }
    FailureAnswer copyFailed(const QString&) override { return FailureAnswer::Stop; }
    void error(const QString&) override {}
    void information(const QString&) override {}
};

double plainCopySeconds()
{
    // Starting at 1e9 makes the first real run always the smallest so far.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        emptyTarget();
        QElapsedTimer t;
        t.start();
        for (const QString& p : bench::yearFiles(farm().data()))
            QFile::copy(p, farm().target() + QLatin1Char('/') + QFileInfo(p).fileName());
        // Keeps the best of three runs as the yardstick. For example, runs of 0.8, 0.6 and 0.7 s
        // give 0.6 s.
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void BM_PlainCopy(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        emptyTarget();
        state.ResumeTiming();
        for (const QString& p : bench::yearFiles(farm().data()))
            QFile::copy(p, farm().target() + QLatin1Char('/') + QFileInfo(p).fileName());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * farm().bytes);
}

void BM_Backup(benchmark::State& state)
{
    // Measured before the loop, so the framework does not time it, and the same result serves
    // every iteration.
    const double plain = plainCopySeconds();
    Datensicherung ds(farm().data(), farm().data());
    ds.Richtung = Datensicherung::Sicherung;
    ds.setSicherungspfad(farm().target());
    ds.LetzteSicherung = QStringLiteral("1.1.80");
    double seconds = 0;
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyTarget();
        // The file list is rebuilt after each emptying, while timing is paused, and every entry is
        // marked.
        ds.BuildFileList();
        ds.markAll(true);
        AllFragen ui;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // A false result marks the benchmark as failed, but the loop still runs to its end.
        if (!ds.Start(ui))
            state.SkipWithError("backup stopped");
        // A separate timer sums only the time of Start, so vs_plain_copy compares the backup with
        // the copy alone.
        seconds += t.nsecsElapsed() / 1e9;
        // Only the count from the last iteration is reported.
        copied = ds.Uebertragen;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * farm().bytes);
    state.counters["files"] = copied;
    state.counters["plain_copy_s"] = plain;
    // Average backup time over the plain copy. For example, 6 s over 3 iterations is 2 s, and 2 /
    // 0.8 s gives 2.5, which is within the goal of 3.
    state.counters["vs_plain_copy"] = seconds / double(state.iterations()) / plain;
}

} // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
