/*
 * Copies data files to and from a backup folder, checking every step. CopyVerified writes a
 * temporary copy beside the target, compares it with the source and renames it over the target,
 * and can keep the former file under its "~" name first. Datensicherung builds the list of files
 * to move after finishing or undoing any interrupted save in the folders involved. Start then
 * copies each marked file to the backup folder, or for a restore reads all marked files into
 * memory and writes them per target folder through one FileCommit. Restore items refer to entries
 * of Dateien by index, so that list must not be reordered between reading and committing.
 */
#include "core/tools/datensicherung.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/store/file_commit.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace kw {

namespace {

// Block size for copying and comparing: 1 << 20 = 1048576 bytes. In both loops a read shorter than
// this marks the end of the file.
constexpr qint64 kBlock = 1 << 20;

// Function-local static, so the hook exists before its first use whatever the initialization
// order; it stays empty until setCopyVerifiedTestHook stores one.
std::function<void(const QString&)>& testHook()
{
    static std::function<void(const QString&)> h;
    return h;
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Appends '/' unless the text already ends in a slash or backslash; an empty text stays empty so
// that "no folder" remains distinguishable.
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

// The canonical form of a path that may not exist yet: its nearest existing folder resolved, the rest
// appended.
QString canonicalPath(const QString& path)
{
    QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Walks upward, moving the last segment into rest, until a prefix resolves. Example: for
    // /data/neu/a.dat with only /data existing, rest grows to a.dat, then neu/a.dat, and the
    // result is the resolved /data plus /neu/a.dat.
    while (!abs.isEmpty()) {
        const QString c = QFileInfo(abs).canonicalFilePath();
        if (!c.isEmpty())
            return rest.isEmpty() ? c : QDir::cleanPath(c + QLatin1Char('/') + rest);
        const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
        // A slash at index 0 means only a top-level entry is left and it did not resolve; with no
        // slash there is nothing to strip. Either way the loop ends and the plain cleaned absolute
        // path is returned.
        if (slash <= 0)
            break;
        rest = rest.isEmpty() ? abs.mid(slash + 1) : abs.mid(slash + 1) + QLatin1Char('/') + rest;
        abs = abs.left(slash);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// On failure why receives the C library's text for errno and the file at from stays where it was,
// so the caller decides whether to remove it.
bool renameOver(const QString& from, const QString& to, QString* why)
{
    // rename() replaces the target in one step; a link in its place is replaced, never followed.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Reports to the user only when a question object is given; with a null ui the log entry is the
// only trace of the failure.
void tell(SicherungsFragen* ui, const QString& text)
{
    if (ui)
        ui->error(text);
}

// Writes a copy of source into a new temporary file in folder; the file is left in place (autoRemove off)
// and its path returned, or an empty text with why.
QString writeTemporaryCopy(const QString& source, const QString& folder, qint64* written, qint64* sourceSize, QString* why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return QString();
    }
    *sourceSize = in.size();
    // The copy is created in the target's folder, so the later rename moves it within one folder
    // instead of across file systems; QTemporaryFile fills in the XXXXXX part with a unique name.
    QTemporaryFile out(folder + QStringLiteral("/.kw-kopie-XXXXXX"));
    out.setAutoRemove(false);
    if (!out.open()) {
        *why = out.errorString();
        return QString();
    }
    const QString tmp = out.fileName();
    QByteArray buf;
    *written = 0;
    // Every failure path closes and deletes the partial temporary file, so a caller receives
    // either the path of a complete file or nothing to clean up.
    for (;;) {
        buf = in.read(kBlock);
        // An empty read ends the copy and counts as a failure only if the device reports an error.
        // A file whose size is an exact multiple of kBlock reaches this point after its last full
        // block.
        if (buf.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                *why = in.errorString();
                out.close();
                QFile::remove(tmp);
                return QString();
            }
            break;
        }
        if (out.write(buf) != buf.size()) {
            *why = out.errorString();
            out.close();
            QFile::remove(tmp);
            return QString();
        }
        *written += buf.size();
        // A short block is the last one, which spares one extra empty read.
        if (buf.size() < kBlock)
            break;
    }
    // Flushing before close makes write errors still held in QFile's buffer show up here instead
    // of being lost on close.
    if (!out.flush()) {
        *why = out.errorString();
        out.close();
        QFile::remove(tmp);
        return QString();
    }
    out.close();
    return tmp;
}

// Keeps the file at target under its "~" name (a fresh copy renamed over it, never written through a link).
// Without that copy the file must not be replaced: false, with the message shown.
bool keepOldCopy(const QString& target, SicherungsFragen* ui)
{
    // Example: the target FRUCHT.DAT is kept as FRUCHT.~AT in the same folder.
    const QString old = OldCopyName(target);
    LogDetail(QStringLiteral("Backup von ") + target + QStringLiteral(" anlegen"));
    qint64 w = 0, s = 0;
    QString why;
    const QString oldTmp = writeTemporaryCopy(target, folderOf(target), &w, &s, &why);
    // w != s catches a copy that ended early without a read error; on every failure the partial
    // temporary copy is removed before the message is shown.
    if (oldTmp.isEmpty() || w != s || !renameOver(oldTmp, old, &why)) {
        if (!oldTmp.isEmpty())
            QFile::remove(oldTmp);
        LogError(QStringLiteral("Backup anlegen ") + why);
        tell(ui, QStringLiteral("Die bisherige Datei %1 konnte nicht als %2 aufbewahrt werden; sie wird nicht "
                                "ersetzt.")
                     .arg(QDir::toNativeSeparators(target), QFileInfo(old).fileName()));
        return false;
    }
    return true;
}

// Same means equal content, BlockSize that one file ended before the other, Content that bytes
// differ within a block, and Failed that a file could not be opened or read, with the reason in
// why.
enum class VerifyResult { Same, BlockSize, Content, Failed };

VerifyResult compareFiles(const QString& a, const QString& b, QString* why)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly)) {
        *why = fa.errorString();
        return VerifyResult::Failed;
    }
    if (!fb.open(QIODevice::ReadOnly)) {
        *why = fb.errorString();
        return VerifyResult::Failed;
    }
    for (;;) {
        const QByteArray ba = fa.read(kBlock);
        const QByteArray bb = fb.read(kBlock);
        if (fa.error() != QFileDevice::NoError || fb.error() != QFileDevice::NoError) {
            *why = fa.error() != QFileDevice::NoError ? fa.errorString() : fb.errorString();
            return VerifyResult::Failed;
        }
        // Reads of different size mean the files differ in length; this is reported before any
        // bytes are compared.
        if (ba.size() != bb.size())
            return VerifyResult::BlockSize;
        if (std::memcmp(ba.constData(), bb.constData(), std::size_t(ba.size())) != 0)
            return VerifyResult::Content;
        // Both reads have the same size here, so a short block means both files ended together
        // with equal content. Two empty files give Same on the first pass.
        if (ba.size() < kBlock)
            return VerifyResult::Same;
    }
}

} // namespace

