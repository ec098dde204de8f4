// Operation records from arbitrary bytes: the current 1797-byte record, its computations, the old 512-byte one.

#include "core/store/field_record.h"
#include "fuzz_support.h"

#include <cstdint>

// The input is cut into toArb::Size-byte operation records added to a 5 ha field. An empty input
// still produces one record, through the off == 0 condition, with nothing copied into it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kw::fuzz::scratchDir();
    kw::TSchlag5 f(1, 2024, 1);
    f.setFlaeche(5);
    for (std::size_t off = 0; off < size || off == 0; off += kw::toArb::Size) {
        auto op = std::make_unique<kw::toArb>();
        std::memcpy(op->raw.data(), data + off, std::min(size - off, kw::toArb::Size));
        (void)op->M2PFaktor();
        (void)kw::LineSum(*op, true, f.Flaeche());
        (void)op->GetNMinTotal();
        (void)op->DateText();
        for (const kw::FieldDesc& d : kw::toArb::fields())
            if (d.type == kw::FieldType::String)
                (void)kw::getShortString(op->bytes(), d.offset, d.strLen);
        f.Arbeiten.Add(std::move(op));
        if (size == 0)
            break;
    }
    // Both the sorted and the chronological working copies are written back, so both orderings
    // pass through WriteBackWorkingCopy.
    auto sorted = f.GetWorkingCopy(false);
    sorted->WriteBackWorkingCopy(f);
    auto chrono = f.GetWorkingCopy(true);
    chrono->WriteBackWorkingCopy(f);
    (void)f.Split(2, 3, 2);
    // The old-format reader runs only when the input reaches OldSize bytes.
    if (size >= kw::toArb::OldSize) {
        kw::toArb old;
        old.ReadV4(kw::ConstBytes(data, size));
    }
    return 0;
}
