// Fuzzes the conversion of the previous generation's master-data records (512 bytes, lessors 175 bytes),
// including records cut short.

#include "core/lists/entry_fields.h"
#include "core/lists/hilfslisten.h"

#include <cstdint>
#include <memory>

// Every input, whatever its length, goes through ReadV4 for all six entry kinds and through
// ReadOldVrp for a lessor, so cut-short records reach each reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kw::ConstBytes old(data, size);
    std::unique_ptr<kw::tOBaseListe> entries[] = {std::make_unique<kw::toMAS>(kw::hMaschine),
        std::make_unique<kw::toMAS>(kw::hSchlepper), std::make_unique<kw::toDNG>(), std::make_unique<kw::tOPSM>(),
        std::make_unique<kw::toFRT>(), std::make_unique<kw::toSOL>()};
    for (auto& e : entries) {
        e->ReadV4(old);
        (void)kw::EntryToJson(*e);
        (void)e->MengePreisFaktor();
        // Clear works on a clone, so the entry that was read stays unchanged.
        auto copy = e->Clone();
        copy->Clear();
    }
    kw::toVRP v;
    v.ReadOldVrp(old);
    (void)kw::EntryToJson(v);
    return 0;
}
