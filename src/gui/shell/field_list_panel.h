#pragma once
// The collapsible panel on the left of the main window: the list toggle, the list menu button "+", the
// year box NE_Jahr with "<" and ">", the field list SchlagGrid and, in selection mode, Panel_Sammel.
//
// Each data row of SchlagGrid holds its TSchlag5 (not owned) and a selection mark; the cells are painted
// from the field, so filling a year writes one text per row. Logical columns: 0 "Sys", 1 "Num", 2 "Name",
// 3 "Teil", 4 "Frucht", 5 "Sorte", 6 " ha"; ColumnMap places them on grid columns 1..7 (negative: hidden).

#include <QWidget>
#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kw {

class TExStringgrid;
class TNumEdit;
class TOSchlaege;
class TSchlag5;

class FieldListPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int LogicalColumns = 7;
    static constexpr int GridColumns = 9;
    static constexpr std::array<int, LogicalColumns> DefaultColumnMap{-1, 2, 3, 4, 5, 6, 7};
    static constexpr std::array<int, LogicalColumns> ColumnWidths{35, 35, 100, 20, 100, 100, 64};
    static const char* HeaderText(int logical);

    explicit FieldListPanel(QWidget* parent = nullptr);

    TExStringgrid* SchlagGrid() const { return m_grid; }
    QSpinBox* NE_Jahr() const { return m_jahr; }
    QToolButton* toggleButton() const { return m_toggle; }
    QToolButton* plusButton() const { return m_plus; }
    QToolButton* yearBackButton() const { return m_yearBack; }
    QToolButton* yearForwardButton() const { return m_yearForward; }
    QWidget* Panel_Sammel() const { return m_sammel; }
    QComboBox* CB_Frucht() const { return m_frucht; }
    TNumEdit* areaSumEdit() const { return m_sum; }
    TNumEdit* countEdit() const { return m_count; }
    QPushButton* alleButton() const { return m_alle; }
    QPushButton* abbrechenButton() const { return m_abbrechen; }
    QPushButton* startButton() const { return m_start; }

    // ---- contents ---------------------------------------------------------------------------------------
    // Refills the list in the year's order; parked fields only with showParked. nullptr: one empty row.
    void Fill(const TOSchlaege* year, bool showParked);
    void Clear();
    TSchlag5* fieldAt(int row) const;
    TSchlag5* currentField() const;
    int rowOf(const TSchlag5* field) const;
    int dataRowCount() const;                 // rows holding a field

    // ---- columns and modes ------------------------------------------------------------------------------
    std::array<int, LogicalColumns>& ColumnMap() { return m_columnMap; }
    void setColumnMap(const std::array<int, LogicalColumns>& map) { m_columnMap = map; }
    int areaDecimals() const { return m_areaDecimals; }
    void ApplyColumnWidths();                 // grid columns from ColumnMap and the selection flag
    void SetListMode(int mode);
    int listMode() const { return m_mode; }
    bool selectionMode() const { return m_mode == 2; }
    // The logical column of a grid column: -1 when hidden, the column's own number when none stands there.
    int logicalColumn(int gridCol) const;
    int CompareRows(int gridCol, int rowA, int rowB) const;

    // ---- selection mode ---------------------------------------------------------------------------------
    void clickRow(int gridCol, int row, Qt::KeyboardModifiers mods); // a click on a data row
    void Alle();
    void chooseCrop(int index);
    void recomputeSum();
    double markedArea() const { return m_markedArea; }
    int markedCount() const { return m_markedCount; }
    std::vector<TSchlag5*> markedFields() const;
    int AnchorRow = 1;

Q_SIGNALS:
    void toggleClicked();
    void plusClicked();
    void yearStep(int delta);
    void yearEntered();
    void rowActivated(int row, bool byEnter);        // double click or Enter on a row
    void fieldMenuRequested(int row, const QPoint& globalPos);
    void rowClicked(int row);
    void startClicked();
    void abbrechenClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void paintCell(int col, int row, class QPainter& p, const QRect& rect, bool selected);
    QString cellText(const TSchlag5& f, int logical) const;
    void fillCropBox();

    TExStringgrid* m_grid = nullptr;
    QToolButton* m_toggle = nullptr;
    QToolButton* m_plus = nullptr;
    QToolButton* m_yearBack = nullptr;
    QToolButton* m_yearForward = nullptr;
    QSpinBox* m_jahr = nullptr;
    QWidget* m_listArea = nullptr;
    QWidget* m_sammel = nullptr;
    QComboBox* m_frucht = nullptr;
    TNumEdit* m_sum = nullptr;
    TNumEdit* m_count = nullptr;
    QPushButton* m_alle = nullptr;
    QPushButton* m_abbrechen = nullptr;
    QPushButton* m_start = nullptr;
    std::array<int, LogicalColumns> m_columnMap = DefaultColumnMap;
    int m_areaDecimals = 2;
    int m_mode = 0;
    double m_markedArea = 0;
    int m_markedCount = 0;
    bool m_fillingCrops = false;
};

} // namespace kw
