#pragma once
// What a printout takes from the program's settings: the farm lines ("Betrieb") and the printer font.
// The CLI reads them from the program's settings file, or from the file given with --settings, and
// never writes that file.

#include <QStringList>

namespace kw::cli {

// Fills the report keys of programSettings(). Returns false (with a German text) only when --settings
// names a file that does not exist.
bool loadReportSettings(const QStringList& args, QString* error);
// The same for a settings file already taken from the options ("" = the program's own file).
bool loadReportSettingsFile(const QString& settingsFile, QString* error);

} // namespace kw::cli
