#pragma once
// Harvest storage ("Erntelagerung"): the harvest lines of one crop and year grouped by the store they went
// into, and per store its documentation (previous contents, cleaning, drying, aeration, checks, note) kept
// in "Lager" + year + ".DAT". The file is checked whole before it is used and written whole (every store of
// every crop, never the synthetic "<alle>").
//
// Store names and crops match on their first 20 characters (the width of the stored names), so a delivery
// text of 25 characters still finds the store made from it.

#include "core/base/utils.h"
#include "core/store/record_fields.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;

inline constexpr std::uint16_t kLagerMarker = 40000;

struct LagerBelueftung {
    PackedDate Datum;
    QString Massnahme;
    double Menge = 0;
    int Einh = 1;
    QString Vermerk;
    bool empty() const { return Datum.Tag == 0; }
};

struct LagerUeberwachung {
    PackedDate Datum;
    double Temperatur = 0;
    QString Bemerkung;
    QString Pruefer;
    bool empty() const { return Datum.Tag == 0; }
};

#define KW_LAGER_FIELDS(V, S, A) \
    V(Jahr, I16, 0)              \
    S(Frucht, 2, 20)             \
    S(Lager, 23, 20)             \
    S(Vorher, 44, 20)            \
    S(Reinigung, 69, 40)         \
    V(Trocknung, Bool, 110)      \
    S(Vermerk, 731, 255)

// The 987-byte store record.
class tLagerRecord : public FixedRecord<987> {
public:
    KW_LAGER_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)
    static std::span<const FieldDesc> fields();

    PackedDate ReinigungDatum() const { return PackedDate::fromU32(getU32(bytes(), 65)); }
    void setReinigungDatum(const PackedDate& d) { setU32(bytes(), 65, d.toU32()); }
    LagerBelueftung Belueftung(int k) const;
    void setBelueftung(int k, const LagerBelueftung& e);
    LagerUeberwachung Ueberwachung(int k) const;
    void setUeberwachung(int k, const LagerUeberwachung& e);
    // The raw bytes of one entry (for comparing entries whole).
    QByteArray BelueftungRaw(int k) const;
};

// One harvest line that went into a store.
struct LagerEintrag {
    QString SchlagName;
    QString Lager;
    PackedDate Einlagerung;
    QString Frucht;
    QString Sorte;
    double Menge = 0;
    int Einh = 0;
    double Feuchte = 0;
    QString Transport;
};

struct LagerStore {
    tLagerRecord rec;
    std::vector<LagerEintrag> Eintraege;
    bool alle = false;
};

struct LagerFileResult {
    bool exists = false;
    bool damaged = false;
    QString error;
    std::vector<tLagerRecord> records;
};
QString LagerFileName(int year);
LagerFileResult ParseLagerFile(const QByteArray& bytes);
// The file: every record preceded by the marker 40000.
QByteArray LagerFileBytes(const std::vector<tLagerRecord>& records);
LagerFileResult ReadLagerFile(const QString& path);

// Sum of the entries' amounts in the unit of the last entry (dt without entries).
void LagerGesamtmenge(const std::vector<LagerEintrag>& entries, double* menge, int* einh);

class TErntelagerungModel {
public:
    explicit TErntelagerungModel(tGesamt_Schlagdaten& store);
    void setDataDir(const QString& dir) { dir_ = dir; }
    QString filePath() const;

    void SetData(int year, const QString& crop);
    int Jahr() const { return year_; }
    QString Frucht() const { return crop_; }
    // Reads the file; false with Error() when it is damaged or unreadable (nothing is taken).
    bool Einlesen();
    // Reads and collects the entries; false with Error() or Info() when there is nothing to show.
    bool Execute();
    QString Error() const { return error_; }
    QString Info() const { return info_; }

    // The stores of the crop, "<alle>" first; every record of the file in AllStores().
    const std::vector<LagerStore*>& CropStores() const { return cropStores_; }
    const std::vector<std::unique_ptr<LagerStore>>& AllStores() const { return all_; }
    QStringList Choice() const;
    void Select(int index);
    int Selected() const { return selected_; }
    LagerStore* Current() const;

    // Edits of the selected store; with "<alle>" selected they go into every store of the crop.
    void SetVorher(const QString& text);
    void SetReinigung(const QString& text, const PackedDate& date);
    void SetTrocknung(bool on);
    void SetVermerk(const QString& text);
    void SetBelueftung(int k, const LagerBelueftung& e);
    void SetUeberwachung(int k, const LagerUeberwachung& e);
    void Synchronize();

    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }
    // Writes every store of the file (all crops), "<alle>" excluded.
    bool Abspeichern(QString* error = nullptr);

private:
    template <class F>
    void editStores(F&& f);

    tGesamt_Schlagdaten& store_;
    QString dir_;
    int year_ = 0;
    QString crop_;
    std::vector<std::unique_ptr<LagerStore>> all_; // file order, "<alle>" first
    std::vector<LagerStore*> cropStores_;
    int selected_ = 0;
    QString error_;
    QString info_;
    bool modified_ = false;
};

} // namespace kw
