/*
 * A window for price supplements of one kind (Art): a grid of groups from TPreisnachtragModel,
 * where a click on a price or amount cell places a TNumEdit over that cell. The list column opens
 * TGeldnachSub for the single operations, and for fertiliser the content column opens
 * TInhaltsanpassung. Edits take the path editor, CommitEditors, model, setModified, FillGrid.
 * writeChanges builds the plan, shows it through runPreview and applies it through the model,
 * which refuses while a touched field is open for input. The column numbers depend on Art and have
 * to match the columns of PreisnachtragTable.
 */
#include "gui/management/preisnachtrag_window.h"
#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/management/management_common.h"
#include "gui/shell/haupt.h"
#include "report/grid_report.h"
#include "report/management_tables.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMdiArea>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

namespace {
// A value of 0 means no date and gives empty text; any other value goes through DoubleToDate and
// shows as day.month.year.
QString dateText(double d) { return d == 0 ? QString() : DoubleToDate(d).toString(QStringLiteral("dd.MM.yyyy")); }
} // namespace

TPreisnachtragBase::TPreisnachtragBase(tGesamt_Schlagdaten& store, PreisnachtragArt art, THaupt* haupt, QWidget* parent)
    : MdiChild(parent), m_store(store), m_haupt(haupt), m_model(std::make_unique<TPreisnachtragModel>(store, art))
{
    setWindowTitle(m_model->Caption());
    auto* lay = new QVBoxLayout(this);
    m_head = new QLabel(this);
    lay->addWidget(m_head);
    m_grid = new TExStringgrid(this);
    m_grid->SetFixedRows(1);
    // Two rows keep one data row below the fixed header even before data arrives; FillGrid keeps
    // this minimum.
    m_grid->SetRowCount(2);
    lay->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_ok->setEnabled(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    // The editors are children of the grid's viewport, so the rectangle from CellRect positions
    // them in the viewport's coordinates.
    m_priceEdit = new TNumEdit(m_grid->viewport());
    m_priceEdit->SetNumericType(ntCurrency);
    m_priceEdit->SetNachkomma(2);
    m_priceEdit->hide();
    m_amountEdit = new TNumEdit(m_grid->viewport());
    m_amountEdit->SetNachkomma(5);
    m_amountEdit->hide();
    connect(m_priceEdit, &QLineEdit::editingFinished, this, &TPreisnachtragBase::CommitEditors);
    connect(m_amountEdit, &QLineEdit::editingFinished, this, &TPreisnachtragBase::CommitEditors);
    // The clicked index row is passed as row + 1, the form CellClicked expects.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { CellClicked(i.column(), i.row() + 1); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (Uebernehmen())
            closeDocument();
    });
    // Clearing the flag first keeps closeEvent from asking to save the edits being discarded.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_model->SetModified(false);
        closeDocument();
    });
    resize(980, 480);
}

TPreisnachtragBase::~TPreisnachtragBase() = default;

// Columns by Art, for example fertiliser: amount 1, content 6, price 10, list 12. Maschinen has no
// amount column (-1), which no click can match.
int TPreisnachtragBase::PriceColumn() const
{
    switch (m_model->Art()) {
    case PreisnachtragArt::Maschinen: return 6;
    case PreisnachtragArt::Duenger: return 10;
    case PreisnachtragArt::Saatgut: return 11;
    default: return 9;
    }
}

int TPreisnachtragBase::AmountColumn() const
{
    if (m_model->Art() == PreisnachtragArt::Maschinen)
        return -1;
    return m_model->Art() == PreisnachtragArt::Saatgut ? 3 : 1;
}

int TPreisnachtragBase::ListColumn() const
{
    switch (m_model->Art()) {
    case PreisnachtragArt::Maschinen: return 8;
    case PreisnachtragArt::Duenger: return 12;
    case PreisnachtragArt::Saatgut: return 13;
    default: return 11;
    }
}

int TPreisnachtragBase::ContentColumn() const { return m_model->Art() == PreisnachtragArt::Duenger ? 6 : -1; }

