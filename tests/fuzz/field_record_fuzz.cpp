// Field records from arbitrary bytes: the current 987-byte record and the old 509-byte one.

#include "core/store/field_record.h"
#include "fuzz_support.h"

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kw::fuzz::scratchDir();
    kw::TSchlag5 f(0, 0, 0);
    std::memcpy(f.raw.data(), data, std::min(size, kw::TSchlag5::Size));
    (void)f.Caption();
    for (const kw::FieldDesc& d : kw::TSchlag5::fields())
        if (d.type == kw::FieldType::String)
            (void)kw::getShortString(f.bytes(), d.offset, d.strLen);
    (void)f.IsRed();
    auto copy = f.GetWorkingCopy(size % 2 == 0);
    copy->WriteBackWorkingCopy(f);
    if (size >= kw::TSchlag5::OldSize) {
        kw::TSchlag5 old(0, 0, 0);
        try {
            old.ReadV4(kw::ConstBytes(data, size));
        } catch (const std::exception&) {
            // A negative number is a range error by design.
        }
    }
    return 0;
}
