#pragma once
// TKombiAuswahl ("Auswahl"): harvest years on the left, ticked items on the right (crops of the chosen years
// unless a fixed item list is given). Shown modally; GetSelection gives the chosen years and the ticked items
// in list order. The rules live in KombiAuswahlModel; a derived dialog adds its own group to GroupRow and may
// supply other items through ItemsForYears.

#include "core/evaluation/kombi_auswahl_model.h"

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kw {

class tGesamt_Schlagdaten;

class TKombiAuswahl : public QDialog {
    Q_OBJECT
public:
    // store: where the crops of the chosen years come from (may be null with a fixed item list).
    explicit TKombiAuswahl(const tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    ~TKombiAuswahl() override;

    // items: null rebuilds the list from the store whenever the year choice changes.
    void Setup(const QStringList& years, const QStringList* items, bool itemsMulti, bool yearsMulti,
               const QString& itemCaption);
    void GetSelection(QStringList& yearsOut, QStringList& itemsOut) const;
    // Whether every item of the list is ticked (the crop list's "all crops").
    bool AllItemsChosen() const { return m_model.AllTicked(); }
    const KombiAuswahlModel& Model() const { return m_model; }

    // Without a year to choose from the dialog says so and ends with Cancel.
    int exec() override;
    void accept() override;

    QListWidget* YearList = nullptr;
    QListWidget* ItemList = nullptr;
    QPushButton* AlleButton = nullptr;
    QGroupBox* YearBox = nullptr;
    QGroupBox* ItemBox = nullptr;
    QDialogButtonBox* Buttons = nullptr;

protected:
    // The items for the chosen years in rebuild mode; by default the crops grown in them.
    virtual QStringList ItemsForYears(const QStringList& years) const;
    QHBoxLayout* GroupRow() const { return m_groupRow; }
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void yearSelectionChanged();
    void yearsLeftOrClicked();
    void itemClicked(QListWidgetItem* item);
    void itemDoubleClicked(QListWidgetItem* item);
    void alleClicked();
    void rebuildItems();
    void showItems();

    const tGesamt_Schlagdaten* m_store;
    KombiAuswahlModel m_model;
    QHBoxLayout* m_groupRow = nullptr;
    bool m_filling = false;
    bool m_refused = false;
};

} // namespace kw
