#pragma once
// Output of the overview commands (nachbau, ernteliste, psm-uebersicht): JSON with "Titel" and "Zeilen",
// the window's table as CSV, or its printout as PDF.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kw {
struct TableData;
}

namespace kw::cli {

class Options;

// Adds --format json|csv and --pdf FILE to a command.
void addListOutputOptions(Options& opt);
// Checks them; -1 when usable, else the exit code (2).
int checkListOutputOptions(const Options& opt);
// Writes what was asked for: the PDF when --pdf, the table as CSV or the JSON object to standard output.
int emitList(const Options& opt, const QString& title, const TableData& table, const QJsonObject& json);
// A day number as YYYY-MM-DD, null for no date.
QJsonValue listIsoDate(double day);

} // namespace kw::cli
