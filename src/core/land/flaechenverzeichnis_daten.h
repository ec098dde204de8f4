#pragma once
// The area register of one harvest year (toFlVerzItem, tFlurVerzeichnis) in its three views: every parcel
// share ("Flurstücke"), merged per field block and field ("Feldblöcke Schlag"), and merged per field block
// ("Feldblöcke"). Built from the year's fields and their shares; nothing here writes field data.

#include "core/land/land_common.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

class TOSchlaege;
class toFruchtListe;

struct toFlVerzItem {
    std::int32_t Teil = 0;
    QString Gemarkung;
    QString Flur;
    QString Flurstueck;
    QString Feldblock;
    std::int32_t GesamtM2 = 0;
    std::int32_t GenutztM2 = 0;
    QChar TeilBuchstabe;
    std::int32_t Nummer = 0;
    QString SchlagName;
    std::int32_t Code = 0;
    QString Frucht;
    std::int32_t Antrag = 0;
    std::int32_t Still = 0;
    std::int32_t Futter = 0;
    std::int32_t Sonstige = 0;
    std::uint16_t LEArt = 0;
    std::int32_t LEM2 = 0;
    // The parcels whose total is already in GesamtM2, so a merged row counts each parcel once.
    QStringList Parcels;
};

// Owning, growable list of entries.
class tFlurVerzeichnis {
public:
    toFlVerzItem* Add(std::unique_ptr<toFlVerzItem> item);
    int Count() const { return int(items_.size()); }
    toFlVerzItem* at(int i) const { return items_[std::size_t(i)].get(); }
    toFlVerzItem* operator[](int i) const { return at(i); }
    // Frees the entries from the last to the first.
    void Clear();

private:
    std::vector<std::unique_ptr<toFlVerzItem>> items_;
};

// What the register knows of a crop: whether the list holds it, its code and its application flag.
struct CropInfo {
    bool found = false;
    int code = 0;          // Fruchtcode mod 1000
    bool antrag = false;   // "Antragsfläche": Fruchtcode with 1000 added
};
using CropLookup = std::function<CropInfo(const QString& crop)>;
// The program's crop list as a lookup.
CropLookup CropLookupFrom(const toFruchtListe& list);

class TFlaechenverzeichnisDaten {
public:
    enum View { Flurstuecke = 0, FeldbloeckeSchlag = 1, Feldbloecke = 2 };
    static constexpr int kColumnCount = 17;
    static constexpr int kShownByDefault = 11;

    // Builds the three views of the year. Missing crops are collected in Warnings(), one line per crop
    // and field.
    void SortierteKopie(const TOSchlaege& year, const CropLookup& crops);

    const tFlurVerzeichnis& Liste(int view) const { return lists_[std::size_t(ClampView(view))]; }
    const QStringList& Warnings() const { return warnings_; }
    // All warnings as one message box text; empty when there is none.
    QString WarningText() const;
    int Jahr() const { return jahr_; }

    // The view a year opens with: from the setting for years after 2004, else "Flurstücke".
    static int StartView(int year, int settingView);
    static int ClampView(int view) { return view < 0 || view > 2 ? FeldbloeckeSchlag : view; }

    // Logical columns, their built-in widths and alignment.
    static const std::vector<LandColumn>& Columns();
    // The 17 cell texts of an entry in logical column order; areaDecimals 4 or 2.
    static QStringList Cells(const toFlVerzItem& e, int view, int areaDecimals);
    // The table of a view with the shown logical columns (grid order) and their sums.
    LandTable Table(int view, int areaDecimals, const std::vector<int>& shownColumns) const;
    // Compares two rows of logical cell texts by a logical column, with the register's tie rules.
    static int Compare(const QStringList& a, const QStringList& b, int logicalCol, bool numeric);
    static bool IsSumColumn(int logicalCol);

private:
    std::array<tFlurVerzeichnis, 3> lists_;
    QStringList warnings_;
    int jahr_ = 0;
};

} // namespace kw
