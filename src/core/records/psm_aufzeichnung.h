#pragma once
// The plant protection record ("Pflanzenschutz-Aufzeichnung"): one row per product line of every plant
// protection pass of a harvest year or of a date range, with what an inspection asks for and, per row,
// which of the required items are missing. Rows hold copies; op points into the store for windows that
// open a row's master data and must not outlive the store's next change.

#include "core/records/record_common.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class THilfslisten;
class toArb;

struct PsmAufzeichnungZeile {
    QString Anwender;
    QString Frucht;
    QString EPPO;
    int BBCH = 0;          // 0: none
    QString Schlag;
    int SchlagNr = 0;
    int Teil = 0;
    QString FLIK;
    double Flaeche = 0;    // treated ha
    double Datum = 0;      // day number of the pass
    QString Mittel;
    QString Zulassung;
    double Aufwand = 0;    // per ha
    int Einheit = 0;       // unit index of Aufwand and Menge
    double Menge = 0;      // Aufwand x Flaeche
    QString Anwendungsart;
    QString Indikation;
    QStringList Fehlt;     // required items missing, in column order
    bool FlikFehlt = false; // no field block: a warning only

    int Erntejahr = 0;
    const toArb* op = nullptr;
    bool Unvollstaendig() const { return !Fehlt.isEmpty(); }
};

struct PsmAufzeichnung {
    bool Zeitraum = false;   // false: harvest year Erntejahr; true: Von..Bis (both included)
    int Erntejahr = 0;
    QDate Von, Bis;
    std::vector<PsmAufzeichnungZeile> Zeilen;

    int Unvollstaendig() const;
    QString Titel() const;   // "Pflanzenschutz-Aufzeichnung Erntejahr 2025" / "... 01.03.2025 - 30.06.2025"
};

// The JSON keys = CSV header, in column order.
QStringList PsmAufzeichnungSchluessel();

// Every plant protection line of the fields of harvest year `year` (parked fields included).
PsmAufzeichnung BuildPsmAufzeichnung(const tGesamt_Schlagdaten& store, int year, const THilfslisten& lists);
// Every plant protection line of every stored year whose pass is dated from `von` to `bis`, both included.
PsmAufzeichnung BuildPsmAufzeichnung(const tGesamt_Schlagdaten& store, const QDate& von, const QDate& bis,
                                     const THilfslisten& lists);

// Looks the row's EPPO code, registration number and user up again (after the master data changed) and
// recomputes what is missing.
void PsmZeileNachschlagen(PsmAufzeichnungZeile& row, const THilfslisten& lists);
void PsmZeileFehlt(PsmAufzeichnungZeile& row);

// Cell texts in column order as the CSV holds them (decimal comma, dates YYYY-MM-DD).
QStringList PsmZeileCsv(const PsmAufzeichnungZeile& row);
QJsonObject PsmZeileJson(const PsmAufzeichnungZeile& row);
QJsonObject PsmAufzeichnungJson(const PsmAufzeichnung& rec, const BetriebAngaben& betrieb);
QByteArray PsmAufzeichnungCsv(const PsmAufzeichnung& rec);

} // namespace kw