// Replaces any earlier hook; an empty function switches the hook off.
void setCopyVerifiedTestHook(std::function<void(const QString& tempPath)> hook) { testHook() = std::move(hook); }

QString OldCopyName(const QString& path)
{
    // Replaces the third character from the end with '~', e.g. KRUMWART.INI becomes KRUMWART.~NI.
    // Names shorter than three characters are returned unchanged.
    QString p = path;
    if (p.size() >= 3)
        p[p.size() - 3] = QLatin1Char('~');
    return p;
}

// Returns the number of bytes copied, or -1 after logging and, when ui is set, telling the user.
// The order is fixed: refuse identical paths, links and non-regular files, copy to a temporary
// file in the target folder, check sizes, optionally compare, copy permissions and time,
// optionally keep the old target, then rename. The target is untouched until that last rename.
qint64 CopyVerified(const QString& source, const QString& target, bool verify, bool saveOld, SicherungsFragen* ui)
{
    const QString name = QFileInfo(source).fileName();
    const QString failText = QStringLiteral("Fehler beim Kopieren der Datei ") + name;
    LogDetail(QStringLiteral("Kopieren von ") + source + QStringLiteral(" nach ") + target);
    try {
        // The plain comparison catches equal texts cheaply; canonicalPath also catches two
        // spellings or links that lead to the same file, even while the target does not exist yet.
        if (source == target || canonicalPath(source) == canonicalPath(target)) {
            tell(ui, QStringLiteral("Quell- und Zieldatei ") + name
                         + QStringLiteral(" sind identisch, kann nicht kopiert werden!"));
            LogError(QStringLiteral("{Datensicherung] Copyfile identische Quell/Zieldatei ") + source);
            return -1;
        }
        const QFileInfo src(source);
        if (src.isSymLink() || !src.isFile()) {
            LogError(QStringLiteral("[Copyfile] keine gew\u00F6hnliche Datei: ") + source);
            tell(ui, QStringLiteral("Die Datei %1 ist keine gew\u00F6hnliche Datei und wird nicht kopiert.")
                         .arg(QDir::toNativeSeparators(source)));
            return -1;
        }
        const QFileInfo tgt(target);
        // isSymLink is tested as well because exists follows a link and is false for a dangling
        // one, which must still be refused.
        const bool targetExists = tgt.exists() || tgt.isSymLink();
        if (targetExists && (tgt.isSymLink() || !tgt.isFile())) {
            LogError(QStringLiteral("[Copyfile] Ziel ist keine gew\u00F6hnliche Datei: ") + target);
            tell(ui, QStringLiteral("Das Ziel %1 ist eine Verkn\u00FCpfung oder keine gew\u00F6hnliche Datei und wird nicht "
                                    "\u00FCberschrieben.")
                         .arg(QDir::toNativeSeparators(target)));
            return -1;
        }

        qint64 written = 0, sourceSize = 0;
        QString why;
        const QString tmp = writeTemporaryCopy(source, folderOf(target), &written, &sourceSize, &why);
        if (tmp.isEmpty()) {
            LogError(QStringLiteral("[Copyfile] ") + why);
            tell(ui, failText);
            return -1;
        }
        // Removes the temporary copy on every return and during exception unwinding; its path is
        // cleared only after the rename succeeded, when the file has become the target.
        struct TempGuard {
            QString path;
            ~TempGuard()
            {
                if (!path.isEmpty())
                    QFile::remove(path);
            }
        } guard{tmp};
        const qint64 tmpSize = QFileInfo(tmp).size();
        // Both the bytes counted while writing and the size on disk must equal the size the source
        // had when it was opened.
        if (written != sourceSize || tmpSize != sourceSize) {
            LogError(QString::asprintf("[Copyfile] \u00FAnterschiedliche Dateigr\u00F6\u00DFe %6lld / %6lld",
                                       static_cast<long long>(sourceSize), static_cast<long long>(tmpSize)));
            tell(ui, failText);
            return -1;
        }
        LogDetail(QStringLiteral("Kopiert %1 bytes").arg(written));
        // The hook receives the temporary path after the size check and before the comparison, so
        // anything it changes in the file is seen by the verify step.
        if (testHook())
            testHook()(tmp);
        if (verify) {
            LogAblauf(QStringLiteral("Verify ") + QFileInfo(target).fileName());
            switch (compareFiles(source, tmp, &why)) {
            case VerifyResult::Same:
                LogDetail(QStringLiteral("Verglichen "));
                break;
            case VerifyResult::BlockSize:
                LogError(QStringLiteral("[Copyfile] \u00FAnterschiedliche Blockgr\u00F6\u00DFe"));
                tell(ui, failText);
                return -1;
            case VerifyResult::Content:
                LogError(QStringLiteral("[Copyfile] \u00FAnterschiedliche Dateiinhalt"));
                tell(ui, failText);
                return -1;
            case VerifyResult::Failed:
                LogError(QStringLiteral("[Copyfile] Verify ") + source + QStringLiteral(" / ") + why);
                tell(ui, failText);
                return -1;
            }
        }
        // Permissions and modification time go onto the temporary file before the rename, so the
        // target carries the source's values as soon as it appears; a failure of either is not
        // treated as an error.
        QFile::setPermissions(tmp, src.permissions());
        {
            QFile t(tmp);
            if (t.open(QIODevice::ReadWrite))
                t.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
        }
        // The former target is kept only when this is asked for and a target existed; if keeping
        // it fails, the copy is abandoned and the guard deletes the temporary file.
        if (saveOld && targetExists && !keepOldCopy(target, ui))
            return -1;
        if (!renameOver(tmp, target, &why)) {
            LogError(QStringLiteral("[Copyfile] ") + why);
            tell(ui, failText);
            return -1;
        }
        // The temporary file is now the target, so the guard must not delete it.
        guard.path.clear();
        return written;
    } catch (const std::exception& e) {
        // Exceptions end in the same -1 result as every other failure; the guard has already
        // removed the temporary file while the stack unwound.
        LogError(QStringLiteral("[Copyfile] ") + QString::fromLocal8Bit(e.what()));
        tell(ui, failText);
        return -1;
    }
}

