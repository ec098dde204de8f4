#pragma once
// The contribution-margin evaluations of a field, of crops, of a variety and of the farm over the store
// (Auswertungsart 0, 2, 3, 4): the results, the breakdown lists, the title and the caption. The window, the
// report and the command line show what this computes.

#include "core/evaluation/db_aufschluesselung.h"
#include "core/evaluation/db_rec.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kw {

class TSchlag5;
class tGesamt_Schlagdaten;

struct DBSchlagRef {
    int Erntejahr = 0;
    int SchlagNr = 0;
    int Teil = 0;
    QString Name;
};

struct DBAuswertung {
    int Auswertungsart = 0;
    QStringList Erntejahre;
    QStringList Fruechte;
    QString Sorte;
    QString Titel;
    QString Caption;
    std::array<TDBRec, 5> Ergebnisse{};
    int Bloecke = 1;                 // result blocks shown
    DBAufschluesselung Listen;
    std::vector<DBSchlagRef> Schlaege; // the fields that were evaluated
    QStringList Fehler;              // years that are missing, values that are not numbers

    bool Finite() const;
};

// Auswertungsart 0: one field ("Deckungsbeitrag " + name + year).
void ShowEinzelschlag(DBAuswertung& a, const TSchlag5& field, bool mitListen = true);
// Auswertungsart 2 (crops), 3 (one crop and a variety), 4 (farm). Returns false, computing nothing, where the
// window would close: kind 2 without years or crops, kind 3 without a crop.
bool SetData(DBAuswertung& a, const tGesamt_Schlagdaten& store, int kind, const QString& variety,
             const QStringList& crops, const QStringList& years, bool mitListen = true);
// Recomputes the first result from the store.
void DBNeuberechnen(DBAuswertung& a, const tGesamt_Schlagdaten& store, bool mitListen = true);

} // namespace kw
