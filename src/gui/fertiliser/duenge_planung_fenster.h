#pragma once
// The fertiliser plan of one field (TDPlanungN, "Düngeplanung"): the nutrient balance of the period, the
// crop's requirement, up to five planned applications and what remains. The numbers come from core
// (duenge_plan.h); the window edits the plan and shows them. TDPlanVerlust edits the annual losses.

#include "core/fertiliser/duenge_plan.h"
#include "gui/shell/mdi_child.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

namespace kw {

class tGesamt_Schlagdaten;
class TEinheitAuswahl;
class TExStringgrid;
class TNumEdit;

// "Jähliche Nährstoffverluste": the annual losses of P2O5 … B in kg/ha.
class TDPlanVerlust : public QDialog {
    Q_OBJECT
public:
    explicit TDPlanVerlust(const std::array<double, 10>& verluste, QWidget* parent = nullptr);
    std::array<double, 10> Verluste() const;
    TNumEdit* Feld(int nutrient) const { return m_fields[std::size_t(nutrient)]; }

private:
    std::array<TNumEdit*, 10> m_fields{};
    std::array<double, 10> m_start{};
};

class TDPlanungN : public MdiChild {
    Q_OBJECT
public:
    TDPlanungN(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TDPlanungN() override;
    // Opens the plan of the field for its harvest year; false when the field is not in the store.
    bool Oeffne(int schlagNr, int teil, int year);
    TDuengePlan& plan() { return *m_plan; }

    // ---- controls ----
    QSpinBox* Ab = nullptr;
    QLabel* FlaecheLabel = nullptr;
    QComboBox* Anbaufrucht = nullptr;
    TNumEdit* Ertragserwartung = nullptr;
    TEinheitAuswahl* ErwEinheit = nullptr;
    QPushButton* ErwPlus = nullptr;
    QLabel* Basisertrag = nullptr;
    TNumEdit* NMin = nullptr;
    QLabel* NMinDatum = nullptr;
    TNumEdit* Humus4 = nullptr;
    TNumEdit* NOrgVorjahr = nullptr;
    TNumEdit* NVorZw = nullptr;
    QLabel* NBasis = nullptr;
    QLabel* NErtrag = nullptr;
    QLabel* Boden = nullptr;
    TExStringgrid* BilanzGrid = nullptr;
    TExStringgrid* BedarfGrid = nullptr;
    TExStringgrid* PlanGrid = nullptr;
    QLabel* Kosten = nullptr;
    QPushButton* Verluste = nullptr;
    QPushButton* Terminal = nullptr;   // "An Terminal übergeben…": the field with its stored plan
    QMenu* Popup = nullptr;
    QAction* Speichern1 = nullptr;
    QAction* Laden1 = nullptr;

    // A click on a cell of the plan grid: fertiliser box, amount, unit or price editor.
    void PlanKlick(int col, int gridRow);
    QWidget* Editor() const { return m_editor; }
    bool Speichern();
    void Laden();
    // Saves a changed plan, then opens the export to a terminal for the plan's field.
    bool ZumTerminal();

    // MdiChild
    void printDocument(bool preview) override;
    bool saveDocument() override { return Speichern(); }
    bool hasUnsavedChanges() const override { return m_plan && m_plan->Geaendert; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void showAll();
    void fillBilanz();
    void fillBedarf();
    void fillPlan();
    void fieldsToPlan();
    void changed();
    void openEditor(int col, int gridRow);
    void commitEditor();
    void closeEditor();

    tGesamt_Schlagdaten& m_store;
    std::unique_ptr<TDuengePlan> m_plan;
    bool m_filling = false;
    QPointer<QWidget> m_editor;
    int m_editCol = -1, m_editRow = -1;
    bool m_closingEditor = false;
};

// "Ausbringungsliste" (TDPlanSumme): the planned amounts of one fertiliser over the plans of a year.
class TDPlanSumme : public MdiChild {
    Q_OBJECT
public:
    explicit TDPlanSumme(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    TNumEdit* Erntejahr = nullptr;
    QComboBox* Duenger = nullptr;
    TExStringgrid* Grid = nullptr;
    // Reads the plans of the year; false (after the message) when there are none to read.
    bool JahrLesen();
    void Fuellen();
    void printDocument(bool preview) override;

private:
    tGesamt_Schlagdaten& m_store;
};

} // namespace kw