// Two-digit year with seconds, e.g. 03.04.05 14:30:00, the form ParseLastBackup reads back.
QString LastBackupText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yy hh:mm:ss")); }

QDateTime ParseLastBackup(const QString& text)
{
    // Accepts day.month.year with a two- or four-digit year, then an optional time of hours and
    // minutes with optional seconds, with spaces allowed around it.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    int year = m.captured(3).toInt();
    // Two-digit years below 80 fall in the 2000s and the rest in the 1900s: 05 gives 2005, 85
    // gives 1985.
    if (m.captured(3).size() == 2)
        year += year < 80 ? 2000 : 1900;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    // Missing time parts count as zero, so 03.04.2005 alone yields midnight.
    const QTime t(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(), m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                  m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // Impossible values such as 31.02.05 or 25:00 give an invalid result instead of a shifted
    // date; BuildFileList then marks every file.
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

bool SameFolder(const QString& a, const QString& b)
{
    // Two empty texts count as the same folder; one empty and one set never do.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return canonicalPath(a) == canonicalPath(b);
}

// ---- Datensicherung -------------------------------------------------------------------------------------

namespace {

// Wildcards as in file dialogs, matched against the whole name without regard to letter case, e.g.
// *.DAT matches schlaege2005.dat.
bool matches(const QString& name, const QString& pattern)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// Regular files of dir matching pattern (letter case ignored), by name.
void collect(const QString& dir, const QString& pattern, std::vector<SicherungsDatei>& out)
{
    // An empty folder setting adds nothing, instead of listing the current directory.
    if (dir.isEmpty())
        return;
    // NoSymLinks, together with the isSymLink test below, keeps links out of the list; Hidden lets
    // names starting with a dot appear.
    const QFileInfoList list = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : list) {
        if (fi.isSymLink() || !fi.isFile() || !matches(fi.fileName(), pattern))
            continue;
        const QString folder = withSlash(dir);
        // A file already listed for this folder under the same name is not added again, so
        // overlapping patterns give one entry. New entries start unmarked with byte count -1.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const SicherungsDatei& d) {
            return d.Ordner == folder && d.Name == fi.fileName();
        });
        if (!seen)
            out.push_back(SicherungsDatei{fi.fileName(), folder, fi.lastModified(), false, {}, -1, {}, {}});
    }
}

