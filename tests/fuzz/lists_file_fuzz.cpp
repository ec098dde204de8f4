// Fuzzes the readers of the current master-data files and of the plant protection users: any bytes must
// load without crashing, a sound file must save back byte for byte, and the exporters must cope with
// whatever was loaded.

#include "core/base/log.h"
#include "core/lists/entry_fields.h"
#include "core/lists/hilfslisten.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kw::setLogBaseDir(QDir::temp().filePath(QStringLiteral("kw_lists_fuzz")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    kw::THilfslisten h;
    kw::toHilfsliste* list = h.Lists()[data[0] % 7];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const bool sound = list->AppendFromFileBytes(bytes);
    if (sound && bytes.size() >= kw::toHilfsliste::HeaderSize
        && list->ToFileBytes().mid(kw::toHilfsliste::HeaderSize) != bytes.mid(kw::toHilfsliste::HeaderSize))
        std::abort();
    for (const auto& e : *list)
        (void)kw::EntryToJson(*e);
    (void)kw::HilfslistenToCsv(h);

    const QString name = bytes.size() > 8 ? kw::fromCp1252(bytes.constData() + 2, 6) : QString();
    (void)h.Fruechte.FindFrucht(name);
    (void)h.Fruechte.EppoCode(name);
    (void)h.Pflanzenschutz.ZulassungsNr(name);
    (void)list->IndexOfName(name);

    h.Anwender.LoadFromBytes(bytes);
    (void)h.Anwender.Names();
    return 0;
}
