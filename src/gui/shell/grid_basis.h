#pragma once
// TGridBasis: the MDI window base of the table windows (nutrient balance, soil analysis overview,
// consumption, land register grids ...). A derived window sets the caption, fills Stringgrid1 (and the
// sum grid when it shows one) and overrides Refill(); the base lays out the sum grid under the main grid,
// scrolls both together, switches between ha and ar display, prints through the grid report and
// exports the table as CSV or PDF from the context menu.

#include <QStringList>
#include <functional>
#include <vector>

#include "gui/shell/mdi_child.h"
#include "report/table_data.h"

class QAction;
class QMenu;
class QScrollBar;
class QWidget;

namespace kw {

class TExCustomStringgrid;
class TExStringgrid;

// "Als CSV-Datei speichern..." and "Als PDF-Datei speichern..." for any window that shows a table: the two
// entries are added to the menu; on a click the file name is asked and table() is written with title().
struct TableExportActions {
    QAction* csv = nullptr;
    QAction* pdf = nullptr;
};
TableExportActions AddTableExportActions(QMenu* menu, QWidget* owner, std::function<TableData()> table,
                                         std::function<QString()> title);

// Asks for the name of a file to write; the program uses the save dialog, tests answer themselves.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                              const QString& filter)>;
// Installs the chooser (an empty function restores the dialog) and returns the previous one.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

class TGridBasis : public MdiChild {
    Q_OBJECT
public:
    explicit TGridBasis(QWidget* parent = nullptr);
    ~TGridBasis() override;

    TExStringgrid* Stringgrid1 = nullptr; // the main grid, row 0 the heading row
    TExStringgrid* Sum_Grid = nullptr;    // one row, no fixed rows or columns, hidden unless shown
    QWidget* Panel1 = nullptr;            // bottom panel holding ScrollBar2
    QScrollBar* ScrollBar2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* haDarstellung = nullptr;
    QAction* arDarstellung = nullptr;
    QAction* SpaltenEinstellen = nullptr;
    QAction* CsvExport = nullptr;
    QAction* PdfExport = nullptr;

    // 0: the window shows no areas; 4: ha display; 2: ar display.
    void SetAreaDecimals(int n);
    int AreaDecimals() const { return m_areaDecimals; }

    void ShowSumGrid(bool show);
    bool SumGridShown() const;

    // Sets the changed mark and tells the main window whether to enable its save command.
    void ReportChange(bool changed);
    bool Changed() const { return m_changed; }

    // Fills the grids again; the base only repeats the layout of the sum grid.
    virtual void Refill();

    // Enables "Spalten einstellen" and attaches the column dialog that it opens; an empty function
    // disables the item again.
    void SetColumnDialog(std::function<void()> openDialog);
    // The usual case: "Spalten einstellen" opens "Spalten Konfiguration" on the presets of `section` for
    // the window's column map (one signed grid position per name, kept by the window); apply runs after OK.
    void SetColumnDialog(const QString& section, const QStringList& names, std::vector<int>* map,
                         std::function<void()> apply);

    // The window's table: main grid columns with a width above 0, and the sum rows while they are shown.
    TableData tableData() const;
    static TableData tableFromGrid(const TExCustomStringgrid& grid, const TExCustomStringgrid* sums);

    bool exportCsv(const QString& file, QString* error = nullptr) const;
    bool exportPdf(const QString& file, QString* error = nullptr) const;

    // MdiChild
    void printDocument(bool preview) override;
    void closeDocument() override;
    bool hasUnsavedChanges() const override { return m_changed; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;
    void LayoutSumGrid();

private:
    void areaToggle();
    void mainScrolled(int value);
    void scrollBarMoved(int column);
    void updateSumSpacer();

    QWidget* m_sumRow = nullptr;    // the sum grid and a spacer as wide as the main grid's vertical scroll bar
    QWidget* m_sumSpacer = nullptr;
    int m_areaDecimals = 0;
    bool m_changed = false;
    bool m_syncing = false;
    std::function<void()> m_columnDialog;
};

} // namespace kw
