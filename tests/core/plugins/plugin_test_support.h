#pragma once
// The test plug-ins built beside the test programs, copied into a temporary "Extern" folder, and the trace
// file they write their calls to.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace kw::test {

inline QString testPluginPath(const char* variant)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(variant) + QStringLiteral("_testmodul.so"));
}

inline bool haveTestPlugins() { return QFile::exists(testPluginPath("a")) && QFile::exists(testPluginPath("b")); }

// Extern folder with a_testmodul.so, b_testmodul.so, a garbage "kaputt.so" and a text file.
inline QString makeExternFolder(const QTemporaryDir& tmp)
{
    const QString ext = tmp.filePath(QStringLiteral("Extern"));
    QDir().mkpath(ext);
    QFile::copy(testPluginPath("b"), ext + QStringLiteral("/b_testmodul.so"));
    QFile::copy(testPluginPath("a"), ext + QStringLiteral("/a_testmodul.so"));
    QFile garbage(ext + QStringLiteral("/kaputt.so"));
    if (garbage.open(QIODevice::WriteOnly))
        garbage.write("kein Modul");
    QFile text(ext + QStringLiteral("/liesmich.txt"));
    if (text.open(QIODevice::WriteOnly))
        text.write("x");
    return ext;
}

inline void traceTo(const QString& file) { qputenv("KW_PLUGIN_TRACE", QFile::encodeName(file)); }

inline QStringList traceLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace kw::test
