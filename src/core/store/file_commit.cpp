/*
 * Commits a set of new file contents into one data folder so that all of them take effect or none
 * do. stage() checks the name, skips bytes already on disk and writes an open temporary
 * "<name>.kwneu" for each changed file. commit() syncs those temporaries, makes backups and writes
 * the forward list, then moves each old file to ".kwalt" and its temporary in, and finally removes
 * the list and the old copies. A failed rename goes through swapFailed() and rollBack(), which
 * rewrite the list for rollback, or complete the swap when that list cannot be written.
 * RecoverCommit() replays a surviving list at start-up and otherwise deletes leftover temporaries;
 * a process-wide hook lets tests fail single steps.
 */
#include "core/store/file_commit.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kw {

namespace {

// A function-local static, so the hook exists on first use whatever the static initialisation
// order; every FileCommit in the process shares it.
CommitFaultHook& faultHook()
{
    static CommitFaultHook hook;
    return hook;
}

// An empty std::function tests false, so without a hook every step runs normally.
bool injectedFault(CommitStep step, const QString& name)
{
    const CommitFaultHook& h = faultHook();
    return h && h(step, name);
}

// These two lines open every commit list and RecoverCommit compares them verbatim: changed text
// makes lists already on disk count as damaged.
const QString kListHead = QStringLiteral("KW-SCHREIBVORGANG 1");
const QString kForward = QStringLiteral("VOR");
const QString kBackward = QStringLiteral("ZURUECK");

// Uses a wide path on Windows and Qt's file-name encoding elsewhere, so non-ASCII names reach the
// same file that QFile opens.
std::filesystem::path fsPath(const QString& p)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

// Replaces to by from (rename over an existing file).
bool moveOver(const QString& from, const QString& to, QString* why)
{
    // The result comes only from ec; why may be null and is then left alone.
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && why)
        *why = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// Linux uses fdatasync and other Unix systems fsync; elsewhere only QFile::flush runs, which does
// not wait for the disk.
bool syncFile(QFile& f)
{
#if defined(Q_OS_LINUX)
    return ::fdatasync(f.handle()) == 0;
#elif defined(Q_OS_UNIX)
    return ::fsync(f.handle()) == 0;
#else
    return f.flush();
#endif
}

// Starts writing the file's data out without waiting, so that the later syncs of many temporaries overlap.
void startWriteback(QFile& f)
{
#if defined(Q_OS_LINUX)
    ::sync_file_range(f.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    // Other platforms do no early writeback; the later syncFile does all the work.
    Q_UNUSED(f);
#endif
}

// The renames only last a power cut once the folder itself is on disk.
void syncDir(const QString& dir)
{
#ifdef Q_OS_UNIX
    // Failures to open or sync the folder are ignored: the commit goes on.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

// Used only for the commit list, which is written, synced and closed before it is renamed into
// place. On any failure the partial file is removed and why is set without a null check, so
// callers always pass a string.
bool writeSynced(const QString& path, const QByteArray& data, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *why = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        *why = f.errorString();
        f.close();
        QFile::remove(path);
        return false;
    }
    if (!syncFile(f)) {
        *why = QStringLiteral("Daten konnten nicht auf den Datenträger geschrieben werden");
        f.close();
        QFile::remove(path);
        return false;
    }
    f.close();
    return true;
}

// Writes a temporary and starts its writeback; it stays open so that its sync before the list sees every
// write error of its own descriptor.
std::shared_ptr<QFile> writeUnsynced(const QString& path, const QByteArray& data, QString* why)
{
    // The file stays open in the Entry; commit() syncs the same descriptor and closes it by
    // resetting the pointer.
    auto f = std::make_shared<QFile>(path);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *why = f->errorString();
        return nullptr;
    }
    if (f->write(data) != data.size()) {
        *why = f->errorString();
        f->close();
        QFile::remove(path);
        return nullptr;
    }
    startWriteback(*f);
    return f;
}

// Reads in blocks and stops at the first difference: a changed file is seldom read to its end.
bool sameContents(const QString& path, const QByteArray& data)
{
    // A missing file or a different size answers false without opening the file.
    QFileInfo fi(path);
    if (!fi.isFile() || fi.size() != data.size())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    constexpr qint64 kBlock = qint64(1) << 20;
    // The buffer holds min(1 MiB, size) bytes, and at least 1. A 3 MiB file is compared in three 1
    // MiB blocks; a 0-byte file skips the loop and only checks that nothing can be read.
    std::vector<char> buf(std::size_t(std::min<qint64>(kBlock, std::max<qint64>(1, data.size()))));
    qint64 at = 0;
    while (at < data.size()) {
        const qint64 want = std::min<qint64>(qint64(buf.size()), data.size() - at);
        qint64 got = 0;
        // read may return fewer bytes than asked. 0 or less means an error or a file that shrank
        // since the size check.
        while (got < want) {
            const qint64 n = f.read(buf.data() + got, want - got);
            if (n <= 0)
                return false;
            got += n;
        }
        if (std::memcmp(buf.data(), data.constData() + at, std::size_t(want)) != 0)
            return false;
        at += want;
    }
    char extra;
    // A file that grew after the size check counts as different.
    return f.read(&extra, 1) == 0;
}

// Rejects empty and dot names and any slash, backslash or colon, so the name cannot point outside
// the folder; RecoverCommit applies the same test to list lines.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

} // namespace

