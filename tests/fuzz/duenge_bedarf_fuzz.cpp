// Fuzzes the reader of the requirement file: any bytes must load without crashing, a sound current file
// must write back byte for byte, and every cell text of every row must be computable.

#include "core/base/log.h"
#include "core/fertiliser/duenge_bedarf.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kw::setLogBaseDir(QDir::temp().filePath(QStringLiteral("kw_bedarf_fuzz")));
    kw::logConfig().LogLevel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kw::BedarfFile f = kw::ReadBedarfBytes(bytes, 2024);
    if (f.ok && !f.converted && kw::BedarfFileBytes(f.rows) != bytes)
        std::abort();
    if (f.foreign && !f.rows.empty())
        std::abort();
    for (kw::TBedarfItem& r : f.rows) {
        kw::BerechneZeile(r);
        for (int c = 0; c < kw::bsCount; ++c)
            (void)kw::BedarfZellText(r, c);
    }
    return 0;
}
