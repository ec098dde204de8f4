#pragma once
// TAuswertung ("Deckungsbeitrag"): the contribution margin of a field, of crops, of a variety or of the farm
// as a grid per hectare, per dt and in total, with breakdowns and the printout TFrDBReport. The window
// computes once when it is set up; it keeps its own snapshots, never pointers into the store.

#include "core/evaluation/db_auswertung.h"
#include "core/evaluation/db_tabelle.h"
#include "gui/shell/mdi_child.h"

class QAction;
class QMenu;

namespace kw {

class TExStringgrid;
class TSchlag5;
class tGesamt_Schlagdaten;
class TAuswertungSub;

class TAuswertung : public MdiChild {
    Q_OBJECT
public:
    explicit TAuswertung(const tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    ~TAuswertung() override;

    void ShowEinzelschlag(const TSchlag5& field);
    // False (nothing computed) where the window should not open.
    bool SetData(int kind, const QString& variety, const QStringList& crops, const QStringList& years);
    void FillStringgrid();

    const DBAuswertung& Auswertung() const { return m_a; }
    const DBAnzeigeOptionen& Anzeige() const { return m_opt; }
    // What a click on a grid cell does (column 0 of the plant-protection row, or the last column).
    void CellClicked(int col, int row);
    // Test hook: how a breakdown is shown (default: modally).
    static void setSubRunner(std::function<void(TAuswertungSub&)> run);

    void printDocument(bool preview) override;

    TExStringgrid* Grid = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PFSDetail = nullptr;
    QAction* MASDetail = nullptr;
    QAction* ERNDetail = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    const tGesamt_Schlagdaten* m_store;
    DBAuswertung m_a;
    DBAnzeigeOptionen m_opt;
};

} // namespace kw
