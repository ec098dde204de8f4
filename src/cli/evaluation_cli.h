#pragma once
// Pieces shared by the evaluation commands (db, kostenverteilung, vergleich, betriebsmittel): the settings
// they read (currency, exchange rates, "DB-ANZEIGE", farm lines; never written), loading the store, the
// selection options, JSON numbers (null for missing or non-finite values) and CSV text.

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kw {
class tGesamt_Schlagdaten;
class TSchlag5;
}

namespace kw::cli {

class Options;

// Reads the evaluation settings from --settings FILE or the program's settings; false (exit 2) when FILE is missing.
bool loadEvaluationSettings(const QStringList& args, QString* error);

// Loads every year of --data (store_access.h) and checks that each of the years is held. -1 to go on,
// else the exit code after the message.
int loadStore(const Options& opt, const QStringList& years, std::unique_ptr<tGesamt_Schlagdaten>* store);

struct DBSelection {
    int kind = 0;        // 0 field, 2 crops, 3 variety, 4 farm
    QStringList years;
    QStringList crops;
    QString variety;
    QString fieldKey;    // as given; resolved against the first year by resolveDBField
    int nr = 0, teil = 0;
};
// --years, and one of --field, --crop (with --variety), --farm; returns -1 or the exit code 2 (message printed).
void addDBSelectionOptions(Options& opt);
int readDBSelection(const Options& opt, DBSelection& sel);
// The field of --field in the first year of the selection; -1 and *field set, else the exit code.
int resolveDBField(const Options& opt, const tGesamt_Schlagdaten& store, DBSelection& sel, const TSchlag5** field);

QJsonValue jsonNumber(double v);
QJsonValue jsonNumber(const std::optional<double>& v);
// Writes UTF-8 with BOM; "-" is standard output.
bool writeText(const QString& file, const QByteArray& utf8, bool bom, QString* error);
// One CSV line of a window's cells: numbers and short dates in their CSV form (number_text.h).
QString csvLine(const QStringList& cells);

} // namespace kw::cli