// The header shows the year range when years are given and the date range otherwise. The model's
// messages are shown one by one before the grid is filled, and modified is cleared because loading
// is not an edit.
void TPreisnachtragBase::SetData(const QList<int>& years, double fromDate, double toDate)
{
    if (!years.isEmpty())
        m_head->setText(QStringLiteral("Zeitraum   vom  EJ %1   bis  EJ %2").arg(years.front()).arg(years.back()));
    else
        m_head->setText(QStringLiteral("Zeitraum   vom  %1   bis  %2").arg(dateText(fromDate), dateText(toDate)));
    m_model->SetData(years, fromDate, toDate);
    for (const QString& m : m_model->Messages())
        showUserMessage(MessageKind::Information, m);
    FillGrid();
    setModified(false);
}

void TPreisnachtragBase::FillGrid()
{
    fillGridFromTable(*m_grid, PreisnachtragTable(*m_model));
    if (m_grid->RowCount() < 2)
        m_grid->SetRowCount(2);
}

void TPreisnachtragBase::setModified(bool m)
{
    m_model->SetModified(m);
    m_ok->setEnabled(m);
    Q_EMIT unsavedChangesChanged(m);
}

// A row outside the groups (header or empty filler row) has no group and is ignored before
// anything else. Otherwise an open editor is committed first, so clicking another cell keeps the
// value just typed. Columns other than list, content, price and amount do nothing.
void TPreisnachtragBase::CellClicked(int col, int gridRow)
{
    const int group = gridRow - 1;
    tDatenSum* g = m_model->Group(group);
    if (!g)
        return;
    CommitEditors();
    if (col == ListColumn()) {
        openBreakdown(group);
        return;
    }
    if (col == ContentColumn()) {
        openContents(group);
        return;
    }
    TNumEdit* ed = col == PriceColumn() ? m_priceEdit : col == AmountColumn() ? m_amountEdit : nullptr;
    if (!ed)
        return;
    m_editGroup = group;
    // The price editor also takes the group's currency, so the edited value keeps its currency.
    if (ed == m_priceEdit) {
        ed->SetWaehrung(g->Waehrung);
        ed->SetWert(g->NeuerPreis);
    } else {
        ed->SetWert(g->Menge);
    }
    ed->setGeometry(m_grid->CellRect(col, gridRow));
    ed->show();
    ed->setFocus();
    ed->selectAll();
}

// m_editGroup is cleared first, so a second editingFinished arriving after this call finds no
// group and only hides the editors and refills.
void TPreisnachtragBase::CommitEditors()
{
    const int group = m_editGroup;
    m_editGroup = -1;
    if (tDatenSum* g = m_model->Group(group)) {
        if (m_priceEdit->isVisible()) {
            m_priceEdit->CommitText();
            const double before = g->NeuerPreis;
            const int cur = g->Waehrung;
            m_model->SetNeuerPreis(group, m_priceEdit->Wert(), m_priceEdit->Waehrung());
            // A price counts as changed when value or currency differ or the model already flags
            // PreisGeaendert; the flag passed on comes from the model, not a fixed true.
            if (g->NeuerPreis != before || g->Waehrung != cur || g->PreisGeaendert)
                setModified(m_model->Modified());
        }
        if (m_amountEdit->isVisible()) {
            m_amountEdit->CommitText();
            // Amounts are compared at five decimals, the editor's precision: 2.000001 and
            // 2.0000014 both round to 2.00000, so retyping that leaves the window unchanged.
            if (RoundTo(m_amountEdit->Wert(), 5) != RoundTo(g->Menge, 5)) {
                m_model->SetMenge(group, m_amountEdit->Wert());
                setModified(true);
            }
        }
    }
    m_priceEdit->hide();
    m_amountEdit->hide();
    FillGrid();
}

