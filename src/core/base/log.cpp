#include "core/base/log.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include "core/base/version.h"

namespace kw {

namespace {
LogConfig g_config;
QString g_baseDir;
LogSink g_sink = nullptr;

QString rotatedName(const QString& dir, int n) { return dir + QStringLiteral("KRUMWART_%1.log").arg(n); }

void writeLogLine(const QString& line, bool newFile) noexcept
{
    try {
        QString base = g_baseDir;
        if (base.isEmpty())
            base = QDir::currentPath() + QLatin1Char('/');
        if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
            base += QLatin1Char('/');
        const QString dir = base + QStringLiteral("Log/");
        const QString file = dir + QStringLiteral("KRUMWART.log");
        QFileInfo fi(file);
        if (fi.exists() && (newFile || fi.size() > g_config.LogFileSize) && g_config.LogFileCount != 0) {
            for (int n = g_config.LogFileCount; n >= 1; --n) {
                QFile::remove(rotatedName(dir, n));
                if (n == 1)
                    QFile::rename(file, rotatedName(dir, 1));
                else
                    QFile::rename(rotatedName(dir, n - 1), rotatedName(dir, n));
            }
        }
        QDir().mkpath(dir);
        QFile f(file);
        const bool exists = f.exists();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        QByteArray out;
        if (!exists)
            out += "Krumenwart Version : " + ProgramVersion().toUtf8() + "\n";
        const QDateTime now = QDateTime::currentDateTime();
        out += (now.date().toString(QStringLiteral("dd.MM.yy")) + QStringLiteral("  ")
                + now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("   ") + line)
                   .toUtf8();
        out += '\n';
        f.write(out);
        f.close();
    } catch (...) {
    }
}

void emitLine(quint16 bit, const char* category, const QString& text, bool newFile = false) noexcept
{
    try {
        if (bit != 0 && !(g_config.LogLevel & bit))
            return;
        const QString cat = QString::fromLatin1(category);
        if (g_sink)
            g_sink(cat.trimmed(), text);
        writeLogLine(cat + text, newFile);
    } catch (...) {
    }
}
} // namespace

void LogIO(const QString& text) { emitLine(1, "IO     ", text); }
void LogCall(const QString& text) { emitLine(2, "CALL   ", text); }
void LogAblauf(const QString& text) { emitLine(4, "ABLAUF ", text); }
void LogDetail(const QString& text) { emitLine(8, "DETAIL ", text); }
void LogError(const QString& text) { emitLine(0, "ERROR  ", text); }
void LogNewFile(const QString& text) { emitLine(0, "       ", text, true); }

LogConfig& logConfig() { return g_config; }
void setLogBaseDir(const QString& dir) { g_baseDir = dir; }
QString logFilePath()
{
    QString base = g_baseDir.isEmpty() ? QDir::currentPath() + QLatin1Char('/') : g_baseDir;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
        base += QLatin1Char('/');
    return base + QStringLiteral("Log/KRUMWART.log");
}
void setLogSink(LogSink sink) { g_sink = sink; }

} // namespace kw
