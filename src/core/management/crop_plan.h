#pragma once
// The crop rotation plan ("Anbauplanung"): one row per field of the plan year with the main and second crop
// of eight harvest years in 16 columns (four years back, the plan year, three years ahead), the area sums per
// crop and column, the plan files "*.PLN" and the write-back of the plan year's crops into the fields.
//
// Column c (1..16) belongs to the year plan year - 4 + (c - 1) / 2; odd columns hold the main crop, even
// ones the second crop. A plan file is checked whole before the plan changes; a damaged or shifted-out plan
// changes nothing.

#include "core/store/record_fields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class TSchlag5;

inline constexpr int kPlanColumns = 16;

#define KW_TOANBAU_FIELDS(V, S, A) \
    S(Name, 0, 25)                 \
    V(SchlagNr, U16, 26)           \
    V(Nummer, U16, 28)             \
    V(Teil, U16, 30)               \
    V(Flaeche, F64, 32)

// One plan row; its 1112 bytes are the file record. Column accessors take c = 1..16.
class toAnbau : public FixedRecord<1112> {
public:
    KW_TOANBAU_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)
    static std::span<const FieldDesc> fields();

    int SpJahr(int c) const { return getI16(bytes(), 40 + 2 * std::size_t(c - 1)); }
    void setSpJahr(int c, int v) { setI16(bytes(), 40 + 2 * std::size_t(c - 1), std::int16_t(v)); }
    int SpWert(int c) const { return getI16(bytes(), 72 + 2 * std::size_t(c - 1)); }
    void setSpWert(int c, int v) { setI16(bytes(), 72 + 2 * std::size_t(c - 1), std::int16_t(v)); }
    bool SpGeparkt(int c) const { return getBool(bytes(), 104 + std::size_t(c - 1)); }
    void setSpGeparkt(int c, bool v) { setBool(bytes(), 104 + std::size_t(c - 1), v); }
    double SpFlaeche(int c) const { return getF64(bytes(), 120 + 8 * std::size_t(c - 1)); }
    void setSpFlaeche(int c, double v) { setF64(bytes(), 120 + 8 * std::size_t(c - 1), v); }
    QString SpFrucht(int c) const { return getShortString(bytes(), 248 + 26 * std::size_t(c - 1), 25); }
    void setSpFrucht(int c, const QString& v) { setShortString(bytes(), 248 + 26 * std::size_t(c - 1), 25, v); }
    QString SpText(int c) const { return getShortString(bytes(), 664 + 26 * std::size_t(c - 1), 25); }
    int SpNutzung(int c) const { return getU8(bytes(), 1080 + std::size_t(c - 1)); }
    void setSpNutzung(int c, int v) { setU8(bytes(), 1080 + std::size_t(c - 1), std::uint8_t(v)); }
    bool SpBelegt(int c) const { return getBool(bytes(), 1096 + std::size_t(c - 1)); }
    void setSpBelegt(int c, bool v) { setBool(bytes(), 1096 + std::size_t(c - 1), v); }
    // Copies every value of column from of other into column to of this row.
    void CopyColumn(int to, const toAnbau& other, int from);
};

// A sum row; arrays indexed by column 1..16 (index 0 unused).
struct toSumme {
    QString Frucht;
    std::array<int, 17> Nutzung{};
    std::array<double, 17> Flaeche{};
    std::array<double, 17> Anteil{};
};

// A change of the write-back.
struct PlanAenderung {
    int SchlagNr = 0;
    int Teil = 0;
    QString Name;
    QString Feld; // "AnbauFrucht" or "ZwFrucht"
    QString Alt;
    QString Neu;
};

enum class PlanAntwort { Ja, Nein, Abbrechen, Alle };

struct PlanLoadResult {
    bool ok = false;
    QString error; // German, for the log
    QString format; // "V5.0.0", "Dateiformat 4"
};

class TAnbauplanModel {
public:
    explicit TAnbauplanModel(tGesamt_Schlagdaten& store);
    ~TAnbauplanModel();

    // Builds the plan of the year from the field record.
    void Aufbauen(int planYear);
    int Planjahr() const { return planYear_; }
    int ColumnYear(int c) const { return planYear_ - 4 + (c - 1) / 2; }

    const std::vector<std::unique_ptr<toAnbau>>& Zeilen() const { return rows_; }
    toAnbau* Zeile(int i) const { return i >= 0 && i < int(rows_.size()) ? rows_[std::size_t(i)].get() : nullptr; }
    const std::vector<std::unique_ptr<toAnbau>>& Zusatzzeilen() const { return extra_; }
    const std::vector<toSumme>& Summen() const { return sums_; }
    void SummeErmitteln();

    // Edits; each recomputes the sums and marks the plan modified.
    bool Editable(int row, int c) const;
    bool SetCrop(int row, int c, const QString& crop);
    void ClearCell(int row, int c);
    // Parks or unparks the year of column c (3..15 of the data columns the window offers).
    bool Park(int row, int c);
    // Splits the row into first ha and the rest; the row keeps its part number, the new row (inserted
    // below it) gets one no row or field of that number uses.
    bool Split(int row, double first);
    // The message of "Letzter Anbautermin" for a cell; empty when the cell has no crop.
    QString LetzterAnbau(int row, int c) const;

    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    // The plan file: "V5.0.0" and one record per row.
    QByteArray PlanBytes() const;
    bool Speichern(const QString& path, QString* error = nullptr);
    // Loads a plan file into the plan (current or legacy 497-byte format); nothing changes on failure.
    PlanLoadResult Laden(const QString& path);
    PlanLoadResult LadenBytes(const QByteArray& bytes);

    // The write-back of the plan year's crops. ask is called for each conflict (question text, second crop);
    // Abbrechen gives cancelled and no changes. Changes nothing by itself.
    std::vector<PlanAenderung> PlanRueckschreiben(const std::function<PlanAntwort(const QString&, bool)>& ask, bool* cancelled) const;
    // Writes the changes into the fields and commits the plan year; false (fields unchanged) on failure or
    // when the store changed since the plan was built.
    bool Rueckschreiben(const std::vector<PlanAenderung>& changes, QString* error = nullptr);

private:
    void RealitaetErstellen();
    toAnbau* ZeileFinden(const TSchlag5& f, bool otherYear);

    tGesamt_Schlagdaten& store_;
    int planYear_ = 0;
    std::vector<std::unique_ptr<toAnbau>> rows_;
    std::vector<std::unique_ptr<toAnbau>> extra_;
    // Rows and extra rows by field number and part, for ZeileFinden while the plan is built.
    std::unordered_map<quint32, std::vector<toAnbau*>> rowIndex_;
    std::unordered_map<quint32, std::vector<toAnbau*>> extraIndex_;
    std::vector<toSumme> sums_;
    quint64 builtAt_ = 0;
    bool modified_ = false;
};

} // namespace kw
