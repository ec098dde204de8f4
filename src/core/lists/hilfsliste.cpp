/*
 * Implements the master-data list: it owns its entries as unique pointers, reads them from the
 * list's file in a folder and writes them back. Loading prefers the current file, whose records
 * follow a 6-byte header and are sized by each entry's LoadFromBytes. Only when that file is
 * missing are the fixed-size old records read and converted with ReadV4. Every change goes through
 * SetChanged, which also calls the one handler shared by all lists. Load and a successful
 * WriteFile clear the flag, and a damaged load is remembered so the next write makes a backup
 * first.
 */
#include "core/lists/hilfsliste.h"

#include "core/base/file_io.h"
#include "core/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace kw {

namespace {
HilfslisteChangedHandler& changedHandler()
{
    // A function-local static, so the handler exists before its first use whatever the start-up
    // order; one handler serves every list.
    static HilfslisteChangedHandler handler;
    return handler;
}
} // namespace

void setHilfslisteChangedHandler(HilfslisteChangedHandler handler)
{
    changedHandler() = std::move(handler);
}

QString findFileInDir(const QString& dir, const QString& name)
{
    const QDir d(dir);
    const QString exact = d.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(e);
    return QString();
}

toHilfsliste::~toHilfsliste()
{
    Clear();
}

void toHilfsliste::FreeEntries()
{
    Clear();
}

void toHilfsliste::Clear()
{
    while (!items_.empty())
        items_.pop_back();
}

tOBaseListe* toHilfsliste::Add(std::unique_ptr<tOBaseListe> entry)
{
    // The pointer is taken before the move. The list keeps ownership, so the pointer stays valid
    // until the entry is deleted or the list is cleared.
    tOBaseListe* p = entry.get();
    items_.push_back(std::move(entry));
    SetChanged(true);
    return p;
}

std::unique_ptr<tOBaseListe> toHilfsliste::Delete(int index)
{
    // An out-of-range index returns null and leaves both the list and its Changed flag untouched.
    if (index < 0 || index >= Count())
        return nullptr;
    auto it = items_.begin() + index;
    std::unique_ptr<tOBaseListe> e = std::move(*it);
    items_.erase(it);
    SetChanged(true);
    return e;
}

void toHilfsliste::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // Erasing and then inserting puts the entry at index to of the final list: moving 0 to 2 in
    // A,B,C,D gives B,C,A,D.
    auto e = std::move(items_[std::size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(e));
    SetChanged(true);
}

int toHilfsliste::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (at(i)->Name() == name)
            return i;
    return -1;
}

void toHilfsliste::SetChanged(bool flag)
{
    changed_ = flag;
    // Calling an empty std::function throws, so the handler is called only once it has been set.
    if (changedHandler())
        changedHandler()(flag);
}

QByteArray toHilfsliste::ToFileBytes() const
{
    // The header's 6 characters come first, then each entry's record bytes back to back, with no
    // separator.
    QByteArray data(Header, HeaderSize);
    for (const auto& e : items_)
        data.append(e->toByteArray());
    return data;
}

