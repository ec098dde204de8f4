#pragma once
// Price supplements ("Preisnachtrag"): the operations of chosen years or of a period, grouped by product (or
// crop and variety, or machine), with new prices, corrected totals, nutrient contents and single amounts
// entered per group. Nothing touches an operation until ApplyAndSave: it checks that the store did not
// change since the groups were built, works out every change first (Preview shows the same list), writes
// them and commits the touched years in one go; a failed commit gives every operation its old bytes back.
//
// The groups hold plain pointers into the store; they are only valid while ChangeCount() stays as it was.

#include "core/store/operation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;

enum class PreisnachtragArt { Duenger, Pflanzenschutz, Saatgut, Sonstiges, Maschinen };

QString PreisnachtragCaption(PreisnachtragArt art);
// "duenger", "psm", "saatgut", "sonstiges", "maschinen" (command line); false for an unknown word.
bool PreisnachtragArtFromKey(const QString& key, PreisnachtragArt* art);
// Whether an operation kind belongs to the window.
bool PreisnachtragTakesArt(PreisnachtragArt art, int opArt);

// One use of a machine or tractor by an operation.
enum class MaschinenEinsatz { Maschine, Schlepper, TransportMaschine, TransportSchlepper };
QString MaschinenEinsatzText(MaschinenEinsatz use);

struct MachineUse {
    toArb* op = nullptr;
    MaschinenEinsatz use = MaschinenEinsatz::Maschine;
    double amount = 0; // ha or h
    double price = 0;  // in the display currency
};

// One group row.
struct tDatenSum {
    QString Name;
    QString Sorte;
    double MinMenge = 0;
    double MaxMenge = 0;
    double Menge = 0;
    double MengeAlt = 0;
    int Einh = 0;
    double PreisVon = 0;
    double PreisBis = 0;
    double NeuerPreis = 0;
    int PEinh = 0;
    int Waehrung = 0;
    bool ProHa = false;
    bool Zertifiziert = false;
    bool Schlepper = false;
    bool PreisGeaendert = false;
    bool MengeGeaendert = false;
    bool InhaltGeaendert = false;
    double Flaeche = 0;
    std::vector<toArb*> Arbeiten;
    std::array<double, 13> Naehrstoffe{};
    // Machine window: the uses the group came from (Apply writes exactly these).
    std::vector<MachineUse> Uses;
    // Amounts per ha set in the breakdown, applied with the group; empty when none.
    std::map<const toArb*, double> Einzelmengen;
};

// One value that Apply changes.
struct SupplementChange {
    int Jahr = 0;
    QString Schlag;
    int Teil = 0;
    double Datum = 0;
    QString Gruppe;
    QString Feld; // the operation's field name in the record ("Preis", "Menge", "Naehrstoffe[2]", "MKostenHa", ...)
    double Alt = 0;
    double Neu = 0;
    toArb* op = nullptr;
};

struct SupplementRefusal {
    QString Gruppe;
    QString Grund;
    int Jahr = 0;
    QString Schlag;
    double Datum = 0;
};

struct SupplementPlan {
    std::vector<SupplementChange> Aenderungen;
    std::vector<SupplementRefusal> Abgelehnt;
    bool empty() const { return Aenderungen.empty(); }
};

class TPreisnachtragModel {
public:
    TPreisnachtragModel(tGesamt_Schlagdaten& store, PreisnachtragArt art);
    ~TPreisnachtragModel();

    PreisnachtragArt Art() const { return art_; }
    QString Caption() const { return PreisnachtragCaption(art_); }

    // Chosen years (in the order chosen), or with no years the period fromDate..toDate (day numbers, both
    // days included). Builds the groups. Information messages go to Messages().
    void SetData(const QList<int>& years, double fromDate, double toDate);
    const QList<int>& Years() const { return years_; }
    double FromDate() const { return from_; }
    double ToDate() const { return to_; }
    void BuildList();
    // Product windows: totals and areas again from the operations.
    void RecalcRows();
    const QStringList& Messages() const { return messages_; }
    const std::vector<std::unique_ptr<tDatenSum>>& Groups() const { return groups_; }
    tDatenSum* Group(int i) const { return i >= 0 && i < int(groups_.size()) ? groups_[std::size_t(i)].get() : nullptr; }
    // The working list (notes and N-min samples removed).
    const std::vector<toArb*>& WorkingList() const { return list_; }

    // Edits of the grid and the dialogs; each marks the window changed.
    void SetNeuerPreis(int group, double price, int currency);
    void SetMenge(int group, double menge);
    void SetNaehrstoffe(int group, const std::array<double, 13>& values);
    // Amounts per ha from the breakdown (by operation of the group).
    void SetEinzelmengen(int group, const std::map<const toArb*, double>& amounts);
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    // The working amount an operation shows in the breakdown: its staged amount or its Menge (machine
    // window: the worked area for a machine charged per ha, else the working time).
    double WorkingAmount(int group, const toArb* op) const;
    // The name of the field an operation belongs to.
    QString Schlagname(const toArb* op) const;

    // What Apply would do, without changing anything.
    SupplementPlan Preview() const;

    enum class SaveResult { Saved, NothingToDo, StoreChanged, FieldCardOpen, Failed };
    // Writes the plan into the operations and commits their years. Refuses when the store changed since
    // building or isFieldOpen(year, schlagNr, teil) holds for a touched field; on a failed commit every
    // operation gets its old bytes back. plan receives what was written (or would have been).
    SaveResult ApplyAndSave(const std::function<bool(int, int, int)>& isFieldOpen, SupplementPlan* plan = nullptr);
    // Whether the store moved since the groups were built.
    bool StoreChanged() const;
    static QString StoreChangedText();

private:
    void buildProducts();
    void buildMachines();
    // Working copies of the touched operations with the changes applied.
    std::map<toArb*, toArb> work(SupplementPlan& plan) const;

    tGesamt_Schlagdaten& store_;
    PreisnachtragArt art_;
    QList<int> years_;
    double from_ = 0;
    double to_ = 0;
    std::vector<toArb*> list_;
    std::vector<std::unique_ptr<tDatenSum>> groups_;
    QStringList messages_;
    quint64 builtAt_ = 0;
    bool modified_ = false;
};

} // namespace kw
