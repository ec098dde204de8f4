// Speed of the extended grid on a large list: filling, sorting by a header click and scrolling
// 5,000 rows, each measured with the repaint the user would wait for.

#include "gui/controls/ex_stringgrid.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;

const char* const kFrucht[] = {"Winterweizen", "Wintergerste", "Winterraps", "Zuckerrüben", "Silomais",
                               "Sommergerste", "Kartoffeln", "Triticale", "Grünland", "Hafer"};

void fillGrid(kw::TExStringgrid& g, int rows)
{
    QRandomGenerator rng(4711);
    g.BeginUpdate();
    g.SetColCount(6);
    g.SetRowCount(rows + 1);
    g.SetRows(0, {"Nr", "Schlag", "Frucht", "Sorte", "Fläche ha", "DB €/ha"});
    for (int r = 1; r <= rows; ++r) {
        g.SetRows(r, {QString::number(r), QStringLiteral("Schlag %1").arg(rng.bounded(100000)),
                      QString::fromUtf8(kFrucht[rng.bounded(10)]), QStringLiteral("Sorte %1").arg(rng.bounded(40)),
                      QString::number(rng.bounded(4000) / 100.0, 'f', 4), QString::number(rng.bounded(200000) / 100.0, 'f', 2)});
        g.SetRowObject(r, reinterpret_cast<void*>(quintptr(r)));
    }
    g.EndUpdate();
}

struct ShownGrid {
    ShownGrid()
    {
        grid.resize(900, 700);
        fillGrid(grid, kRows);
        grid.SetOptions2(kw::goHeadsort | kw::goLinemove);
        grid.show();
        QApplication::processEvents();
    }
    kw::TExStringgrid grid;
};

void BM_FillGrid5000(benchmark::State& state)
{
    for (auto _ : state) {
        kw::TExStringgrid g;
        fillGrid(g, kRows);
        benchmark::DoNotOptimize(g.RowCount());
    }
}
BENCHMARK(BM_FillGrid5000)->Unit(benchmark::kMillisecond);

// One header click (text order, alternately ascending and descending) and the repaint after it.
void BM_HeadSort5000(benchmark::State& state)
{
    ShownGrid s;
    const int col = int(state.range(0));
    for (auto _ : state) {
        s.grid.HeadSort(col);
        benchmark::DoNotOptimize(s.grid.viewport()->grab());
    }
}
BENCHMARK(BM_HeadSort5000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A numeric column sorted through OnCompare, as the list windows do.
void BM_HeadSortNumeric5000(benchmark::State& state)
{
    ShownGrid s;
    s.grid.OnCompare = [](kw::TExCustomStringgrid& g, int col, int a, int b) {
        const double x = g.Cells(col, a).toDouble(), y = g.Cells(col, b).toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    };
    for (auto _ : state) {
        s.grid.HeadSort(4);
        benchmark::DoNotOptimize(s.grid.viewport()->grab());
    }
}
BENCHMARK(BM_HeadSortNumeric5000)->Unit(benchmark::kMillisecond);

// The same column sorted by the grid's own numeric order (one number read per row).
void BM_HeadSortNumericColumn5000(benchmark::State& state)
{
    ShownGrid s;
    s.grid.SetColNumericSort(4, true);
    for (auto _ : state) {
        s.grid.HeadSort(4);
        benchmark::DoNotOptimize(s.grid.viewport()->grab());
    }
}
BENCHMARK(BM_HeadSortNumericColumn5000)->Unit(benchmark::kMillisecond);

// Scrolling one page and repainting, through the whole list.
void BM_ScrollPage5000(benchmark::State& state)
{
    ShownGrid s;
    QScrollBar* bar = s.grid.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        benchmark::DoNotOptimize(s.grid.viewport()->grab());
    }
}
BENCHMARK(BM_ScrollPage5000)->Unit(benchmark::kMicrosecond);

// A row dragged from the top to the bottom of the list, one exchange per row passed.
void BM_MoveRowThroughList5000(benchmark::State& state)
{
    ShownGrid s;
    for (auto _ : state) {
        for (int r = 1; r < kRows; ++r)
            s.grid.ExchangeRows(r, r + 1);
        benchmark::DoNotOptimize(s.grid.viewport()->grab());
    }
}
BENCHMARK(BM_MoveRowThroughList5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
