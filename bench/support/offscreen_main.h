#pragma once

namespace kw::bench {

// Runs the registered benchmarks inside a QApplication on the offscreen platform, so window benchmarks
// need no display. Returns the program's exit code.
int runOffscreenBenchmarks(int argc, char** argv);

} // namespace kw::bench
