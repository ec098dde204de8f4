#pragma once
// The common part of the land register's grid windows (area register, lease list, crop list): a table
// from core shown in the grid base with its sums, logical columns behind the shown ones for sorting, the
// numeric or alphanumeric order of the parcel columns, and the arrow keys that jump to either end.

#include "core/land/land_common.h"
#include "gui/shell/grid_basis.h"

#include <functional>
#include <vector>

class QActionGroup;

namespace kw {

class TExCustomStringgrid;

// Widens columns whose heading, cells or sum would be cut at their built-in width (never narrows).
void FitLandColumns(TExCustomStringgrid& grid, const TExCustomStringgrid* sums = nullptr);

class TLandGridFenster : public TGridBasis {
    Q_OBJECT
public:
    using Comparer = std::function<int(const QStringList& a, const QStringList& b, int logicalCol, bool numeric)>;

    explicit TLandGridFenster(QWidget* parent = nullptr);

    // Shows the table; logical[i] is the logical column of grid column i (for sorting), n the number of
    // logical columns.
    void ShowTable(const LandTable& t, const std::vector<int>& logical, int n);
    void setComparer(Comparer c);
    // Adds "Flurdaten numerisch sortieren" / "Flurdaten alphanumerisch sortieren" to the pop-up menu.
    void AddSortItems();
    void SetNumericSort(bool on);
    bool NumericSort() const { return m_numeric; }
    // Column widths read from / written to a settings section, keys prefix + logical number.
    void ApplyStoredWidths(const QString& section, const QString& prefix);
    void StoreWidths(const QString& section, const QString& prefix) const;
    const std::vector<int>& LogicalColumns() const { return m_logical; }

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    std::vector<int> m_logical;
    int m_n = 0;
    bool m_numeric = true;
    Comparer m_compare;
    QAction* m_num = nullptr;
    QAction* m_alpha = nullptr;
};

} // namespace kw
