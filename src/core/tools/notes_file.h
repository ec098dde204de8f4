#pragma once
// The notes pad's file "Notiz.txt" in the data folder: read as UTF-8 (an older file in code page 1252 is
// recognised), written as UTF-8 through a temporary file so a failed save leaves the old notes intact.

#include <QString>

namespace kw {

// DatenDir + "Notiz.txt".
QString NotesPath(const QString& datenDir);
// A missing file gives empty notes and true; false with a German error text when the file cannot be read.
bool LoadNotes(const QString& path, QString* text, QString* error = nullptr);
bool SaveNotes(const QString& path, const QString& text, QString* error = nullptr);

} // namespace kw
