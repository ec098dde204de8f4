#pragma once
// What the balance commands (bilanz, hoftor, humus, bu) share: loading the data and master-data folders,
// the year range "A-B", JSON numbers and messages, and the PDF of a window's printout.

#include "cli/cli_options.h"
#include "core/fertiliser/balance_support.h"
#include "report/grid_report.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace kw {
class tGesamt_Schlagdaten;
class THilfslisten;
}

namespace kw::cli {

// Adds --data, --lists, --format, --pdf and --settings.
void addBalanceOptions(Options& opt, bool withLists);
// Checks --format/--pdf, loads the store of --data and, when lists is given, the master data of --lists
// (default: the data folder). Returns -1 when the command can go on, else its exit code.
int loadBalanceData(const Options& opt, tGesamt_Schlagdaten& store, THilfslisten* lists);
// "2020-2024" or "2020": von and bis. Returns -1, or the exit code after a message.
int parseYearRange(const Options& opt, const QString& text, int* von, int* bis);

QJsonValue jsonNumber(std::optional<double> v);
QJsonArray jsonMessages(const BalanceMessages& messages);
// Prints the messages of warning and error kind to stderr.
void printMessages(const BalanceMessages& messages);
// Writes the JSON to stdout (unless --pdf alone was asked) and the PDF when --pdf is set. Returns the exit code.
int finish(const Options& opt, const QStringList& args, const QJsonObject& json, const QList<TitledTable>& pdf);

} // namespace kw::cli
