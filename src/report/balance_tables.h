#pragma once
// The printouts of the balances and of the soil analysis overview as tables for the grid report: the
// windows print them, the command line writes them as PDF. Every number is formatted as the window
// shows it.

#include "report/grid_report.h"

#include <QList>
#include <QString>
#include <vector>

class QWidget;

namespace kw {

struct FieldBalanceResult;
class TDVBilanz;
struct HumusBalanceResult;
struct TBuWerte;

// Field balance: "Datum", "Bezeichnung", "Menge", "/ha", N ... B; sum rows "Nährstoffbilanz" and
// "aus WD jährlich : ". shown[k] says whether nutrient k has a column (N, minN, P2O5, K2O always).
TableData FieldBalanceTable(const FieldBalanceResult& r, const std::vector<bool>& shown = {});
// Farm balance: the eleven rows with N, P2O5, K2O, then the balance in kg, per ha and from organic
// fertiliser; a second table lists the lines of every list that holds any.
QList<TitledTable> FarmBalanceTables(const TDVBilanz& b, bool withLists = true);
// Humus balance: the three grids and the totals.
QList<TitledTable> HumusBalanceTables(const HumusBalanceResult& r, const QString& caption, int areaDecimals = 4);
// Soil analysis overview: the 13 columns of the window (two heading rows folded into one).
TableData SoilRowsTable(const std::vector<TBuWerte>& rows);

// Mode 0 prints the tables one after the other on the printer of the settings, mode 1 shows them in one
// preview (portrait pages).
bool PrintTitledTables(int mode, const QList<TitledTable>& tables, QWidget* parent = nullptr, QString* error = nullptr);

// Cell texts shared with the windows.
QString BalanceCell(double v, const char* format); // empty for 0
QString SoilCell(int spalte, double v);            // as the overview shows a value (empty when not set)

} // namespace kw
