#pragma once
// The window in which the user edits the class-limit table (caption "Naehrstoffklassen", modal).

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace kw {

class TExStringgrid;
class TNumEdit;
class TNaehrstoffklassen;

class TNaehrstoffklassenFenster : public QDialog {
    Q_OBJECT
public:
    // The table is not owned; it is the program's one table unless a test passes its own.
    explicit TNaehrstoffklassenFenster(TNaehrstoffklassen& table, QWidget* parent = nullptr);

    static constexpr std::array<int, 7> kPages{2, 3, 4, 5, 7, 8, 9};
    int nutrient() const;
    void selectPage(int page);
    void FillGrid();
    void selectRow(int gridRow);              // loads the row into the controls

    // controls (tests drive them)
    TExStringgrid* grid() const { return m_grid; }
    QTabBar* tabs() const { return m_tabs; }
    QCheckBox* soilBox(int slot) const { return m_soil[std::size_t(slot)]; }
    QCheckBox* flachBox() const { return m_flach; }
    TNumEdit* limitEdit(int k) const { return m_limit[std::size_t(k)]; }
    TNumEdit* percentEdit(int k) const { return m_pct[std::size_t(k)]; }
    QLabel* lowerLabel(int k) const { return m_lower[std::size_t(k)]; } // k 0..3 = B, C, D, E
    QPushButton* addButton() const { return m_add; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* deleteButton() const { return m_delete; }

    void Hinzufuegen();
    void Aendern();
    void Loeschen();
    void limitLeft(int k);                    // leaving limit A (0), B (1) or C (2)

public Q_SLOTS:
    void reject() override;                  // Esc / "Abbrechen": reload from the file
    void accept() override;                  // "OK": close, asking about unsaved changes

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::array<double, 4> limits() const;
    std::array<int, 5> percentages() const;
    std::array<bool, 8> soils() const;
    double step() const;
    void updateLowerLabels();
    bool askSave();                          // false: Cancel

    TNaehrstoffklassen& m_table;
    QTabBar* m_tabs = nullptr;
    TExStringgrid* m_grid = nullptr;
    QLabel* m_unit = nullptr;
    std::array<QCheckBox*, 8> m_soil{};
    QCheckBox* m_flach = nullptr;
    std::array<TNumEdit*, 4> m_limit{};
    std::array<QLabel*, 4> m_lower{};
    std::array<TNumEdit*, 5> m_pct{};
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_closingAsked = false;
};

// Registers the window under the menu id "naehrstoffklassen" (shown modally).
void registerNaehrstoffklassenFenster();

} // namespace kw
