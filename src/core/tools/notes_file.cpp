/*
 * Loads and saves the notes text. Loading tries UTF-8 and falls back to code page 1252 when
 * decoding fails, then drops a leading byte-order mark and turns CRLF into LF. Saving hands the
 * UTF-8 bytes to writeFileAtomic. Both functions log a failure and fill an optional German
 * message.
 */
#include "core/tools/notes_file.h"

#include "core/base/bytes.h"
#include "core/base/file_io.h"
#include "core/base/log.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace kw {

QString NotesPath(const QString& datenDir)
{
    // An empty folder gives the bare relative name, which resolves against the current directory.
    return datenDir.isEmpty() ? QStringLiteral("Notiz.txt") : QDir(datenDir).filePath(QStringLiteral("Notiz.txt"));
}

bool LoadNotes(const QString& path, QString* text, QString* error)
{
    // Cleared first, so a false return and a missing file both leave the text empty.
    text->clear();
    if (!QFile::exists(path))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Notizen aus %1 konnten nicht gelesen werden: %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        LogError(QStringLiteral("[Notiz] lesen ") + path + QStringLiteral(" ") + f.errorString());
        return false;
    }
    const QByteArray data = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString t = utf8.decode(data);
    // Any invalid UTF-8 sequence makes the whole file be read as code page 1252 instead.
    if (utf8.hasError())
        t = fromCp1252(data);
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    // Only CRLF pairs are converted; a lone "\r" stays in the text.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *text = t;
    return true;
}

bool SaveNotes(const QString& path, const QString& text, QString* error)
{
    QString why;
    if (writeFileAtomic(path, text.toUtf8(), &why))
        return true;
    LogError(QStringLiteral("[Notiz] speichern ") + path + QStringLiteral(" ") + why);
    if (error)
        *error = QStringLiteral("Die Notizen konnten nicht in %1 gespeichert werden: %2")
                     .arg(QDir::toNativeSeparators(path), why);
    return false;
}

} // namespace kw
