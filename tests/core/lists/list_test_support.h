#pragma once
// Byte builders for the master-data tests: records are made in the test, field by field, at the offsets
// of the file formats.

#include "core/base/bytes.h"
#include "core/base/log.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>

namespace kw::test {

// A record of n bytes whose every byte differs from its neighbours (so an offset slip shows).
inline QByteArray patternRecord(std::size_t n, int seed)
{
    QByteArray a(qsizetype(n), '\0');
    for (std::size_t i = 0; i < n; ++i)
        a[qsizetype(i)] = char((i * 7 + std::size_t(seed) * 13 + 1) & 0xff);
    return a;
}

inline ConstBytes asBytes(const QByteArray& a)
{
    return ConstBytes(reinterpret_cast<const std::uint8_t*>(a.constData()), std::size_t(a.size()));
}

inline Bytes asBytes(QByteArray& a)
{
    return Bytes(reinterpret_cast<std::uint8_t*>(a.data()), std::size_t(a.size()));
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Captures every log line ("CATEGORY|text") for the life of the object; the log files go to a temporary
// folder and every level is on.
class LogCapture {
public:
    LogCapture()
    {
        current() = this;
        oldLevel_ = logConfig().LogLevel;
        logConfig().LogLevel = 15;
        setLogBaseDir(dir_.path());
        setLogSink([](const QString& cat, const QString& text) {
            if (current())
                current()->lines << cat.trimmed() + QLatin1Char('|') + text;
        });
    }
    ~LogCapture()
    {
        setLogSink(nullptr);
        setLogBaseDir(QString());
        logConfig().LogLevel = oldLevel_;
        current() = nullptr;
    }
    bool has(const QString& line) const { return lines.contains(line); }
    bool hasError() const
    {
        for (const QString& l : lines)
            if (l.startsWith(QStringLiteral("ERROR|")))
                return true;
        return false;
    }
    QString all() const { return lines.join(QLatin1Char('\n')); }
    QStringList lines;

private:
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    QTemporaryDir dir_;
    quint16 oldLevel_ = 3;
};

} // namespace kw::test
