#pragma once
// "Schlaggrenzen importieren…": a file of the area application, its layer and (when the file names none)
// its CRS, the attributes for number, FLIK and name, and a preview grid with each polygon's field (changeable
// per row), its area against the recorded one and a tick to adopt the area. "Übernehmen" writes.

#include "core/geo/boundary_import.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kw {

class THaupt;

class TGrenzenImport : public QDialog {
    Q_OBJECT
public:
    enum Column { cZeile, cNr, cFlik, cName, cFlaeche, cSchlag, cZuordnung, cErfasst, cAbweichung, cUebernehmen, cHinweis, cCount };

    TGrenzenImport(THaupt& haupt, int year, QWidget* parent = nullptr);
    // Reads the file (as the file choice does); false with the message shown in the dialog.
    bool loadFile(const QString& file);
    void setEpsg(int epsg); // 0: from the file
    void setLayer(const QString& layer);
    QTableWidget* grid() const { return m_grid; }
    const QList<ImportRow>& rows() const { return m_src.rows; }
    QString message() const;
    // "Übernehmen": true when written (or nothing to write); error receives the German refusal.
    bool apply(QString* error);
    int written() const { return m_written; }

private:
    void read();
    void rematch();
    void fillGrid();
    void updateRow(int r);
    void chooseFile();
    void accept() override;

    THaupt& m_haupt;
    int m_year;
    ImportSource m_src;
    bool m_filling = false;
    int m_written = 0;
    QLineEdit* m_file = nullptr;
    QComboBox* m_layer = nullptr;
    QComboBox* m_epsg = nullptr;
    QComboBox* m_nr = nullptr;
    QComboBox* m_flik = nullptr;
    QComboBox* m_name = nullptr;
    QLabel* m_message = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace kw
