/*
 * Reads ISOXML time logs. ReadTimeLogHeader parses the XML header to learn how many position bytes
 * each binary record carries and which data values follow. ReadTimeLog then walks the binary file
 * record by record against that header: it passes each record's time and position to an optional
 * callback and gathers the last value of every data value. A failed header, or any record that
 * does not fit it, returns only an error and no partial results. TimeLogWriter::add appends a
 * record in the layout ReadTimeLog reads.
 */
#include "core/isoxml/time_log.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <vector>

namespace kw::isoxml {

namespace {

// PTN attributes A … I and their widths in a record.
constexpr struct {
    char name;
    int width;
} kPositionFields[] = {{'A', 4}, {'B', 4}, {'C', 4}, {'D', 1}, {'E', 2}, {'F', 2}, {'G', 1}, {'H', 4}, {'I', 2}};

// Little-endian reads with no bounds check; callers must have verified that 4 or 2 bytes remain.
inline std::uint32_t u32(const unsigned char* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24); }
inline std::uint16_t u16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Days count from 1 Jan 1980, so days 1 with ms 3600000 gives 2 Jan 1980 01:00. A millisecond
// count of a full day or more falls back to midnight rather than an invalid time.
QDateTime logTime(std::uint16_t days, std::uint32_t ms)
{
    const QDate d = QDate(1980, 1, 1).addDays(days);
    const QTime t = ms < 86400000u ? QTime::fromMSecsSinceStartOfDay(int(ms)) : QTime(0, 0);
    return QDateTime(d, t);
}

} // namespace

TimeLogHeader ReadTimeLogHeader(const QByteArray& xml, const QString& fileName)
{
    TimeLogHeader h;
    QXmlStreamReader x(xml);
    if (!x.readNextStartElement() || x.name() != QLatin1String("TIM")) {
        h.error = x.hasError() ? QStringLiteral("%1 ist kein lesbares XML (Zeile %2: %3).").arg(fileName).arg(x.lineNumber()).arg(x.errorString())
                               : QStringLiteral("%1 ist kein Kopf eines Zeitprotokolls (kein TIM-Element).").arg(fileName);
        return h;
    }
    bool ptnSeen = false;
    while (x.readNextStartElement()) {
        const QXmlStreamAttributes a = x.attributes();
        // Only the first PTN counts. An attribute that is present but empty is one that every
        // record carries, so its width adds to the position block. A and B take their offsets
        // before their own width is added: with A, B and D empty, north is at 0, east at 4, and
        // the block is 9 bytes.
        if (x.name() == QLatin1String("PTN") && !ptnSeen) {
            ptnSeen = true;
            for (const auto& f : kPositionFields) {
                const QString key(QLatin1Char(f.name));
                if (a.hasAttribute(key) && a.value(key).isEmpty()) {
                    if (f.name == 'A')
                        h.northOffset = h.positionBytes;
                    if (f.name == 'B')
                        h.eastOffset = h.positionBytes;
                    h.positionBytes += f.width;
                }
            }
        } else if (x.name() == QLatin1String("DLV")) {
            bool ok = false;
            // The DDI is written in hexadecimal.
            const int ddi = a.value(QLatin1String("A")).trimmed().toInt(&ok, 16);
            // The index of a record's value is the entry's position, so an unreadable entry still takes its place.
            h.entries.append({ok ? ddi : -1, a.value(QLatin1String("C")).toString()});
        }
        x.skipCurrentElement();
    }
    if (x.hasError()) {
        h.error = QStringLiteral("%1 ist kein lesbares XML (Zeile %2: %3).").arg(fileName).arg(x.lineNumber()).arg(x.errorString());
        return h;
    }
    // A record names a value's index in one byte, so only indices 0 to 255 can be reached.
    if (h.entries.size() > 256) {
        h.error = QStringLiteral("%1 nennt %2 Datenwerte; ein Zeitprotokoll kann höchstens 256 führen.").arg(fileName).arg(h.entries.size());
        return h;
    }
    h.hasPosition = h.northOffset >= 0 && h.eastOffset >= 0;
    h.ok = true;
    return h;
}

