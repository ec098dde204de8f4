#pragma once
// The fertiliser record ("Düngedokumentation") of a harvest year: every fertiliser line of the year's
// fields (companion lines of sowing and plant protection passes included, note lines and N-min samples
// left out) with its nutrients per hectare and over the treated area, and the sums per field.

#include "core/records/record_common.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toArb;
class TSchlag5;

// kg of nutrient slot per ha of the treated area: content x amount in dt, mass units converted as they
// are, volume units through the line's density (as the field balance counts them).
double DuengerKgJeHa(const toArb& op, int slot);
// A line the fertiliser records count: fertilisation (kinds 1 and 3) that holds data, no note, no N-min sample.
bool IstDuengerZeile(const toArb& op);
// Farm manure and biogas substrate (Duengerart 1, 2, 4); secondary raw materials (3) and mineral (0) not.
bool IstOrganisch(const toArb& op);

struct DuengeDokuZeile {
    double Datum = 0;
    QString Schlag;
    int SchlagNr = 0;
    int Teil = 0;
    QString FLIK;
    double Flaeche = 0;      // treated ha
    QString Duenger;
    double Menge = 0;        // per ha
    int Einheit = 0;
    double NGesamt = 0;      // kg/ha
    double NVerfuegbar = 0;  // kg/ha
    double P2O5 = 0;         // kg/ha
    const toArb* op = nullptr;

    double NGesamtKg() const { return NGesamt * Flaeche; }
    double NVerfuegbarKg() const { return NVerfuegbar * Flaeche; }
    double P2O5Kg() const { return P2O5 * Flaeche; }
};

struct DuengeDokuSumme {
    int SchlagNr = 0;
    int Teil = 0;
    QString Name;
    double Flaeche = 0;      // the field's area
    double NGesamt = 0;      // kg over the treated areas
    double NVerfuegbar = 0;
    double P2O5 = 0;
};

struct DuengeDoku {
    int Erntejahr = 0;
    std::vector<DuengeDokuZeile> Zeilen;   // field by field, each in date order
    std::vector<DuengeDokuSumme> Schlaege; // the fields with lines, in the year's order
    DuengeDokuSumme Gesamt;                // kg of the whole selection
    QString Titel() const;
};

QStringList DuengeDokuSchluessel();
// The lines of every field of the year, or of `onlyField` alone when given.
DuengeDoku BuildDuengeDoku(const tGesamt_Schlagdaten& store, int year, const TSchlag5* onlyField = nullptr);
QStringList DuengeDokuZeileCsv(const DuengeDokuZeile& row);
QJsonObject DuengeDokuJson(const DuengeDoku& doc, const BetriebAngaben& betrieb);
QByteArray DuengeDokuCsv(const DuengeDoku& doc);

} // namespace kw
