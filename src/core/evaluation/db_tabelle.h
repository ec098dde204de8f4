#pragma once
// The grid of the contribution-margin window as texts: 7 columns, row 0 the headings, then one block of
// 25 rows per result shown. The window, the CSV output and the tests read the same table.

#include "core/evaluation/db_auswertung.h"

#include <array>
#include <optional>
#include <vector>

namespace kw {

struct DBAnzeigeOptionen {
    bool PSMDetail = false;  // plant-protection groups expanded
    bool MASDetail = false;  // machine owner kinds expanded
    bool ERNDetail = false;  // harvest qualities expanded
    int DBAnzeige = 2;       // 2 premiums and DB II shown, 1 not
};

struct DBTabelle {
    static constexpr int Spalten = 7;
    std::vector<std::array<QString, Spalten>> Zellen;
    std::vector<bool> Sichtbar;

    int Zeilen() const { return int(Zellen.size()); }
    static std::array<int, Spalten> Breiten() { return {160, 180, 110, 100, 100, 120, 30}; }
    static bool Rechts(int col) { return col >= 2 && col <= 5; }
};

DBTabelle DBTabelleFuellen(const DBAuswertung& a, const DBAnzeigeOptionen& o);

// What a click in the last column of a grid row opens: the breakdown list and its title.
struct DBKlickZiel {
    int Liste = -1;
    QString Titel;
    bool Maschinen = false; // machine layout
};
std::optional<DBKlickZiel> DBKlick(int row);
// Grid row whose column-0 click toggles the plant-protection groups.
constexpr int kDBPsmZeile = 4;

// The per-ha and per-dt figures of the first result as the grid shows them (none where it stays empty).
struct DBKennzahlen {
    // Saatgut, Duengemittel, Pflanzenschutz, Sonstiges, Maschinen, Kosten, DeckungsbeitragI, DeckungsbeitragII
    std::array<std::optional<double>, 8> JeHa;
    std::array<std::optional<double>, 8> JeDt;
    std::array<std::optional<double>, 3> ErtragJeHa;  // revenue per ha by harvest part
    std::array<std::optional<double>, 3> MengeJeHa;   // yield per harvested ha by harvest part
    static std::array<const char*, 8> Namen();
};
DBKennzahlen DBKennzahlenBerechnen(const DBAuswertung& a);

} // namespace kw
