#pragma once
// The expected yield of a crop for a harvest year (TErwartungErnte): the average main-product yield of the
// crop on the farm over the previous five years (three up to 2020), a year that dropped by more than 20 %
// against the year before it counting with that year's average.

#include <QString>
#include <array>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toFruchtListe;

// One harvest line taken into the average.
struct tErnte {
    int Erntejahr = 0;
    QString Schlagname;
    int SchlagNr = 0;
    int Teil = 0;
    QString Produkt;
    int Ernteteil = 0;
    double Datum = 0;
    double Ertrag = 0;   // dt/ha
    double Flaeche = 0;  // worked area, ha
};

struct TErwartungErnte {
    static constexpr int Jahre = 6;
    QString Titel;                       // "Ertragserwartung " + crop
    int Erntejahr = 0;
    bool FruchtGefunden = false;
    // Index k - 1 for the year J - k.
    std::array<std::vector<tErnte>, Jahre> Ernten;
    std::array<double, Jahre> Summe{};   // Σ yield × area, dt
    std::array<double, Jahre> Flaeche{}; // Σ harvested area (each field at most its area), ha
    std::array<double, Jahre> Schnitt{}; // plain average, dt/ha
    std::array<double, Jahre> Verwendet{}; // average after replacing years that dropped
    std::array<bool, Jahre> Zaehlt{};    // year counts in the result
    double Ergebnis = 0;                 // dt/ha, one decimal

    int JahrVon(int k) const { return Erntejahr - 1 - k; }
    // Years of the result: 5 from 2021 on, else 3.
    int Zaehljahre() const { return Erntejahr >= 2021 ? 5 : 3; }

    // Computes everything for crop name and harvest year.
    void Berechne(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const QString& crop, int year);
};

// The result alone.
double Ertragserwartung(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const QString& crop, int year);

} // namespace kw
