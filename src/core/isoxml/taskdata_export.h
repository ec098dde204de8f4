#pragma once
// Task data for a terminal from the program's records: customer and farm from the farm lines of the settings,
// one partfield per chosen field (with its boundary when one is given), and with the plan one planned task
// per planned application of the fields' fertiliser plans. Boundaries come in as plain rings so that this
// needs no map library.

#include "core/isoxml/taskdata.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kw {
class tGesamt_Schlagdaten;
}

namespace kw::isoxml {

class TaskdataZuordnung;

struct FieldOutline {
    int schlagNr = 0, teil = 0;
    QList<QList<QList<QPointF>>> polygons;   // [polygon][ring][point] lon, lat; ring 0 exterior
};

struct ExportRequest {
    int year = 0;
    std::vector<std::pair<int, int>> fields;    // NR, TEIL; empty: every field of the year
    bool plan = false;                          // planned applications as tasks
    QList<FieldOutline> boundaries;
};

struct ExportResult {
    bool ok = false;
    QString error;                  // German, naming the field or plan row that cannot go out
    TaskData data;
    int boundaries = 0;             // partfields with a boundary
    QStringList notes;              // rows left out (no amount)
};

// Builds the task data; ids come from (and new ones go into) ids, which the caller saves once written.
ExportResult BuildTaskdataExport(const tGesamt_Schlagdaten& store, const QString& dataDir, const ExportRequest& request,
                                 TaskdataZuordnung& ids);

// Builds, writes to target (folder or .zip, see WriteTaskDataTarget) and stores the ids. Nothing is written
// when the export is refused.
ExportResult RunTaskdataExport(const tGesamt_Schlagdaten& store, const QString& dataDir, const ExportRequest& request,
                               const QString& target, QString* keptAs = nullptr);

// The setpoint of an amount per ha in a unit of the unit table: DDI and value, or nothing for units that
// are neither mass nor volume.
std::optional<ProcessDataValue> SetpointFor(double amountPerHa, int unit);

} // namespace kw::isoxml
