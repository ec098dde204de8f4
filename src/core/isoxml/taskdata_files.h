#pragma once
// Where task data lives: a folder "TASKDATA" (on a USB stick) or a zip holding it. Reading accepts the stick's
// root, the TASKDATA folder itself or a zip with TASKDATA.XML at any depth; file names are matched without
// regard to case, as FAT sticks and terminals differ.

#include "core/isoxml/taskdata.h"

#include <QHash>
#include <QString>

namespace kw::isoxml {

struct TaskDataSource {
    bool ok = false;
    QString error;                       // German, when not ok
    QString path;                        // what was opened
    TaskData data;
    QHash<QString, QByteArray> files;    // every file beside TASKDATA.XML, by upper-case name ("TLG00001.BIN")
    QStringList missingExternal;         // XFR files named but not found
    QByteArray file(const QString& name) const { return files.value(name.toUpper()); }
};
TaskDataSource ReadTaskDataSource(const QString& path);

// Writes TASKDATA/TASKDATA.XML into the folder (or into it when it is the TASKDATA folder itself), or a zip
// when the path ends in ".zip". A TASKDATA folder already there is kept under "TASKDATA_alt_<time>" so that
// nothing a terminal wrote is lost; keptAs receives that name.
bool WriteTaskDataTarget(const QString& path, const QByteArray& xml, QString* error, QString* keptAs = nullptr);

} // namespace kw::isoxml
