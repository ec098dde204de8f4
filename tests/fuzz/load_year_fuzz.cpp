// LoadYear on three year files cut from the input (framing: flag byte, two 32-bit lengths) (or an old-format year when the first byte is odd),
// followed by the work a window does on the loaded year.

#include "core/store/harvest_year.h"
#include "core/store/year_files.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <cstdint>

namespace {
void put(const QString& path, const std::uint8_t* p, std::size_t n)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(p), qint64(n));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& base = kw::fuzz::scratchDir();
    const QString dir = base + QStringLiteral("/jahr");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    if (size < 9)
        return 0;
    const bool old = data[0] & 1;
    // Two little-endian 32-bit lengths split the rest into the fields, operations and parcels files.
    auto len = [data](std::size_t at) {
        return std::size_t(data[at]) | std::size_t(data[at + 1]) << 8 | std::size_t(data[at + 2]) << 16 | std::size_t(data[at + 3]) << 24;
    };
    const std::size_t rest = size - 9;
    const std::uint8_t* p = data + 9;
    const std::size_t a = std::min<std::size_t>(rest, len(1));
    const std::size_t b = std::min<std::size_t>(rest - a, len(5));
    const int year = 2024;
    put(dir + "/" + (old ? kw::OldFieldsFileName(year) : kw::FieldsFileName(year)), p, a);
    put(dir + "/" + (old ? kw::OldOperationsFileName(year) : kw::OperationsFileName(year)), p + a, b);
    put(dir + "/" + (old ? kw::OldParcelsFileName(year) : kw::ParcelsFileName(year)), p + a + b, rest - a - b);

    kw::fuzz::QuietCallbacks cb;
    kw::TOSchlaege y(&cb);
    y.setDataDir(dir);
    y.LoadYear(year, true);
    (void)y.MaxSchlagNr();
    for (int i = 0; i < y.Count() && i < 8; ++i) {
        kw::TSchlag5* f = y[i];
        auto copy = f->GetWorkingCopy(i % 2 == 1);
        copy->WriteBackWorkingCopy(*f);
    }
    y.CheckParcels();
    if (y.Count() > 0)
        y.Split(y[0], 1, 1);
    if (y.Count() > 1)
        y.UndoSplit(0, 1, y[0]->Teil() == 1 ? 2 : 1);
    y.Save();
    return 0;
}