// Applies to all later commits; passing an empty function switches faults off.
void setCommitFaultHook(CommitFaultHook hook) { faultHook() = std::move(hook); }

FileCommit::FileCommit(QString dir) : dir_(std::move(dir)) {}

FileCommit::~FileCommit()
{
    // After commit(), abort() or a failed swap, done_ is set and nothing is removed here.
    if (!done_)
        abort();
}

QString FileCommit::path(const QString& name) const { return QDir(dir_).filePath(name); }

// Only the first error text is kept; later ones are just logged. It always returns false, so
// callers can write return fail(...).
bool FileCommit::fail(const QString& text)
{
    if (!failed_)
        error_ = text;
    failed_ = true;
    LogError(QStringLiteral("Schreibvorgang ") + text);
    return false;
}

QStringList FileCommit::stagedNames() const
{
    QStringList names;
    for (const Entry& e : entries_)
        names << e.name;
    return names;
}

// Steps run in this order: name check, case-insensitive lookup of the existing file, duplicate
// test on the name as on disk, skip if the contents are unchanged, then the temporary. Staging
// "schlag.dat" while "Schlag.DAT" exists writes "Schlag.DAT.kwneu".
bool FileCommit::stage(const QString& name, const QByteArray& data)
{
    if (failed_ || done_)
        return false;
    if (!plainName(name))
        return fail(QStringLiteral("ungültiger Dateiname ") + name);
    const QString existing = FindDataFile(dir_, name);
    const QString onDisk = existing.isEmpty() ? name : QFileInfo(existing).fileName();
    for (const Entry& e : entries_)
        if (e.name.compare(onDisk, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("Datei doppelt im Schreibvorgang: ") + onDisk);
    if (!existing.isEmpty() && sameContents(existing, data))
        return true;
    const QString temp = path(onDisk + QLatin1String(kCommitNewSuffix));
    QString why;
    // An injected fault also removes a temporary of this name left from earlier, so nothing stays
    // behind.
    if (injectedFault(CommitStep::WriteTemp, onDisk)) {
        QFile::remove(temp);
        return fail(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: Schreibfehler").arg(path(onDisk)));
    }
    std::shared_ptr<QFile> file = writeUnsynced(temp, data, &why);
    if (!file)
        return fail(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(path(onDisk), why));
    // existed chooses the list mark, '=' or '+'. On rollback '=' files come back from ".kwalt" and
    // '+' files are deleted.
    entries_.push_back({onDisk, !existing.isEmpty(), std::move(file)});
    return true;
}

bool FileCommit::writeList(bool rollback)
{
    // Builds, for example, "KW-SCHREIBVORGANG 1\nVOR\n= a.dat\n+ b.dat\n", one line per entry in
    // staging order.
    QByteArray text = (kListHead + QLatin1Char('\n') + (rollback ? kBackward : kForward) + QLatin1Char('\n')).toUtf8();
    for (const Entry& e : entries_)
        text += (QString(e.existed ? QLatin1Char('=') : QLatin1Char('+')) + QLatin1Char(' ') + e.name + QLatin1Char('\n')).toUtf8();
    const QString list = path(QLatin1String(kCommitListName));
    const QString temp = list + QLatin1String(kCommitNewSuffix);
    QString why;
    if (injectedFault(CommitStep::WriteList, QLatin1String(kCommitListName))) {
        QFile::remove(temp);
        return fail(QStringLiteral("Die Liste %1 konnte nicht geschrieben werden: Schreibfehler").arg(list));
    }
    // The list gets its own temporary and is renamed over the old list, so a rollback list
    // replaces the forward list in one step.
    if (!writeSynced(temp, text, &why) || !moveOver(temp, list, &why)) {
        QFile::remove(temp);
        return fail(QStringLiteral("Die Liste %1 konnte nicht geschrieben werden: %2").arg(list, why));
    }
    syncDir(dir_);
    return true;
}

void FileCommit::abort()
{
    // Closes every temporary before deleting any. ".kwalt" files are not touched here.
    for (Entry& e : entries_)
        e.temp.reset();
    for (const Entry& e : entries_)
        QFile::remove(path(e.name + QLatin1String(kCommitNewSuffix)));
    entries_.clear();
    done_ = true;
}

// After a failed swap: entries [0, movedOld) were moved aside, [0, movedNew) have their new contents in
// place. Puts the old files back under a rollback list; when the list cannot be turned round, the swap is
// finished instead, as the next start would do. Returns true when every file is new.
bool FileCommit::rollBack(std::size_t movedOld, std::size_t movedNew)
{
    // If the rollback list cannot be written, the forward list is still on disk. Finishing forward
    // then matches what RecoverCommit would do at the next start.
    const QString list = path(QLatin1String(kCommitListName));
    if (!writeList(true)) {
        bool forward = true;
        for (const Entry& e : entries_) {
            const QString target = path(e.name);
            QString why;
            // Temporaries already moved in no longer exist and are skipped.
            if (QFileInfo::exists(target + QLatin1String(kCommitNewSuffix))
                && !moveOver(target + QLatin1String(kCommitNewSuffix), target, &why)) {
                forward = false;
                LogError(QStringLiteral("Schreibvorgang abschließen %1: %2").arg(target, why));
            }
        }
        syncDir(dir_);
        if (!forward)
            return false; // the list stays: the next start finishes the swap
        // The list goes first: once it is gone, leftover ".kwalt" files are only strays.
        QFile::remove(list);
        for (const Entry& e : entries_)
            QFile::remove(path(e.name + QLatin1String(kCommitOldSuffix)));
        return true;
    }
    // Example: three entries that all existed, with the move-in of entry 1 failing, give
    // movedOld=2 and movedNew=1. Entries 0 and 1 get their ".kwalt" back; entry 2 was never
    // touched.
    bool restored = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const QString target = path(e.name);
        QString why;
        if (e.existed && i < movedOld) {
            if (!moveOver(target + QLatin1String(kCommitOldSuffix), target, &why)) {
                restored = false;
                LogError(QStringLiteral("Schreibvorgang zurücknehmen %1: %2").arg(target, why));
            }
        } else if (!e.existed && i < movedNew) {
            // A '+' file that has already been moved in did not exist before, so it is deleted.
            QFile::remove(target);
        }
    }
    syncDir(dir_);
    // If an old file could not be put back, the rollback list and its files stay, so RecoverCommit
    // repeats the rollback at the next start. Either way the commit has failed, so the result is
    // false.
    if (restored) {
        QFile::remove(list);
        for (const Entry& e : entries_)
            QFile::remove(path(e.name + QLatin1String(kCommitNewSuffix)));
    }
    return false;
}

bool FileCommit::swapFailed(const QString& target, const QString& why, std::size_t movedOld, std::size_t movedNew)
{
    const QString text = QStringLiteral("Die Datei %1 konnte nicht ersetzt werden: %2").arg(target, why);
    LogError(QStringLiteral("Schreibvorgang ") + text);
    // Set before rollBack so that neither abort() nor the destructor later deletes files that the
    // rollback or the next start still needs.
    done_ = true;
    // When rollBack finished the swap forward, every file is new and the commit counts as
    // successful.
    if (rollBack(movedOld, movedNew)) {
        failed_ = false;
        error_.clear();
        return true;
    }
    failed_ = true;
    error_ = text;
    return false;
}

bool FileCommit::commit()
{
    // Repeated calls return the earlier result.
    if (done_)
        return !failed_;
    if (failed_) {
        abort();
        return false;
    }
    if (entries_.empty()) {
        done_ = true;
        return true;
    }
    // Every temporary on disk before the list names it; synced together, their writes overlap.
    for (Entry& e : entries_) {
        // An entry without an open temporary counts as a sync failure. A failure here aborts
        // before the list exists, so no file changes.
        const bool synced = e.temp && syncFile(*e.temp);
        e.temp.reset();
        if (!synced) {
            fail(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: Daten konnten nicht auf den Datenträger geschrieben werden")
                     .arg(path(e.name)));
            abort();
            return false;
        }
    }
    // Backups are made before the list, while the old files still sit under their own names.
    for (const Entry& e : entries_)
        if (e.existed)
            MakeBackup(path(e.name));
    syncDir(dir_);
    if (!writeList(false)) {
        abort();
        return false;
    }
    // From here on the commit stands: a crash is finished by RecoverCommit.
    std::size_t movedOld = 0, movedNew = 0;
    // movedOld counts entries whose old file is aside or needs no move; movedNew counts entries
    // whose new contents are in place. A '+' entry at i=0 gives movedOld=1 without any rename.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const QString target = path(e.name);
        QString why;
        if (e.existed) {
            if (injectedFault(CommitStep::MoveOldAside, e.name))
                why = QStringLiteral("Umbenennen fehlgeschlagen");
            else if (moveOver(target, target + QLatin1String(kCommitOldSuffix), &why))
                why.clear();
            if (!why.isEmpty())
                return swapFailed(target, why, movedOld, movedNew);
        }
        movedOld = i + 1;
        if (injectedFault(CommitStep::MoveNewIn, e.name))
            why = QStringLiteral("Umbenennen fehlgeschlagen");
        else if (moveOver(target + QLatin1String(kCommitNewSuffix), target, &why))
            why.clear();
        if (!why.isEmpty())
            return swapFailed(target, why, movedOld, movedNew);
        movedNew = i + 1;
    }
    syncDir(dir_);
    done_ = true;
    // Every file is new now; what follows only tidies up, a failure there changes no contents.
    if (injectedFault(CommitStep::RemoveList, QLatin1String(kCommitListName))
        || !QFile::remove(path(QLatin1String(kCommitListName)))) {
        LogError(QStringLiteral("Schreibvorgang: Liste %1 konnte nicht entfernt werden").arg(path(QLatin1String(kCommitListName))));
        return true;
    }
    for (const Entry& e : entries_) {
        if (!e.existed)
            continue;
        if (injectedFault(CommitStep::RemoveOld, e.name) || !QFile::remove(path(e.name + QLatin1String(kCommitOldSuffix))))
            LogError(QStringLiteral("Schreibvorgang: alte Datei %1 konnte nicht entfernt werden").arg(path(e.name + QLatin1String(kCommitOldSuffix))));
    }
    return true;
}

