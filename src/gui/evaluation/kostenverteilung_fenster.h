#pragma once
// TKostenverteilung ("Kostenverteilung"): a pie of the full costs by kind of work for a field, crops, a
// variety or the farm, with the printout TFrKVertReport. Computed once when it is set up.

#include "core/evaluation/kostenverteilung.h"
#include "gui/shell/mdi_child.h"

class QAction;
class QMenu;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace kw {

class TSchlag5;
class tGesamt_Schlagdaten;

class TKostenverteilung : public MdiChild {
    Q_OBJECT
public:
    explicit TKostenverteilung(const tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    // kind 1 field, 2 crops, 3 variety, 4 farm; false where there is nothing to show (no year, no crop).
    bool SetData(const TSchlag5* field, int kind, const QString& variety, const QStringList& years,
                 const QStringList& crops);
    const Kostenverteilung& Daten() const { return m_k; }
    void printDocument(bool preview) override;

    QChartView* ChartView = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* DreiD = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void draw();

    const tGesamt_Schlagdaten* m_store;
    Kostenverteilung m_k;
};

} // namespace kw
