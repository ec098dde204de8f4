/*
 * Shows one grid in a modal dialog listing operations behind one product. The overload for
 * non-const pointers copies them into a vector of const pointers and forwards. Fill takes caption,
 * rows, headings, widths and alignments from BetriebsmittelSubModel, writes them into the grid,
 * widens the window to the columns and returns the number of data rows.
 */
#include "gui/evaluation/betriebsmittel_sub.h"

#include "core/evaluation/betriebsmittel_sub_model.h"
#include "gui/controls/ex_stringgrid.h"

#include <QFont>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kw {

TBetriebsmittelSub::TBetriebsmittelSub(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Betriebsmittel Aufschlüsselung"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetOptions(goRowSelect | goColSizing);
    top->addWidget(Grid);
    resize(680, 320);
}

int TBetriebsmittelSub::Fill(const QString& name, const std::vector<toArb*>& ops, const tGesamt_Schlagdaten* store,
                             int areaDecimals)
{
    return Fill(name, std::vector<const toArb*>(ops.begin(), ops.end()), store, areaDecimals);
}

int TBetriebsmittelSub::Fill(const QString& name, const std::vector<const toArb*>& ops,
                             const tGesamt_Schlagdaten* store, int areaDecimals)
{
    setWindowTitle(BetriebsmittelSubModel::Caption(name));
    const auto rows = BetriebsmittelSubModel::Rows(ops, store, areaDecimals);
    const auto widths = BetriebsmittelSubModel::ColumnWidths();
    Grid->BeginUpdate();
    Grid->SetColCount(int(widths.size()));
    // With no rows the heading row is not fixed, since the grid then holds only that row.
    Grid->SetFixedRows(rows.empty() ? 0 : 1);
    Grid->SetRowCount(int(rows.size()) + 1);
    Grid->SetRows(0, BetriebsmittelSubModel::Headings());
    for (int c = 0; c < int(widths.size()); ++c) {
        Grid->SetColWidths(c, widths[std::size_t(c)]);
        Grid->SetColAlignment(c, BetriebsmittelSubModel::RightAligned(c) ? caRight : caLeft);
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        Grid->SetRows(int(r) + 1, rows[r].Zellen);
    Grid->EndUpdate();
    // The window gets the sum of the column widths plus 30, e.g. widths 100, 200 and 150 give 480;
    // the height stays.
    int w = 0;
    for (int x : widths)
        w += x;
    resize(w + 30, height());
    return int(rows.size());
}

} // namespace kw
