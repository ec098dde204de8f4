#pragma once
// The nutrient balance of one field over a range of harvest years (the computation behind
// TDngBilanzEinzel): fertilisations add, harvests remove, per hectare. The result holds copies only; no
// pointer into the store survives the call.

#include "core/fertiliser/balance_support.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toFruchtListe;

constexpr int kNaehrstoffCount = 13;
using NaehrstoffWerte = std::array<double, kNaehrstoffCount>;

struct FieldBalanceRow {
    int Erntejahr = 0;
    double Datum = 0;
    int Art = 0;              // 1 fertilisation, 6 harvest
    bool NMin = false;        // an Nmin sampling line
    QString Bezeichnung;
    std::optional<double> Menge; // the amount as entered; empty for Nmin samplings
    QString Einheit;          // unit name of the amount
    // What the line adds to the sums (harvests negative); empty cells stay empty.
    std::array<std::optional<double>, kNaehrstoffCount> Werte{};
    QString NText;            // shown in the N column instead of a number ("-")
};

struct FieldBalanceResult {
    QString Caption;
    int Von = 0;
    int Bis = 0;
    bool NminBasiert = true;
    bool Abgewiesen = false;  // the range was refused; nothing was summed
    std::vector<FieldBalanceRow> Zeilen;
    NaehrstoffWerte Summe{};
    NaehrstoffWerte Organisch{};
    double NGesamt = 0;
    BalanceMessages Meldungen;

    int Jahre() const { return Bis - Von + 1; }
    // "aus WD jährlich": the organic sums divided by the number of years of the range.
    NaehrstoffWerte OrganischJaehrlich() const;
};

QString FieldBalanceCaption(const QString& name, int teil);

// Balances the field (SchlagNr, Teil) from harvest year von to bis. A year without the field (nor its part
// 1) gives a warning and is skipped, a parked year an information; "Von" after "Bis" is refused.
FieldBalanceResult ComputeFieldBalance(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, int schlagNr,
                                       int teil, const QString& name, int von, int bis, bool nminBasiert);

} // namespace kw
