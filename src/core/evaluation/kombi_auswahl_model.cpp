/*
 * Holds the state of a combined year/item choice without widgets. Setup fills the year list and
 * preselects the last year. In rebuild mode the caller feeds ItemSourceYears into CropsOfYears and
 * passes the result to Rebuild, which keeps the ticks of items that stay. SetYearSelected and
 * SetTicked enforce exclusivity in single mode. OkRefusal says whether OK may close the dialog.
 */
#include "core/evaluation/kombi_auswahl_model.h"

#include "core/store/multi_year_store.h"

#include <QSet>

namespace kw {

// Years that do not parse as numbers, or that the store lacks, are skipped. Duplicates are
// compared after trimming and are case-sensitive, so "Weizen" and "WEIZEN" both appear.
QStringList CropsOfYears(const tGesamt_Schlagdaten& store, const QStringList& years)
{
    QSet<QString> seen;
    QStringList out;
    for (const QString& y : years) {
        bool ok = false;
        const int year = y.trimmed().toInt(&ok);
        const TOSchlaege* s = ok ? store.GetYear(year) : nullptr;
        if (!s)
            continue;
        for (const auto& f : *s) {
            const QString crop = f->AnbauFrucht().trimmed();
            if (!crop.isEmpty() && !seen.contains(crop)) {
                seen.insert(crop);
                out << crop;
            }
        }
    }
    out.sort();
    return out;
}

void KombiAuswahlModel::Setup(const QStringList& years, const QStringList* fixedItems, bool itemsMulti,
                              bool yearsMulti, const QString& itemCaption)
{
    years_ = years;
    yearSelected_ = QList<bool>(years.size(), false);
    itemsMulti_ = itemsMulti;
    yearsMulti_ = yearsMulti;
    itemCaption_ = itemCaption;
    // In rebuild mode the item list starts empty and stays so until Rebuild is called.
    rebuild_ = fixedItems == nullptr;
    items_.clear();
    if (fixedItems)
        for (const QString& t : *fixedItems)
            items_.append(Item{t, false});
    // The last year becomes current and selected. With no years the current index is -1 and
    // nothing is selected.
    currentYear_ = years.isEmpty() ? -1 : int(years.size()) - 1;
    if (currentYear_ >= 0)
        yearSelected_[currentYear_] = true;
}

QString KombiAuswahlModel::YearCaption() const
{
    return yearsMulti_ ? QStringLiteral("Zeitraum") : QStringLiteral("Erntejahr");
}

void KombiAuswahlModel::SetYearSelected(int index, bool on)
{
    if (index < 0 || index >= yearSelected_.size())
        return;
    // In single mode every other year is cleared before this one is set. Deselecting a year leaves
    // currentYear_ unchanged.
    if (on && !yearsMulti_)
        for (auto& s : yearSelected_)
            s = false;
    yearSelected_[index] = on;
    if (on)
        currentYear_ = index;
}

bool KombiAuswahlModel::YearSelected(int index) const
{
    return index >= 0 && index < yearSelected_.size() && yearSelected_[index];
}

QStringList KombiAuswahlModel::SelectedYears() const
{
    QStringList out;
    for (int i = 0; i < years_.size(); ++i)
        if (yearSelected_[i])
            out << years_[i];
    return out;
}

QStringList KombiAuswahlModel::ItemSourceYears() const
{
    if (yearsMulti_)
        return SelectedYears();
    // In single mode the current year is used only while it is selected; otherwise the choice
    // falls back to all selected years.
    if (currentYear_ >= 0 && currentYear_ < years_.size() && yearSelected_[currentYear_])
        return {years_[currentYear_]};
    return SelectedYears();
}

// Surviving items keep their old order and ticks, and new names follow in newItems order. Items [A
// ticked, B] with newItems [C, A] become [A ticked, C].
void KombiAuswahlModel::Rebuild(const QStringList& newItems)
{
    QList<Item> kept;
    for (const Item& it : items_)
        if (newItems.contains(it.Text))
            kept.append(it);
    for (const QString& t : newItems) {
        bool present = false;
        for (const Item& it : kept)
            present = present || it.Text == t;
        if (!present)
            kept.append(Item{t, false});
    }
    items_ = kept;
}

void KombiAuswahlModel::SetTicked(int index, bool on)
{
    if (index < 0 || index >= items_.size())
        return;
    // Only ticking clears the others; unticking in single mode touches just this item.
    if (on && !itemsMulti_)
        for (Item& it : items_)
            it.Ticked = false;
    items_[index].Ticked = on;
}

void KombiAuswahlModel::Toggle(int index)
{
    if (index >= 0 && index < items_.size())
        SetTicked(index, !items_[index].Ticked);
}

void KombiAuswahlModel::TickAll()
{
    // In single mode TickAll does nothing, so at most one item stays ticked.
    if (!itemsMulti_)
        return;
    for (Item& it : items_)
        it.Ticked = true;
}

QStringList KombiAuswahlModel::TickedItems() const
{
    QStringList out;
    for (const Item& it : items_)
        if (it.Ticked)
            out << it.Text;
    return out;
}

bool KombiAuswahlModel::AllTicked() const
{
    // An empty list counts as not all ticked.
    if (items_.isEmpty())
        return false;
    for (const Item& it : items_)
        if (!it.Ticked)
            return false;
    return true;
}

QString KombiAuswahlModel::OkRefusal() const
{
    for (const Item& it : items_)
        if (it.Ticked)
            return {};
    // The caption is placed into the message, e.g. "Zu Frucht wurde kein Element ausgewählt."
    return QStringLiteral("Zu ") + itemCaption_ + QStringLiteral(" wurde kein Element ausgewählt.");
}

QString KombiAuswahlModel::NoYearsText()
{
    return QStringLiteral("Es sind keine auswertbaren Erntejahre vorhanden");
}

} // namespace kw
