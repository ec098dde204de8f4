#pragma once
// The cost distribution (pie of the full costs by kind of work) and the comparison (bars per hectare of
// crops, of the varieties of a crop, or of fields), computed from the contribution margin.

#include "core/evaluation/db_rec.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kw {

class TSchlag5;
class tGesamt_Schlagdaten;

struct KostenScheibe {
    QString Name;
    double Wert = 0.0;
    double Prozent = 0.0;
    QString Farbe; // "#rrggbb"
};

struct Kostenverteilung {
    int Art = 0; // 1 field, 2 crops, 3 variety, 4 farm
    QString Titel;
    QString Caption = QStringLiteral("Kostenverteilung");
    QStringList Erntejahre;
    TDBRec Summe;                      // in totals
    std::array<TDBRec, 5> Ergebnisse{}; // per hectare
    std::vector<KostenScheibe> Scheiben;
    QStringList Fehler;
};

// Slices of the six kinds of work with costs above 0, in order; slices below 2 % of the total are collected
// as "Andere" at the end.
std::vector<KostenScheibe> KostenScheiben(const TDBRec& sum);
// The six kinds' names and totals as the report's chart element takes them (two lines).
QString KostenChartDaten(const TDBRec& sum);

// field: for kind 1 (may be null otherwise). Returns false where nothing can be computed (no year, no crop).
bool KostenverteilungSetData(Kostenverteilung& k, const tGesamt_Schlagdaten& store, const TSchlag5* field, int kind,
                             const QString& variety, const QStringList& years, const QStringList& crops);

struct VergleichPosten {
    TDBRec Werte; // per hectare; Frucht the crop, Sorte the variety or the field's name
};

struct VergleichWert {
    QString Name; // the bar label
    QString Frucht;
    QString Sorte;
    double Aufwand = 0.0;
    double Ertrag = 0.0;
    double Deckungsbeitrag = 0.0;
};

struct Vergleich {
    int Art = 0; // 1 crops, 2 varieties, 3 fields
    QString Titel;
    QString Caption = QStringLiteral("Vergleichen");
    QStringList Erntejahre;
    QString Frucht;
    std::vector<VergleichPosten> Posten;
    QStringList Fehler;
};

// Modes: 1 "Aufwand/Ertrag ohne Prämie", 2 "... mit Prämie", 3 "Deckungsbeitrag Ohne ", 4 "Deckungsbeitrag mit Prämie".
QString VergleichModusText(int modus);
bool VergleichSetData(Vergleich& v, const tGesamt_Schlagdaten& store, int kind, const QStringList& years,
                      const QStringList& crops);
// Rebuilds the items from the store (each time the window becomes active).
void VergleichSammeln(Vergleich& v, const tGesamt_Schlagdaten& store);
std::vector<VergleichWert> VergleichWerte(const Vergleich& v, int modus);
// Title of the value axis: the display currency + "/ha".
QString VergleichAchse();

} // namespace kw
