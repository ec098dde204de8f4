#pragma once
// The plant protection product stock: receipts and stocktakes kept in "PSMEinkauf.dat", consumption rebuilt
// from the plant protection operations of all years, a running stock per product and the current stock list.
//
// The file is checked whole before it is used: a damaged file loads nothing (its receipts would otherwise
// be lost at the next save) and is kept aside under "PSMEinkauf.dat.defekt" before it is overwritten.
// Every product has one stock unit: the price unit of its master-data entry, else the unit of its first
// receipt, else the price unit of its first operation; every line of the product is counted in it.

#include "core/store/operation.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;

#define KW_PFSITEM_FIELDS(V, S, A) \
    V(Datum, Date, 0)              \
    S(Mittel, 8, 25)               \
    V(Zugang, F64, 60)             \
    V(ZugangEinh, U8, 68)          \
    V(Abgang, F64, 69)             \
    V(AbgangEinh, U8, 77)          \
    V(PEinh, U8, 78)               \
    V(Dichte, F64, 79)             \
    V(Bestand, F64, 87)            \
    V(BestandEinh, U8, 95)         \
    V(IstBestand, Bool, 96)

// What the breakdown of a consumption line shows of one operation behind it. Only these few fields are
// kept: copying whole operation records made the journal over many years slow.
struct TPFSAnteil {
    double Datum = 0;
    int SchlagNr = 0;
    int Teil = 0;
    double Menge = 0;
    int Einh = 0;
};

class TPFSAnteile {
public:
    int Count() const { return int(items_.size()); }
    const TPFSAnteil& operator[](int i) const { return items_[std::size_t(i)]; }
    void Add(const TPFSAnteil& a) { items_.push_back(a); }
    void Append(const TPFSAnteile& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }

private:
    std::vector<TPFSAnteil> items_;
};

// One journal line. A consumption line lists the operations behind it.
class TPFSItem : public FixedRecord<101> {
public:
    KW_PFSITEM_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)
    static std::span<const FieldDesc> fields();

    std::unique_ptr<TPFSAnteile> Arbeiten;
    bool IsVerbrauch() const { return Arbeiten != nullptr; }
    // The record as written to the file: reserved bytes zero.
    QByteArray FileRecord() const;
};

// Owning list of journal lines.
class toPFSListe {
public:
    TPFSItem* Add(std::unique_ptr<TPFSItem> item);
    int Count() const { return int(items_.size()); }
    void Delete(int index);
    void Clear() { items_.clear(); }
    TPFSItem* at(int i) const { return items_[std::size_t(i)].get(); }
    TPFSItem* operator[](int i) const { return at(i); }
    std::vector<std::unique_ptr<TPFSItem>>& items() { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TPFSItem>> items_;
};

inline constexpr char kPSMEinkaufFile[] = "PSMEinkauf.dat";

// conv(from, to, D) of the stock computation: the unit factor with the density given directly.
double PsmConv(int from, int to, double density);

struct PsmFileResult {
    bool exists = false;
    bool damaged = false;
    QString error; // German
    std::vector<std::unique_ptr<TPFSItem>> items;
};
// Reads and checks the whole file (size, header, units, numbers).
PsmFileResult ReadPsmFile(const QString& path);
PsmFileResult ParsePsmFile(const QByteArray& bytes);
QByteArray PsmFileBytes(const toPFSListe& journal);

struct PsmStockRow {
    QString Mittel;
    double Bestand = 0;
    int BestandEinh = 0;
};

class TPSMBestandModel {
public:
    explicit TPSMBestandModel(tGesamt_Schlagdaten& store);

    void setDataDir(const QString& dir) { dir_ = dir; }
    QString filePath() const;
    // Master-data price units by product name (the active plant protection products).
    void setProductUnits(const QMap<QString, int>& units) { productUnits_ = units; }

    // Reads the receipts. False when the file is damaged (nothing is taken; LoadError() tells why).
    bool LadeEinkauf();
    QString LoadError() const { return loadError_; }
    bool FileDamaged() const { return fileDamaged_; }

    void setPeriod(double from, double to)
    {
        from_ = from;
        to_ = to;
    }
    double PeriodFrom() const { return from_; }
    double PeriodTo() const { return to_; }
    void JournalAufbauen();
    void BestandBerechnen();

    const toPFSListe& Journal() const { return journal_; }
    // Products in the check list (sorted) and their ticks.
    QStringList Products() const { return ticks_.keys(); }
    bool Ticked(const QString& p) const { return ticks_.value(p, false); }
    void SetTicked(const QString& p, bool on);
    void SetAllTicked(bool on);
    // Journal indexes of the rows shown (products ticked), in journal order.
    std::vector<int> VisibleRows() const;
    // One row per product shown: its latest running stock, ordered by the position of that row.
    std::vector<PsmStockRow> Lagerbestand() const;
    int StockUnit(const QString& mittel) const;

    // A receipt or stocktake; false (nothing added) without product or with an amount not above 0.
    bool AddEntry(double date, const QString& mittel, double menge, int einh, bool istBestand);
    // Removes a receipt or stocktake; consumption lines cannot be removed.
    bool DeleteEntry(int journalIndex);

    // Writes the receipts and stocktakes (a damaged file read before is kept aside first).
    bool SpeichereEinkauf(QString* error = nullptr);
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

private:
    void assignUnits();

    tGesamt_Schlagdaten& store_;
    QString dir_;
    QMap<QString, int> productUnits_;
    QMap<QString, int> stockUnits_;
    toPFSListe journal_;
    QMap<QString, bool> ticks_;
    double from_ = 0;
    double to_ = 0;
    QString loadError_;
    bool fileDamaged_ = false;
    bool modified_ = false;
};

} // namespace kw
