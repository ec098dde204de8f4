#pragma once
// The rows of the soil analysis overview (TBuWerte): copies of the analysis values of fields, for one
// harvest year or for the history of one field over every stored year, and the write-back of the bulk
// entry. A row knows its field by its keys; nothing points into the store.

#include <QString>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;

// The value columns of the grid, in order (grid columns 3 to 12).
enum BuSpalte : int { buPH = 0, buEmpf, buP2O5, buK2O, buMgO, buS, buCu, buMn, buB, buHumus, kBuSpalten };

struct TBuWerte {
    int Erntejahr = 0;
    int SchlagNr = 0;
    int Teil = 0;
    int Nummer = 0;
    QString Name;
    double Datum = 0;
    double ph = 0;
    int CaOEmpf = 0;
    double P2O5 = 0, K2O = 0, MgO = 0, S = 0, Cu = 0, Mn = 0, B = 0;
    double C = 0, N = 0, Humus = 0, Wert10 = 0, Wert11 = 0;
    bool Geaendert = false; // edited in the bulk entry: only such rows are written back

    double Wert(int spalte) const;
    void setWert(int spalte, double v);
};

// One row per field of the year, in the year's order.
std::vector<TBuWerte> BuJahresZeilen(const tGesamt_Schlagdaten& store, int jahr);
// One row per analysis of the field over every stored year: a year adds a row when it holds the field and
// its analysis date is later than the last row's (an analysis carried forward shows once).
std::vector<TBuWerte> BuVerlaufZeilen(const tGesamt_Schlagdaten& store, int schlagNr, int teil);

// Empty when the value may go into the column; otherwise the German message that refuses it.
QString BuPruefeWert(int spalte, double value);

// Writes the edited rows (date of the analysis := datum) into the fields of the year and saves the year.
// Returns false with a German error when the year is gone or could not be saved; the fields then hold the
// values, the files do not.
bool BuUebernehmen(tGesamt_Schlagdaten& store, int jahr, const std::vector<TBuWerte>& rows, double datum,
                   QString* error);

} // namespace kw
