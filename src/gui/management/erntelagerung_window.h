#pragma once
// TErntelagerung ("Erntelagerung"): the stores of one crop and year with the harvest lines that went into
// them and each store's documentation, over TErntelagerungModel (core). "Abspeichern" writes the storage
// file of the year.

#include "core/management/harvest_store.h"
#include "gui/shell/mdi_child.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kw {

class THaupt;
class TExStringgrid;

class TErntelagerung : public MdiChild {
    Q_OBJECT
public:
    explicit TErntelagerung(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TErntelagerung() override;

    void SetData(int year, const QString& crop);
    // Reads the file and collects the entries; false (with its message shown) when there is nothing to show.
    bool Execute();
    TErntelagerungModel& Model() { return *m_model; }
    void FillGrid();
    void SelectStore(int index);
    bool Abspeichern();
    bool saveDocument() override { return Abspeichern(); }
    void printDocument(bool preview) override;
    bool hasUnsavedChanges() const override { return m_model->Modified(); }

    QComboBox* LagerChoice() const { return m_choice; }
    QLineEdit* VorherInput() const { return m_vorher; }
    QLineEdit* ReinigungInput() const { return m_reinigung; }
    QLineEdit* VermerkInput() const { return m_vermerk; }
    QRadioButton* TrocknungJa() const { return m_ja; }
    QTableWidget* Belueftung() const { return m_bel; }
    QTableWidget* Ueberwachung() const { return m_ueb; }
    TExStringgrid* Grid() const { return m_grid; }
    QLabel* Gesamtmenge() const { return m_total; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setModified(bool m);
    void belChanged(int row);
    void uebChanged(int row);

    std::unique_ptr<TErntelagerungModel> m_model;
    QComboBox* m_choice = nullptr;
    TExStringgrid* m_grid = nullptr;
    QLabel* m_total = nullptr;
    QLineEdit* m_vorher = nullptr;
    QLineEdit* m_reinigungDatum = nullptr;
    QLineEdit* m_reinigung = nullptr;
    QLineEdit* m_vermerk = nullptr;
    QRadioButton* m_ja = nullptr;
    QRadioButton* m_nein = nullptr;
    QTableWidget* m_bel = nullptr;
    QTableWidget* m_ueb = nullptr;
    bool m_filling = false;
};

void openErntelagerung(THaupt& haupt);

} // namespace kw
