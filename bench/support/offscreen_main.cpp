/*
 * Selects the offscreen platform before the QApplication is created, then runs Google Benchmark.
 * Unrecognised arguments give exit code 1.
 */
#include "offscreen_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

namespace kw::bench {

int runOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kw::bench
