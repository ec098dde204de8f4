#pragma once
// The field record of a data folder as printed tables, for "krumenwart-cli export --pdf": per harvest
// year the list of fields with their areas and the operations of every field.

#include <QList>

#include "report/grid_report.h"

namespace kw {

class tGesamt_Schlagdaten;

// year 0: every year of the store, oldest first.
QList<TitledTable> FieldRecordTables(const tGesamt_Schlagdaten& store, int year = 0);

} // namespace kw
