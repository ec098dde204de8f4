#pragma once
// TAufzeichnungBasis: the frame of the windows of the records for the authorities. A derived window puts
// its choice of year or field into the head row, builds its record from core and shows it in grids;
// the base adds the summary line and the buttons that write the record as CSV, JSON or PDF (through a
// file dialog) and print or preview the record's printout.

#include "gui/shell/mdi_child.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kw {

class TExStringgrid;
class tGesamt_Schlagdaten;
struct RecordReport;
struct RecordReportTable;

class TAufzeichnungBasis : public MdiChild {
    Q_OBJECT
public:
    explicit TAufzeichnungBasis(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);

    QPushButton* CsvButton = nullptr;
    QPushButton* JsonButton = nullptr;
    QPushButton* PdfButton = nullptr;
    QPushButton* VorschauButton = nullptr;
    QPushButton* DruckenButton = nullptr;
    QLabel* Zusammenfassung = nullptr; // the closing lines of the record

    // The record as it is written; the file is replaced only when it was written whole.
    bool exportCsv(const QString& file, QString* error = nullptr) const;
    bool exportJson(const QString& file, QString* error = nullptr) const;
    bool exportPdf(const QString& file, QString* error = nullptr) const;

    // Builds the record again from the store (and the master data) and shows it.
    virtual void Aktualisieren() = 0;

    // MdiChild
    void printDocument(bool preview) override;

protected:
    virtual RecordReport report() const = 0;
    virtual QJsonObject json() const = 0;
    virtual QByteArray csv() const = 0;
    virtual QString fileBase() const = 0; // suggested file name without extension

    // The head row (choice of year, field ...), above the grids.
    QHBoxLayout* headLayout() const { return m_head; }
    // The area between head row and summary, for grids and their headings.
    QVBoxLayout* bodyLayout() const { return m_body; }
    // A read-only grid in the body.
    TExStringgrid* addGrid(QWidget* parent = nullptr);
    // Fills a grid with a printout table: its headings and rows; marked rows (sums) drawn bold.
    static void fillGrid(TExStringgrid& grid, const RecordReportTable& table);
    // Column widths after the texts of the heading and the rows (bounded), and the window's size after
    // its widest grid.
    static void fitColumns(TExStringgrid& grid);
    // A minimum height that shows a few rows (all of a short table) with heading and scroll bar.
    static void fitHeight(TExStringgrid& grid);
    void fitWindowToGrids();
    void setSummary(const QStringList& lines);
    // The store's change count when the rows were built; activation rebuilds once it moved.
    void rememberStoreState();
    bool storeChanged() const;

    tGesamt_Schlagdaten& m_store;

    bool event(QEvent* e) override;

private:
    void exportClicked(const QString& what);

    QHBoxLayout* m_head = nullptr;
    QVBoxLayout* m_body = nullptr;
    QList<TExStringgrid*> m_grids;
    quint64 m_builtAt = 0;
};

} // namespace kw
