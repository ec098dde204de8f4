/*
 * Guards data-file overwrites. MakeBackup copies a file to its .bak sibling at most once per run,
 * remembering the paths it has copied in a process-wide set that resetBackups empties.
 * writeFileAtomic replaces a file's contents through QSaveFile's temporary file and commit.
 * Messages go to the log and, for a failed backup, also to the user.
 */
#include "core/base/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"

namespace kw {

namespace {
QSet<QString>& backedUp()
{
    // Holds the case-folded absolute paths of files already copied in this run; a failed copy is
    // never added, so the next save tries again.
    static QSet<QString> s;
    return s;
}

QString backupPathOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot is not an extension: "Schlag.dat" gives "Schlag.bak", ".profile" gives
    // ".profile.bak"; the folder part is kept as written.
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString dir = path.left(path.size() - name.size());
    return dir + base + QStringLiteral(".bak");
}
} // namespace

bool MakeBackup(const QString& path)
{
    try {
        if (!programSettings().Bak || !QFileInfo::exists(path))
            return true;
        const QString key = QFileInfo(path).absoluteFilePath().toCaseFolded();
        if (backedUp().contains(key))
            return true;
        const QString bak = backupPathOf(path);
        LogIO(QStringLiteral("L\u00F6schen von ") + bak + QStringLiteral(" File"));
        if (QFileInfo::exists(bak)) {
            // Owner write permission is added first so that a read-only old copy can be removed.
            QFile::setPermissions(bak, QFile::permissions(bak) | QFile::WriteOwner);
            QFile::remove(bak);
        }
        LogIO(QStringLiteral("Anlegen von ") + bak + QStringLiteral(" File"));
        // QFile::copy does not overwrite, so the copy is tried only once the old backup is gone; a
        // failed removal ends in the error message.
        if (!QFileInfo::exists(bak) && QFile::copy(path, bak)) {
            backedUp().insert(key);
            return true;
        }
        showUserMessage(MessageKind::Error,
                        QStringLiteral("Bak Datei von ") + path + QStringLiteral(" konnte nicht angelegt werden."));
        return false;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Bak-Datei anlegen ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(QStringLiteral("Bak-Datei anlegen unbekannter Fehler"));
    }
    return false;
}

void resetBackups() { backedUp().clear(); }

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    // Cancelling discards the temporary file, so commit can no longer replace the target.
    auto fail = [&](const QString& reason) {
        f.cancelWriting();
        const QString msg = QStringLiteral("Die Datei ") + path + QStringLiteral(" konnte nicht geschrieben werden: ")
            + reason;
        LogError(msg);
        if (error)
            *error = msg;
        return false;
    };
    // Unbuffered: a buffered QSaveFile loses a short write (full disk, file size limit) at commit and
    // reports success with a cut-off file; unbuffered the short count shows at write().
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(f.errorString());
    if (f.write(data) != data.size())
        return fail(f.errorString());
    if (!f.commit()) {
        const QString reason = f.errorString();
        if (error)
            *error = QStringLiteral("Die Datei ") + path + QStringLiteral(" konnte nicht geschrieben werden: ") + reason;
        LogError(QStringLiteral("Die Datei ") + path + QStringLiteral(" konnte nicht geschrieben werden: ") + reason);
        return false;
    }
    if (error)
        error->clear();
    return true;
}

} // namespace kw