TimeLogSummary ReadTimeLog(const TimeLogHeader& header, const QByteArray& bin, const QString& fileName,
                           const std::function<void(const TimeLogRecord&)>& onRecord)
{
    TimeLogSummary s;
    if (!header.ok) {
        s.error = header.error;
        return s;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bin.constData());
    const qint64 size = bin.size();
    // Each record is 4 bytes of milliseconds, 2 of days, the position block, one count byte, then
    // per value one index byte and 4 value bytes. With an 8-byte position block and 2 values, need
    // is 14 + 1 + 10 = 25.
    const int fixed = 6 + header.positionBytes;
    const int entryCount = int(header.entries.size());
    std::vector<qint64> last(std::size_t(entryCount), 0);
    std::vector<char> seen(std::size_t(entryCount), 0);
    std::uint16_t firstDays = 0, lastDays = 0;
    std::uint32_t firstMs = 0, lastMs = 0;
    qint64 pos = 0;
    // Resets the summary so no counts, times or values from earlier records leave with the error.
    auto refuse = [&](const QString& why) {
        s = TimeLogSummary{};
        s.error = QStringLiteral("Das Zeitprotokoll %1 passt nicht zu seinem Kopf und wird nicht gelesen: %2").arg(fileName, why);
        return s;
    };
    while (pos < size) {
        // The fixed part and the count byte must be present before n can be read.
        if (size - pos < fixed + 1)
            return refuse(QStringLiteral("Datensatz %1 ist abgeschnitten (Byte %2 von %3).").arg(s.records + 1).arg(pos).arg(size));
        const unsigned char* rec = data + pos;
        const std::uint32_t ms = u32(rec);
        const std::uint16_t days = u16(rec + 4);
        const int n = rec[fixed];
        const qint64 need = qint64(fixed) + 1 + qint64(n) * 5;
        if (size - pos < need)
            return refuse(QStringLiteral("Datensatz %1 ist abgeschnitten (Byte %2 von %3).").arg(s.records + 1).arg(pos).arg(size));
        const unsigned char* v = rec + fixed + 1;
        for (int i = 0; i < n; ++i, v += 5) {
            const int idx = v[0];
            if (idx >= entryCount)
                return refuse(QStringLiteral("Datensatz %1 nennt den Datenwert %2, der Kopf aber nur %3.").arg(s.records + 1).arg(idx).arg(entryCount));
            // The value is read as signed 32 bits. A later record overwrites an earlier one, so
            // only the last value is kept.
            last[std::size_t(idx)] = qint32(u32(v + 1));
            seen[std::size_t(idx)] = 1;
        }
        if (s.records == 0) {
            firstDays = days;
            firstMs = ms;
        }
        lastDays = days;
        lastMs = ms;
        if (onRecord) {
            TimeLogRecord r;
            r.time = logTime(days, ms);
            if (header.hasPosition) {
                // Coordinates are signed 32-bit integers scaled by 1e-7.
                r.lat = qint32(u32(rec + 6 + header.northOffset)) * 1e-7;
                r.lon = qint32(u32(rec + 6 + header.eastOffset)) * 1e-7;
            }
            onRecord(r);
        }
        ++s.records;
        pos += need;
    }
    // An empty file is still ok, with zero records and no first or last time.
    if (s.records > 0) {
        s.first = logTime(firstDays, firstMs);
        s.last = logTime(lastDays, lastMs);
    }
    // lastByIndex keeps only entries that some record set. Entries sharing a DDI keep the largest
    // of their last values, and an entry with an unreadable DDI is kept by index only.
    for (int i = 0; i < entryCount; ++i) {
        if (!seen[std::size_t(i)])
            continue;
        s.lastByIndex.insert(i, last[std::size_t(i)]);
        const int ddi = header.entries[i].ddi;
        if (ddi < 0)
            continue;
        auto it = s.lastByDdi.find(ddi);
        if (it == s.lastByDdi.end())
            s.lastByDdi.insert(ddi, last[std::size_t(i)]);
        else if (last[std::size_t(i)] > it.value())
            it.value() = last[std::size_t(i)];
    }
    s.ok = true;
    return s;
}

void TimeLogWriter::add(const QDateTime& time, const QList<std::pair<int, qint32>>& values, const QByteArray& position)
{
    // Writes the low byte first, width bytes in all, so the count and the index are cut to one
    // byte.
    auto put = [this](std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i)
            bytes.append(char((v >> (8 * i)) & 0xff));
    };
    put(std::uint32_t(time.time().msecsSinceStartOfDay()), 4);
    // Days are counted from 1 Jan 1980, matching logTime.
    put(std::uint32_t(QDate(1980, 1, 1).daysTo(time.date())), 2);
    bytes.append(position);
    put(std::uint32_t(values.size()), 1);
    for (const auto& [idx, value] : values) {
        put(std::uint32_t(idx), 1);
        put(std::uint32_t(value), 4);
    }
}

} // namespace kw::isoxml
