#pragma once
// tGesamt_Schlagdaten: the one store of all harvest years. It owns the years (TOSchlaege), loads them from
// the data folder, saves, deletes and creates years, and hands out lists across years. The cross-year
// lists Arbeiten()/Fluren() point into the years and are rebuilt by AllOperations()/AllParcels().

#include "core/store/harvest_year.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kw {

class StoreCallbacks;

class tGesamt_Schlagdaten {
public:
    static constexpr int kFirstYear = 1980;
    static constexpr int kLastYear = 2060;

    explicit tGesamt_Schlagdaten(StoreCallbacks* callbacks = nullptr);
    ~tGesamt_Schlagdaten();
    tGesamt_Schlagdaten(const tGesamt_Schlagdaten&) = delete;
    tGesamt_Schlagdaten& operator=(const tGesamt_Schlagdaten&) = delete;

    // Folder of the year files; defaults to the DatenDir setting.
    void setDataDir(const QString& dir) { dataDir_ = dir; }
    QString dataDir() const;
    StoreCallbacks& callbacks() const;

    int IndexOfYear(int year) const;
    // Appends a year; the store takes it over and saves it through SaveYear.
    TOSchlaege* AddYear(std::unique_ptr<TOSchlaege> year);
    int LoadAll();
    // Saves one year / every year / the given years in one commit (file_commit.h): every file of every year
    // gets its new bytes or none does, also on a crash. Only files whose bytes changed are written. A year
    // that is not held or was Unreadable() on loading refuses the whole commit. False (with the message
    // shown) when nothing was written; the years in memory stay as they are.
    bool SaveYear(int year);
    bool SaveAll();
    bool SaveYears(const std::vector<int>& years);
    TOSchlaege* GetYear(int year) const;
    // Asks, then deletes the year's files and the year; year receives the year to show next.
    void DeleteYear(int& year);
    int YearCount() const { return int(jahre_.size()); }
    bool HasYear(int year) const { return IndexOfYear(year) >= 0; }
    int MaxYear() const;
    TOSchlaege* yearAt(int i) const { return jahre_[std::size_t(i)].get(); }
    // Fills target (a new year) from source: records and parcel shares, crops moved by one year.
    void CopyYear(TOSchlaege& source, TOSchlaege& target);
    QString GetSchlagname(int schlagNr, int year) const;
    void GetSortenliste(const QString& crop, QStringList& list) const;

    const std::vector<toArb*>& AllOperations();
    const std::vector<toFlur*>& AllParcels();
    const std::vector<toArb*>& Arbeiten() const { return arbeiten_; }
    const std::vector<toFlur*>& Fluren() const { return fluren_; }

    // Moves on every change of the store's contents (years added, loaded, deleted or saved, fields inserted,
    // removed or split, NoteChange). A window holding pointers into the store remembers it when it builds its
    // rows and refuses to write once it moved.
    quint64 ChangeCount() const { return changeCount_; }
    // For windows that change stored objects without saving them at once.
    void NoteChange() { ++changeCount_; }

    void YearList(QStringList& list) const;
    void YearsWithOperations(QStringList& list) const;
    void YearsWithParcels(QStringList& list) const;

    // Drops every year held and reads the data folder again (after a restore). Pointers into the former
    // years and the cross-year lists become invalid.
    int ReloadAll();
    // Reads one year again from its files in place of the year held (changes not stored are dropped);
    // a year whose files are gone is dropped. Returns true when the year is held afterwards.
    bool ReloadYear(int year);

private:
    void adopt(TOSchlaege& year);

    std::vector<toArb*> arbeiten_;
    std::vector<toFlur*> fluren_;
    std::vector<std::unique_ptr<TOSchlaege>> jahre_;
    QString dataDir_;
    StoreCallbacks* callbacks_ = nullptr;
    bool consistencyChecked_ = false;
    quint64 changeCount_ = 0;
};

} // namespace kw