// The harvest year of names like Schlaege2005.dat (four characters before the extension, "1" or "2"
// first, a digit last); -1 for other names.
int yearKey(const QString& name)
{
    // Example: in Schlaege2005.dat the dot is at 12 and the four characters before it are 2005,
    // giving 2005. Names without a dot or with fewer than four characters before the last dot give
    // -1.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 4)
        return -1;
    const QString four = name.mid(dot - 4, 4);
    // The first and last character tests reject most names cheaply; toInt still rejects a middle
    // such as 2a05.
    if ((four[0] != QLatin1Char('1') && four[0] != QLatin1Char('2')) || !four[3].isDigit())
        return -1;
    bool ok = false;
    const int y = four.toInt(&ok);
    return ok ? y : -1;
}

} // namespace

// An empty master-data folder means master data live in the data folder; both paths are stored
// with a trailing slash.
Datensicherung::Datensicherung(const QString& datenDir, const QString& hilfslistenDir)
    : m_daten(withSlash(datenDir))
    , m_hilfslisten(withSlash(hilfslistenDir.isEmpty() ? datenDir : hilfslistenDir))
{
}

void Datensicherung::setSicherungspfad(const QString& dir)
{
    // Example: " D:\Backup " is stored as "D:/Backup/"; an empty text stays empty, which Start
    // refuses.
    QString d = dir.trimmed();
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_pfad = withSlash(d);
}

void Datensicherung::readSettings(const SettingsStore& store)
{
    setSicherungspfad(store.readString(QStringLiteral("Einstellungen"), QStringLiteral("SicherungsPfad")));
}

void Datensicherung::writeSettings(SettingsStore& store) const
{
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("Sicherungspfad"), m_pfad);
}

bool Datensicherung::IsMasterFileName(const QString& name)
{
    static const QStringList names{
        // the eight names of the old master files
        QStringLiteral("MASCHINE.DAT"), QStringLiteral("DUENGER.DAT"), QStringLiteral("PFLSCHTZ.DAT"),
        QStringLiteral("SCHLEPP.DAT"), QStringLiteral("FRUCHT.DAT"), QStringLiteral("SONSTIG.DAT"),
        QStringLiteral("VERPAECH.DAT"), QStringLiteral("DUENGEMP.DAT"),
        // the current master files and the other files kept beside them
        QStringLiteral("MASCHINEN.DAT"), QStringLiteral("SCHLEPPER.DAT"), QStringLiteral("PFLANZENSCHUTZ.DAT"),
        QStringLiteral("DUENGEMITTEL.DAT"), QStringLiteral("FRUECHTE.DAT"), QStringLiteral("SONSTIGESV5"),
        QStringLiteral("VERPAECHTER.DAT"), QStringLiteral("PFSANWENDER.DAT"), QStringLiteral("ANWENDER.DAT"),
        QStringLiteral("NKLASSEN.DAT"), QStringLiteral("TIERAUSSCHEIDUNG.DAT")};
    // The comparison uses the upper-case name, so frucht.dat and Frucht.Dat both count as master
    // files.
    return names.contains(name.toUpper());
}

QStringList Datensicherung::involvedFolders() const
{
    // The master-data folder is added only when it differs, so a shared folder is scanned once.
    QStringList dirs{m_daten};
    if (!SameFolder(m_hilfslisten, m_daten))
        dirs << m_hilfslisten;
    // A restore reads the backup folder as a data folder.
    if (Richtung == Ruecksicherung && !m_pfad.isEmpty())
        dirs << m_pfad;
    return dirs;
}

