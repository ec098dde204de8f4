/*
 * Builds the selection dialog's widgets and keeps them in step with KombiAuswahlModel, which holds
 * the selected years, the current year and the ticked items. Setup fills the model first and then
 * copies it into the year list. In rebuild mode the item list is recomputed from the store through
 * ItemsForYears when the year choice changes, when the year list loses focus or when it is
 * clicked. Item clicks go to the model, and showItems then redraws the ticks from it. The
 * m_filling flag keeps the signals fired while the widgets are being filled from writing back into
 * the model.
 */
#include "gui/evaluation/kombi_auswahl.h"

#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

// The year list gets an event filter so that leaving it by focus can rebuild the items. The item
// list allows one selected row, and the ticks carry the actual choice.
TKombiAuswahl::TKombiAuswahl(const tGesamt_Schlagdaten* store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Auswahl"));
    auto* top = new QVBoxLayout(this);
    m_groupRow = new QHBoxLayout;
    top->addLayout(m_groupRow);

    YearBox = new QGroupBox(QStringLiteral("Zeitraum"), this);
    auto* yl = new QVBoxLayout(YearBox);
    YearList = new QListWidget(YearBox);
    YearList->setObjectName(QStringLiteral("YearList"));
    YearList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    YearList->installEventFilter(this);
    yl->addWidget(YearList);
    YearBox->setMaximumWidth(160);
    m_groupRow->addWidget(YearBox);

    ItemBox = new QGroupBox(this);
    auto* il = new QVBoxLayout(ItemBox);
    ItemList = new QListWidget(ItemBox);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->setSelectionMode(QAbstractItemView::SingleSelection);
    il->addWidget(ItemList);
    AlleButton = new QPushButton(QStringLiteral("Alle"), ItemBox);
    il->addWidget(AlleButton);
    m_groupRow->addWidget(ItemBox, 1);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    top->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, &TKombiAuswahl::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TKombiAuswahl::reject);
    connect(YearList, &QListWidget::itemSelectionChanged, this, &TKombiAuswahl::yearSelectionChanged);
    connect(YearList, &QListWidget::itemClicked, this, [this] { yearsLeftOrClicked(); });
    connect(ItemList, &QListWidget::itemClicked, this, &TKombiAuswahl::itemClicked);
    connect(ItemList, &QListWidget::itemDoubleClicked, this, &TKombiAuswahl::itemDoubleClicked);
    connect(AlleButton, &QPushButton::clicked, this, &TKombiAuswahl::alleClicked);
    resize(420, 320);
}

TKombiAuswahl::~TKombiAuswahl() = default;

