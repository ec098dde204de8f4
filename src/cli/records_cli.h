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
class TOSchlaege;
class TSchlag5;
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
// The year, or exit code 1 with a German message when the data folder does not hold it (-1: found).
int requireYear(const RecordStore& in, int year);
// A field key "NR/TEIL", or a bare "NR" when the year holds exactly one part of that number.
// -1 and *field set when found; 2 for an unusable key or a bare number with several parts (naming them);
// 1 when the year has no such field.
int findField(const Options& opt, const TOSchlaege& year, const QString& key, const TSchlag5** field);
// Writes the printout to --pdf (the file replaced only when it was written whole) or the CSV or JSON to
// standard output. Returns the exit code.
int emitRecord(const Options& opt, const QJsonObject& json, const QByteArray& csv, const RecordReport& report);

} // namespace kw::cli
