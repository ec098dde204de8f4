#pragma once
// The farm nutrient balance of one period (the computation behind TDuengeverordnung): 20 category lists
// of DVDat lines gathered from the field record (or read from the period's file, or entered by hand), the
// N losses of stable, storage and application, and the eleven rows with their N, P2O5 and K2O totals.
// Gathering copies what it needs into the lists; no pointer into the store is kept.

#include "core/fertiliser/balance_support.h"
#include "core/fertiliser/dv_dat.h"

#include <QString>
#include <array>
#include <optional>

namespace kw {

class tGesamt_Schlagdaten;
class toFruchtListe;

// List indexes.
enum DVListIndex : int {
    dvAnfallGuelle = 0, dvAnfallMist = 1, dvAbgabeWD = 2, dvAufnahmeWD = 3, dvMineral = 4, dvSekundaer = 5,
    dvNBindung = 6, dvErntegut = 7, dvErntereste = 8, dvZwischenfrucht = 9, dvVerkauf = 10,
    dvEigeneGuelle = 18, dvEigenerMist = 19,
};

// The eleven rows of the balance grid.
constexpr int kDVRowCount = 11;
enum DVRow : int {
    rAnfall = 0, rAbgabe, rStallLager, rAufnahmeWD, rAufnahmeSek, rAusbringung, rMineral, rNBindung,
    rErntegut, rErntereste, rZwischenfrucht,
};
QString DVRowCaption(int row);
// The list a row opens, -1 for the two loss rows (row 0 opens the manure production window).
int DVRowList(int row);

// The manure types of the loss table.
constexpr int kDVManureTypes = 8;
QString DVManureTypeName(int type);
double DVStorageLossFactor(int type);
double DVApplicationLossFactor(int type);

struct DVTotals {
    double N = 0, P2O5 = 0, K2O = 0;
};

class TDVBilanz {
public:
    DVListen Listen;
    int StartMonat = 1;   // 1 or 7
    int Jahr = 0;
    double Datum = 0;     // date of the balance
    double Flaeche = 0;   // used agricultural area, ha (editable)
    // Areas met while gathering.
    double FlaecheAlle = 0, FlaecheErstesJahr = 0, FlaecheLetztesJahr = 0, Flaeche452 = 0;

    // Period bounds as day numbers and as dates.
    double PeriodeVon() const;
    double PeriodeBis() const;
    QString PeriodeVonText() const; // yyyy-MM-dd
    QString PeriodeBisText() const;
    QString Caption() const;        // "Düngebilanz vom 1.1.2020 - 31.12.2020"

    // "Berechnen": empties lists 3 to 10, 18 and 19 (the manure produced, given away and the hand-kept
    // lists 11 to 17 stay) and gathers the period from the store. Messages receive the crop warnings.
    void Berechnen(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, BalanceMessages* messages);
    // Row totals, losses and balances from the lists (step run after every change of a list).
    void Aufrechnen();

    // Results of Aufrechnen.
    std::array<DVTotals, kDVRowCount> Zeilen{};
    std::array<double, kDVManureTypes> LagerAkku{}, AusbringAkku{};
    DVTotals Saldo;
    // Per ha and from organic fertiliser: empty while the used area is 0.
    std::optional<DVTotals> SaldoJeHa() const;
    std::optional<double> AusOrganischemDuenger() const;
    // Totals of each list (N only for 6, 16, 17; none for 10 to 15, 18, 19).
    DVTotals ListenSumme(int list) const;

    // The file of the period.
    QString Dateiname() const { return DVBilanzDateiname(StartMonat, Jahr); }
    bool Speichern(const QString& dir, QString* error);
    // "Einlesen": empties every list, then takes the file's lists and header. Problems name damaged parts
    // (the sound part is loaded). False when there is no readable file.
    bool Einlesen(const QString& dir, QStringList* problems);
};

} // namespace kw
