// Switching the shown harvest year in the main window on a farm of 2,000 fields per year: the list is
// refilled and repainted, which is what the user waits for after "<" or ">". Goal: within 50 ms.

#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFields = 2000;
const char* const kFrucht[] = {"Winterweizen", "Wintergerste", "Winterraps", "Zuckerrüben", "Silomais",
                               "Sommergerste", "Kartoffeln", "Triticale", "Grünland", "Hafer"};

void addYear(kw::tGesamt_Schlagdaten& store, int jahr)
{
    auto y = std::make_unique<kw::TOSchlaege>();
    y->Jahr = jahr;
    for (int i = 1; i <= kFields; ++i) {
        auto f = std::make_unique<kw::TSchlag5>(i, jahr, 1);
        f->setName(QStringLiteral("Schlag %1").arg(i * 7919 % 10007));
        f->setNummer(std::uint16_t(i));
        f->setAnbauFrucht(QString::fromUtf8(kFrucht[(i + jahr) % 10]));
        f->setSorte(QStringLiteral("Sorte %1").arg(i % 37));
        f->setFlaeche(0.5 + (i % 400) / 10.0);
        f->setGeparkt(i % 50 == 0);
        y->Add(std::move(f));
    }
    store.AddYear(std::move(y));
}

struct Farm {
    QTemporaryDir dir;
    kw::tGesamt_Schlagdaten store;
    kw::THaupt haupt;
    Farm()
    {
        kw::programSettings().DatenDir = dir.path() + QLatin1Char('/');
        store.setDataDir(kw::programSettings().DatenDir);
        addYear(store, 2024);
        addYear(store, 2025);
        haupt.setStore(&store);
        haupt.ApplyColumnMap();
        haupt.resize(1280, 900);
        haupt.show();
        haupt.showYear(2024);
        QApplication::processEvents();
    }
};

// "<" / ">" between two years of 2,000 fields, with the repaint of the visible list.
void BM_YearChange2000Fields(benchmark::State& state)
{
    Farm farm;
    int year = 2024;
    for (auto _ : state) {
        year = year == 2024 ? 2025 : 2024;
        farm.haupt.showYear(year);
        benchmark::DoNotOptimize(farm.haupt.fieldList()->SchlagGrid()->viewport()->grab());
    }
    state.counters["rows"] = farm.haupt.fieldList()->SchlagGrid()->RowCount() - 1;
}
BENCHMARK(BM_YearChange2000Fields)->Unit(benchmark::kMillisecond);

// The refill alone, without painting: the part of the year change that grows with the farm.
void BM_FillList2000Fields(benchmark::State& state)
{
    Farm farm;
    const kw::TOSchlaege* y = farm.store.GetYear(2025);
    for (auto _ : state)
        farm.haupt.fieldList()->Fill(y, true);
}
BENCHMARK(BM_FillList2000Fields)->Unit(benchmark::kMillisecond);

// Sorting the shown year by "Name" (header click) for comparison.
void BM_SortByName2000Fields(benchmark::State& state)
{
    Farm farm;
    for (auto _ : state) {
        farm.haupt.fieldList()->SchlagGrid()->HeadSort(3);
        benchmark::DoNotOptimize(farm.haupt.fieldList()->SchlagGrid()->viewport()->grab());
    }
}
BENCHMARK(BM_SortByName2000Fields)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
