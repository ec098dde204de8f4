// Fuzzes the task data readers: TASKDATA.XML, a time log's header and binary records, and the zip reader.
// Input: uint16 length L, then L bytes of XML (read as TASKDATA.XML and as a time-log header), then the
// binary log. The whole input also goes to the zip reader. Nothing may crash; a log that is read must
// account for every byte.

#include "core/base/log.h"
#include "core/base/zip_archive.h"
#include "core/isoxml/taskdata.h"
#include "core/isoxml/time_log.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kw::setLogBaseDir(QDir::temp().filePath(QStringLiteral("kw_taskdata_fuzz")));
    kw::logConfig().LogLevel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)kw::ReadZip(all, 1 << 20);
    if (size < 2)
        return 0;
    const std::size_t len = std::min<std::size_t>(size - 2, std::size_t(data[0] | (data[1] << 8)));
    const QByteArray xml = all.mid(2, qsizetype(len));
    const QByteArray bin = all.mid(qsizetype(2 + len));
    const kw::isoxml::ReadResult r = kw::isoxml::ReadTaskDataXml(xml, [&](const QString&) { return xml; });
    if (r.ok) {
        // What was read writes and reads back to the same tasks.
        const kw::isoxml::ReadResult again = kw::isoxml::ReadTaskDataXml(kw::isoxml::TaskDataXml(r.data));
        if (!again.ok || again.data.tasks.size() != r.data.tasks.size() || again.data.partfields.size() != r.data.partfields.size())
            std::abort();
    }
    const kw::isoxml::TimeLogHeader h = kw::isoxml::ReadTimeLogHeader(xml, QStringLiteral("TLG00001.XML"));
    qint64 seen = 0;
    const kw::isoxml::TimeLogSummary s = kw::isoxml::ReadTimeLog(h, bin, QStringLiteral("TLG00001.BIN"),
                                                                 [&](const kw::isoxml::TimeLogRecord&) { ++seen; });
    if (s.ok && (seen != s.records || (h.entries.isEmpty() && !s.lastByIndex.isEmpty())))
        std::abort();
    if (!s.ok && s.error.isEmpty())
        std::abort();
    return 0;
}
