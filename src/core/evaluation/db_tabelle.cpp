/*
 * Turns a finished contribution-margin evaluation into the text grid of DBTabelle and into
 * DBKennzahlen figures, and maps grid rows to breakdown lists for clicks. DBTabelleFuellen writes
 * the heading row, then one 25-row block per result, and sets each row's visibility from
 * DBAnzeigeOptionen. DBKlick answers for the rows of the first block. DBKennzahlenBerechnen
 * repeats the grid's per-ha and per-dt divisions for the first result, so both agree. Money is
 * converted with ToStandard from the record's currency before any division.
 */
#include "core/evaluation/db_tabelle.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"

#include <cmath>

namespace kw {

namespace {

// Rows per result block. Block b starts at grid row 1 + 25·b, so block row k of the first block is
// grid row k + 1, the numbering DBKlick uses.
constexpr int kBlock = 25;

// Per-dt figures need a positive main-plant quantity, an evaluation kind below 4 and the quantity
// counted in eDt; otherwise column 3 stays empty and no division by zero happens.
bool perDtAllowed(const DBAuswertung& a, const TDBRec& r)
{
    return r.Menge[0] > 0 && a.Auswertungsart < 4 && r.MengenEinheit[0] == eDt;
}

} // namespace

DBTabelle DBTabelleFuellen(const DBAuswertung& a, const DBAnzeigeOptionen& o)
{
    LogAblauf(QStringLiteral("[Auswertung] FillStringgrid"));
    DBTabelle t;
    // Only evaluation kind 0 shows several results, clamped to 1..4 blocks: Bloecke 6 gives 4
    // blocks and 101 rows, Bloecke 0 gives 1 block.
    const int blocks = a.Auswertungsart == 0 ? std::max(1, std::min(a.Bloecke, 4)) : 1;
    t.Zellen.resize(std::size_t(1 + kBlock * blocks));
    t.Sichtbar.assign(t.Zellen.size(), true);
    const QString cur = CurrencySymbol();
    t.Zellen[0][3] = cur + QStringLiteral("/dt Ertrag");
    t.Zellen[0][4] = cur + QStringLiteral("/ha");
    t.Zellen[0][5] = cur + QStringLiteral(" gesamt");
    // Every block's per-ha column divides by the area of the first result; without a positive area
    // that column stays empty.
    const double area = a.Ergebnisse[0].Flaeche;
    const int std = programSettings().StandardWaehrung;

    for (int b = 0; b < blocks; ++b) {
        const TDBRec& r = a.Ergebnisse[std::size_t(b)];
        const int base = 1 + kBlock * b;
        auto& Z = t.Zellen;
        const auto row = [&](int blockRow) -> std::array<QString, 7>& { return Z[std::size_t(base + blockRow)]; };
        const bool dt = perDtAllowed(a, r);
        // Writes the total, per-ha and, where allowed, per-dt text of one block row. Example: seed
        // costs of 500 over 10 ha and 200 dt give 500, 50 and 2.5.
        const auto amount = [&](int blockRow, double value, bool perDt, bool converted = true) {
            const double v = converted ? ToStandard(r.Waehrung, value) : value;
            (void)std;
            auto& c = row(blockRow);
            c[5] = FormatMoney(v);
            if (area > 0)
                c[4] = FormatMoney(v / area);
            if (perDt && dt)
                c[3] = FormatMoney((converted ? v : value) / r.Menge[0]);
        };
        const auto label = [&](int blockRow, const char* col0, const char* col1) {
            row(blockRow)[0] = QString::fromUtf8(col0);
            row(blockRow)[1] = QString::fromUtf8(col1);
        };
        // The [+] opening a breakdown list appears only in the first block; DBKlick's row numbers
        // all lie in that block.
        const auto marker = [&](int blockRow, bool on) {
            if (on && b == 0)
                row(blockRow)[6] = QStringLiteral("[+]");
        };
        const DBAufschluesselung& L = a.Listen;

        label(1, "Aufwand", "Saatgut");
        amount(1, r.Saatgut, true);
        marker(1, !L.Leer(DBAufschluesselung::Saatgut));
        label(2, "", "Düngemittel");
        amount(2, r.Duengemittel, true);
        marker(2, !L.Leer(DBAufschluesselung::Duengemittel));
        // The plant-protection row gets its expand toggle in column 0 only if a group 1..5 holds a
        // value; it shows [-] while PSMDetail is on.
        bool anyGroup = false;
        for (int g = 1; g <= 5; ++g)
            anyGroup = anyGroup || r.PSMGruppe[std::size_t(g)] != 0.0;
        row(3)[0] = anyGroup ? QStringLiteral("                    ") + (o.PSMDetail ? QStringLiteral("[-]") : QStringLiteral("[+]"))
                             : QString();
        row(3)[1] = QStringLiteral("Pflanzenschutz");
        amount(3, r.Pflanzenschutz, true);
        const bool psmList = !L.Leer(DBAufschluesselung::Pflanzenschutz);
        marker(3, psmList);
        // Grid order is not group order: Wachstumsregler (group 5) precedes Nematizide (group 4),
        // and only the first three groups get a [+].
        const struct {
            int row;
            const char* name;
            int group;
            bool mark;
        } groups[] = {{4, "   Herbizide", 1, true},
                      {5, "   Fungizide", 2, true},
                      {6, "   Insektizide", 3, true},
                      {7, "   Wachtumsregler", 5, false},
                      {8, "   Nematizide", 4, false}};
        for (const auto& g : groups) {
            label(g.row, "", g.name);
            const double v = r.PSMGruppe[std::size_t(g.group)];
            amount(g.row, v, false);
            marker(g.row, g.mark && psmList);
            // Group rows are shown only while expanded and non-zero.
            t.Sichtbar[std::size_t(base + g.row)] = o.PSMDetail && v != 0.0;
        }
        label(9, "", "Sonstiges");
        amount(9, r.Sonstiges, true);
        marker(9, !L.Leer(DBAufschluesselung::Sonstiges));
        label(10, "", "Maschinen");
        amount(10, r.Maschinen, true);
        marker(10, !L.Leer(DBAufschluesselung::Maschinen));
        const char* owners[] = {"   Eigen", "   Nachbar", "   Maschinenring", "   Lohnunternehmer"};
        for (int k = 0; k < 4; ++k) {
            label(11 + k, "", owners[k]);
            const double v = r.MaschinenNachArt[std::size_t(k)];
            amount(11 + k, v, false);
            t.Sichtbar[std::size_t(base + 11 + k)] = o.MASDetail && v != 0.0;
        }
        label(16, "Ertrag", "Ernte");
        amount(16, r.Ertrag[0], false);
        // Yield per harvested hectare with the quantity unit, e.g. 200 over 2.5 ha gives 80.0;
        // without harvested area the cell stays empty.
        if (r.ErnteFlaeche[0] > 0)
            row(16)[2] = FormatNumber(r.Menge[0] / r.ErnteFlaeche[0], 8, 1) + QLatin1Char(' ')
                + unitShortName(r.MengenEinheit[0]) + QStringLiteral("/ha");
        marker(16, !L.Leer(DBAufschluesselung::Ernte));
        label(17, "", "   Qualität");
        label(18, "", "   Feuchte");
        label(19, "", "   Schmutz");
        // These fields hold sums of value times harvested area, so dividing by that area gives the
        // area-weighted mean.
        if (a.Auswertungsart < 4 && r.ErnteFlaeche[0] > 0) {
            row(17)[2] = FormatNumber(r.Qualitaet[0] / r.ErnteFlaeche[0], 8, 1) + QLatin1Char(' ');
            row(18)[2] = FormatNumber(r.Feuchte[0] / r.ErnteFlaeche[0], 8, 1) + QStringLiteral(" %");
            row(19)[2] = FormatNumber(r.Schmutz[0] / r.ErnteFlaeche[0], 8, 1) + QStringLiteral(" %");
        }
        // Other blocks never show the quality rows, even when they are expanded.
        for (int k = 17; k <= 19; ++k)
            t.Sichtbar[std::size_t(base + k)] = b == 0 ? o.ERNDetail : false;
        label(20, "", "Ernte Restpflanze");
        amount(20, r.Ertrag[1], false);
        label(21, "Deckungsbeitrag I", "");
        amount(21, DBI(r), true);
        label(22, "", "Prämien");
        amount(22, r.Ertrag[2], false);
        label(23, "Deckungsbeitrag", "");
        amount(23, DBII(r), true);
        const bool premiums = o.DBAnzeige == 2 && r.Ertrag[2] > 0;
        t.Sichtbar[std::size_t(base + 22)] = premiums;
        t.Sichtbar[std::size_t(base + 23)] = premiums;
    }
    return t;
}

// Maps a first-block grid row to its breakdown list; only Maschinen uses the machine layout. Rows
// without a list, such as Nematizide, the machine owners or the quality rows, give no target.
std::optional<DBKlickZiel> DBKlick(int row)
{
    switch (row) {
    case 2: return DBKlickZiel{DBAufschluesselung::Saatgut, QStringLiteral("Saatgut"), false};
    case 3: return DBKlickZiel{DBAufschluesselung::Duengemittel, QStringLiteral("Düngemittel"), false};
    case 4: return DBKlickZiel{DBAufschluesselung::Pflanzenschutz, QStringLiteral("Pflanzenschutzmittel"), false};
    case 5: return DBKlickZiel{DBAufschluesselung::Gruppe0 + 1, QStringLiteral("Herbizide"), false};
    case 6: return DBKlickZiel{DBAufschluesselung::Gruppe0 + 2, QStringLiteral("Fungizide"), false};
    case 7: return DBKlickZiel{DBAufschluesselung::Gruppe0 + 3, QStringLiteral("Insektizide"), false};
    case 8: return DBKlickZiel{DBAufschluesselung::Gruppe0 + 5, QStringLiteral("Wachstumsregler"), false};
    case 10: return DBKlickZiel{DBAufschluesselung::Sonstiges, QStringLiteral("Sonstiges"), false};
    case 11: return DBKlickZiel{DBAufschluesselung::Maschinen, QStringLiteral("Maschinen"), true};
    case 17: return DBKlickZiel{DBAufschluesselung::Ernte, QStringLiteral("Ernte"), false};
    default: return std::nullopt;
    }
}

std::array<const char*, 8> DBKennzahlen::Namen()
{
    return {"Saatgut", "Duengemittel", "Pflanzenschutz", "Sonstiges", "Maschinen", "Kosten", "DeckungsbeitragI",
            "DeckungsbeitragII"};
}

// Only the first result is used. Each value is converted to the standard currency, then divided by
// the record's area and by the main quantity; a figure stays empty when its divisor is
// unavailable. Revenue per ha uses the total area, quantity per ha each part's harvested area.
DBKennzahlen DBKennzahlenBerechnen(const DBAuswertung& a)
{
    DBKennzahlen k;
    const TDBRec& r = a.Ergebnisse[0];
    const double values[8] = {r.Saatgut, r.Duengemittel, r.Pflanzenschutz, r.Sonstiges,
                              r.Maschinen, DBKosten(r), DBI(r), DBII(r)};
    const bool ha = r.Flaeche > 0;
    const bool dt = perDtAllowed(a, r);
    for (std::size_t i = 0; i < 8; ++i) {
        const double v = ToStandard(r.Waehrung, values[i]);
        if (ha)
            k.JeHa[i] = v / r.Flaeche;
        if (dt)
            k.JeDt[i] = v / r.Menge[0];
    }
    for (std::size_t p = 0; p < 3; ++p) {
        if (ha)
            k.ErtragJeHa[p] = ToStandard(r.Waehrung, r.Ertrag[p]) / r.Flaeche;
        if (r.ErnteFlaeche[p] > 0)
            k.MengeJeHa[p] = r.Menge[p] / r.ErnteFlaeche[p];
    }
    return k;
}

} // namespace kw
