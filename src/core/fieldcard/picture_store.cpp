/*
 * Keeps pictures as numbered copies in a folder under the data folder and turns stored names back
 * into paths. storePicture finds the highest number already present, copies the source to the next
 * free name and returns only that name. resolvePictureName later joins such a name to the same
 * folder, but only after isSafePictureName has accepted it. The folder is worked out from the
 * settings on every call, so a changed data folder takes effect at once.
 */
#include "core/fieldcard/picture_store.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kw {

namespace {
const QString kPrefix = QStringLiteral("KQIMG_");
const QString kSuffix = QStringLiteral(".jpg");
} // namespace

QString pictureFolder()
{
    // A data folder that already ends in either separator gets no second one. An empty data folder
    // leaves the relative name "Bilder".
    QString dir = programSettings().DatenDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return QDir::cleanPath(dir + QStringLiteral("Bilder"));
}

bool isSafePictureName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    // Colons are refused along with both separators, so a name cannot carry a drive letter. ".."
    // is refused anywhere in the name, so "a..jpg" is refused too.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    if (name.contains(QStringLiteral("..")) || name == QStringLiteral("."))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

QString resolvePictureName(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (!isSafePictureName(name)) {
        LogError(QStringLiteral("Bildname abgelehnt: ") + name);
        return {};
    }
    return pictureFolder() + QLatin1Char('/') + name;
}

int highestPictureNumber(const QString& folder)
{
    QDir dir(folder);
    int best = 0;
    const QStringList files = dir.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files);
    for (const QString& f : files) {
        if (!f.startsWith(kPrefix, Qt::CaseInsensitive) || !f.endsWith(kSuffix, Qt::CaseInsensitive))
            continue;
        // This is the text between prefix and suffix: "KQIMG_0042.jpg" gives "0042" and so 42. A
        // number too large for int fails toInt and is passed over.
        const QString digits = f.mid(kPrefix.size(), f.size() - kPrefix.size() - kSuffix.size());
        bool ok = false;
        const int n = digits.toInt(&ok);
        // Every character must be a digit: "KQIMG_12a.jpg" or "KQIMG_-3.jpg" are somebody else's files.
        bool allDigits = !digits.isEmpty();
        for (QChar c : digits)
            allDigits = allDigits && c.isDigit() && c.unicode() < 128;
        if (ok && allDigits && n > best)
            best = n;
    }
    return best;
}

QString pictureFileName(int number)
{
    // The number is padded to at least four digits: 7 gives "KQIMG_0007.jpg" and 12345 gives
    // "KQIMG_12345.jpg".
    return kPrefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) + kSuffix;
}

QString storePicture(const QString& sourcePath)
{
    if (sourcePath.isEmpty())
        return {};
    const QString folder = pictureFolder();
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        LogError(QStringLiteral("Bilder Speichern Ordner ") + folder + QStringLiteral(" kann nicht angelegt werden"));
        return {};
    }
    QFile source(sourcePath);
    if (!source.exists()) {
        LogError(QStringLiteral("Bilder Speichern ") + sourcePath + QStringLiteral(" nicht gefunden"));
        return {};
    }
    // Numbering continues after the highest number and does not fill gaps, so a removed number is
    // not reused while a higher one exists.
    int number = highestPictureNumber(folder) + 1;
    // Never overwrite: a name taken meanwhile (or in another letter case) moves on to the next number.
    for (int tries = 0; tries < 1000; ++tries, ++number) {
        const QString name = pictureFileName(number);
        const QString target = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target))
            continue;
        // A copy that fails ends the call with an empty name; the next number is not tried.
        if (source.copy(target)) {
            // The copy keeps the source's permissions, so the owner write bit is added; the stored
            // file can then be changed or deleted even when the source was read-only.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            LogAblauf(QStringLiteral("Bild gespeichert ") + name);
            return name;
        }
        LogError(QStringLiteral("Bilder Speichern ") + source.errorString());
        return {};
    }
    LogError(QStringLiteral("Bilder Speichern keine freie Nummer"));
    return {};
}

} // namespace kw
