#pragma once
// The rows of three read-only overviews over the multi-year store: seed reproduction ("Nachbau"), the
// harvest list ("Erntepositionen") and the plant protection overview ("Pflanzenschutzmaßnahmen"), with
// the cell texts their grids show. Nothing here changes the store.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toArb;

// ---- seed reproduction -----------------------------------------------------------------------------
struct NachbauRow {
    QString Frucht, Sorte, AnerkNr;
    bool Zertifiziert = false;
    double FlaecheZ = 0, FlaecheN = 0, MengeZ = 0, MengeN = 0;
    int EinhZ = 0, EinhN = 0;
    bool sum = false;                 // the sum row "Summe:"
    bool sumUnitsMixed = false;       // sum row: the rows' amounts are in units of different groups
    std::vector<const toArb*> Arbeiten; // the sowings of the row (not owned)
};

struct NachbauResult {
    QString caption;                  // "Saatgutnachbau " + the years found
    std::vector<NachbauRow> rows;     // the sum row last
};

// years: year texts in list order; crops: chosen crop names (compared trimmed, upper case).
NachbauResult BuildNachbau(tGesamt_Schlagdaten& store, const QStringList& years, const QStringList& crops);
// The ten grid cells of a row; areaDecimals for "ha Z".
std::array<QString, 10> NachbauCells(const NachbauRow& r, int areaDecimals);
QStringList NachbauHeadings();
// The crops sown in the given years (for the selection), sorted.
QStringList NachbauCrops(tGesamt_Schlagdaten& store, const QStringList& years);

// ---- harvest list --------------------------------------------------------------------------------------
enum HarvestPart : int { hpHaupt = 1, hpRest = 2, hpPraemie = 4 };

struct ErnteRow {
    QString Frucht;
    double Datum = 0;
    QString Schlag;
    int Teil = 0;
    QString LieferNr, TransportID;
    double Flaeche = 0;
    double Menge = 0;
    int Einh = 0;
    const toArb* op = nullptr;
};

struct ErnteResult {
    QString caption;
    std::vector<ErnteRow> rows;
    bool cropColumnHidden = false;
};

ErnteResult BuildErnteliste(tGesamt_Schlagdaten& store, const QStringList& years, const QStringList& crops, int parts);
std::array<QString, 9> ErnteCells(const ErnteRow& r, int areaDecimals);
QStringList ErnteHeadings();
QStringList ErnteCrops(tGesamt_Schlagdaten& store, const QStringList& years);

// ---- plant protection overview ----------------------------------------------------------------------
struct PsmRow {
    const toArb* op = nullptr;
    int Erntejahr = 0;
    // 0 empty, 1 date, 2 stage, 3 field, 4 area, 5 crop, 6 product, 7 amount/ha, 8 unit, 9 indication,
    // 10 user, 11 FLIK, 12 EPPO, 13 registration number.
    std::array<QString, 14> cells;
    double datum = 0;
};

struct PsmResult {
    QString caption;
    std::vector<PsmRow> rows;
};

PsmResult BuildPsmJahr(tGesamt_Schlagdaten& store, int year);
// from <= Datum < to (day numbers with time).
PsmResult BuildPsmZeitraum(tGesamt_Schlagdaten& store, double from, double to);
QStringList PsmHeadings();
// The export: a header line and one line per row, comma-separated with RFC 4180 quoting.
QString PsmExportCsv(const PsmResult& r);

} // namespace kw
