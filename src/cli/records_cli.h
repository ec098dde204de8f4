#pragma once
// What the commands of the records for the authorities (psm-aufzeichnung, duenge-doku, duev-jahr) share:
// their common options, loading the store and the master data, finding a field, and writing JSON, CSV or
// the printout.

#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kw {
struct RecordReport;
} // namespace kw

namespace kw::cli {

class Options;

// --data, --lists, --format, --pdf, --settings.
void addRecordOptions(Options& opt);

struct RecordStore {
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store{&callbacks};
};

// Checks the output options and --settings, loads the master data of --lists and every year of --data.
// Returns -1 when the command can go on, else its exit code (message written).
int loadRecordStore(const Options& opt, RecordStore& in);
// --year as a number (-1), else exit code 2.
int parseRecordYear(const Options& opt, int* year);
// Writes the printout to --pdf (the file replaced only when it was written whole) or the CSV or JSON to
// standard output. Returns the exit code.
int emitRecord(const Options& opt, const QJsonObject& json, const QByteArray& csv, const RecordReport& report);

} // namespace kw::cli