QString Datensicherung::RecoverPending(bool* hadPending)
{
    if (hadPending)
        *hadPending = false;
    QStringList problems;
    // Each folder is recovered on its own; a problem in one does not stop the others.
    for (const QString& dir : involvedFolders()) {
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            continue;
        // Traces of an interrupted save are the commit list file and any file ending in the new or
        // old commit suffix, hidden ones included.
        const QStringList traces = QDir(dir).entryList(
            {QLatin1String(kCommitListName), QStringLiteral("*") + QLatin1String(kCommitNewSuffix), QStringLiteral("*") + QLatin1String(kCommitOldSuffix)},
            QDir::Files | QDir::Hidden);
        if (traces.isEmpty())
            continue;
        if (hadPending)
            *hadPending = true;
        LogAblauf(QStringLiteral("[Datensicherung] abgebrochener Speichervorgang in ") + dir);
        // Exactly what loading the store does: finish a commit whose list stands, undo a rollback list, drop
        // temporaries without a list.
        const QStringList unresolved = RecoverCommit(dir);
        // Names left unresolved become a message; while such a message stands, Start transfers
        // nothing.
        if (!unresolved.isEmpty())
            problems << QStringLiteral("Im Ordner %1 ist ein abgebrochener Speichervorgang nicht abgeschlossen (%2). Bitte zuerst "
                                       "die Datei %3 pr\u00FCfen; es wird nichts \u00FCbertragen.")
                            .arg(QDir::toNativeSeparators(dir), unresolved.join(QStringLiteral(", ")), QLatin1String(kCommitListName));
    }
    for (const QString& p : problems)
        LogError(QStringLiteral("[Datensicherung] ") + p);
    // An empty text means every interrupted save was finished or undone.
    return problems.join(QLatin1Char('\n'));
}

// Rebuilds Dateien from source(); each collect call appends its matches in name order, so the call
// order sets the list order before sorting.
void Datensicherung::BuildFileList()
{
    LogAblauf(QStringLiteral("[Datensicherung] Dateiliste aufbauen. Letzte Sicherung: ") + LetzteSicherung);
    // A save cut off by a crash is finished or undone first, so the list shows what loading would see.
    m_pending = RecoverPending();
    Dateien.clear();
    const QString src = source();
    collect(src, QStringLiteral("KRUMWART.INI"), Dateien);
    collect(src, QStringLiteral("*.DAT"), Dateien);
    // On backup, master data in a separate folder are copied into the same backup folder; on
    // restore, targetFolderFor sends them back there.
    if (Richtung == Sicherung && !SameFolder(m_hilfslisten, m_daten)) {
        collect(m_hilfslisten, QStringLiteral("*.DAT"), Dateien);
        collect(m_hilfslisten, QStringLiteral("SonstigesV5"), Dateien);
    }
    collect(src, QStringLiteral("SonstigesV5"), Dateien);
    collect(src, QStringLiteral("*.BIL"), Dateien);
    collect(src, QStringLiteral("*.PLN"), Dateien);
    collect(src, QStringLiteral("*.DBL"), Dateien);
    collect(src, QStringLiteral("Schlaggrenzen*.geojson"), Dateien);
    // The ids handed to tractor terminals: without them an import no longer finds its fields.
    collect(src, QStringLiteral("TaskdataZuordnung*.json"), Dateien);
    if (Richtung == Sicherung) {
        // Year files come first, newest year first; other files follow in their collected order
        // because the sort is stable. Example: A.DAT, S2004.DAT, S2006.DAT become S2006.DAT,
        // S2004.DAT, A.DAT.
        std::stable_sort(Dateien.begin(), Dateien.end(), [](const SicherungsDatei& a, const SicherungsDatei& b) {
            const int ya = yearKey(a.Name), yb = yearKey(b.Name);
            if (ya < 0 || yb < 0)
                return ya >= 0 && yb < 0;
            return ya > yb;
        });
        // Only files changed after the last backup are marked, or every file when no valid
        // last-backup time is known. A restore leaves all entries unmarked.
        const QDateTime last = ParseLastBackup(LetzteSicherung);
        for (SicherungsDatei& d : Dateien)
            d.Markiert = !last.isValid() || d.Geaendert > last;
    }
}

void Datensicherung::markAll(bool on)
{
    for (SicherungsDatei& d : Dateien)
        d.Markiert = on;
}

// A backup always goes to the backup folder; a restore sends master files to the master-data
// folder when it is separate and everything else to the data folder.
QString Datensicherung::targetFolderFor(const SicherungsDatei& f) const
{
    if (Richtung == Sicherung)
        return m_pfad;
    if (!SameFolder(m_hilfslisten, m_daten) && IsMasterFileName(f.Name))
        return m_hilfslisten;
    return m_daten;
}

