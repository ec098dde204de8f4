#pragma once
// A realistic master-data folder for trying the program out and for tests: common German fertilisers with
// their contents, the usual crops with removal values and N requirements, plant protection products,
// machines, tractors, other items, lessors and plant protection users.

#include "core/fertiliser/dv_dat.h"

#include <QString>

namespace kw {

class THilfslisten;

// Fills lists (which should be empty) with the demo master data.
void FillDemoHilfslisten(THilfslisten& lists);
// The demo farm's animals: the excretion table of its dairy herd ("Tierausscheidung.dat").
DVListe DemoTierausscheidungen();
// Writes the demo master data (and the excretion table) into dir (created when missing). False with a German message on failure.
bool WriteDemoHilfslisten(const QString& dir, QString* error);

} // namespace kw
