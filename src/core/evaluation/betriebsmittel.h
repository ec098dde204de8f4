#pragma once
// Consumption of farm inputs (Verbrauch: fertilisers, seed, plant protection products) and machine use
// (Maschineneinsatz) over one harvest year or a range of calendar days. Each row keeps copies of the
// operations behind it, so that its breakdown still shows them after the field record was changed.
//
// Quantities are summed in the row's price unit; an operation whose price unit cannot be converted into it
// (kg against l without a density, pieces against weight) gets a row of its own under the same name. Money
// is summed in the display currency. Machines are rows by name and by what they are billed for (per ha or
// per hour); unnamed machines are left out.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kw {

class toArb;
class tGesamt_Schlagdaten;

struct toBM {
    std::vector<std::shared_ptr<const toArb>> Arbeiten;
    QString Schluessel;
    QString Name;
    QString Sorte;
    bool Zertifiziert = false;
    double Menge = 0.0;
    double Kosten = 0.0;
    std::uint8_t Waehrung = 0;
    std::uint8_t Einh = 0;
    std::uint8_t PEinh = 0;
    double Flaeche = 0.0;

    std::vector<const toArb*> ArbeitenListe() const;
};

enum BetriebsmittelModus : int { bmDuenger = 1, bmSaatgut = 2, bmPflanzenschutz = 4, bmMaschinen = 7 };

struct BetriebsmittelZeitraum {
    int Erntejahr = 0;   // year mode when above 0
    double Von = 0.0;    // range mode otherwise: day numbers, both days included
    double Bis = 0.0;
};

// "Verbrauch Düngemittel " ... "Maschineneinsatz " + "Erntejahr 2025" or "01.03.2025 - 31.03.2025".
QString BetriebsmittelCaption(int mode, const BetriebsmittelZeitraum& z);
// The operations considered, in list order (fields of the year in order, each field's lines in order).
std::vector<const toArb*> BetriebsmittelArbeiten(const tGesamt_Schlagdaten& store, int mode,
                                                 const BetriebsmittelZeitraum& z);
std::vector<toBM> Verbrauch(const tGesamt_Schlagdaten& store, int mode, const BetriebsmittelZeitraum& z);
std::vector<toBM> Maschineneinsatz(const tGesamt_Schlagdaten& store, const BetriebsmittelZeitraum& z);

// The grid: headings, widths, right-aligned columns and the cells of each row.
struct BetriebsmittelTabelle {
    QStringList Kopf;
    std::vector<int> Breiten;
    std::vector<bool> Rechts;
    std::vector<QStringList> Zeilen;
};
BetriebsmittelTabelle BetriebsmittelTabelleFuellen(int mode, const std::vector<toBM>& rows, int areaDecimals);

} // namespace kw
