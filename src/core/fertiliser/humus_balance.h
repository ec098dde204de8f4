#pragma once
// The humus balance of the farm over periods from 1 July to 30 June (the computation behind
// THumusBilanz): crops take humus carbon, organic fertilisers, catch crops and by-products left on the
// field return it. All quantities are kg of humus carbon (C).
//
// A line remembers which operations made it by their place in the store (year, field, part, position),
// not by pointer; HumusLineOperations copies them when a breakdown is asked for.

#include "core/fertiliser/balance_support.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toFruchtListe;
class toDuengerListe;
class TArbeiten;

constexpr double kZwischenfruchtHumusC = 120.0;

struct HumusOpRef {
    int Erntejahr = 0;
    int SchlagNr = 0;
    int Teil = 0;
    int Index = 0; // position in the field's operation list
};

struct toHumus {
    QString Name;
    double Flaeche = 0;  // demand: summed ha; supply: worked area of the last operation added
    double WertJeHa = 0; // demand: kg C per ha (negative for crops, +120 for catch crops)
    double Menge = 0;    // supply: dt applied (or left on the field), summed
    int Einh = 2;
    double CJeDt = 0;
    double CSumme = 0;
    std::vector<HumusOpRef> Arbeiten;
};

struct HumusBalanceResult {
    int Von = 0;
    int Bis = 0;
    bool Abgewiesen = false;
    std::vector<toHumus> Bedarf;  // "Humusbedarf"
    std::vector<toHumus> Zufuhr;  // "Humuszufuhr" by fertilisers
    std::vector<toHumus> Reste;   // "Erntereste"
    double SummeBedarf = 0;
    double SummeZufuhr = 0;
    double Bilanz = 0;
    double Flaeche = 0;
    std::optional<double> BilanzJeHa; // empty while the area is 0
    BalanceMessages Meldungen;
};

// Balances 1 July of von to 30 June of bis over the years the store holds. von ≥ bis is refused with
// "Geben Sie bitte einen gültigen Auswertungszeitraum ein.".
HumusBalanceResult ComputeHumusBalance(const tGesamt_Schlagdaten& store, const toFruchtListe& crops,
                                       const toDuengerListe& fertilisers, int von, int bis);

// Copies of the operations a line was made of, for the breakdown window. Operations that moved or went
// since the computation are left out.
void HumusLineOperations(const tGesamt_Schlagdaten& store, const toHumus& line, TArbeiten& out);

} // namespace kw
