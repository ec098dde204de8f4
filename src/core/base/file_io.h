#pragma once
// Writing data files safely: the ".bak" copy made before the first overwrite of a file in a run, and
// whole-file writes through a temporary file and an atomic rename, so a crash or a full disk mid-save
// leaves the old file intact.

#include <QByteArray>
#include <QString>

namespace kw {

// Copies path to the same path with the extension ".bak", once per path and run (paths compared without
// regard to case), only when the file exists and the setting "BAK" is on. A failed copy is shown to the
// user and tried again at the next save. Returns true when a copy exists or none was needed.
bool MakeBackup(const QString& path);
// Forgets which files were copied in this run (for tests).
void resetBackups();

// Writes data as the whole new contents of path. On failure the old file is left as it was, the
// function returns false and error (when given) receives a German message.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace kw
