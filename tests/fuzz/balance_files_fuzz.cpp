// Fuzzes the readers of the saved farm balance (".DBL") and of the animal excretion table: any bytes load
// without crashing, and what a reader accepts as sound writes back byte for byte.

#include "core/fertiliser/dv_dat.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kw::fuzz::scratchDir();
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        kw::DVBilanzDatei d;
        QStringList problems;
        const bool sound = kw::DVBilanzFromBytes(bytes, d, &problems);
        if (sound && problems.isEmpty() && bytes.mid(26, 24) == QByteArray(24, '\0')
            && kw::DVBilanzToBytes(d) != bytes) {
            // Records come back in list order; a sound file written in another order differs legitimately.
            bool ordered = true;
            for (qsizetype p = 50 + 95; p + 95 <= bytes.size(); p += 95)
                ordered = ordered && std::uint8_t(bytes[p]) >= std::uint8_t(bytes[p - 95]);
            if (ordered)
                std::abort();
        }
        for (const auto& l : d.Listen)
            for (const auto& r : l)
                (void)r.MengeDt();
    } else {
        kw::DVListe list;
        if (kw::TierausscheidungFromBytes(bytes, list, nullptr) && kw::TierausscheidungToBytes(list) != bytes)
            std::abort();
    }
    return 0;
}
