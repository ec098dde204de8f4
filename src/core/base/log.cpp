/*
 * Appends formatted lines to a rotating log file and hands them to an optional sink, filtered by
 * the level bits in a process-wide LogConfig. Each public Log routine goes through emitLine, which
 * checks the level, calls the sink and then calls writeLogLine. writeLogLine finds the folder,
 * rotates when asked to or when the file has grown, and appends the line. The configuration is
 * read from the log's own store, may be overridden from the program's settings, and is written
 * back with only the three lowest level bits.
 */
#include "core/base/log.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/base/settings_store.h"
#include "core/base/version.h"

namespace kw {

namespace {
LogConfig g_config;
QString g_baseDir;
LogSink g_sink = nullptr;
bool g_writing = false;          // a failure inside the writer must not log again
QElapsedTimer g_sinceFailure;    // after a failed write the disk is left alone for a while
// After a failed open or write, file output is skipped for 5 seconds; the sink still receives
// every line.
constexpr qint64 kRetryAfterMs = 5000;

// Empty when no folder can be named: then nothing is written rather than a Log/ in the working folder.
QString logFolder()
{
    // An explicit base folder wins; otherwise the platform's local data folder is used, which may
    // be empty.
    QString base = g_baseDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : g_baseDir;
    if (base.isEmpty())
        return QString();
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    return base + QStringLiteral("Log/");
}

QString rotatedName(const QString& dir, int n) { return dir + QStringLiteral("KRUMWART_%1.log").arg(n); }

void rotate(const QString& dir, const QString& file)
{
    // Works oldest first so nothing is overwritten: with LogFileCount 4, _4 is removed, _3 becomes
    // _4, _2 becomes _3, _1 becomes _2, and the current file becomes _1.
    for (int n = g_config.LogFileCount; n >= 1; --n) {
        const QString target = rotatedName(dir, n);
        if (QFileInfo::exists(target))
            QFile::remove(target);
        QFile::rename(n == 1 ? file : rotatedName(dir, n - 1), target);
    }
}

void writeLogLine(const QString& line, bool newFile) noexcept
{
    if (g_writing)
        return;
    if (g_sinceFailure.isValid() && g_sinceFailure.elapsed() < kRetryAfterMs)
        return;
    g_writing = true;
    try {
        const QString dir = logFolder();
        if (dir.isEmpty()) {
            g_writing = false;
            return;
        }
        const QString file = dir + QStringLiteral("KRUMWART.log");
        const QFileInfo fi(file);
        // With LogFileCount 0 the file is never rotated and keeps growing, and LogNewFile then
        // starts no fresh file.
        if (fi.exists() && (newFile || fi.size() > g_config.LogFileSize) && g_config.LogFileCount != 0)
            rotate(dir, file);
        if (!QFileInfo::exists(dir))
            QDir().mkpath(dir);
        QFile f(file);
        const bool exists = f.exists();
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QByteArray out;
            // A freshly created file begins with the program version line.
            if (!exists)
                out += "Krumenwart Version : " + ProgramVersion().toUtf8() + "\n";
            const QDateTime now = QDateTime::currentDateTime();
            // Each line reads "dd.MM.yy  HH:mm:ss   " followed by the padded category and the
            // text, e.g. "IO     text".
            out += (now.date().toString(QStringLiteral("dd.MM.yy")) + QStringLiteral("  ")
                    + now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("   ") + line)
                       .toUtf8();
            out += '\n';
            // A complete write clears the back-off; a short one starts it.
            if (f.write(out) == out.size()) {
                g_sinceFailure.invalidate();
            } else {
                g_sinceFailure.start();
            }
            f.close();
        } else {
            g_sinceFailure.start();
        }
    } catch (...) {
    }
    // The flag is also cleared after the catch, so a thrown exception does not silence the log for
    // good.
    g_writing = false;
}

void emitLine(quint16 bit, const char* category, const QString& text, bool newFile = false) noexcept
{
    try {
        // Bit 0, used by ERROR and LogNewFile, bypasses the level mask.
        if (bit != 0 && !(g_config.LogLevel & bit))
            return;
        const QString cat = QString::fromLatin1(category);
        // The sink sees the category without its padding, and it is called even when the file is
        // not written.
        if (g_sink)
            g_sink(cat.trimmed(), text);
        writeLogLine(cat + text, newFile);
    } catch (...) {
    }
}

// Out-of-range values fall back to the default; for example, a Filesize of 70000 gives 50000.
quint16 toU16(int v, quint16 def) { return (v >= 0 && v <= 0xFFFF) ? quint16(v) : def; }
} // namespace

void LogIO(const QString& text) { emitLine(1, "IO     ", text); }
void LogCall(const QString& text) { emitLine(2, "CALL   ", text); }
void LogAblauf(const QString& text) { emitLine(4, "ABLAUF ", text); }
void LogDetail(const QString& text) { emitLine(8, "DETAIL ", text); }
void LogError(const QString& text) { emitLine(0, "ERROR  ", text); }
void LogNewFile(const QString& text) { emitLine(0, "       ", text, true); }

LogConfig& logConfig() { return g_config; }

QString defaultLogConfigPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/Krumenwart");
    return dir + QStringLiteral("/KRUMWART-Log.ini");
}

void readLogConfig(const SettingsStore& store)
{
    const QString s = QStringLiteral("Logging");
    g_config.LogLevel = toU16(store.readInteger(s, QStringLiteral("Level"), 3), 3);
    g_config.LogFileSize = toU16(store.readInteger(s, QStringLiteral("Filesize"), 50000), 50000);
    g_config.LogFileCount = toU16(store.readInteger(s, QStringLiteral("Count"), 4), 4);
}

void writeLogConfig(SettingsStore& store)
{
    const QString s = QStringLiteral("Logging");
    // Only bits 1, 2 and 4 are stored, so a DETAIL bit (8) is not written back.
    store.writeInteger(s, QStringLiteral("Level"), g_config.LogLevel & 7);
    store.writeInteger(s, QStringLiteral("Filesize"), g_config.LogFileSize);
    store.writeInteger(s, QStringLiteral("Count"), g_config.LogFileCount);
}

void loadLogConfig(const QString& path)
{
    try {
        // Any exception is swallowed so that start-up continues with the values already set.
        const SettingsStore store(path);
        readLogConfig(store);
    } catch (...) {
    }
}

void saveLogConfig(const QString& path)
{
    try {
        SettingsStore store(path);
        writeLogConfig(store);
        store.sync();
    } catch (...) {
    }
}

void applyLogSettings(const SettingsStore& programStore)
{
    const QString s = QStringLiteral("Logging");
    // Only keys present in the program's store override; Count always comes from the log's own
    // store.
    if (programStore.valueExists(s, QStringLiteral("Level")))
        g_config.LogLevel = toU16(programStore.readInteger(s, QStringLiteral("Level"), g_config.LogLevel), g_config.LogLevel);
    if (programStore.valueExists(s, QStringLiteral("Filesize")))
        g_config.LogFileSize =
            toU16(programStore.readInteger(s, QStringLiteral("Filesize"), g_config.LogFileSize), g_config.LogFileSize);
}

void setLogBaseDir(const QString& dir)
{
    g_baseDir = dir;
    g_sinceFailure.invalidate(); // a new folder deserves a new try
}

QString logFilePath()
{
    const QString dir = logFolder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("KRUMWART.log");
}

void setLogSink(LogSink sink) { g_sink = sink; }

} // namespace kw