QStringList RecoverCommit(const QString& dir)
{
    const QDir d(dir);
    const QString list = d.filePath(QLatin1String(kCommitListName));
    QStringList unresolved;
    // A list temporary that was never renamed is dropped; the list it would have replaced still
    // decides.
    QFile::remove(list + QLatin1String(kCommitNewSuffix));
    if (QFileInfo(list).isFile()) {
        QFile f(list);
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.close();
        const bool valid = lines.size() >= 2 && lines[0] == kListHead && (lines[1] == kForward || lines[1] == kBackward);
        struct Item {
            QString name;
            bool existed;
        };
        std::vector<Item> items;
        bool itemsOk = valid;
        for (int i = 2; valid && i < lines.size(); ++i) {
            const QString& l = lines[i];
            const QString name = l.mid(2);
            if (l.size() < 3 || (l[0] != QLatin1Char('=') && l[0] != QLatin1Char('+')) || l[1] != QLatin1Char(' ') || !plainName(name)) {
                itemsOk = false;
                break;
            }
            items.push_back({name, l[0] == QLatin1Char('=')});
        }
        // A damaged list is not executed, and no temporaries are deleted, because they may still
        // be needed.
        if (!itemsOk) {
            LogError(QStringLiteral("Schreibvorgang: Liste %1 ist beschädigt und wird nicht ausgeführt").arg(list));
            unresolved << QLatin1String(kCommitListName);
            return unresolved;
        }
        const bool forward = lines[1] == kForward;
        LogAblauf(QStringLiteral("Schreibvorgang %1 wird %2").arg(list, forward ? QStringLiteral("abgeschlossen") : QStringLiteral("zurückgenommen")));
        for (const Item& it : items) {
            const QString target = d.filePath(it.name);
            const QString fresh = target + QLatin1String(kCommitNewSuffix);
            const QString old = target + QLatin1String(kCommitOldSuffix);
            QString why;
            bool ok = true;
            // Forward: a missing ".kwneu" means that file was already moved in. Backward: with no
            // ".kwalt", an existing file was never moved aside and keeps its old contents.
            if (forward) {
                if (QFileInfo::exists(fresh))
                    ok = moveOver(fresh, target, &why);
                if (ok && QFileInfo::exists(old))
                    QFile::remove(old);
            } else {
                if (QFileInfo::exists(old))
                    ok = moveOver(old, target, &why);
                else if (!it.existed)
                    QFile::remove(target);
                QFile::remove(fresh);
            }
            if (!ok) {
                LogError(QStringLiteral("Schreibvorgang: %1 konnte nicht wiederhergestellt werden: %2").arg(target, why));
                unresolved << it.name;
            }
        }
        syncDir(dir);
        // With unresolved names the list stays and strays are kept, so the next start retries with
        // every file still present.
        if (unresolved.isEmpty())
            QFile::remove(list);
        else
            return unresolved;
    }
    // Without a list no commit reached its point of no return: its temporaries go.
    const QStringList strays = d.entryList({QStringLiteral("*") + QLatin1String(kCommitNewSuffix),
                                            QStringLiteral("*") + QLatin1String(kCommitOldSuffix)},
                                           QDir::Files | QDir::Hidden);
    for (const QString& s : strays) {
        LogAblauf(QStringLiteral("Schreibvorgang: Rest %1 entfernt").arg(d.filePath(s)));
        QFile::remove(d.filePath(s));
    }
    return unresolved;
}

} // namespace kw
