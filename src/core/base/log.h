#pragma once
// The diagnostic log. Every routine appends one line and never throws or reports a failure.
// Lines go to <data folder>/Log/KRUMWART.log; before the data folder is known, to Log/ in the user's state
// folder (QStandardPaths::AppLocalDataLocation), never into the working folder. An older file is kept as KRUMWART_1.log (newest) .. KRUMWART_n.log, n = LogFileCount.

#include <QString>

namespace kw {

class SettingsStore;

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

// The log's own configuration store (section "Logging", keys "Level", "Filesize", "Count"), kept apart
// from the program's settings: read before anything is logged, written back at the end ("Level" with only
// its three lowest bits).
QString defaultLogConfigPath();
void readLogConfig(const SettingsStore& store);
void writeLogConfig(SettingsStore& store);
void loadLogConfig(const QString& path);
void saveLogConfig(const QString& path);
// Level and file size chosen in the settings dialog (section "Logging" of the program's settings) win over
// the log's own store, so the choice takes effect.
void applyLogSettings(const SettingsStore& programStore);

// The folder that holds "Log"; empty until the data folder is known (then the user's state folder is used).
void setLogBaseDir(const QString& dir);
QString logFilePath();

// Tests observe log lines without reading files: every line written (and every ERROR) is also handed here.
using LogSink = void (*)(const QString& category, const QString& text);
void setLogSink(LogSink sink);

} // namespace kw
