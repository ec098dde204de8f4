// The field card on a field of 300 operation lines (a busy field with many passes of every kind): opening
// the card (working copy, rows, first paint) and switching between the order by kind and by date, which
// the user waits for. Goal: each within 100 ms. The model alone is measured beside them, so the share of
// the widgets is visible.

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/field_card_model.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/fieldcard/schlageingabe.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 300;

std::unique_ptr<kw::toArb> line(int art, int i, int zeilentyp, double gruppe)
{
    auto a = std::make_unique<kw::toArb>(art, false, 1, 1, 2025);
    a->setBelegt(true);
    a->setDatum(kw::DateToDouble(QDate(2024, 8, 1).addDays((i * 37) % 360)));
    a->setBezeichnung(QStringLiteral("Mittel %1").arg(i));
    a->setMenge(1.0 + i % 17);
    a->setEinh(kw::eDt);
    a->setPreis(10 + i % 23);
    a->setPEinh(kw::eDt);
    a->setDichte(1.0);
    a->setMaschine(QStringLiteral("Maschine %1").arg(i % 9));
    a->setMKostenHa(12);
    a->setMKostenStd(20);
    a->setStunden(std::uint8_t(i % 3));
    a->setMinuten(std::uint8_t(i % 60));
    a->setZeilentyp(std::uint8_t(zeilentyp));
    a->setGruppe(gruppe);
    if (art == kw::aGRD) {
        a->setNaehrstoffe(0, 27);
        a->setNaehrstoffe(2, 10);
        a->setDuengerart(std::uint8_t(i % 4));
    }
    if (art == kw::aPFS)
        a->setNotiztext(QStringLiteral("Ackerfuchsschwanz, Windhalm"));
    return a;
}

// 300 lines, stored grouped by kind as the store keeps them: passes of three fertilisers, tank mixes of
// three products, and single lines of the other kinds.
struct Field {
    QTemporaryDir dir;
    kw::tGesamt_Schlagdaten store;
    kw::TSchlag5* field = nullptr;
    Field()
    {
        kw::programSettings().DatenDir = dir.path() + QLatin1Char('/');
        kw::openSettingsStore(dir.path() + QStringLiteral("/KRUMWART.ini"));
        store.setDataDir(kw::programSettings().DatenDir);
        auto y = std::make_unique<kw::TOSchlaege>();
        y->Jahr = 2025;
        field = y->Add(std::make_unique<kw::TSchlag5>(1, 2025, 1));
        field->setName(QStringLiteral("Großer Schlag"));
        field->setFlaeche(24.5);
        store.AddYear(std::move(y));
        const int kinds[] = {kw::aBBA, kw::aGRD, kw::aSAT, kw::aPFS, kw::aSON, kw::aERN};
        const int perKind = kLines / 6;
        int n = 0;
        for (int k : kinds) {
            for (int i = 0; i < perKind; ++i, ++n) {
                const bool passes = k == kw::aGRD || k == kw::aPFS;
                const int zt = passes ? (i % 3 == 0 ? 0 : 1) : 0;
                const double g = (passes ? (n - i % 3) : n) / double(kLines + 1);
                field->Arbeiten.Add(line(k, n, zt, g));
            }
        }
    }
};

void BM_OpenFieldCard300Lines(benchmark::State& state)
{
    Field f;
    for (auto _ : state) {
        kw::TSchlageingabe card(&f.store);
        card.SetSchlag(*f.field, false);
        card.resize(1300, 800);
        card.show();
        benchmark::DoNotOptimize(card.grid()->viewport()->grab());
    }
    state.counters["lines"] = f.field->Arbeiten.Count();
}
BENCHMARK(BM_OpenFieldCard300Lines)->Unit(benchmark::kMillisecond);

void BM_SwitchOrder300Lines(benchmark::State& state)
{
    Field f;
    kw::TSchlageingabe card(&f.store);
    card.SetSchlag(*f.field, false);
    card.resize(1300, 800);
    card.show();
    bool chrono = false;
    for (auto _ : state) {
        chrono = !chrono;
        card.setChronologisch(chrono);
        benchmark::DoNotOptimize(card.grid()->viewport()->grab());
    }
    state.counters["rows"] = card.grid()->RowCount() - 1;
}
BENCHMARK(BM_SwitchOrder300Lines)->Unit(benchmark::kMillisecond);

// Without widgets: the working copy and the texts of every row.
void BM_ModelRows300Lines(benchmark::State& state)
{
    Field f;
    kw::FieldCardOptions o;
    for (auto _ : state) {
        kw::FieldCardModel m(*f.field, nullptr, o);
        for (int i = 0; i < m.Count(); ++i)
            benchmark::DoNotOptimize(m.rowView(i));
    }
}
BENCHMARK(BM_ModelRows300Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
