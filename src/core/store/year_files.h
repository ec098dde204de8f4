#pragma once
// The three files of a harvest year ("Schlaege", "Arbeiten", "Fluren" + year + ".dat": the header
// "V5.0.0", then whole records) and the old-format files ("SCHL", "ARB", "FLUR" + year + ".DAT").

#include "core/base/bytes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

class TOSchlaege;

inline constexpr char kYearFileHeader[] = "V5.0.0";
inline constexpr qsizetype kYearFileHeaderSize = 6;

QString FieldsFileName(int year);
QString OperationsFileName(int year);
QString ParcelsFileName(int year);
QString OldFieldsFileName(int year);
QString OldOperationsFileName(int year);
QString OldParcelsFileName(int year);

// The path of a file called name in dir: the exact name, else a file whose name differs only in case;
// empty when there is none.
QString FindDataFile(const QString& dir, const QString& name);
// The existing file (as FindDataFile) or, when there is none, the path of a new file with that name.
QString DataFilePath(const QString& dir, const QString& name);

struct RecordReadResult {
    bool opened = false;  // the file could be opened
    bool damaged = false; // no whole header, a short last record, a read error or too many records
    qint64 records = 0;   // records handed over (a short last record counts, see RecordFileReader)
    QString error;        // German text of the damage
};

// Reads the records behind a header of headerSize bytes and hands each whole record to onRecord. A short
// last record is reported as damage and not handed over; at most maxRecords are read.
RecordReadResult ReadRecordFile(const QString& path, std::size_t recordSize, qsizetype headerSize,
                                qint64 maxRecords, const std::function<void(ConstBytes)>& onRecord);

// Reads a record file straight into record objects: the kernel copies each record into its object with
// one scatter read per batch, so a large year costs little more than reading its bytes. A short last record
// is handed over as far as it goes, its missing bytes zero, and reported as damage. Used as
//   RecordFileReader r(path, Rec::Size, headerSize, maxRecords);
//   while (r.remaining() > 0) { ... r.readInto(buffers, n) ... }
//   RecordReadResult result = r.finish();
class RecordFileReader {
public:
    RecordFileReader(const QString& path, std::size_t recordSize, qsizetype headerSize, qint64 maxRecords);
    ~RecordFileReader();
    RecordFileReader(const RecordFileReader&) = delete;
    RecordFileReader& operator=(const RecordFileReader&) = delete;

    // Whole records still to read (0 after an error).
    qint64 remaining() const { return remaining_; }
    // Reads up to count records into the buffers (each recordSize bytes); returns the whole records read.
    std::size_t readInto(std::uint8_t* const* buffers, std::size_t count);
    RecordReadResult finish();

private:
    struct Impl;
    Impl* d_;
    qint64 remaining_ = 0;
};

// Reads every whole record of the file into a new Rec and hands it to sink(std::unique_ptr<Rec>).
template <class Rec, class Make, class Sink>
RecordReadResult ReadRecordsInto(const QString& path, qsizetype headerSize, qint64 maxRecords, Make&& make, Sink&& sink)
{
    RecordFileReader reader(path, Rec::Size, headerSize, maxRecords);
    constexpr std::size_t kBatch = 512;
    std::vector<std::unique_ptr<Rec>> batch;
    std::vector<std::uint8_t*> buffers;
    while (reader.remaining() > 0) {
        const std::size_t n = std::size_t(std::min<qint64>(reader.remaining(), qint64(kBatch)));
        batch.clear();
        buffers.clear();
        for (std::size_t i = 0; i < n; ++i) {
            batch.push_back(make());
            buffers.push_back(batch.back()->raw.data());
        }
        const std::size_t got = reader.readInto(buffers.data(), n);
        for (std::size_t i = 0; i < got; ++i)
            sink(std::move(batch[i]));
        if (got < n)
            break;
    }
    return reader.finish();
}

// The bytes of the three files of the year, as they are saved.
struct YearFileBytes {
    QByteArray fields, operations, parcels;
};
YearFileBytes YearFileContents(TOSchlaege& year);

// Writes the three files of the year (".bak" copies first), each whole through a temporary file and a
// rename. Returns false with a German error text when a file could not be written; files already written
// stay written.
bool WriteYearFiles(TOSchlaege& year, const QString& dir, QString* error);

} // namespace kw
