// Fuzzes the reader of DUENGEPLAN.DAT: any bytes must load without crashing and write back byte for byte
// (records and the unread tail), and merging a plan must leave every other plan unchanged.

#include "core/base/log.h"
#include "core/fertiliser/duenge_plan.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kw::setLogBaseDir(QDir::temp().filePath(QStringLiteral("kw_plan_fuzz")));
    kw::logConfig().LogLevel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kw::PlanFile f = kw::ReadPlanBytes(bytes);
    if (kw::PlanFileBytes(f.records, f.tail) != bytes)
        std::abort();
    for (const kw::TDuengePlanRecord& r : f.records)
        for (int i = 0; i < kw::TDuengePlanRecord::Zeilen; ++i)
            (void)r.Zeile(i).Name();
    kw::TDuengePlanRecord plan;
    plan.setSchlagNr(size % 7);
    plan.setTeil(1);
    plan.setErntejahr(2024);
    std::vector<kw::TDuengePlanRecord> merged = f.records;
    kw::MergePlan(merged, plan);
    std::size_t kept = 0;
    for (const kw::TDuengePlanRecord& r : f.records)
        for (const kw::TDuengePlanRecord& m : merged)
            if (m == r) {
                ++kept;
                break;
            }
    const bool replaced = kw::FindPlan(f.records, plan.SchlagNr(), 1, 2024) != nullptr;
    if (kept + (replaced ? 1 : 0) < f.records.size() || merged.size() != f.records.size() + (replaced ? 0 : 1))
        std::abort();
    return 0;
}
