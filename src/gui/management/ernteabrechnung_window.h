#pragma once
// TErnteabrechnung: the harvest settlement window over TErnteabrechnungModel (core). Cells of the columns
// "Liefer" to the price unit open an editor; saving shows the preview and commits the year.

#include "core/management/harvest_settlement.h"
#include "gui/shell/mdi_child.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kw {

class THaupt;
class TExStringgrid;
class TNumEdit;

class TErnteabrechnung : public MdiChild {
    Q_OBJECT
public:
    TErnteabrechnung(tGesamt_Schlagdaten& store, THaupt* haupt = nullptr, QWidget* parent = nullptr);
    ~TErnteabrechnung() override;

    void Execute(const QList<int>& years, const QStringList& crops);
    TErnteabrechnungModel& Model() { return *m_model; }
    void FillGrid();
    // A click on a cell (grid row = data row + 1); columns 6..10 open their editor.
    void CellClicked(int col, int gridRow);
    void CommitEditor();
    bool saveDocument() override;
    bool hasUnsavedChanges() const override { return m_model->Modified(); }
    void printDocument(bool preview) override;

    TExStringgrid* Grid() const { return m_grid; }
    QLineEdit* LieferEditor() const { return m_liefer; }
    TNumEdit* MengeEditor() const { return m_menge; }
    TNumEdit* PreisEditor() const { return m_preis; }
    QComboBox* EinhEditor() const { return m_einh; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* AbbrechenButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    tGesamt_Schlagdaten& m_store;
    THaupt* m_haupt;
    std::unique_ptr<TErnteabrechnungModel> m_model;
    TExStringgrid* m_grid = nullptr;
    QLineEdit* m_liefer = nullptr;
    TNumEdit* m_menge = nullptr;
    TNumEdit* m_preis = nullptr;
    QComboBox* m_einh = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_editRow = -1;
    int m_editCol = -1;
};

void openErnteabrechnung(THaupt& haupt);

} // namespace kw
