#pragma once
// TDBRec: one contribution-margin result, for one field or a sum of fields. Money values are in the
// currency Waehrung, areas in hectares. A value-initialised record is the neutral element of DBAddieren.

#include <QString>
#include <array>
#include <cstdint>

namespace kw {

struct TDBRec {
    double Maschinen = 0.0;
    double Duengemittel = 0.0;
    double Saatgut = 0.0;
    double Pflanzenschutz = 0.0;
    double Sonstiges = 0.0;
    double Aufbereitung = 0.0; // seed processing; not part of the margin
    std::array<double, 7> PSMGruppe{};        // 1 Herbizide .. 5 Wachstumsregler; 0 and 6 never shown
    std::array<double, 5> MaschinenNachArt{}; // 0 Eigen, 1 Nachbar, 2 Maschinenring, 3 Lohnunternehmer
    std::array<double, 3> Ertrag{};           // 0 main plant, 1 residue, 2 premium
    std::array<double, 3> Menge{};
    std::array<double, 3> Qualitaet{};        // sums of value x harvested area
    std::array<double, 3> Schmutz{};
    std::array<double, 3> Feuchte{};
    std::array<std::uint8_t, 3> MengenEinheit{};
    std::array<double, 7> KostenNachArbeit{}; // full costs by kind of work (3 never filled)
    std::array<double, 5> StundenNachArt{};
    double Flaeche = 0.0;
    QString Frucht;
    QString Sorte;
    double SaatFlaeche = 0.0;
    std::array<double, 3> ErnteFlaeche{};
    std::uint8_t Waehrung = 0;

    void Clear(int waehrung = 0)
    {
        *this = TDBRec();
        Waehrung = std::uint8_t(waehrung);
    }
};

// Costs K (without seed processing), "Deckungsbeitrag I" (without premiums) and "Deckungsbeitrag" (DB II).
inline double DBKosten(const TDBRec& r)
{
    return r.Saatgut + r.Duengemittel + r.Pflanzenschutz + r.Sonstiges + r.Maschinen;
}
inline double DBI(const TDBRec& r) { return r.Ertrag[0] + r.Ertrag[1] - DBKosten(r); }
inline double DBII(const TDBRec& r) { return r.Ertrag[0] + r.Ertrag[1] + r.Ertrag[2] - DBKosten(r); }

// True when every number of the record is finite (a damaged record can carry NaN or infinities).
bool DBFinite(const TDBRec& r);

} // namespace kw
