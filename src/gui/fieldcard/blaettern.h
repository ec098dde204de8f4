#pragma once
// TBlaettern: leafing read-only through the operations of the fields, field by field (Page Up / Page
// Down) and year by year ("+" / "-"), in the rows and columns of the field card. What is shown and how
// it leafs is the core BrowseModel; this window draws it, keeps its own column positions and prints.

#include "core/fieldcard/browse_model.h"
#include "gui/shell/mdi_child.h"

#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QTableWidget;
class QToolButton;

namespace kw {

class THaupt;
class tGesamt_Schlagdaten;

class TBlaettern : public MdiChild {
    Q_OBJECT
public:
    TBlaettern(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TBlaettern() override;

    void SetData(const TSchlag5& field);
    BrowseModel& model() { return m_model; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* headerPanel() const { return m_header; }
    QMenu* popupMenu() const { return m_menu; }

    // The ten column positions (1-based, 0 or less hidden) and widths in use.
    const std::vector<int>& positions() const { return m_positions; }
    const std::vector<int>& widths() const { return m_widths; }
    void applyPositions(const std::vector<int>& positions);

    void printDocument(bool preview) override;
    // Built-in positions and widths of the browse columns.
    static std::vector<int> defaultPositions();
    static std::vector<int> defaultWidths();

    // Leafing, as the keys and buttons do.
    void pageDown();
    void pageUp();
    void yearForward();
    void yearBack();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void refresh();
    void fillHeader();
    void configureColumns();

    tGesamt_Schlagdaten& m_store;
    BrowseModel m_model;
    QLabel* m_header = nullptr;
    QTableWidget* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<int> m_positions;
    std::vector<int> m_widths;
};

void registerBlaettern();

} // namespace kw
