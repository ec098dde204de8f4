#pragma once
// The binary time log of a task (TLGnnnnn.BIN) and its XML header (TLGnnnnn.XML). The header's TIM lists the
// position fields (PTN) and the process data (DLV) a record may carry; an attribute that is present and
// empty means "in every record". A record, little-endian:
//   uint32 ms since midnight, uint16 days since 1980-01-01,
//   the PTN fields present, in this order: int32 north 1e-7°, int32 east 1e-7°, int32 up mm, uint8 status,
//   uint16 PDOP 0.1, uint16 HDOP 0.1, uint8 satellites, uint32 GPS time ms, uint16 GPS date,
//   uint8 count, then count × (uint8 DLV index, int32 value).
// The reader checks every length against the file: a record cut short, a DLV index the header does not
// list or bytes behind the last record refuse the whole log with a German message.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace kw::isoxml {

struct TimeLogHeader {
    bool ok = false;
    QString error;
    int positionBytes = 0;       // bytes of the PTN fields in every record
    bool hasPosition = false;    // north and east in every record
    int northOffset = -1, eastOffset = -1;   // offsets within the position part
    struct Entry {
        int ddi = 0;
        QString elementRef;
    };
    QList<Entry> entries;        // by DLV index
};
TimeLogHeader ReadTimeLogHeader(const QByteArray& xml, const QString& fileName);

struct TimeLogRecord {
    QDateTime time;
    double lat = 0, lon = 0;     // only with hasPosition
};

struct TimeLogSummary {
    bool ok = false;
    QString error;
    qint64 records = 0;
    QDateTime first, last;
    // Last value logged per DLV index (indexes never logged are missing).
    QHash<int, qint64> lastByIndex;
    // Last value per DDI: the largest over the device elements that logged it (the device's own total is
    // the largest of its elements').
    QHash<int, qint64> lastByDdi;
};
// Reads the whole log. onRecord (may be empty) sees every record's time and position.
TimeLogSummary ReadTimeLog(const TimeLogHeader& header, const QByteArray& bin, const QString& fileName,
                           const std::function<void(const TimeLogRecord&)>& onRecord = {});

// The bytes of a record (the tests and the benchmark write logs with it).
struct TimeLogWriter {
    QByteArray bytes;
    void add(const QDateTime& time, const QList<std::pair<int, qint32>>& values, const QByteArray& position = {});
};

} // namespace kw::isoxml