// A file shorter than the header fails, and an empty file too. A file of exactly the header is an
// empty list and succeeds. After the header, each record's length is whatever the fresh entry's
// LoadFromBytes consumed.
bool toHilfsliste::AppendFromFileBytes(const QByteArray& data, const QString& fileName)
{
    // The header is not tested: the program never did, and a file with another version text is still
    // the best source of the list there is.
    if (data.size() <= HeaderSize)
        return data.size() == HeaderSize;
    const ConstBytes all(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    std::size_t pos = HeaderSize;
    while (pos < all.size()) {
        auto e = NewEntry();
        const std::size_t used = e->LoadFromBytes(all.subspan(pos));
        pos += used;
        // A read shorter than the record size ends the load with false; the entries added before
        // it stay in the list.
        if (used < e->RecordSize()) {
            // A record cut short: keep it when its base record is whole (name, unit, prices), the
            // extension keeps its creation values.
            const bool keep = used >= tOBaseListe::BaseSize;
            LogError(QStringLiteral("Hilfsliste %1: letzter Datensatz unvollständig (%2 von %3 Bytes)%4")
                         .arg(fileName)
                         .arg(used)
                         .arg(e->RecordSize())
                         .arg(keep ? QString() : QStringLiteral(", verworfen")));
            if (keep)
                Add(std::move(e));
            return false;
        }
        Add(std::move(e));
    }
    return true;
}

bool toHilfsliste::LoadCurrentFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        LogError(QStringLiteral("Hilfsliste lesen ") + path + QStringLiteral(" ") + f.errorString());
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        LogError(QStringLiteral("Hilfsliste lesen ") + path + QStringLiteral(" ") + f.errorString());
        // On a read error, whatever was read is still parsed, so its sound records are kept, but
        // the result is false either way.
        AppendFromFileBytes(data, QFileInfo(path).fileName());
        return false;
    }
    return AppendFromFileBytes(data, QFileInfo(path).fileName());
}

int toHilfsliste::ReadOldFile(std::vector<QByteArray>& list, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (;;) {
        // Reading stops at the first short read, so a trailing partial record is dropped without a
        // message; a file that cannot be opened counts as missing.
        QByteArray rec = f.read(qint64(tOBaseListe::OldSize));
        if (rec.size() != qsizetype(tOBaseListe::OldSize))
            break;
        list.push_back(std::move(rec));
        ++n;
    }
    return n;
}

QString toHilfsliste::CurrentFilePath(const QString& dir) const
{
    const QString found = findFileInDir(dir, FileName());
    return found.isEmpty() ? QDir(dir).filePath(FileName()) : found;
}

bool toHilfsliste::Load(const QString& dir)
{
    bool ok = true;
    try {
        // Clear comes first, so Load replaces the contents instead of appending, and a failure
        // leaves only what was read before it.
        Clear();
        const QString current = CurrentFilePath(dir);
        if (QFileInfo::exists(current)) {
            ok = LoadCurrentFile(current);
        } else {
            std::vector<QByteArray> old;
            // The old file is looked up only when no current file exists; its converted entries
            // reach disk only on the next save.
            const int n = ReadOldFile(old, findFileInDir(dir, OldFileName()));
            LogDetail(OldLogTag() + QString::number(n));
            for (const QByteArray& rec : old) {
                auto e = NewEntry();
                e->ReadV4(ConstBytes(reinterpret_cast<const std::uint8_t*>(rec.constData()), std::size_t(rec.size())));
                Add(std::move(e));
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Hilfsliste laden ") + FileName() + QStringLiteral(" ") + QString::fromLocal8Bit(e.what()));
        ok = false;
    }
    // Any failed load, a caught exception included, sets this flag so that the next WriteFile
    // backs the file up first.
    loadDamaged_ = !ok;
    // Add marked the list changed for each entry; a fresh load is not an unsaved change, so the
    // flag is reset.
    SetChanged(false);
    return ok;
}

bool toHilfsliste::WriteFile(const QString& dir, QString* error)
{
    const QString path = CurrentFilePath(dir);
    // The list holds only the sound part of a damaged file; the rest stays in the copy.
    if (loadDamaged_)
        MakeBackup(path);
    QString why;
    if (!writeFileAtomic(path, ToFileBytes(), &why)) {
        // On failure Changed and loadDamaged_ keep their values, so the list stays marked unsaved
        // and a later attempt makes the backup again.
        LogError(QStringLiteral("Hilfsliste speichern ") + path + QStringLiteral(" ") + why);
        // When writeFileAtomic gives no reason, a generic message names the path with native
        // separators.
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Die Datei %1 konnte nicht gespeichert werden.").arg(QDir::toNativeSeparators(path))
                                   : why;
        return false;
    }
    loadDamaged_ = false;
    SetChanged(false);
    return true;
}

bool toHilfsliste::Save(const QString& dir, QString* error)
{
    return WriteFile(dir, error);
}

} // namespace kw
