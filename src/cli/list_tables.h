#pragma once
// The master-data lists as the list windows print them (same captions, column widths and cell texts),
// for "krumenwart-cli lists --pdf".

#include <QList>

#include "report/grid_report.h"

namespace kw {

class THilfslisten;

// One table per list; column 0 shows "(X)" for an active entry and "(  )" for an inactive one. Columns
// the windows keep at width 0 stay out of the printout there and here.
QList<TitledTable> HilfslistenTables(THilfslisten& lists);

} // namespace kw
