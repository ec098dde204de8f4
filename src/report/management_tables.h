#pragma once
// The grids of the farm management windows as plain tables: what the windows show and print, and what the
// command-line tool writes as CSV or PDF. One place for the cell texts, so screen, paper and file agree.

#include "report/grid_report.h"

namespace kw {

class TAnbauplanModel;
class TErntelagerungModel;
struct LagerStore;
class TErnteabrechnungModel;
class TPSMBestandModel;
class TPreisnachtragModel;

// The plan grid (with the sum grid as sum rows); nachkomma = area decimals.
TableData AnbauplanTable(const TAnbauplanModel& m, int nachkomma = 4, bool ohneZwischenfrucht = false);
// The sum grid alone.
TableData AnbauplanSummenTable(const TAnbauplanModel& m, bool ohneZwischenfrucht = false);
// Entries, aeration and checks of one store.
TableData LagerEintraegeTable(const LagerStore& s);
TableData LagerBelueftungTable(const LagerStore& s);
TableData LagerUeberwachungTable(const LagerStore& s);
// The store's documentation for printing: one row per aeration and check line that is not empty.
TableData LagerReportTable(const LagerStore& s);
TableData ErnteabrechnungTable(const TErnteabrechnungModel& m);
TableData PsmJournalTable(const TPSMBestandModel& m);
TableData PsmLagerbestandTable(const TPSMBestandModel& m);
TableData PreisnachtragTable(const TPreisnachtragModel& m);

// Text helpers shared by the management windows.
QString PlanFlaecheText(double ha, int nachkomma);
QString PlanSummeText(double flaeche, double anteil);

} // namespace kw
