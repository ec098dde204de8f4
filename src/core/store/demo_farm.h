#pragma once
// A small but realistic demo farm: three harvest years of a mixed arable farm in Schleswig-Holstein with a
// dozen fields, crops and varieties, soil data, parcels (some leased) and a season of work of every kind.

#include <QString>

namespace kw {

class tGesamt_Schlagdaten;

constexpr int kDemoFirstYear = 2024;
constexpr int kDemoLastYear = 2026;

// Fills an empty store with the demo years (not saved).
void FillDemoFarm(tGesamt_Schlagdaten& store);
// Writes the demo years into dir (created when missing). Refuses a folder that already holds year files.
// False with a German message on failure.
bool WriteDemoFarm(const QString& dir, QString* error);
// The fertiliser plans of the arable fields of every demo year into dir ("DUENGEPLAN.DAT"); WriteDemoFarm
// writes them. False with a German message on failure.
bool WriteDemoPlans(const tGesamt_Schlagdaten& store, const QString& dir, QString* error);

} // namespace kw
