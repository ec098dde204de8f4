#pragma once
// A realistic master-data folder for trying the program out and for tests: common German fertilisers with
// their contents, the usual crops with removal values and N requirements, plant protection products,
// machines, tractors, other items, lessors and plant protection users.

#include <QString>

namespace kw {

class THilfslisten;

// Fills lists (which should be empty) with the demo master data.
void FillDemoHilfslisten(THilfslisten& lists);
// Writes the demo master data into dir (created when missing). False with a German message on failure.
bool WriteDemoHilfslisten(const QString& dir, QString* error);

} // namespace kw
