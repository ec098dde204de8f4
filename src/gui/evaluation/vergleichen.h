#pragma once
// TVergleichen ("Vergleichen"): bars per hectare comparing crops, the varieties of a crop or fields, by costs
// and revenue or by contribution margin. The items are rebuilt from the store each time the window becomes
// active; the display mode is kept in "Einstellungen"/"Vergleichanzeige".

#include "core/evaluation/kostenverteilung.h"
#include "gui/shell/mdi_child.h"

#include <array>

class QAction;
class QMenu;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace kw {

class tGesamt_Schlagdaten;

class TVergleichen : public MdiChild {
    Q_OBJECT
public:
    explicit TVergleichen(const tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    ~TVergleichen() override;
    // kind 1 crops, 2 varieties of crops[0], 3 fields of crops[0]; false without years (or crop).
    bool SetData(int kind, const QStringList& years, const QStringList& crops);
    void SetModus(int modus);
    int Modus() const { return m_modus; }
    const Vergleich& Daten() const { return m_v; }
    // Rebuilds the items from the store and redraws (what activation does).
    void Neuaufbau();
    void printDocument(bool preview) override;

    QChartView* ChartView = nullptr;
    QMenu* PopupMenu = nullptr;
    std::array<QAction*, 4> ModusActions{};

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    void draw();

    const tGesamt_Schlagdaten* m_store;
    Vergleich m_v;
    int m_modus = 1;
    bool m_ready = false;
    bool m_hooked = false;
};

// The display mode kept in the settings (1 to 4, default 1).
int VergleichanzeigeLesen();
void VergleichanzeigeSchreiben(int modus);

} // namespace kw
