#pragma once
// The lease list of one harvest year (TVertrag entries) for chosen lessors, the merging of equal
// entries (Zusammenfassen), its table, and the lessor choice offered before it opens.

#include "core/land/land_common.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kw {

class TOSchlaege;
class tGesamt_Schlagdaten;
class toFlur;
class toVerpaechterListe;

struct TVertrag {
    QString Gemarkung;
    QString Flur;
    QString Flurstueck;
    QString Feldblock;
    double GesamtFlaeche = 0; // ha, rounded to the list's decimals when the entry is made
    double Flaeche = 0;
    QString SchlagName;
    QString Verpaechter;
    double Pacht = 0;         // per ha, in PachtWaehrung
    std::uint8_t PachtWaehrung = 0;
    double PachtBis = 0;      // day number; 0 when the share has no end
    // The rent of the entry in the display currency: Pacht converted × Flaeche (summed when merged).
    double PachtSumme = 0;
};

class TPachtvertraegeDaten {
public:
    static constexpr const char* kEigene = "<eigene>";

    // Whether a share belongs to one of the chosen lessors: "<eigene>" takes the shares without a lessor
    // (an unticked "Pachtfläche" means own land), a name takes the shares whose lessor equals its first
    // 15 characters, letter case ignored.
    static bool Matches(const toFlur& share, const QStringList& chosen);

    // Collects the entries of the year's fields that are not parked; areas rounded to `decimals`. With a
    // cut-off day (day number, 0 for none) only leases running that day are taken: begun on or before
    // it and ending on or after it, or renewing automatically.
    void Execute(const TOSchlaege& year, const QStringList& lessors, int decimals, double stichtag = 0);
    // Merges entries with equal parcel, field block, field name and lessor into the first of them. The
    // parcel is the same, so its total stands once.
    void Zusammenfassen();

    const std::vector<TVertrag>& Vertraege() const { return entries_; }
    int Jahr() const { return jahr_; }
    bool MehrereVerpaechter() const { return lessors_.size() > 1; }
    // The warning when nothing was found; empty otherwise.
    QString Meldung() const;
    double SummeFlaeche() const;
    double SummePacht() const;

    static std::vector<LandColumn> Columns(bool withLessor);
    // "Pacht " cell: the rent, width 7 with 2 decimals, the display currency's symbol.
    static QString PachtText(double value);
    LandTable Table(int decimals) const;

    // The lessor choice: "<eigene>", the non-empty trimmed names of the lessor list and every non-empty
    // lessor name of the parcel shares of all years; sorted, without duplicates.
    static QStringList LessorChoice(const tGesamt_Schlagdaten& store, const toVerpaechterListe* list);

private:
    std::vector<TVertrag> entries_;
    QStringList lessors_;
    int jahr_ = 0;
};

} // namespace kw
