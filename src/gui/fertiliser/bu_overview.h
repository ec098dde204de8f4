#pragma once
// TBUOverview: the soil analysis values of fields in a grid, as an overview of one harvest year, as the
// bulk entry of a year's analyses, or as the history of one field over every stored year. The rows are
// copies (TBuWerte); in the bulk entry nothing reaches the fields before "Übernehmen".

#include "core/fertiliser/soil_rows.h"
#include "gui/shell/grid_basis.h"

#include <QPointer>

class QDateEdit;
class QPushButton;

namespace kw {

class THaupt;
class TNumEdit;
class tGesamt_Schlagdaten;
class TSchlag5;

class TBUOverview : public TGridBasis {
    Q_OBJECT
public:
    TBUOverview(tGesamt_Schlagdaten& store, THaupt* haupt, QWidget* parent = nullptr);
    ~TBUOverview() override;

    void ShowYear(int year, bool editable);
    void ShowHistory(const TSchlag5& field);
    void Refill() override;

    const std::vector<TBuWerte>& rows() const { return m_rows; }
    bool editable() const { return m_editable; }

    // Bulk entry.
    QDateEdit* DatumBox = nullptr;
    QPushButton* Uebernehmen = nullptr;
    QPushButton* Abbrechen = nullptr;
    QPushButton* AlleLoeschen = nullptr;
    TNumEdit* Editor = nullptr;
    QWidget* BottomPanel = nullptr;

    // Places the number field over a data cell of columns 3 to 12 (grid row from 2 on).
    void openEditor(int col, int row);
    // Stores the number field's value into its row; false (the field stays open) when it is refused.
    bool closeEditor();
    int editorCol() const { return m_editCol; }
    int editorRow() const { return m_editRow; }
    // "Übernehmen": false when the year could not be written (the window stays open).
    bool takeOver();
    void clearAll();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void moveEditor(int dCol, int dRow, bool wrap);

    tGesamt_Schlagdaten& m_store;
    QPointer<THaupt> m_haupt;
    std::vector<TBuWerte> m_rows;
    bool m_editable = false;
    int m_year = 0;
    int m_editCol = -1;
    int m_editRow = -1;
};

// Registers "bu_uebersicht" (year overview), "bu_sammeleingabe" (bulk entry) and "bu_verlauf" (history).
void registerSoilAnalysisWindows();

} // namespace kw
