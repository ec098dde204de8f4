#pragma once
// TSchlageingabe: the field card, an MDI child that keeps the record of one field in one harvest year.
// It shows the header data (note, crops, previous crops, soil analysis) and the grid of operations of a
// working copy; the operation dialogs are opened from the rows, and "Speichern" writes the copy back into
// the store. The numbers and the edits of the rows live in FieldCardModel (core); this window shows them.
//
// Grid row r (r >= 1) shows record r - 1 of the working copy; row 0 holds the column names.

#include "gui/shell/mdi_child.h"

#include "core/fieldcard/field_card_model.h"

#include <QPointer>
#include <memory>
#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace kw {

class tGesamt_Schlagdaten;
class TExStringgrid;
class THaupt;
class TSchlagQuickBar;
struct TGridDrawState;

class TSchlageingabe : public MdiChild {
    Q_OBJECT
public:
    explicit TSchlageingabe(tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    ~TSchlageingabe() override;

    // Loads the field into the window: working copy, caption, header boxes, grid.
    void SetSchlag(TSchlag5& field, bool chronologisch);
    // Writes the working copy back and saves the year; false when the year files could not be written.
    bool Save();

    // ---- commands of the main window ------------------------------------------------------------------
    void printDocument(bool preview) override;
    bool saveDocument() override { return Save(); }
    void copySelection() override;
    void cutSelection() override;
    void pasteClipboard() override;
    bool hasUnsavedChanges() const override;
    bool canCopy() const override;
    bool canPaste() const override;

    // ---- the card's own commands (menu, keys, tests) ---------------------------------------------------
    // Double click or Enter on a grid row; pos is where a pop-up menu appears (order by date, new row).
    void activateRow(int gridRow, const QPoint& pos = QPoint());
    // Opens the dialog of `kind` for the pass at model row start (a new row: a new pass).
    void openPass(int start, int kind, bool freshInserted = false);
    void insertRowCommand();
    void deleteRowCommand();
    void insertNoteCommand(const QString& firstText = QString());
    void setChronologisch(bool on);
    void configureColumns();
    void editSoilAnalysis();
    void editHumus();
    void selectGridRow(int gridRow);

    FieldCardModel& model() const { return *m_model; }
    TExStringgrid* grid() const { return m_grid; }
    QComboBox* cropBox() const { return m_crop; }
    QComboBox* varietyBox() const { return m_variety; }
    QComboBox* catchCropBox() const { return m_catchCrop; }
    QComboBox* previousCropBox() const { return m_vorfrucht; }
    QComboBox* prePreviousCropBox() const { return m_vorVorfrucht; }
    QComboBox* previousCatchCropBox() const { return m_vorZwFrucht; }
    QLineEdit* noteEdit() const { return m_memo; }
    QLineEdit* noteRowEditor() const { return m_noteEditor; }
    QWidget* previousCropBar() const { return m_vorfruchtBar; }
    TSchlagQuickBar* quickBar() const { return m_quick; }
    QLabel* headerLabel1() const { return m_line1; }
    QLabel* headerLabel2() const { return m_line2; }
    QMenu* contextMenu() const { return m_menu; }
    // Shown logical columns in display order and the widths of the ten logical columns.
    const std::vector<int>& shownColumns() const { return m_cols; }
    const std::vector<int>& columnMap() const { return m_map; }
    std::vector<int> columnWidths() const;
    // Pass key whose rows are highlighted.
    double selectedGruppe() const { return m_selGruppe; }
    // Re-reads the rows from the model.
    void Refill();

    // Settings section of the window and of the named column configurations.
    static QString settingsSection() { return QStringLiteral("Schlageingabe"); }
    static QString columnSection() { return QStringLiteral("ColumnSettings"); }

protected:
    void closeEvent(QCloseEvent* ev) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void buildUi();
    void buildMenu();
    void loadColumns();
    void saveColumns() const;
    void applyColumns();
    void fitColumns(); // narrows the extras column while the sums would not fit
    void fillHeader();
    void headerToWork();
    void updateHeaderLines();
    void fillCropLists();
    void fillVarieties();
    void setChanged(bool on);
    void updateCopyState();
    void drawCell(int col, int row, QPainter& p, const QRect& rect, const TGridDrawState& st);
    void drawSpannedRow(int modelRow, QPainter& p, const QRect& rect, const QColor& bg);
    void onCellSelected(int row);
    void onGridClicked(int col, int row);
    bool gridKey(QKeyEvent* e);
    int currentModelRow() const;
    std::vector<int> selectedModelRows() const;
    void editNote(int modelRow, const QString& start = QString());
    void finishNoteEdit();
    void openQuickBar(int modelRow, const QString& first);
    bool runDialog(int kind, TArbeiten& lines);
    void moveCurrent(int step);
    void selectModelRow(int modelRow);

    tGesamt_Schlagdaten* m_store;
    TSchlag5* m_field = nullptr;
    std::unique_ptr<FieldCardModel> m_model;
    std::vector<FieldCardRowView> m_views;
    std::vector<int> m_map;    // signed positions of the ten logical columns
    std::vector<int> m_widths; // widths of the ten logical columns
    std::vector<int> m_cols;   // shown logical columns in grid order
    std::set<double> m_folded; // harvest passes whose further records are folded away
    double m_selGruppe = -1;
    bool m_changedReported = false;
    bool m_filling = false;
    int m_noteRow = -1;

    TExStringgrid* m_grid = nullptr;
    QLabel* m_line1 = nullptr;
    QLabel* m_line2 = nullptr;
    QPushButton* m_buButton = nullptr;
    QPushButton* m_humusButton = nullptr;
    QLineEdit* m_memo = nullptr;
    QComboBox* m_crop = nullptr;
    QComboBox* m_variety = nullptr;
    QComboBox* m_catchCrop = nullptr;
    QWidget* m_vorfruchtBar = nullptr;
    QComboBox* m_vorfrucht = nullptr;
    QComboBox* m_vorVorfrucht = nullptr;
    QComboBox* m_vorZwFrucht = nullptr;
    QLineEdit* m_noteEditor = nullptr;
    TSchlagQuickBar* m_quick = nullptr;
    QMenu* m_menu = nullptr;
};

// Opens the field card of a field in the main window, or brings an open one forward. Returns the card.
TSchlageingabe* openSchlageingabe(THaupt& haupt, TSchlag5& field);
// Registers the field card as the main window's field window "fieldcard".
void registerFieldCardWindow();

} // namespace kw
