#pragma once
// Harvest settlement ("Ernteabrechnung"): the harvest lines of chosen crops in one year, completed after the
// sale (total amount, units, delivery text, price) and written back into the operations in one commit of the
// year. Like the price supplements it refuses to write once the store changed since the rows were built or a
// field card of a touched field is open, and gives every operation its old bytes back when the commit fails.
//
// The total of a delivery line (Zeilentyp 1) is its Menge itself; that of a main line Menge x worked area.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toArb;

struct tDX {
    toArb* op = nullptr;
    int Index = 0; // in the year's operation list
    double Datum = 0;
    QString SchlagName;
    int Teil = 0;
    double Flaeche = 0;
    bool Teilflaeche = false;
    int ErnteTyp = 0;
    QString LieferNr;
    double Menge = 0; // per ha (main line) or delivered (delivery line)
    double Preis = 0;
    int Waehrung = 0;
    int Einh = 0;
    int PEinh = 0;
    bool Geaendert = false;
    QString Frucht;
    bool Lieferzeile = false; // Zeilentyp 1

    bool Praemie() const { return ErnteTyp == 2; }
    double Gesamt() const { return Lieferzeile ? Menge : Menge * Flaeche; }
};

struct SettlementChange {
    int Zeile = 0;
    QString Schlag;
    int Teil = 0;
    double Datum = 0;
    QString Feld;
    QString Alt;
    QString Neu;
};

class TErnteabrechnungModel {
public:
    explicit TErnteabrechnungModel(tGesamt_Schlagdaten& store);
    ~TErnteabrechnungModel();

    // Builds the rows of the first chosen year the store holds.
    void Execute(const QList<int>& years, const QStringList& crops);
    int Jahr() const { return year_; }
    QString Caption() const;
    const std::vector<std::unique_ptr<tDX>>& Zeilen() const { return rows_; }
    tDX* Zeile(int i) const { return i >= 0 && i < int(rows_.size()) ? rows_[std::size_t(i)].get() : nullptr; }

    // Edits (numbers count as changed beyond 0.001). Premium rows take only price edits.
    bool SetLieferNr(int row, const QString& text);
    bool SetGesamt(int row, double total);
    bool SetEinh(int row, int unit);
    bool SetPreis(int row, double price, int currency);
    bool SetPEinh(int row, int unit);
    void Sortieren();
    bool Modified() const { return modified_; }

    std::vector<SettlementChange> Preview() const;
    enum class SaveResult { Saved, NothingToDo, StoreChanged, FieldCardOpen, Failed };
    SaveResult Save(const std::function<bool(int, int, int)>& isFieldOpen);
    bool StoreChanged() const;

private:
    tGesamt_Schlagdaten& store_;
    int year_ = 0;
    QStringList crops_;
    std::vector<std::unique_ptr<tDX>> rows_;
    quint64 builtAt_ = 0;
    bool modified_ = false;
};

} // namespace kw
