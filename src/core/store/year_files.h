#pragma once
// The three files of a harvest year ("Schlaege", "Arbeiten", "Fluren" + year + ".dat": the header
// "V5.0.0", then whole records) and the old-format files ("SCHL", "ARB", "FLUR" + year + ".DAT").

#include "core/base/bytes.h"

#include <QByteArray>
#include <QString>
#include <functional>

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
    qint64 records = 0;   // whole records handed over
    QString error;        // German text of the damage
};

// Reads the records behind a header of headerSize bytes and hands each whole record to onRecord. A short
// last record is reported as damage and not handed over; at most maxRecords are read.
RecordReadResult ReadRecordFile(const QString& path, std::size_t recordSize, qsizetype headerSize,
                                qint64 maxRecords, const std::function<void(ConstBytes)>& onRecord);

// Writes the three files of the year (".bak" copies first), each whole through a temporary file and a
// rename. Returns false with a German error text when a file could not be written; files already written
// stay written.
bool WriteYearFiles(TOSchlaege& year, const QString& dir, QString* error);

} // namespace kw
