#pragma once
// State of the combined year/item choice TKombiAuswahl without its widgets: the year list with its
// selection, the item list with its ticks, and the rules of rebuilding, ticking and confirming.
// With a fixed item list the items never change; without one they are the crops grown in the chosen
// years, rebuilt whenever the year choice changes, and the ticks of items that stay are kept.

#include <QList>
#include <QString>
#include <QStringList>

namespace kw {

class tGesamt_Schlagdaten;

// The crops (AnbauFrucht, trimmed, empty ones left out) of every field of the given years, sorted, each once.
QStringList CropsOfYears(const tGesamt_Schlagdaten& store, const QStringList& years);

class KombiAuswahlModel {
public:
    struct Item {
        QString Text;
        bool Ticked = false;
    };

    // fixedItems: null for the rebuilt crop list.
    void Setup(const QStringList& years, const QStringList* fixedItems, bool itemsMulti, bool yearsMulti,
               const QString& itemCaption);

    const QStringList& Years() const { return years_; }
    bool YearsMulti() const { return yearsMulti_; }
    bool ItemsMulti() const { return itemsMulti_; }
    bool RebuildMode() const { return rebuild_; }
    const QString& ItemCaption() const { return itemCaption_; }
    // "Zeitraum" when several years may be chosen, else "Erntejahr".
    QString YearCaption() const;

    void SetYearSelected(int index, bool on);
    bool YearSelected(int index) const;
    QStringList SelectedYears() const;
    // The years whose crops make the item list: the selected ones, or the current year in single mode.
    void SetCurrentYear(int index) { currentYear_ = index; }
    int CurrentYear() const { return currentYear_; }
    QStringList ItemSourceYears() const;

    // Replaces the items by newItems: items that are gone are removed, new names appended, ticks kept.
    void Rebuild(const QStringList& newItems);
    const QList<Item>& Items() const { return items_; }
    // Ticking in single mode unticks every other item.
    void SetTicked(int index, bool on);
    void Toggle(int index);
    void TickAll();
    QStringList TickedItems() const;
    bool AllTicked() const;

    // Text of the refusal on OK without a ticked item; empty when OK may close the dialog.
    QString OkRefusal() const;
    static QString NoYearsText();

private:
    QStringList years_;
    QList<bool> yearSelected_;
    int currentYear_ = -1;
    QList<Item> items_;
    bool itemsMulti_ = true;
    bool yearsMulti_ = true;
    bool rebuild_ = true;
    QString itemCaption_;
};

} // namespace kw
