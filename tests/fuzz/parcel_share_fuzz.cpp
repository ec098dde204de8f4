// Parcel share records from arbitrary bytes: repair on loading and the old 256-byte record.

#include "core/store/parcel_share.h"
#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kw::fuzz::scratchDir();
    kw::toFlur s;
    std::memcpy(s.raw.data(), data, std::min(size, kw::toFlur::Size));
    s.Repair();
    // Repair leaves a share that needs no further repair.
    const auto once = s.raw;
    if (s.Repair() || s.raw != once)
        __builtin_trap();
    for (const kw::FieldDesc& d : kw::toFlur::fields())
        if (d.type == kw::FieldType::String)
            (void)kw::getShortString(s.bytes(), d.offset, d.strLen);
    if (size >= kw::toFlur::OldSize) {
        kw::toFlur old;
        old.ReadV4(kw::ConstBytes(data, size));
    }
    return 0;
}
