#pragma once
// TCheckArbeitsliste: the maintenance window of Ctrl+F5 over the CheckArbeitsliste model (core). The
// opener closes the child windows first and re-reads the chosen year when the window is closed.

#include "core/tools/check_arbeitsliste.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace kw {

class tGesamt_Schlagdaten;

class TCheckArbeitsliste final : public QDialog {
    Q_OBJECT
public:
    // The year box starts at `year` (the year the main window shows) when the store has operations in it.
    TCheckArbeitsliste(tGesamt_Schlagdaten& store, QWidget* parent = nullptr, int year = 0);
    ~TCheckArbeitsliste() override;

    // The year loaded by "Start" (0 before).
    int loadedYear() const { return m_liste ? m_liste->year() : 0; }
    CheckArbeitsliste* model() const { return m_liste.get(); }
    QComboBox* yearBox() const { return m_years; }
    QTableWidget* leftGrid() const { return m_left; }
    QTableWidget* rightGrid() const { return m_right; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* insButton() const { return m_ins; }
    QGroupBox* keyPanel() const { return m_keyPanel; }
    QGroupBox* parcelPanel() const { return m_parcelPanel; }

    void Start();
    void setAnsicht(CheckArbeitsliste::Ansicht a);
    // Row clicks (grid rows without the header) and the panel buttons.
    void leftClicked(int row);
    void rightClicked(int row);
    void setPanelKeys(int nr, int teil, int jahr, bool geparkt = false, int nummer = 0);
    void leftOk();
    void rightOk();
    void insert();
    void deleteRow();
    void store();

private:
    void fill();
    void fillGrid(QTableWidget* grid, const std::vector<CheckArbeitsliste::Row>& rows);
    void updateSave();

    tGesamt_Schlagdaten& m_store;
    std::unique_ptr<CheckArbeitsliste> m_liste;
    QComboBox* m_years = nullptr;
    QPushButton* m_start = nullptr;
    QRadioButton* m_vJahr = nullptr;
    QRadioButton* m_vArbeiten = nullptr;
    QRadioButton* m_vSchlaege = nullptr;
    QTableWidget* m_left = nullptr;
    QTableWidget* m_right = nullptr;
    QGroupBox* m_keyPanel = nullptr;
    QSpinBox* m_nr = nullptr;
    QSpinBox* m_teil = nullptr;
    QSpinBox* m_jahr = nullptr;
    QCheckBox* m_geparkt = nullptr;
    QSpinBox* m_nummer = nullptr;
    QPushButton* m_ins = nullptr;
    QGroupBox* m_parcelPanel = nullptr;
    QSpinBox* m_pNr = nullptr;
    QSpinBox* m_pTeil = nullptr;
    QSpinBox* m_pJahr = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    int m_leftRow = -1;
    int m_rightRow = -1;
};

} // namespace kw
