#pragma once
// What the land register commands (flurstuecke, flaechenverzeichnis, pacht, anbau) share: the common
// options, loading the data folder, the master data and the settings file, and writing the result as
// JSON, as the shown table in CSV, or as the window's printout in PDF.

#include "cli/cli_options.h"
#include "core/land/land_common.h"
#include "report/grid_report.h"
#include "report/table_data.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace kw {
class tGesamt_Schlagdaten;
class toFlur;
class TOSchlaege;
} // namespace kw

namespace kw::cli {

// --data, --year, --format, --pdf, --settings (and --lists when withLists).
void addLandOptions(Options& opt, bool withLists);

struct LandRun {
    int year = 0;
    TOSchlaege* jahr = nullptr; // the year in the store once loaded
    QString format; // "json" or "csv"
    bool formatGiven = false; // with --pdf, the data goes to standard output only when asked for
    QString pdf;
};

// Checks the common options, reads the settings file (currency, factors, farm lines), loads the store
// and, when wanted, the master data. Returns -1 to go on, else the exit code.
int prepareLandRun(const Options& opt, const QStringList& args, tGesamt_Schlagdaten& store, LandRun* run,
                   bool withLists);

// A value option that must be one of the texts given; its default when not set. Returns false (after
// the message) when it is none of them.
bool choiceOption(const Options& opt, const QString& name, const QStringList& allowed, const QString& def,
                  QString* value);

// A whole-number key of the settings file (--settings, else the program's); `def` when missing or not
// one of `allowed`.
int landSetting(const Options& opt, const QString& section, const QString& key, int def, const QList<int>& allowed);
QString landSettingText(const Options& opt, const QString& section, const QString& key);

TableData toTableData(const LandTable& t);
// The table's title, column headings, rows and sums as "Titel", "Spalten", "Zeilen", "Summen".
void addTableJson(QJsonObject& o, const LandTable& t);
QJsonValue textOrNull(const QString& s);
QJsonValue dateOrNull(double dayNumber);
// Every named field of a parcel share.
QJsonObject shareJson(const toFlur& s);

// Writes JSON to stdout, or the CSV of `csv`; and the PDF of `pdfTables` when --pdf was given.
int emitLand(const LandRun& run, const QJsonObject& json, const TableData& csv, const QList<TitledTable>& pdfTables);

} // namespace kw::cli
