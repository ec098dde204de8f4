#pragma once
// The yearly record under the fertiliser ordinance ("Jährliche Aufzeichnung nach DüV") for fertiliser
// year J = calendar year J: per field of harvest year J the requirement saved for J ("Duenger_Bedarf" +
// J + ".dat") against the N and P2O5 applied in J, whichever harvest year's file holds the application;
// the farm sums, organic N per hectare against 170 kg N/ha and the fields fertilised without a requirement.

#include "core/records/record_common.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toFruchtListe;

constexpr double kGrenzeNOrganisch = 170.0; // kg N/ha from organic fertilisers

struct DuevSchlag {
    int SchlagNr = 0;
    int Teil = 0;
    QString Name;
    double Flaeche = 0;
    bool RotesGebiet = false;
    bool Geparkt = false;
    bool ImJahr = true;                 // false: a field only of another harvest year that was fertilised in J
    std::optional<double> NBedarf;      // kg/ha, as saved; empty: not determined
    std::optional<double> P2O5Bedarf;   // kg/ha
    // applied in J, kg over the field (the per-ha values divide them by Flaeche)
    double NGesamtKg = 0, NVerfuegbarKg = 0, NOrganischKg = 0, P2O5Kg = 0;
    bool Geduengt = false;              // N or P2O5 applied in J

    double jeHa(double kg) const { return Flaeche > 0 ? kg / Flaeche : 0.0; }
    double NGesamt() const { return jeHa(NGesamtKg); }
    double NVerfuegbar() const { return jeHa(NVerfuegbarKg); }
    double NOrganisch() const { return jeHa(NOrganischKg); }
    double P2O5() const { return jeHa(P2O5Kg); }
    // A red-area field over 170 kg organic N/ha.
    bool UeberGrenzeRot() const { return RotesGebiet && NOrganisch() > kGrenzeNOrganisch; }
};

struct DuevSummen {
    double Flaeche = 0;                 // the fields of J that are not parked
    double NBedarf = 0, P2O5Bedarf = 0; // kg
    double NGesamt = 0, NVerfuegbar = 0, NOrganisch = 0, P2O5 = 0; // kg
};

struct DuevJahr {
    int Jahr = 0;
    std::vector<DuevSchlag> Schlaege;
    DuevSummen Summen;
    double NOrganischJeHa = 0;
    bool Grenze170Eingehalten = true;
    std::vector<const DuevSchlag*> OhneBedarf() const;
    bool BedarfGespeichert = false;     // the requirement file of J was found
    QStringList Hinweise;               // e.g. a damaged requirement file
    QString Titel() const;              // "Jährliche Aufzeichnung nach DüV 2025"
};

// The P2O5 requirement of a saved requirement row as the window's P2O5 tab has it: removal x fertilisation
// factor of the class (A 2, B 1.5, C 1, D 0.5, E 0); empty without a crop entry or a class.
std::optional<double> P2O5BedarfJeHa(const QString& crop, double erwartet, QChar klasse, const toFruchtListe& crops);

DuevJahr BuildDuevJahr(const tGesamt_Schlagdaten& store, int year, const toFruchtListe& crops);

QStringList DuevSchluessel(); // the per-field keys, in column order
QJsonObject DuevJahrJson(const DuevJahr& d, const BetriebAngaben& betrieb);
// One line per field, then "Summe" in kg and the organic N per ha of farm area.
QByteArray DuevJahrCsv(const DuevJahr& d);

} // namespace kw
