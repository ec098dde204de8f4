#pragma once
// Exchange with ISOBUS terminals: "An Terminal übergeben…" (fields and the planned fertilisation as ISOXML
// task data to a folder on a USB stick or a zip) and "Vom Terminal einlesen…" (the terminal's completed
// tasks in a preview grid, field and product choosable per row, "Buchen"). The numbers come from
// core/isoxml; the windows only show them and pass the user's choices on.

#include "core/isoxml/taskdata_import.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kw {

class THaupt;
class THilfslisten;
class tGesamt_Schlagdaten;

// The field boundaries of a harvest year, from the data folder.
using TerminalBoundaries = std::function<QList<isoxml::FieldOutline>(int year)>;

class TTerminalExportDialog final : public QDialog {
    Q_OBJECT
public:
    TTerminalExportDialog(tGesamt_Schlagdaten& store, int year, const QList<std::pair<int, int>>& preselected,
                          TerminalBoundaries boundaries, QWidget* parent = nullptr);

    QComboBox* Jahr = nullptr;
    QListWidget* Schlaege = nullptr;
    QCheckBox* MitGrenzen = nullptr;
    QCheckBox* MitPlan = nullptr;
    QRadioButton* AlsOrdner = nullptr;
    QRadioButton* AlsZip = nullptr;
    QLineEdit* Ziel = nullptr;
    QPushButton* Waehlen = nullptr;
    QPushButton* Uebergeben = nullptr;

    // Writes the task data; true when written (the result is shown in a message either way).
    bool Schreiben();
    const isoxml::ExportResult& Ergebnis() const { return m_result; }

private:
    void fillFields();
    void chooseTarget();
    void updateButtons();

    tGesamt_Schlagdaten& m_store;
    TerminalBoundaries m_boundaries;
    QList<std::pair<int, int>> m_preselected;
    isoxml::ExportResult m_result;
};

class TTerminalImportDialog final : public QDialog {
    Q_OBJECT
public:
    enum Column { cHaken, cAuftrag, cStatus, cSchlag, cZuordnung, cProdukt, cDatum, cMenge, cEinh, cFlaeche, cMengeHa, cHinweis, cCount };

    TTerminalImportDialog(tGesamt_Schlagdaten& store, THilfslisten& lists, TerminalBoundaries boundaries,
                          std::function<bool(int, int, int)> fieldOpen, QWidget* parent = nullptr);
    ~TTerminalImportDialog() override;

    QLineEdit* Quelle = nullptr;
    QPushButton* Ordner = nullptr;
    QPushButton* ZipDatei = nullptr;
    QPushButton* Einlesen = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* Info = nullptr;
    QPushButton* Buchen = nullptr;

    // Reads the source and fills the grid; false (message shown) when it cannot be read.
    bool Lesen(const QString& path);
    // Books the ticked rows; the number booked, -1 when refused (message shown).
    int BuchenKlick();
    // A choice in a row's field or product box (index into the box's items).
    void WaehleSchlag(int row, int item);
    void WaehleProdukt(int row, int item);
    const isoxml::ImportPreview& Vorschau() const { return m_preview; }

private:
    void fillGrid();
    void fillRow(int r);
    void updateInfo();
    int yearForChoices(const isoxml::ImportRow& row) const;

    tGesamt_Schlagdaten& m_store;
    THilfslisten& m_lists;
    TerminalBoundaries m_boundaries;
    std::function<bool(int, int, int)> m_fieldOpen;
    std::unique_ptr<isoxml::TaskdataImport> m_import;
    isoxml::ImportPreview m_preview;
    bool m_filling = false;
};

void registerTerminalWindows();
// The boundaries the windows use (default: none); set once the boundary files can be read.
void setTerminalBoundarySource(std::function<QList<isoxml::FieldOutline>(const QString& dataDir, int year)> source);

} // namespace kw