void TKombiAuswahl::Setup(const QStringList& years, const QStringList* items, bool itemsMulti, bool yearsMulti,
                          const QString& itemCaption)
{
    // m_refused is reset so that a dialog set up again can refuse again. m_filling is raised
    // before the year list is filled, so yearSelectionChanged ignores the selection signals caused
    // by clear, addItems and setSelected.
    m_refused = false;
    m_model.Setup(years, items, itemsMulti, yearsMulti, itemCaption);
    m_filling = true;
    YearBox->setTitle(m_model.YearCaption());
    YearList->setSelectionMode(yearsMulti ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
    YearList->clear();
    YearList->addItems(years);
    for (int i = 0; i < years.size(); ++i)
        YearList->item(i)->setSelected(m_model.YearSelected(i));
    // NoUpdate makes the model's current year the current row without changing the selection just
    // copied from the model.
    if (m_model.CurrentYear() >= 0)
        YearList->setCurrentRow(m_model.CurrentYear(), QItemSelectionModel::NoUpdate);
    ItemBox->setTitle(itemCaption);
    AlleButton->setVisible(itemsMulti);
    m_filling = false;
    // With m_filling lowered again, rebuild mode fetches the items for the chosen years, while a
    // fixed list is only shown.
    if (m_model.RebuildMode())
        rebuildItems();
    else
        showItems();
}

void TKombiAuswahl::GetSelection(QStringList& yearsOut, QStringList& itemsOut) const
{
    yearsOut = m_model.SelectedYears();
    itemsOut = m_model.TickedItems();
}

int TKombiAuswahl::exec()
{
    // In rebuild mode with no year selected there is nothing to list: the dialog is not shown, and
    // the result is Rejected as if cancelled.
    if (m_model.RebuildMode() && m_model.SelectedYears().isEmpty()) {
        showUserMessage(MessageKind::Information, KombiAuswahlModel::NoYearsText());
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TKombiAuswahl::accept()
{
    // An empty refusal text from the model allows OK. Otherwise the message is shown and the
    // dialog stays open.
    const QString refusal = m_model.OkRefusal();
    if (!refusal.isEmpty()) {
        showUserMessage(MessageKind::Error, refusal);
        return;
    }
    QDialog::accept();
}

QStringList TKombiAuswahl::ItemsForYears(const QStringList& years) const
{
    // Without a store the default item list is empty.
    return m_store ? CropsOfYears(*m_store, years) : QStringList();
}

bool TKombiAuswahl::eventFilter(QObject* watched, QEvent* ev)
{
    // The event is not swallowed here; the base filter decides, so the list still handles its own
    // focus change.
    if (watched == YearList && ev->type() == QEvent::FocusOut)
        yearsLeftOrClicked();
    return QDialog::eventFilter(watched, ev);
}

void TKombiAuswahl::yearSelectionChanged()
{
    if (m_filling)
        return;
    // Each row's selection is copied into the model. The current row becomes the current year only
    // if it is itself selected.
    for (int i = 0; i < YearList->count(); ++i)
        m_model.SetYearSelected(i, YearList->item(i)->isSelected());
    if (YearList->currentRow() >= 0 && YearList->currentItem()->isSelected())
        m_model.SetCurrentYear(YearList->currentRow());
    // Only a non-empty choice rebuilds here. An empty one is handled when the list is left or
    // clicked, where it ends the dialog.
    if (m_model.RebuildMode() && !m_model.SelectedYears().isEmpty())
        rebuildItems();
}

void TKombiAuswahl::yearsLeftOrClicked()
{
    // m_refused and isVisible keep the refusal from repeating, for example on a focus-out that
    // follows reject, and keep a hidden dialog from rebuilding.
    if (m_filling || m_refused || !m_model.RebuildMode() || !isVisible())
        return;
    if (m_model.SelectedYears().isEmpty()) {
        m_refused = true;
        showUserMessage(MessageKind::Information, KombiAuswahlModel::NoYearsText());
        reject();
        return;
    }
    rebuildItems();
}

void TKombiAuswahl::rebuildItems()
{
    // The model names the years whose items are wanted, a subclass may answer through
    // ItemsForYears, and Rebuild takes the new names before they are drawn.
    m_model.Rebuild(ItemsForYears(m_model.ItemSourceYears()));
    showItems();
}

void TKombiAuswahl::showItems()
{
    m_filling = true;
    const auto& items = m_model.Items();
    // Rows are recreated only when the count changes; otherwise the existing rows are just
    // relabelled and re-ticked.
    if (ItemList->count() != items.size()) {
        ItemList->clear();
        for (const auto& it : items) {
            auto* li = new QListWidgetItem(it.Text, ItemList);
            li->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        QListWidgetItem* li = ItemList->item(i);
        li->setText(items[i].Text);
        li->setData(Qt::CheckStateRole, items[i].Ticked ? Qt::Checked : Qt::Unchecked);
    }
    // The list is as wide as its longest name (with check box and scroll bar): a crop name is never cut.
    const int widest = ItemList->count() > 0 ? ItemList->sizeHintForColumn(0) : 0;
    // Example: a widest text of 150, a frame of 1 and a scroll bar of 17 give 150 + 2 + 17 + 8 =
    // 177 pixels. The minimum only grows, so a shorter list later keeps the width. The dialog is
    // widened only when it is narrower than its new size hint.
    const int need = widest + 2 * ItemList->frameWidth() + ItemList->verticalScrollBar()->sizeHint().width() + 8;
    if (ItemList->minimumWidth() < need) {
        ItemList->setMinimumWidth(need);
        if (width() < sizeHint().width())
            resize(sizeHint().width(), height());
    }
    m_filling = false;
}

void TKombiAuswahl::itemClicked(QListWidgetItem* item)
{
    // A single click flips that row's tick in the model, and the redraw shows it.
    m_model.Toggle(ItemList->row(item));
    showItems();
}

void TKombiAuswahl::itemDoubleClicked(QListWidgetItem* item)
{
    // The two clicks of the double click toggled the item twice; a double click means "this one".
    m_model.SetTicked(ItemList->row(item), true);
    // accept still asks the model, so a refused choice keeps the dialog open even after a double
    // click.
    showItems();
    accept();
}

void TKombiAuswahl::alleClicked()
{
    // Every item is ticked in the model first, so the redraw shows all ticks.
    m_model.TickAll();
    showItems();
    ItemList->selectAll();
}

} // namespace kw
