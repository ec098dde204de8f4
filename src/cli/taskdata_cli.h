#pragma once
// What taskdata-export and taskdata-import share: the farm's store, lists and settings loaded from the
// options, and the field boundaries of a year.

#include "core/isoxml/taskdata_export.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <memory>

namespace kw::cli {

class Options;

struct TaskdataFarm {
    QString dataDir;
    ConsoleStoreCallbacks callbacks;
    std::unique_ptr<tGesamt_Schlagdaten> store;
    THilfslisten lists;
};

// The common options (--data, --lists, --settings).
void addTaskdataOptions(Options& opt, bool withLists);
// Loads the farm; -1 when it is ready, else the exit code.
int loadTaskdataFarm(const Options& opt, TaskdataFarm& farm, bool withLists);
// The field boundaries of a year; none while the program keeps none.
QList<isoxml::FieldOutline> taskdataBoundaries(const QString& dataDir, int year);

} // namespace kw::cli
