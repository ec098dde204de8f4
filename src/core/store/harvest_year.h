#pragma once
// The fields of one harvest year (TOSchlaege). The year owns its fields; the flat lists Arbeiten() and
// Fluren() point into the fields' lists and are rebuilt by AllOperations()/AllParcels() (and after every
// structural change made here). A window that deletes operations itself calls AllOperations() before it
// uses the flat list again.
//
// Operations and parcel shares read from the year files whose field is missing are kept aside (not lost):
// they are written back behind the others on the next save, and an "ERROR" line names them on loading.

#include "core/store/field_record.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

class StoreCallbacks;

class TOSchlaege {
public:
    explicit TOSchlaege(StoreCallbacks* callbacks = nullptr);
    ~TOSchlaege();
    TOSchlaege(const TOSchlaege&) = delete;
    TOSchlaege& operator=(const TOSchlaege&) = delete;

    int Jahr = 0;
    bool Geaendert = false;

    // Folder of the year files; defaults to the DatenDir setting.
    void setDataDir(const QString& dir) { dataDir_ = dir; }
    QString dataDir() const;
    void setCallbacks(StoreCallbacks* callbacks) { callbacks_ = callbacks; }
    StoreCallbacks& callbacks() const;
    // How the year is saved after a split; the store installs its SaveYear, else the files are written here.
    void setSaver(std::function<bool(TOSchlaege&)> saver) { saver_ = std::move(saver); }
    bool Save();
    // Told of every structural change (the store counts them, see tGesamt_Schlagdaten::ChangeCount).
    void setChangeNotifier(std::function<void()> notify) { notify_ = std::move(notify); }

    int Count() const { return int(schlaege_.size()); }
    TSchlag5* at(int i) const { return schlaege_[std::size_t(i)].get(); }
    TSchlag5* operator[](int i) const { return at(i); }
    auto begin() const { return schlaege_.begin(); }
    auto end() const { return schlaege_.end(); }

    TSchlag5* Add(std::unique_ptr<TSchlag5> field);
    TSchlag5* InsertAt(std::unique_ptr<TSchlag5> field, int index);
    // Takes the field out without freeing it.
    std::unique_ptr<TSchlag5> Take(int index);

    // The highest SchlagNr of the year (numbers of kept operations without a field count too, so that a
    // new field never adopts them); 0 for an empty year.
    std::uint16_t MaxSchlagNr() const;
    int FindIndex(int schlagNr, int teil) const;
    void RemoveAt(int index);
    // Splits field into the remaining area areaA and a new part of areaB; returns the new part or nullptr.
    // With save false the caller saves (after it gave the new part its parcel shares).
    TSchlag5* Split(TSchlag5* field, double areaA, double areaB, bool save = true);
    void UndoSplit(int index, int teil, int otherTeil);
    // With rebuild false the caller rebuilds the flat lists once after many lines (AllOperations()).
    void InsertCollectiveLine(int schlagNr, int teil, std::unique_ptr<toArb> op, int art, bool rebuild = true);
    // The parcel area check over the given shares (by default this year's). Every finding is logged as
    // "ERROR"; together they are shown as one warning. Returns the findings.
    QStringList CheckParcels(const std::vector<toFlur*>& parcels);
    QStringList CheckParcels();

    const std::vector<toArb*>& AllOperations();
    const std::vector<toFlur*>& AllParcels();
    const std::vector<toArb*>& Arbeiten() const { return arbeiten_; }
    const std::vector<toFlur*>& Fluren() const { return fluren_; }

    // Records read from the files that belong to no field of the year; saved behind the others.
    const TArbeiten& OrphanOperations() const { return orphanArbeiten_; }
    const tFluren& OrphanParcels() const { return orphanFluren_; }
    // The same for maintenance (the check list): moving records in and out, deleting them.
    TArbeiten& OrphanOperations() { return orphanArbeiten_; }
    tFluren& OrphanParcels() { return orphanFluren_; }
    // Takes the field out of the year; its remaining operations and shares are kept as records without a
    // field instead of being destroyed.
    void RemoveKeepingRecords(int index);

    // Loads the year from the data folder (converting an old-format year first). With consistencyCheck
    // the parcel check runs when the setting "FLURPRUEFUNG" is on. Returns 1, or 0 when there is no year.
    int LoadYear(int jahr, bool consistencyCheck = false);
    int ImportOldYear(int jahr);

    // What the last LoadYear found: duplicate fields removed, damaged files, records without a field.
    const QStringList& LoadFindings() const { return loadFindings_; }
    // A year file that exists could not be opened on loading: the year in memory is not the year on disk,
    // so saving it would overwrite records that were never read.
    bool Unreadable() const { return unreadable_; }
    // The year's files are in doubt (a save cut off by a crash could not be finished): never save over them.
    void MarkUnreadable() { unreadable_ = true; }

private:
    void rebuildLists();
    void changed();

    std::vector<toArb*> arbeiten_;
    std::vector<toFlur*> fluren_;
    std::vector<std::unique_ptr<TSchlag5>> schlaege_;
    TArbeiten orphanArbeiten_;
    tFluren orphanFluren_;
    QString dataDir_;
    StoreCallbacks* callbacks_ = nullptr;
    std::function<bool(TOSchlaege&)> saver_;
    std::function<void()> notify_;
    QStringList loadFindings_;
    bool unreadable_ = false;
};

} // namespace kw
