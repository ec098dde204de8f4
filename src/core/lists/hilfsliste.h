#pragma once
// toHilfsliste: a master-data list. It owns its entries (insertion order) and knows its file in the
// master-data folder: a current file ("V5.0.0" and the records back to back) and the file of the previous
// generation (512-byte records), which is converted when no current file exists.
//
// Loading never trusts a file: a damaged file loads what is sound and logs "ERROR". Saving writes a
// temporary file and renames it, so a failed save keeps the old file; the caller learns of the failure.

#include "core/lists/base_entry.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

class toHilfsliste {
public:
    static constexpr const char* Header = "V5.0.0";
    static constexpr int HeaderSize = 6;

    toHilfsliste() = default;
    virtual ~toHilfsliste();
    toHilfsliste(const toHilfsliste&) = delete;
    toHilfsliste& operator=(const toHilfsliste&) = delete;

    // Replaces the contents from the list's file in dir (the old file when there is no current one).
    // Returns false when a file was unreadable or damaged; the entries read so far stay in the list.
    virtual bool Load(const QString& dir);
    // Writes the list's file in dir. On failure the old file stays, "ERROR" is logged, false is returned
    // and error (when given) receives a German message for the user.
    virtual bool Save(const QString& dir, QString* error = nullptr);
    virtual void FreeEntries();

    int Count() const { return int(items_.size()); }
    // Destroys the entries from the last to the first.
    void Clear();
    tOBaseListe* Add(std::unique_ptr<tOBaseListe> entry);
    // Removes the entry at index and hands it to the caller; later entries move up.
    std::unique_ptr<tOBaseListe> Delete(int index);
    // Moves the entry at from to position to (for windows that reorder their rows).
    void Move(int from, int to);
    // First entry whose Name equals name exactly; -1 when none.
    int IndexOfName(const QString& name) const;
    tOBaseListe* at(int i) const { return items_[std::size_t(i)].get(); }
    tOBaseListe* operator[](int i) const { return at(i); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool Changed() const { return changed_; }
    // Stores the flag and tells the main window (save button and menu item).
    void SetChanged(bool flag);

    // The file names in the master-data folder.
    virtual QString FileName() const = 0;
    virtual QString OldFileName() const = 0;
    // A fresh entry of the list's class.
    virtual std::unique_ptr<tOBaseListe> NewEntry() const = 0;

    // The bytes of the current file.
    QByteArray ToFileBytes() const;
    // Appends the entries of a current file's bytes; false when the bytes end inside a record.
    bool AppendFromFileBytes(const QByteArray& data, const QString& fileName = QString());

    // Reads an old file as 512-byte records into list; returns the number read, 0 when it is missing.
    static int ReadOldFile(std::vector<QByteArray>& list, const QString& path);

protected:
    // Log text before the count of converted old records ("Alte MAS: ").
    virtual QString OldLogTag() const = 0;
    bool LoadCurrentFile(const QString& path);
    // The current file in dir: the existing one (its name compared without regard to case, as a folder
    // copied from Windows may spell it), else the path a new one gets.
    QString CurrentFilePath(const QString& dir) const;
    // Set when the last load met a damaged file: its first overwrite keeps the old bytes as ".bak".
    void SetLoadDamaged(bool damaged) { loadDamaged_ = damaged; }
    // Writes the file and clears Changed on success.
    bool WriteFile(const QString& dir, QString* error);

private:
    std::vector<std::unique_ptr<tOBaseListe>> items_;
    bool changed_ = false;
    bool loadDamaged_ = false;
};

// The list with its entry class known.
template <class E>
class toTypedHilfsliste : public toHilfsliste {
public:
    E* at(int i) const { return static_cast<E*>(toHilfsliste::at(i)); }
    E* operator[](int i) const { return at(i); }
};

// Finds name in dir, first exactly, then without regard to case; empty when there is no such file.
QString findFileInDir(const QString& dir, const QString& name);

// Told whenever a list's Changed flag is set (main window: enables "Abspeichern"/"Speichern").
using HilfslisteChangedHandler = std::function<void(bool changed)>;
void setHilfslisteChangedHandler(HilfslisteChangedHandler handler);

} // namespace kw
