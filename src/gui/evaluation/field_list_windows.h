#pragma once
// The read-only overviews of the "Auswertung" menu: seed reproduction (TNachbau), the harvest list
// (TErntepositionen, chosen with TKombiAuswahl2) and the plant protection overview (TPFSMassnahmenGesamt).
// Their rows come from core (field_lists.h); these windows show them on the grid window base.

#include "core/evaluation/field_lists.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/shell/grid_basis.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QRadioButton;

namespace kw {

class tGesamt_Schlagdaten;

// TKombiAuswahl with the harvested parts "Hauptpflanze" (ticked), "Restpflanze" and "Prämie".
class TKombiAuswahl2 : public TKombiAuswahl {
    Q_OBJECT
public:
    explicit TKombiAuswahl2(const tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    void GetSelection(QStringList& years, QStringList& crops, bool& premium, bool& residue, bool& main) const;

    QCheckBox* Hauptpflanze = nullptr;
    QCheckBox* Restpflanze = nullptr;
    QCheckBox* Praemie = nullptr;

protected:
    QStringList ItemsForYears(const QStringList& years) const override;
};

class TNachbau : public TGridBasis {
    Q_OBJECT
public:
    explicit TNachbau(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TNachbau() override;
    void SetData(const QStringList& years, const QStringList& crops);
    const NachbauResult& result() const { return m_result; }
    void Refill() override;
    // A click on "[+]": the sowings of the row.
    void showBreakdown(int row);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    tGesamt_Schlagdaten& m_store;
    NachbauResult m_result;
};

class TErntepositionen : public TGridBasis {
    Q_OBJECT
public:
    explicit TErntepositionen(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TErntepositionen() override;
    void SetData(const QStringList& years, const QStringList& crops, bool premium, bool residue, bool main);
    const ErnteResult& result() const { return m_result; }
    void Refill() override;
    // Rebuilds the rows (on every activation: changes made elsewhere show).
    void Recompute();

protected:
    bool event(QEvent* e) override;

private:
    tGesamt_Schlagdaten& m_store;
    QStringList m_years, m_crops;
    int m_parts = hpHaupt;
    ErnteResult m_result;
};

class TPFSMassnahmenGesamt : public TGridBasis {
    Q_OBJECT
public:
    explicit TPFSMassnahmenGesamt(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    void YearMode();
    void PeriodMode();
    const PsmResult& result() const { return m_result; }
    // "Export": the plant protection record of the year or period shown, as its CSV file.
    bool exportTo(const QString& file, QString* error = nullptr) const;

    QRadioButton* JahrRadio = nullptr;
    QRadioButton* ZeitraumRadio = nullptr;
    QComboBox* JahrBox = nullptr;
    QDateTimeEdit* Von = nullptr;
    QDateTimeEdit* Bis = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* ExportButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill();
    void exportClicked();

    tGesamt_Schlagdaten& m_store;
    PsmResult m_result;
    bool m_shownOnce = false;
    bool m_periodShown = false;
};

void registerFieldListWindows();

} // namespace kw
