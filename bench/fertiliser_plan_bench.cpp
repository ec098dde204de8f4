// The fertiliser requirement of a year of 2,000 fields with six years of history, and opening the plan of
// one field, on a farm held in memory (as after loading). The counter per_field gives the time per row.
// Goals: the rows of the year within 100 ms, a plan within 30 ms.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "support/offscreen_main.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kw;

// The store holds kYear and the kHistory years before it, 2018 to 2024, which is seven years of
// kFields fields each, or 14,000 fields.
constexpr int kYear = 2024;
constexpr int kFields = 2000;
constexpr int kHistory = 6;

// The farm is built only in memory and no data directory is set; the temporary folder serves the
// log and the plan paths.
struct Farm {
    QTemporaryDir dir;
    tGesamt_Schlagdaten store;
    toFruchtListe crops;
    toDuengerListe duenger;
    const QStringList names{QStringLiteral("Winterweizen"), QStringLiteral("Wintergerste"), QStringLiteral("Winterraps"),
                            QStringLiteral("Silomais"), QStringLiteral("Zuckerrueben"), QStringLiteral("Sommergerste")};

    // Builds one booked line for the field's part, number and harvest year, in eDt with density 1.
    // It returns a reference to the stored element so that the caller can set further values after
    // ownership has moved into Arbeiten.
    static toArb& add(TSchlag5& f, int art, const QString& name, double date, double menge)
    {
        auto a = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
        a->setBelegt(true);
        a->setBezeichnung(name);
        a->setDatum(date);
        a->setMenge(menge);
        a->setEinh(eDt);
        a->setDichte(1.0);
        return *f.Arbeiten.Add(std::move(a));
    }

    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Bak = false;
        // Values vary with the index. For example, c = 2 gives NBedarf 170, Niveau 70 and an Nmin
        // depth of 90, since 2 % 2 is 0.
        for (int c = 0; c < names.size(); ++c) {
            auto e = std::make_unique<toFRT>();
            e->setName(names[c]);
            e->setNBedarf(150 + 10 * c);
            e->setNiveau(60 + 5 * c);
            e->setErtragStep(10);
            e->setErtragNZu(10);
            e->setErtragNAb(15);
            e->setNminTiefe(c % 2 ? 60 : 90);
            e->setEntzugHaupt(nsP2O5, 0.8);
            e->setEntzugHaupt(nsK2O, 0.6);
            e->setTS(86);
            e->setAktiv(true);
            crops.Add(std::move(e));
        }
        // Years run inclusively from kYear - kHistory to kYear, so the requirement finds history
        // for every field.
        for (int y = kYear - kHistory; y <= kYear; ++y) {
            auto j = std::make_unique<TOSchlaege>();
            j->Jahr = y;
            for (int i = 1; i <= kFields; ++i) {
                auto f = std::make_unique<TSchlag5>(i, y, 1);
                f->setName(QStringLiteral("Schlag %1").arg(i));
                // i % 17 ranges from 0 to 16, so areas run from 2.0 to 18.0 ha.
                f->setFlaeche(2.0 + (i % 17));
                // The crop rotates with (i + y) % 6, so a field changes crop each year. For
                // example, field 1 has index 3 (Silomais) in 2024 and index 2 (Winterraps) in
                // 2023.
                f->setAnbauFrucht(names[(i + y) % names.size()]);
                // Every third field gets "Senf" as its catch crop, which matches the "Senf" sowing
                // added below.
                f->setZwFrucht(i % 3 == 0 ? QStringLiteral("Senf") : QString());
                f->setBArt(QStringLiteral("sL"));
                f->setBU(0, 12 + i % 20);
                f->setBU(9, 2.5 + (i % 5) * 0.5);
                // The reference stays valid after f is moved into j, because moving the unique_ptr
                // does not move the field itself.
                TSchlag5& r = *f;
                // Tillage and sowing fall in the autumn before the harvest year.
                add(r, aBBA, QStringLiteral("Pflug"), DateToDouble(QDate(y - 1, 10, 1)), 0);
                add(r, aSAT, r.AnbauFrucht(), DateToDouble(QDate(y - 1, 10, 5)), 1.8);
                // One N-min sample per field, with its first value running from 20 to 26.
                toArb& n = add(r, aGRD, QStringLiteral("N-min Untersuchung"), DateToDouble(QDate(y, 2, 20)), 0);
                n.setNMin(true);
                n.SetNMin(0, 20 + i % 7);
                n.SetNMin(1, 15);
                n.SetNMin(2, 10);
                for (int k = 0; k < 3; ++k) {
                    // Three KAS dressings, on 10 March, 10 April and 10 May of the harvest year.
                    toArb& d = add(r, aGRD, QStringLiteral("KAS"), DateToDouble(QDate(y, 3 + k, 10)), 2);
                    d.setNaehrstoffe(nsN, 27);
                    d.setNaehrstoffe(nsMinN, 27);
                }
                toArb& g = add(r, aGRD, QStringLiteral("Guelle"), DateToDouble(QDate(y - 1, 9, 15)), 200);
                g.setNaehrstoffe(nsN, 0.4);
                g.setNaehrstoffe(nsMinN, 0.2);
                g.setNaehrstoffe(nsP2O5, 0.2);
                g.setDuengerart(daGuelle);
                add(r, aSAT, QStringLiteral("Senf"), DateToDouble(QDate(y, 8, 10)), 0.1);
                add(r, aPFS, QStringLiteral("Herbizid"), DateToDouble(QDate(y, 4, 1)), 1);
                // Harvest quantity runs from 70 to 94 with i % 25.
                toArb& h = add(r, aERN, r.AnbauFrucht(), DateToDouble(QDate(y, 8, 1)), 70 + i % 25);
                h.setFeuchte(15);
                j->Add(std::move(f));
            }
            // Each year is handed to the store only after all its fields have been added.
            store.AddYear(std::move(j));
        }
    }
};

Farm& farm()
{
    static Farm f;
    return f;
}

void BM_BedarfRowsOfAYear(benchmark::State& state)
{
    Farm& f = farm();
    // Continuing is always approved and warnings are dropped, so BerechneBedarf runs unattended.
    BedarfPrompts quiet;
    quiet.askContinue = [](const QString&) { return true; };
    quiet.warn = [](const QString&) {};
    std::size_t rows = 0;
    for (auto _ : state) {
        const BedarfBerechnung b = BerechneBedarf(f.store, kYear, f.crops, nullptr, quiet);
        rows = b.rows.size();
        benchmark::DoNotOptimize(b.rows.data());
    }
    state.counters["rows"] = double(rows);
    // An iteration-invariant rate inverted gives the time per iteration divided by rows. For
    // example, 80 ms for 2,000 rows gives 40 µs per field.
    state.counters["per_field"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate
                                                                       | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BedarfRowsOfAYear)->Unit(benchmark::kMillisecond);

void BM_PlanOpen(benchmark::State& state)
{
    Farm& f = farm();
    PlanPrompts quiet;
    quiet.error = [](const QString&) {};
    // field % kFields + 1 steps from 1 to 2000 and then wraps back to 1, so each iteration opens
    // another field with a freshly built plan.
    int field = 1;
    for (auto _ : state) {
        TDuengePlan p(f.store, f.crops, f.duenger, f.dir.path(), f.dir.path(), quiet);
        benchmark::DoNotOptimize(p.Oeffne(field, 1, kYear));
        field = field % kFields + 1;
    }
}
BENCHMARK(BM_PlanOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
