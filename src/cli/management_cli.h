#pragma once
// Shared pieces of the farm management commands: loading a data folder, JSON values of dates and units,
// reading a changes file and writing a table as CSV or PDF.

#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <memory>

namespace kw {
struct TableData;
} // namespace kw

namespace kw::cli {

class Options;

// The data folder as the program would use it: settings pointed at it, log beside it, every year loaded.
struct LoadedFarm {
    std::unique_ptr<StoreCallbacks> callbacks;
    std::unique_ptr<tGesamt_Schlagdaten> store;
    ~LoadedFarm();
};
// Loads --data (store_access.h). Returns -1 and fills farm, or the exit code after the message.
int loadFarm(const Options& opt, LoadedFarm* farm);

// YYYY-MM-DD or null for an empty day number / packed date.
QJsonValue isoDate(double dayNumber);
QJsonValue isoDate(const PackedDate& d);
// A unit given as index ("2") or name ("dt"); false when unknown.
bool parseUnit(const QString& text, int* unit);
// Reads a JSON file; false with a German message.
bool readJsonFile(const QString& path, QJsonDocument* doc, QString* error);

// Prints the document (JSON) or the table (--format csv) to stdout; writes the PDF when --pdf is set.
// Returns the exit code (0, or 1 when the PDF cannot be written, 2 for bad report settings).
int emit(const Options& opt, const QStringList& args, const QJsonObject& json, const TableData& table, const QString& title);

} // namespace kw::cli