// An accepted dialog with no changed amounts (as when a Maschinen group is accepted) changes no
// data; the grid is still refilled.
void TPreisnachtragBase::openBreakdown(int group)
{
    TGeldnachSub dlg(*m_model, group, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (!dlg.Mengen().empty()) {
        m_model->SetEinzelmengen(group, dlg.Mengen());
        setModified(true);
    }
    FillGrid();
}

// Only an accepted dialog changes the nutrients; slots whose box is unchecked come back as 0 from
// Werte.
void TPreisnachtragBase::openContents(int group)
{
    TInhaltsanpassung dlg(m_model->Group(group)->Naehrstoffe, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_model->SetNaehrstoffe(group, dlg.Werte());
    setModified(true);
    FillGrid();
}

// The open editor is committed first so its value is part of the plan, and a store changed
// elsewhere stops before any preview. A plan with neither changes nor refusals counts as success
// and clears the flag. Each change row shows the field as name/part when part > 1 (field "Acker",
// part 2 gives "Acker/2") and both values with four decimals.
bool TPreisnachtragBase::writeChanges()
{
    CommitEditors();
    if (m_model->StoreChanged()) {
        showUserMessage(MessageKind::Error, TPreisnachtragModel::StoreChangedText());
        return false;
    }
    const SupplementPlan plan = m_model->Preview();
    if (plan.empty() && plan.Abgelehnt.empty()) {
        setModified(false);
        return true;
    }
    QList<QStringList> rows;
    for (const SupplementChange& c : plan.Aenderungen)
        rows << QStringList{QString::number(c.Jahr), c.Schlag + (c.Teil > 1 ? QStringLiteral("/%1").arg(c.Teil) : QString()), dateText(c.Datum),
                            c.Gruppe, c.Feld, QString::number(c.Alt, 'f', 4), QString::number(c.Neu, 'f', 4)};
    QStringList refused;
    // Each refusal reads "Gruppe: Grund", followed by "(field date)" when a field is named.
    for (const SupplementRefusal& r : plan.Abgelehnt)
        refused << r.Gruppe + QStringLiteral(": ") + r.Grund + (r.Schlag.isEmpty() ? QString() : QStringLiteral(" (") + r.Schlag + QStringLiteral(" ") + dateText(r.Datum) + QStringLiteral(")"));
    TAenderungsVorschau dlg(windowTitle(), {QStringLiteral("Jahr"), QStringLiteral("Schlag"), QStringLiteral("Datum"), QStringLiteral("Gruppe"),
                                            QStringLiteral("Wert"), QStringLiteral("Alt"), QStringLiteral("Neu")},
                            rows, refused, this);
    if (!runPreview(dlg))
        return false;
    // ApplyAndSave calls this check for each touched field, year, number and part.
    const auto r = m_model->ApplyAndSave([this](int y, int nr, int teil) { return isFieldCardOpen(m_haupt, m_store, y, nr, teil); });
    switch (r) {
    case TPreisnachtragModel::SaveResult::Saved:
    case TPreisnachtragModel::SaveResult::NothingToDo:
        FillGrid();
        setModified(false);
        return true;
    case TPreisnachtragModel::SaveResult::StoreChanged:
        showUserMessage(MessageKind::Error, TPreisnachtragModel::StoreChangedText());
        return false;
    case TPreisnachtragModel::SaveResult::FieldCardOpen:
        showUserMessage(MessageKind::Warning, QStringLiteral("Ein betroffener Schlag ist in einem Eingabefenster geöffnet. "
                                                             "Bitte das Eingabefenster zuerst schließen."));
        return false;
    case TPreisnachtragModel::SaveResult::Failed:
        return false; // the store showed its message; the operations are unchanged
    }
    // Reached only for a result outside the listed enum values.
    return false;
}

bool TPreisnachtragBase::Uebernehmen() { return writeChanges(); }

bool TPreisnachtragBase::saveDocument() { return writeChanges(); }

// The page layout is chosen by layoutFor from the column count, so wider tables can get a
// different layout.
void TPreisnachtragBase::printDocument(bool preview)
{
    TFrGridReport3 report;
    QString error;
    const TableData t = PreisnachtragTable(*m_model);
    if (!report.PrintGrid(preview ? 1 : 0, t, QString(), windowTitle(), TFrGridReport3::layoutFor(t.columnCount()), this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

// Committing first lets an edit still in an editor count as unsaved before the question is asked.
void TPreisnachtragBase::closeEvent(QCloseEvent* e)
{
    CommitEditors();
    if (m_model->Modified()) {
        const MessageResult a = showUserMessage(MessageKind::Confirmation,
                                                QStringLiteral("Wollen Sie die unter ") + windowTitle() + QStringLiteral(" gemachten Änderungen abspeichern?"),
                                                MessageButtons::YesNoCancel);
        if (a == MessageResult::Cancel || (a == MessageResult::Yes && !writeChanges())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

// ---- TGeldnachSub ------------------------------------------------------------------------------------

TGeldnachSub::TGeldnachSub(const TPreisnachtragModel& model, int group, QWidget* parent) : QDialog(parent), m_model(model), m_group(group)
{
    // The dialog holds the group's operation pointers; an unknown group gives an empty table.
    // m_changed keeps only the edited amounts, keyed by operation.
    const tDatenSum* g = model.Group(group);
    setWindowTitle(QStringLiteral("Einzelauflistung ") + (g ? g->Name : QString()));
    if (g)
        m_ops.assign(g->Arbeiten.begin(), g->Arbeiten.end());
    auto* lay = new QVBoxLayout(this);
    Tabelle = new QTableWidget(int(m_ops.size()), 7, this);
    Tabelle->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Schlag"), QString(), QStringLiteral("Menge"), QStringLiteral("/ha"),
                                        QStringLiteral("Preis"), QStringLiteral("/")});
    Tabelle->verticalHeader()->hide();
    const int widths[] = {88, 160, 42, 88, 24, 75, 34};
    int total = 0;
    for (int c = 0; c < 7; ++c) {
        Tabelle->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    lay->addWidget(Tabelle);
    auto* box = new QHBoxLayout;
    box->addStretch();
    UebernehmenButton = new QPushButton(QStringLiteral("Übernehmen"), this);
    ZurueckButton = new QPushButton(QStringLiteral("Zurück"), this);
    box->addWidget(UebernehmenButton);
    box->addWidget(ZurueckButton);
    lay->addLayout(box);
    // Übernehmen accepts only when an amount was changed, except for Maschinen, which always
    // accepts, with nothing changed because SetMenge refuses machine groups.
    connect(UebernehmenButton, &QPushButton::clicked, this, [this] {
        if (!m_changed.empty() || m_model.Art() == PreisnachtragArt::Maschinen)
            accept();
    });
    connect(ZurueckButton, &QPushButton::clicked, this, &QDialog::reject);
    // Only edits in column 3 (Menge) count; text ZahlAusText cannot read makes refill restore the
    // shown value.
    connect(Tabelle, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (m_filling || it->column() != 3)
            return;
        bool ok = false;
        const double v = ZahlAusText(it->text(), &ok);
        if (ok)
            SetMenge(it->row(), v);
        else
            refill();
    });
    refill();
    resize(total + 40, 360);
}

void TGeldnachSub::SetMenge(int row, double menge)
{
    // Rows out of range and machine groups are ignored.
    if (row < 0 || row >= int(m_ops.size()) || m_model.Art() == PreisnachtragArt::Maschinen)
        return;
    m_changed[m_ops[std::size_t(row)]] = menge;
    refill();
}

void TGeldnachSub::refill()
{
    m_filling = true;
    const bool machine = m_model.Art() == PreisnachtragArt::Maschinen;
    for (int r = 0; r < int(m_ops.size()); ++r) {
        const toArb* op = m_ops[std::size_t(r)];
        const auto ch = m_changed.find(op);
        // An edited amount overrides the model's working amount for that operation.
        const double amount = ch != m_changed.end() ? ch->second : m_model.WorkingAmount(m_group, op);
        // For machines the unit is "ha" when the operation has per-hectare costs (MKostenHa > 0),
        // otherwise "h".
        const QString unitText = machine ? (op->MKostenHa() > 0 ? QStringLiteral("ha") : QStringLiteral("h")) : unitShortName(op->Einh());
        const QStringList cells{dateText(op->Datum()), m_model.Schlagname(op),
                                QString::number(op->Teil()), ZahlFormat("%5.2f", amount), unitText,
                                ZahlFormat("%5.2f", op->Preis()), unitShortName(op->PEinh())};
        for (int c = 0; c < 7; ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            // Only the amount column is editable, and for machines no column is.
            if (c != 3 || machine)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == 3 || c == 5)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Tabelle->setItem(r, c, it);
        }
    }
    m_filling = false;
}

// ---- TInhaltsanpassung ----------------------------------------------------------------------------------

TInhaltsanpassung::TInhaltsanpassung(const std::array<double, 13>& values, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Anpassung der Nährstoffwerte"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Anpassen"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("kg/dt"), this), 0, 1);
    const struct {
        const char* name;
        int slot;
    } slots[] = {{"N", 0}, {"min N", 1}, {"P2O5", 2}, {"K2O", 3}, {"MgO", 4}, {"S", 5}, {"CaO", 6}, {"Cu", 7}, {"Mn", 8}, {"B", 9}, {"C-Humus", 12}};
    int row = 1;
    for (const auto& s : slots) {
        auto* box = new QCheckBox(QString::fromUtf8(s.name), this);
        auto* f = new TNumEdit(this);
        f->SetNachkomma(5);
        f->SetWert(values[std::size_t(s.slot)]);
        grid->addWidget(box, row, 0);
        grid->addWidget(f, row, 1);
        m_boxes[std::size_t(s.slot)] = box;
        m_fields[std::size_t(s.slot)] = f;
        ++row;
    }
    lay->addLayout(grid);
    auto* bb = new QDialogButtonBox(this);
    bb->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    bb->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(bb);
}

// Only checked slots take their field's value; every other slot, including 10 and 11, stays 0.
std::array<double, 13> TInhaltsanpassung::Werte() const
{
    std::array<double, 13> v{};
    for (std::size_t i = 0; i < 13; ++i)
        if (m_boxes[i] && m_boxes[i]->isChecked())
            v[i] = m_fields[i]->Wert();
    return v;
}

// Slots outside 0..12, and slots without a row, give nullptr.
QCheckBox* TInhaltsanpassung::Box(int slot) const { return slot >= 0 && slot < 13 ? m_boxes[std::size_t(slot)] : nullptr; }
TNumEdit* TInhaltsanpassung::Feld(int slot) const { return slot >= 0 && slot < 13 ? m_fields[std::size_t(slot)] : nullptr; }

// ---- opening -------------------------------------------------------------------------------------------

void openPreisnachtrag(THaupt& haupt, PreisnachtragArt art)
{
    if (!haupt.store())
        return;
    // Any nonzero result from CheckSchlageingabefenster stops the opening.
    if (haupt.CheckSchlageingabefenster() != 0)
        return;
    const QString caption = PreisnachtragCaption(art);
    // A visible window with the same caption is activated instead of opening a second one.
    for (QMdiSubWindow* w : haupt.mdiArea()->subWindowList())
        if (!w->isHidden() && w->windowTitle() == caption) {
            haupt.mdiArea()->setActiveSubWindow(w);
            return;
        }
    QStringList years;
    haupt.store()->YearsWithOperations(years);
    TAuswertungszeitraum2 dlg(&haupt);
    dlg.Setup(years, false, false);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    double from = 0, to = 0;
    dlg.GetSelection(chosen, from, to);
    QList<int> ys;
    for (const QString& y : chosen)
        ys << y.toInt();
    // Opening needs at least one year, or both a start and an end date above 0.
    if (ys.isEmpty() && !(from > 0 && to > 0))
        return;
    // Maschinen gets TPreisnachtragMAS, every other kind TPreisnachtragDNG with its art. The
    // window is added before SetData, so it is already in the shell when SetData shows messages
    // and fills the grid.
    TPreisnachtragBase* w = art == PreisnachtragArt::Maschinen ? static_cast<TPreisnachtragBase*>(new TPreisnachtragMAS(*haupt.store(), &haupt))
                                                              : new TPreisnachtragDNG(*haupt.store(), art, &haupt);
    haupt.addChild(w);
    w->SetData(ys, from, to);
}

} // namespace kw
