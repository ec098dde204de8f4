#pragma once
// TBetriebsmittel ("Betriebsmittel"): consumption of fertilisers, seed, plant protection products, or machine
// and tractor use, over a harvest year ("Erntejahr") or a range of days ("Zeitraum von" ... "bis", "Start").
// A click on a row's "[+]" shows the operations behind it (TBetriebsmittelSub). Reads field data only.

#include "core/evaluation/betriebsmittel.h"
#include "gui/shell/grid_basis.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace kw {

class tGesamt_Schlagdaten;
class TBetriebsmittelSub;

class TBetriebsmittel : public TGridBasis {
    Q_OBJECT
public:
    explicit TBetriebsmittel(const tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    void SetData(int mode);
    int Mode() const { return m_mode; }
    const std::vector<toBM>& Zeilen() const { return m_rows; }
    void Refill() override;
    // A click on a cell (the last column of a row opens its breakdown in the consumption modes).
    void CellClicked(int col, int row);
    static void setSubRunner(std::function<void(TBetriebsmittelSub&)> run);

    QRadioButton* ErntejahrRadio = nullptr;
    QRadioButton* ZeitraumRadio = nullptr;
    QComboBox* JahrBox = nullptr;
    QDateEdit* VonDatum = nullptr;
    QDateEdit* BisDatum = nullptr;
    QPushButton* StartButton = nullptr;

private:
    void compute();
    void periodModeChanged();

    const tGesamt_Schlagdaten* m_store;
    int m_mode = bmDuenger;
    std::vector<toBM> m_rows;
};

} // namespace kw
