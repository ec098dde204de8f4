#pragma once
// TDngBilanzEinzel: the nutrient balance of one field over a range of harvest years ("Einzelschlagbilanz").
// The numbers come from core (ComputeFieldBalance); the window shows them and keeps its column settings
// in the section "DngEinzel".

#include "core/fertiliser/field_balance.h"
#include "gui/shell/grid_basis.h"

class QComboBox;

namespace kw {

class tGesamt_Schlagdaten;
class TSchlag5;

class TDngBilanzEinzel : public TGridBasis {
    Q_OBJECT
public:
    // Opens on the field's own harvest year for both ends of the range.
    TDngBilanzEinzel(tGesamt_Schlagdaten& store, const TSchlag5& field, QWidget* parent = nullptr);
    ~TDngBilanzEinzel() override;

    QComboBox* VonBox = nullptr;
    QComboBox* BisBox = nullptr;
    QAction* NMinAction = nullptr;

    const FieldBalanceResult& result() const { return m_result; }
    // Recollects and recomputes; shows the computation's messages.
    void Berechnen();
    void Refill() override;
    bool columnShown(int nutrient) const;

private:
    tGesamt_Schlagdaten& m_store;
    int m_schlagNr = 0;
    int m_teil = 0;
    QString m_name;
    bool m_nmin = true;
    std::vector<bool> m_shown; // per nutrient index
    FieldBalanceResult m_result;
};

// Registers the opener under "einzelschlagbilanz" (a field picked from the list).
void registerFieldBalanceWindow();

} // namespace kw
