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
}

namespace kw::cli {

class Options;

// Reads the evaluation settings from --settings FILE or the program's settings; false (exit 2) when FILE is missing.
bool loadEvaluationSettings(const QStringList& args, QString* error);

// Loads every year of the folder; null with a German message when the folder does not exist.
std::unique_ptr<tGesamt_Schlagdaten> loadStore(const QString& dir, QString* error);

struct DBSelection {
    int kind = 0;        // 0 field, 2 crops, 3 variety, 4 farm
    QStringList years;
    QStringList crops;
    QString variety;
    int nr = 0, teil = 0;
};
// --years, and one of --field, --crop (with --variety), --farm; returns -1 or the exit code 2 (message printed).
void addDBSelectionOptions(Options& opt);
int readDBSelection(const Options& opt, DBSelection& sel);

QJsonValue jsonNumber(double v);
QJsonValue jsonNumber(const std::optional<double>& v);
// Writes UTF-8 with BOM; "-" is standard output.
bool writeText(const QString& file, const QByteArray& utf8, bool bom, QString* error);
QString csvLine(const QStringList& cells);

} // namespace kw::cli
