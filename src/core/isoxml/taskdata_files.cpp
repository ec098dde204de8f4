/*
 * Reads task data from a folder or a zip archive into a TaskDataSource, and writes exported
 * TASKDATA.XML to a folder or a zip. Reading finds TASKDATA.XML by a name match that ignores case.
 * It gathers the files beside it, keyed by upper-case name, then hands the XML to ReadTaskDataXml,
 * whose lookups of external files go back through TaskDataSource::file. Writing first moves an
 * existing non-empty TASKDATA folder aside under a time-stamped name and then creates a fresh one;
 * the caller learns the kept name through keptAs. Each failure stops further work and leaves a
 * German message.
 */
#include "core/isoxml/taskdata_files.h"

#include "core/base/file_io.h"
#include "core/base/zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kw::isoxml {

namespace {

// Limit for one file of 2^30 bytes; a folder may hold at most four times this in total.
constexpr qint64 kMaxFile = qint64(1) << 30;

// Returns the full path of the first regular file whose name equals name when case is ignored, or
// an empty string when none does; the path keeps the entry's own spelling.
QString findFile(const QDir& dir, const QString& name)
{
    for (const QString& e : dir.entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

// Same as findFile but for subfolders, with "." and ".." left out.
QString findDir(const QDir& dir, const QString& name)
{
    for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

// The size is checked before reading, so a file over kMaxFile is refused without being loaded.
// error must not be null, because both failure branches write to it.
bool readAll(const QString& path, QByteArray& out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (f.size() > kMaxFile) {
        *error = QStringLiteral("Die Datei %1 ist zu groß.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    out = f.readAll();
    return true;
}

// External file references are resolved by adding ".XML" and looking up the upper-case name in
// s.files, so s.files must be filled before this runs. On failure only error is set and ok stays
// false.
void parse(TaskDataSource& s, const QByteArray& xml)
{
    const ReadResult r = ReadTaskDataXml(xml, [&s](const QString& name) { return s.file(name + QStringLiteral(".XML")); });
    if (!r.ok) {
        s.error = r.error;
        return;
    }
    s.data = r.data;
    s.missingExternal = r.externalFiles;
    s.ok = true;
}

} // namespace

TaskDataSource ReadTaskDataSource(const QString& path)
{
    TaskDataSource s;
    s.path = path;
    const QFileInfo info(path);
    // Any regular file is opened as a zip archive, whatever its extension.
    if (info.isFile()) {
        QByteArray zip;
        if (!readAll(path, zip, &s.error))
            return s;
        const ZipContents z = ReadZip(zip);
        if (!z.ok) {
            s.error = z.error;
            return s;
        }
        // TASKDATA.XML nearest to the archive's root decides the folder; its neighbours are the other files.
        QString folder;
        // A depth of -1 means that no TASKDATA.XML has been seen yet.
        int depth = -1;
        for (const ZipEntry& e : z.entries) {
            const QString base = e.name.section(QLatin1Char('/'), -1);
            if (base.compare(QStringLiteral("TASKDATA.XML"), Qt::CaseInsensitive) != 0)
                continue;
            // Depth counts slashes: "TASKDATA.XML" is 0 and "X/TASKDATA/TASKDATA.XML" is 2, so the
            // first of these wins. On a tie the earlier entry stays, because only a strictly
            // smaller depth replaces it.
            const int d = int(e.name.count(QLatin1Char('/')));
            if (depth < 0 || d < depth) {
                depth = d;
                // folder keeps its trailing slash, for example "X/TASKDATA/" in the case above,
                // and is empty when the file sits at the root.
                folder = e.name.left(e.name.size() - base.size());
            }
        }
        if (depth < 0) {
            s.error = QStringLiteral("Die Zip-Datei %1 enthält keine TASKDATA.XML.").arg(QDir::toNativeSeparators(path));
            return s;
        }
        QByteArray xml;
        for (const ZipEntry& e : z.entries) {
            // Keeps only the entries directly in folder: the prefix must match without regard to
            // case and no further slash may follow it, so files in subfolders are skipped.
            if (!e.name.startsWith(folder, Qt::CaseInsensitive) || e.name.indexOf(QLatin1Char('/'), folder.size()) >= 0)
                continue;
            // The upper-case key lets TaskDataSource::file find the entry whatever case the
            // archive used.
            const QString base = e.name.mid(folder.size()).toUpper();
            if (base == QLatin1String("TASKDATA.XML"))
                xml = e.data;
            else
                s.files.insert(base, e.data);
        }
        parse(s, xml);
        return s;
    }
    if (!info.isDir()) {
        s.error = QStringLiteral("%1 gibt es nicht.").arg(QDir::toNativeSeparators(path));
        return s;
    }
    QDir dir(path);
    // The given folder wins; only when it has no TASKDATA.XML is a TASKDATA subfolder tried, and
    // only one level deep.
    QString xmlPath = findFile(dir, QStringLiteral("TASKDATA.XML"));
    if (xmlPath.isEmpty()) {
        const QString sub = findDir(dir, QStringLiteral("TASKDATA"));
        if (!sub.isEmpty()) {
            dir = QDir(sub);
            xmlPath = findFile(dir, QStringLiteral("TASKDATA.XML"));
        }
    }
    if (xmlPath.isEmpty()) {
        s.error = QStringLiteral("Im Ordner %1 gibt es weder TASKDATA.XML noch einen Ordner TASKDATA damit.").arg(QDir::toNativeSeparators(path));
        return s;
    }
    QByteArray xml;
    if (!readAll(xmlPath, xml, &s.error))
        return s;
    qint64 total = 0;
    // Only .XML and .BIN neighbours are loaded. The running total stops the read once it passes
    // four times kMaxFile, checked after the file that crossed the limit has been read.
    for (const QString& e : dir.entryList(QDir::Files)) {
        const QString upper = e.toUpper();
        if (upper == QLatin1String("TASKDATA.XML") || !(upper.endsWith(QLatin1String(".XML")) || upper.endsWith(QLatin1String(".BIN"))))
            continue;
        QByteArray bytes;
        if (!readAll(dir.filePath(e), bytes, &s.error))
            return s;
        total += bytes.size();
        if (total > 4 * kMaxFile) {
            s.error = QStringLiteral("Der Ordner %1 enthält zu viele Daten.").arg(QDir::toNativeSeparators(dir.path()));
            return s;
        }
        s.files.insert(upper, bytes);
    }
    parse(s, xml);
    return s;
}

// A path ending in .zip gets a new archive with the single entry TASKDATA/TASKDATA.XML; nothing is
// moved aside in that case.
bool WriteTaskDataTarget(const QString& path, const QByteArray& xml, QString* error, QString* keptAs)
{
    if (path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        const QByteArray zip = ZipBytes({{QStringLiteral("TASKDATA/TASKDATA.XML"), xml}});
        return writeFileAtomic(path, zip, error);
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        if (error)
            *error = QStringLiteral("%1 ist kein Ordner.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QDir base(path);
    QString target;
    // A path that already names the TASKDATA folder, in any case, is the target itself. Otherwise
    // a TASKDATA subfolder of an existing folder is reused with its own spelling, or a new
    // "TASKDATA" under path is planned.
    if (info.fileName().compare(QStringLiteral("TASKDATA"), Qt::CaseInsensitive) == 0) {
        target = path;
        base = QDir(info.absolutePath());
    } else {
        const QString found = info.isDir() ? findDir(base, QStringLiteral("TASKDATA")) : QString();
        target = found.isEmpty() ? base.filePath(QStringLiteral("TASKDATA")) : found;
    }
    const QDir t(target);
    // Only a non-empty target, hidden files included, is moved aside; an empty TASKDATA folder is
    // written into as it is.
    if (t.exists() && !t.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) {
        const QString kept = QStringLiteral("TASKDATA_alt_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        QString keptPath = QDir(QFileInfo(target).absolutePath()).filePath(kept);
        // Two exports in the same second would pick the same name, so _2, _3 and so on are added
        // until the name is free.
        for (int i = 2; QFileInfo::exists(keptPath); ++i)
            keptPath = QDir(QFileInfo(target).absolutePath()).filePath(kept + QStringLiteral("_%1").arg(i));
        // If the rename fails the whole write fails, rather than overwriting what is already in
        // the folder.
        if (!QDir().rename(target, keptPath)) {
            if (error)
                *error = QStringLiteral("Der vorhandene Ordner %1 kann nicht beiseitegelegt werden; es wird nichts geschrieben.")
                             .arg(QDir::toNativeSeparators(target));
            return false;
        }
        if (keptAs)
            *keptAs = keptPath;
    }
    // mkpath also creates any missing parents, for example the TASKDATA folder on a fresh stick
    // root.
    if (!QDir().mkpath(target)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(target));
        return false;
    }
    return writeFileAtomic(QDir(target).filePath(QStringLiteral("TASKDATA.XML")), xml, error);
}

} // namespace kw::isoxml
