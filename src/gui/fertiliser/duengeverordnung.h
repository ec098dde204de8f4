#pragma once
// TDuengeverordnung: the farm nutrient balance of one period ("Betriebsbilanz", "Hoftor"). Core gathers
// and sums (TDVBilanz); the window shows the eleven rows and the balances, opens the lists behind the
// rows, and saves and reads the period's file. There is one such window; its lists live for the run.

#include "core/fertiliser/farm_balance.h"
#include "gui/shell/mdi_child.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kw {

class tGesamt_Schlagdaten;
class TExStringgrid;
class TNumEdit;

class TDuengeverordnung : public MdiChild {
    Q_OBJECT
public:
    TDuengeverordnung(tGesamt_Schlagdaten& store, TDVBilanz& bilanz, QWidget* parent = nullptr);

    QComboBox* StartBox = nullptr;
    QComboBox* JahrBox = nullptr;
    QLineEdit* EndeEdit = nullptr;
    QPushButton* Berechnen = nullptr;
    QPushButton* Einlesen = nullptr;
    QLabel* DatumLabel = nullptr;
    TNumEdit* FlaecheEdit = nullptr;
    TExStringgrid* Grid = nullptr;
    QLineEdit* Saldo[3] = {};
    QLineEdit* SaldoHa[3] = {};
    QLineEdit* Organisch = nullptr;
    QMenu* Popup = nullptr;

    TDVBilanz& bilanz() { return m_b; }
    void berechnen();
    bool einlesen();
    bool speichern();
    void feldStall();
    // Opens what is behind a grid row (1 to 11).
    void openRow(int row);
    void refresh();

    void printDocument(bool preview) override;
    bool saveDocument() override { return speichern(); }
    bool hasUnsavedChanges() const override { return m_modified; }

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void periodChanged();
    void setModified(bool on);
    QString captionText() const;

    tGesamt_Schlagdaten& m_store;
    TDVBilanz& m_b;
    bool m_modified = false;
    bool m_feldStall = false;
    bool m_closeConfirmed = false;
};

// The balance lists kept for the whole run.
TDVBilanz& programFarmBalance();

// Registers "betriebsbilanz", "hoftor" and "tierausscheidungen".
void registerFarmBalanceWindows();

// The optional farm-balance library: "DVEXTERN" with the platform's library suffix, only in the
// program's own folder. Empty when there is none.
QString dvExternPath();
// Loads it by absolute path and calls its export "Duengeverordnung"; false when there is no such library
// or export (then the window opens).
bool runDvExtern();

} // namespace kw
