#pragma once
// The diagnostic log. Every routine appends one line and never throws or reports a failure.

#include <QString>

namespace kw {

void LogIO(const QString& text);
void LogCall(const QString& text);
void LogAblauf(const QString& text);
void LogDetail(const QString& text);
void LogError(const QString& text);
void LogNewFile(const QString& text);

struct LogConfig {
    quint16 LogLevel = 3;        // bit set: 1 IO, 2 CALL, 4 ABLAUF, 8 DETAIL
    quint16 LogFileSize = 50000; // bytes before rotation
    quint16 LogFileCount = 4;    // older files kept
};
LogConfig& logConfig();

// The folder that holds "Log"; empty until the data folder is known (then the working folder is used).
void setLogBaseDir(const QString& dir);
QString logFilePath();

// Tests observe log lines without reading files: every line written (and every ERROR) is also handed here.
using LogSink = void (*)(const QString& category, const QString& text);
void setLogSink(LogSink sink);

} // namespace kw
