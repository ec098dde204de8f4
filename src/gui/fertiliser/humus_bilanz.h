#pragma once
// THumusBilanz: the humus balance of the farm over periods from 1 July to 30 June. Core computes
// (ComputeHumusBalance); the window shows the demand, fertiliser supply and crop residue grids with
// their totals, recomputes on "Aktualisieren" and prints the balance.

#include "core/fertiliser/humus_balance.h"
#include "gui/shell/mdi_child.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace kw {

class tGesamt_Schlagdaten;
class TExStringgrid;

class THumusBilanz : public MdiChild {
    Q_OBJECT
public:
    explicit THumusBilanz(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);

    // Fills the year boxes with years, selects the first and last chosen year and computes.
    void SetYears(const QStringList& years, const QStringList& chosen);
    void Berechnen();
    const HumusBalanceResult& result() const { return m_result; }

    QComboBox* StartBox = nullptr;
    QComboBox* EndBox = nullptr;
    QPushButton* Aktualisieren = nullptr;
    TExStringgrid* EG_Bedarf = nullptr;
    TExStringgrid* grid2 = nullptr;
    TExStringgrid* Grid3 = nullptr;
    QLineEdit* SummeBedarf = nullptr;
    QLineEdit* SummeZufuhr = nullptr;
    QLineEdit* Bilanz = nullptr;
    QLineEdit* Flaeche = nullptr;
    QLineEdit* BilanzJeHa = nullptr;

    // Opens the breakdown of a data row's operations (the " [+]" column).
    void openBreakdown(TExStringgrid* grid, int row);

    void printDocument(bool preview) override;

private:
    void fillGrid(TExStringgrid* grid, const std::vector<toHumus>& lines, bool demand);

    tGesamt_Schlagdaten& m_store;
    HumusBalanceResult m_result;
};

// Registers the opener under "humusbilanz".
void registerHumusWindow();

} // namespace kw
