// The three readers of the farm management files from arbitrary bytes: a crop plan (current and legacy
// formats), a storage file and the plant protection purchases. A file is taken whole or not at all, and
// what is taken survives a write and a second read unchanged.

#include "core/management/crop_plan.h"
#include "core/management/harvest_store.h"
#include "core/management/psm_stock.h"
#include "core/store/multi_year_store.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kw::fuzz::scratchDir();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const kw::PsmFileResult psm = kw::ParsePsmFile(bytes);
    if (psm.damaged && !psm.items.empty())
        __builtin_trap();
    if (!psm.damaged) {
        kw::toPFSListe list;
        for (const auto& e : psm.items) {
            auto c = std::make_unique<kw::TPFSItem>();
            c->raw = e->raw;
            list.Add(std::move(c));
        }
        const kw::PsmFileResult again = kw::ParsePsmFile(kw::PsmFileBytes(list));
        if (again.damaged || again.items.size() != psm.items.size())
            __builtin_trap();
    }

    const kw::LagerFileResult lager = kw::ParseLagerFile(bytes);
    if (!lager.damaged)
        for (const kw::tLagerRecord& r : lager.records)
            for (int k = 0; k < 5; ++k)
                if (!std::isfinite(r.Belueftung(k).Menge) || !std::isfinite(r.Ueberwachung(k).Temperatur))
                    __builtin_trap();

    static kw::fuzz::QuietCallbacks cb;
    kw::tGesamt_Schlagdaten store(&cb);
    kw::TAnbauplanModel plan(store);
    plan.Aufbauen(2020);
    const kw::PlanLoadResult r = plan.LadenBytes(bytes);
    if (!r.ok && !plan.Zeilen().empty())
        __builtin_trap(); // a refused file leaves the (empty) plan as it was
    if (r.ok) {
        const QByteArray written = plan.PlanBytes();
        kw::TAnbauplanModel again(store);
        again.Aufbauen(2020);
        if (!again.LadenBytes(written).ok || again.PlanBytes() != written)
            __builtin_trap();
    }
    return 0;
}