bool Datensicherung::Start(SicherungsFragen& ui, const QDateTime& now)
{
    // Results of a previous run are cleared so that status, byte count, target and old-copy name
    // describe only this run.
    Uebertragen = 0;
    Meldung.clear();
    Abgebrochen = false;
    for (SicherungsDatei& d : Dateien) {
        d.Status.clear();
        d.Bytes = -1;
        d.Ziel.clear();
        d.AlteKopie.clear();
    }
    const bool backup = Richtung == Sicherung;
    const QString src = source(), tgt = target();
    LogAblauf((backup ? QStringLiteral("  Sicherung von ") : QStringLiteral("  R\u00FCcksicherung von ")) + src
              + QStringLiteral(" nach ") + tgt);
    if (m_pfad.isEmpty()) {
        ui.error(QStringLiteral("Bitte zuerst den Sicherungsordner angeben."));
        Abgebrochen = true;
        return false;
    }
    // The backup folder must be neither the data folder nor the master-data folder, in both directions.
    if (SameFolder(src, tgt) || SameFolder(m_pfad, m_hilfslisten)) {
        ui.error(QStringLiteral("Quell- und Zielverzeichnis sind identisch!"));
        LogError(QStringLiteral("[Datensicherung] Start : Quell- und Zielverzeichnis sind identisch ") + tgt);
        Abgebrochen = true;
        return false;
    }
    {
        bool hadPending = false;
        // Recovery runs again just before the transfer because files may have changed since the
        // list was built; any unresolved save blocks the whole run.
        m_pending = RecoverPending(&hadPending);
        if (!m_pending.isEmpty()) {
            ui.error(m_pending);
            Abgebrochen = true;
            return false;
        }
        if (hadPending) {
            // The recovery changed files since the list was built: list again, keeping the marks made.
            QStringList marked;
            for (const SicherungsDatei& d : Dateien)
                if (d.Markiert)
                    marked << d.path();
            QStringList known;
            for (const SicherungsDatei& d : Dateien)
                known << d.path();
            // Marks are restored only for paths that were listed before; newly appeared files keep
            // the mark BuildFileList gives them.
            BuildFileList();
            for (SicherungsDatei& d : Dateien)
                if (known.contains(d.path()))
                    d.Markiert = marked.contains(d.path());
        }
    }
    // Only a backup creates its target folder; a restore writes into folders that already exist.
    if (backup && !QDir().mkpath(m_pfad)) {
        ui.error(QStringLiteral("Der Sicherungsordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(m_pfad)));
        LogError(QStringLiteral("[Datensicherung] Start : Ordner nicht angelegt ") + m_pfad);
        Abgebrochen = true;
        return false;
    }
    bool replaceAll = false;
    m_restore.clear();
    // Marks every file from index first on that is marked and not yet handled as abgebrochen, and
    // drops all file contents read for a restore.
    auto stopFrom = [this](std::size_t first) {
        for (std::size_t j = first; j < Dateien.size(); ++j)
            if (Dateien[j].Markiert && Dateien[j].Status.isEmpty())
                Dateien[j].Status = QStringLiteral("abgebrochen");
        m_restore.clear();
        Abgebrochen = true;
    };
    try {
        for (std::size_t i = 0; i < Dateien.size(); ++i) {
            SicherungsDatei& d = Dateien[i];
            if (!d.Markiert)
                continue;
            QString target = targetFolderFor(d) + d.Name;
            if (!backup) {
                // The data folder matches names without regard to case; a restore replaces the file it finds.
                const QString found = FindDataFile(targetFolderFor(d), d.Name);
                if (!found.isEmpty())
                    target = found;
            }
            d.Ziel = target;
            const QFileInfo tf(target);
            // A dangling link also counts as existing, so the user is asked before anything lands
            // on it.
            if (!replaceAll && (tf.exists() || tf.isSymLink())) {
                const ReplaceAnswer a = ui.askReplace(
                    QStringLiteral("Die Datei %1  existiert bereits.\r\n Wollen Sie diese durch die Datei %2  ersetzen?")
                        .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(d.path())));
                if (a == ReplaceAnswer::Cancel) {
                    // A restore has written nothing yet: every file it read is dropped as well.
                    stopFrom(backup ? i : 0);
                    return false;
                }
                // No skips just this file; All stops the question for the rest of the run.
                if (a == ReplaceAnswer::No) {
                    d.Status = QStringLiteral("\u00FCbersprungen");
                    continue;
                }
                if (a == ReplaceAnswer::All)
                    replaceAll = true;
            }
            if (!backup) {
                // Read now, written below in one commit per folder.
                for (;;) {
                    QString why;
                    if (readForRestore(d, &why))
                        break;
                    const FailureAnswer a = restoreFailed(ui, d, why);
                    if (a == FailureAnswer::Retry)
                        continue;
                    if (a == FailureAnswer::Stop) {
                        // Nothing is written yet: the files read so far are dropped as well.
                        stopFrom(0);
                        return false;
                    }
                    break;
                }
                // Nothing is written in this loop for a restore; the contents wait in m_restore
                // for commitRestore.
                continue;
            }
            // Backup path: each file is copied, verified and renamed into place on its own.
            for (;;) {
                const bool hadTarget = QFileInfo::exists(target);
                const qint64 result = CopyVerified(d.path(), target, true, !backup, &ui);
                LogDetail(QStringLiteral("[Datensicherung] ") + d.path() + QStringLiteral(" -> ") + target
                          + QStringLiteral(" / %1 Byte").arg(result));
                d.Bytes = result;
                if (result >= 0) {
                    d.Status = QStringLiteral("kopiert");
                    if (!backup && hadTarget)
                        d.AlteKopie = OldCopyName(target);
                    ++Uebertragen;
                    break;
                }
                // The message begins with the result, which is -1 at this point.
                const QString text = QStringLiteral("%1 Datei ").arg(result) + d.Name
                    + QStringLiteral(" konnte nicht geschrieben werden.");
                LogError(text);
                d.Status = QStringLiteral("fehlgeschlagen");
                const FailureAnswer a = ui.copyFailed(
                    text + QStringLiteral("\n\r")
                    + QStringLiteral("Pr\u00FCfen Sie, ob noch ausreichend Platz auf dem Datentr\u00E4ger zur Verf\u00FCgung steht, oder \r\n")
                    + QStringLiteral("es sich beim Ziel um einen ein schreibgesch\u00FCtzten Datentr\u00E4ger bzw. CD handelt."));
                if (a == FailureAnswer::Retry)
                    continue;
                if (a == FailureAnswer::Stop) {
                    // Files already copied stay in the backup; only the later marked files are set
                    // to abgebrochen.
                    stopFrom(i + 1);
                    return false;
                }
                break;
            }
        }
        // Writes every file read above; if the user stops during that step, no summary is given.
        if (!backup && !commitRestore(ui))
            return false;
    } catch (const std::exception& e) {
        // After an exception the run still ends with the summary below, counting the files
        // transferred so far.
        LogError((backup ? QStringLiteral("Fehler beim Sichern ") : QStringLiteral("Fehler beim R\u00FCcksichern "))
                 + QString::fromLocal8Bit(e.what()));
    }
    if (backup) {
        // Only a backup records its time; the next BuildFileList compares file times against this
        // text.
        LetzteSicherung = LastBackupText(now);
        Meldung = QStringLiteral("Datensicherung abgeschlossen. %1 Dateien wurden \u00FCbertragen.").arg(Uebertragen);
        LogAblauf(QStringLiteral("[Datensicherung] %1 Dateien gesichert.").arg(Uebertragen));
    } else {
        Meldung = QStringLiteral("R\u00FCcksicherung abgeschlossen. %1 Dateien wurden \u00FCbertragen.").arg(Uebertragen);
        LogAblauf(QStringLiteral("[Datensicherung] %1 Dateien zur\u00FCckgespeichert.").arg(Uebertragen));
    }
    ui.information(Meldung);
    return true;
}

// Logs the reason, marks the file failed and asks the user; the answer goes back unchanged to the
// read loop in Start, which decides on retry, stop or moving on.
FailureAnswer Datensicherung::restoreFailed(SicherungsFragen& ui, SicherungsDatei& d, const QString& why)
{
    LogError(QStringLiteral("[Datensicherung] ") + d.path() + QStringLiteral(": ") + why);
    d.Status = QStringLiteral("fehlgeschlagen");
    d.Bytes = -1;
    const QString text = QStringLiteral("-1 Datei ") + d.Name + QStringLiteral(" konnte nicht geschrieben werden.");
    LogError(text);
    return ui.copyFailed(text + QStringLiteral("\n\r") + why);
}

// Applies the same link and regular-file checks as CopyVerified, then reads the whole file into
// memory for the later commit.
bool Datensicherung::readForRestore(SicherungsDatei& d, QString* why)
{
    const QFileInfo src(d.path());
    if (src.isSymLink() || !src.isFile()) {
        *why = QStringLiteral("Die Datei %1 ist keine gew\u00F6hnliche Datei und wird nicht kopiert.").arg(QDir::toNativeSeparators(d.path()));
        return false;
    }
    const QFileInfo tgt(d.Ziel);
    if ((tgt.exists() || tgt.isSymLink()) && (tgt.isSymLink() || !tgt.isFile())) {
        *why = QStringLiteral("Das Ziel %1 ist eine Verkn\u00FCpfung oder keine gew\u00F6hnliche Datei und wird nicht \u00FCberschrieben.")
                   .arg(QDir::toNativeSeparators(d.Ziel));
        return false;
    }
    QFile f(d.path());
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("Fehler beim Kopieren der Datei ") + d.Name + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QByteArray data = f.readAll();
    // A read shorter than the size the file reports counts as a failure even without a device
    // error.
    if (f.error() != QFileDevice::NoError || data.size() != f.size()) {
        *why = QStringLiteral("Fehler beim Kopieren der Datei ") + d.Name;
        return false;
    }
    // A retried read replaces the earlier entry for this file, found by its index in Dateien, so
    // each file is staged only once.
    for (auto it = m_restore.begin(); it != m_restore.end(); ++it)
        if (it->index == std::size_t(&d - Dateien.data())) {
            m_restore.erase(it);
            break;
        }
    // The entry keeps the index, the absolute target folder used for grouping, the contents, and
    // the source's modification time to set after writing.
    m_restore.push_back({std::size_t(&d - Dateien.data()), QFileInfo(d.Ziel).absolutePath(), std::move(data), src.lastModified()});
    return true;
}

bool Datensicherung::commitRestore(SicherungsFragen& ui)
{
    // One commit per target folder (the data folder and, when separate, the master-data folder): a kill or a
    // fault leaves every file of the folder all old or all new.
    QStringList folders;
    // Folders are handled in the order in which their first file was read.
    for (const RestoreItem& r : m_restore)
        if (!folders.contains(r.folder))
            folders << r.folder;
    for (const QString& folder : folders) {
        // Pointers into m_restore stay valid because nothing is added to or removed from it until
        // this loop ends or stops.
        std::vector<RestoreItem*> items;
        for (RestoreItem& r : m_restore)
            if (r.folder == folder)
                items.push_back(&r);
        for (;;) {
            QString why;
            if (commitFolder(folder, items, ui, &why))
                break;
            const QString text = QStringLiteral("Die R\u00FCcksicherung in den Ordner %1 konnte nicht geschrieben werden; keine Datei "
                                                "dieses Ordners wurde ersetzt.")
                                     .arg(QDir::toNativeSeparators(folder));
            LogError(text + QStringLiteral(" ") + why);
            for (RestoreItem* r : items) {
                Dateien[r->index].Status = QStringLiteral("fehlgeschlagen");
                Dateien[r->index].Bytes = -1;
            }
            const FailureAnswer a = ui.copyFailed(
                text + QStringLiteral("\n\r") + why + QStringLiteral("\n\r")
                + QStringLiteral("Pr\u00FCfen Sie, ob noch ausreichend Platz auf dem Datentr\u00E4ger zur Verf\u00FCgung steht."));
            if (a == FailureAnswer::Retry)
                continue;
            // Folders committed earlier stay written; later folders are not touched.
            if (a == FailureAnswer::Stop) {
                m_restore.clear();
                Abgebrochen = true;
                return false;
            }
            // Any other answer leaves this folder's files failed and goes on with the next folder.
            break;
        }
    }
    m_restore.clear();
    return true;
}

bool Datensicherung::commitFolder(const QString& folder, const std::vector<RestoreItem*>& items, SicherungsFragen& ui, QString* why)
{
    // The former files are kept under their "~" names first; without that copy nothing is replaced.
    std::vector<bool> existed;
    // Old copies are made for every file before any is replaced, so a failure here leaves the
    // folder as it was.
    for (RestoreItem* r : items) {
        const QString target = Dateien[r->index].Ziel;
        const bool had = QFileInfo(target).isFile();
        existed.push_back(had);
        if (had && !keepOldCopy(target, &ui)) {
            *why = QStringLiteral("Die bisherige Datei %1 konnte nicht aufbewahrt werden.").arg(QDir::toNativeSeparators(target));
            return false;
        }
    }
    // A failure while staging returns before the commit, with the reason taken from FileCommit.
    FileCommit commit(folder);
    for (RestoreItem* r : items)
        if (!commit.stage(QFileInfo(Dateien[r->index].Ziel).fileName(), r->data)) {
            *why = commit.error();
            return false;
        }
    if (!commit.commit()) {
        *why = commit.error();
        return false;
    }
    // After the commit each written file is compared with its backup source; a mismatch fails only
    // that file, the others still count, and the function still returns true.
    for (std::size_t k = 0; k < items.size(); ++k) {
        RestoreItem* r = items[k];
        SicherungsDatei& d = Dateien[r->index];
        QString verifyWhy;
        LogAblauf(QStringLiteral("Verify ") + d.Name);
        if (compareFiles(d.path(), d.Ziel, &verifyWhy) != VerifyResult::Same) {
            LogError(QStringLiteral("[Copyfile] Verify ") + d.path() + QStringLiteral(" / ") + verifyWhy);
            tell(&ui, QStringLiteral("Fehler beim Kopieren der Datei ") + d.Name);
            d.Status = QStringLiteral("fehlgeschlagen");
            d.Bytes = -1;
            continue;
        }
        {
            QFile t(d.Ziel);
            // The backup's modification time is set on the written file; a file that cannot be
            // opened keeps the time of writing.
            if (t.open(QIODevice::ReadWrite))
                t.setFileTime(r->modified, QFileDevice::FileModificationTime);
        }
        LogDetail(QStringLiteral("[Datensicherung] ") + d.path() + QStringLiteral(" -> ") + d.Ziel
                  + QStringLiteral(" / %1 Byte").arg(r->data.size()));
        d.Status = QStringLiteral("kopiert");
        d.Bytes = r->data.size();
        // existed was recorded before the commit, so only files that had a former version get an
        // old-copy name.
        if (existed[k])
            d.AlteKopie = OldCopyName(d.Ziel);
        ++Uebertragen;
    }
    return true;
}

} // namespace kw
