#pragma once
// The expected-yield window (TErwartungErnte): one page per year before the harvest year with the harvests
// taken into the average, their sums, and a summary of the averages used.

#include "core/fertiliser/ertragserwartung.h"

#include <QDialog>

class QLabel;
class QTabWidget;

namespace kw {

class TExStringgrid;

class TErwartungErnteFenster : public QDialog {
    Q_OBJECT
public:
    explicit TErwartungErnteFenster(QWidget* parent = nullptr);
    // Computes the expected yield of the crop for the year and fills the window; returns the result.
    double Berechne(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const QString& crop, int year);
    const TErwartungErnte& Ergebnis() const { return m_e; }
    QTabWidget* Seiten() const { return m_tabs; }
    TExStringgrid* Summen() const { return m_summen; }
    QLabel* Durchschnitt() const { return m_result; }
    TExStringgrid* Jahresgrid(int k) const { return m_grids[k]; }

private:
    void fill();
    TErwartungErnte m_e;
    QTabWidget* m_tabs = nullptr;
    TExStringgrid* m_grids[TErwartungErnte::Jahre] = {};
    QLabel* m_sums[TErwartungErnte::Jahre] = {};
    TExStringgrid* m_summen = nullptr;
    QLabel* m_result = nullptr;
};

} // namespace kw
