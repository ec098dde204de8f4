/*
 * Implements the harvest-settlement window: a grid of settlement rows from TErnteabrechnungModel,
 * with four hidden editors laid over single cells. Clicking a cell commits any open editor and
 * opens the editor for that column, and committing writes the value into the model and rebuilds
 * the grid. Saving shows every pending change in a preview and writes it into the field store only
 * after the preview is accepted and no affected field card is open. openErnteabrechnung first asks
 * for years and crops and then calls Execute, which fills the model and the grid.
 */
#include "gui/management/ernteabrechnung_window.h"

#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/management/management_common.h"
#include "gui/shell/haupt.h"
#include "report/grid_report.h"
#include "report/management_tables.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

TErnteabrechnung::TErnteabrechnung(tGesamt_Schlagdaten& store, THaupt* haupt, QWidget* parent)
    : MdiChild(parent), m_store(store), m_haupt(haupt), m_model(std::make_unique<TErnteabrechnungModel>(store))
{
    auto* lay = new QVBoxLayout(this);
    m_grid = new TExStringgrid(this);
    m_grid->SetFixedRows(1);
    lay->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* sort = new QPushButton(QStringLiteral("sortieren"), this);
    buttons->addWidget(sort);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    // The editors are children of the grid's viewport so CellRect can position them over a cell,
    // and they stay hidden until a cell is clicked.
    m_liefer = new QLineEdit(m_grid->viewport());
    m_liefer->setMaxLength(25);
    m_menge = new TNumEdit(m_grid->viewport());
    m_menge->SetNachkomma(1);
    m_preis = new TNumEdit(m_grid->viewport());
    m_preis->SetNumericType(ntCurrency);
    m_preis->SetNachkomma(2);
    m_einh = new QComboBox(m_grid->viewport());
    // The unit box lists every unit in index order, so its current index is the unit number passed
    // to the model.
    for (int u = 0; u < kUnitCount; ++u)
        m_einh->addItem(unitShortName(u));
    for (QWidget* w : {static_cast<QWidget*>(m_liefer), static_cast<QWidget*>(m_menge), static_cast<QWidget*>(m_preis), static_cast<QWidget*>(m_einh)})
        w->hide();
    connect(m_liefer, &QLineEdit::editingFinished, this, &TErnteabrechnung::CommitEditor);
    connect(m_menge, &QLineEdit::editingFinished, this, &TErnteabrechnung::CommitEditor);
    connect(m_preis, &QLineEdit::editingFinished, this, &TErnteabrechnung::CommitEditor);
    connect(m_einh, &QComboBox::activated, this, [this](int) { CommitEditor(); });
    // The +1 turns the index row into the grid row that CellClicked expects, with data rows
    // starting at 1.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { CellClicked(i.column(), i.row() + 1); });
    connect(sort, &QPushButton::clicked, this, [this] {
        // An open edit is committed before sorting so it lands in the row it was made for.
        CommitEditor();
        m_model->Sortieren();
        FillGrid();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // OK closes the window only after a successful save.
        if (saveDocument())
            closeDocument();
    });
    connect(m_cancel, &QPushButton::clicked, this, &TErnteabrechnung::closeDocument);
    resize(900, 460);
}

TErnteabrechnung::~TErnteabrechnung() = default;

void TErnteabrechnung::Execute(const QList<int>& years, const QStringList& crops)
{
    m_model->Execute(years, crops);
    setWindowTitle(m_model->Caption());
    FillGrid();
}

void TErnteabrechnung::FillGrid() { fillGridFromTable(*m_grid, ErnteabrechnungTable(*m_model)); }

void TErnteabrechnung::CellClicked(int col, int gridRow)
{
    CommitEditor();
    const tDX* r = m_model->Zeile(gridRow - 1);
    // Only grid columns 6 to 10 are editable: 6 is the delivery number, 7 the quantity, 8 the
    // unit, 9 the price and 10 the price unit. Premium rows allow only the price and the price
    // unit.
    if (!r || col < 6 || col > 10 || (r->Praemie() && col < 9))
        return;
    m_editRow = gridRow - 1;
    m_editCol = col;
    QWidget* ed = nullptr;
    switch (col) {
    case 6:
        m_liefer->setText(r->LieferNr);
        ed = m_liefer;
        break;
    case 7:
        m_menge->SetWert(r->Gesamt());
        m_grid->SetCells(8, gridRow, QString()); // the unit cell is cleared meanwhile
        ed = m_menge;
        break;
    case 9:
        m_preis->SetWaehrung(r->Waehrung);
        m_preis->SetWert(r->Preis);
        ed = m_preis;
        break;
    default:
        // Columns 8 and 10 share the unit box, and the column decides whether it shows the
        // quantity unit or the price unit.
        m_einh->setCurrentIndex(col == 8 ? r->Einh : r->PEinh);
        ed = m_einh;
        break;
    }
    ed->setGeometry(m_grid->CellRect(col, gridRow));
    ed->show();
    ed->setFocus();
}

void TErnteabrechnung::CommitEditor()
{
    // The edit position is cleared first, so a repeated call finds no open column and writes
    // nothing into the model.
    const int row = m_editRow, col = m_editCol;
    m_editRow = m_editCol = -1;
    // Nothing is written when the model has no row at the edit position.
    if (m_model->Zeile(row)) {
        bool changed = false;
        switch (col) {
        case 6: changed = m_model->SetLieferNr(row, m_liefer->text()); break;
        case 7:
            // The editor's text is committed before its value is read; the price editor in column
            // 9 does the same.
            m_menge->CommitText();
            changed = m_model->SetGesamt(row, m_menge->Wert());
            break;
        case 8: changed = m_model->SetEinh(row, m_einh->currentIndex()); break;
        case 9:
            m_preis->CommitText();
            changed = m_model->SetPreis(row, m_preis->Wert(), m_preis->Waehrung());
            break;
        case 10: changed = m_model->SetPEinh(row, m_einh->currentIndex()); break;
        default: break;
        }
        if (changed)
            Q_EMIT unsavedChangesChanged(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_liefer), static_cast<QWidget*>(m_menge), static_cast<QWidget*>(m_preis), static_cast<QWidget*>(m_einh)})
        w->hide();
    // The grid is rebuilt only when an edit was open, which also refills the unit cell that was
    // cleared when the quantity editor opened.
    if (col >= 0)
        FillGrid();
}

bool TErnteabrechnung::saveDocument()
{
    CommitEditor();
    const auto changes = m_model->Preview();
    // When nothing is pending, the save counts as a success without a preview.
    if (changes.empty())
        return true;
    QList<QStringList> rows;
    // A part above 1 is shown as name/part, and a date of 0 shows empty.
    for (const SettlementChange& c : changes)
        rows << QStringList{QString::number(m_model->Jahr()), c.Schlag + (c.Teil > 1 ? QStringLiteral("/%1").arg(c.Teil) : QString()),
                            c.Datum == 0 ? QString() : DoubleToDate(c.Datum).toString(QStringLiteral("dd.MM.yyyy")), c.Feld, c.Alt, c.Neu};
    TAenderungsVorschau dlg(windowTitle(), {QStringLiteral("Jahr"), QStringLiteral("Schlag"), QStringLiteral("Datum"), QStringLiteral("Wert"),
                                            QStringLiteral("Alt"), QStringLiteral("Neu")},
                            rows, {}, this);
    if (!runPreview(dlg))
        return false;
    // The model receives a check for an open input window per year, field number and part. Saved
    // and NothingToDo refresh the grid and clear the unsaved notice, while every other result
    // returns false and keeps the window modified.
    switch (m_model->Save([this](int y, int nr, int teil) { return isFieldCardOpen(m_haupt, m_store, y, nr, teil); })) {
    case TErnteabrechnungModel::SaveResult::Saved:
    case TErnteabrechnungModel::SaveResult::NothingToDo:
        FillGrid();
        Q_EMIT unsavedChangesChanged(false);
        return true;
    case TErnteabrechnungModel::SaveResult::StoreChanged:
        showUserMessage(MessageKind::Error, QStringLiteral("Die Schlagdaten wurden inzwischen geändert. Bitte das Fenster neu öffnen."));
        return false;
    case TErnteabrechnungModel::SaveResult::FieldCardOpen:
        showUserMessage(MessageKind::Warning, QStringLiteral("Ein betroffener Schlag ist in einem Eingabefenster geöffnet. "
                                                             "Bitte das Eingabefenster zuerst schließen."));
        return false;
    case TErnteabrechnungModel::SaveResult::Failed: return false;
    }
    return false;
}

void TErnteabrechnung::printDocument(bool preview)
{
    TFrGridReport3 report;
    QString error;
    const TableData t = ErnteabrechnungTable(*m_model);
    if (!report.PrintGrid(preview ? 1 : 0, t, QString(), windowTitle(), TFrGridReport3::layoutFor(t.columnCount()), this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void TErnteabrechnung::closeEvent(QCloseEvent* e)
{
    // Commits an open edit so that it counts in the modified check.
    CommitEditor();
    if (m_model->Modified()) {
        const MessageResult a = showUserMessage(MessageKind::Confirmation, QStringLiteral("Wollen Sie die gemachten Änderungen abspeichern?"),
                                                MessageButtons::YesNoCancel);
        if (a == MessageResult::Cancel || (a == MessageResult::Yes && !saveDocument())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

void openErnteabrechnung(THaupt& haupt)
{
    // Does nothing without a store, or when the field-input-window check returns non-zero, or
    // while a visible window's title starts with "Preisnachtrag Ernte".
    if (!haupt.store() || haupt.CheckSchlageingabefenster() != 0)
        return;
    for (QMdiSubWindow* w : haupt.mdiArea()->subWindowList())
        if (!w->isHidden() && w->windowTitle().startsWith(QLatin1String("Preisnachtrag Ernte")))
            return;
    QStringList years;
    haupt.store()->YearsWithOperations(years);
    TKombiAuswahl dlg(haupt.store(), &haupt);
    dlg.Setup(years, nullptr, true, false, QStringLiteral("Frucht"));
    if (dlg.exec() != QDialog::Accepted)
        return;
    QStringList ys, crops;
    dlg.GetSelection(ys, crops);
    // An empty choice of years or crops opens no window.
    if (ys.isEmpty() || crops.isEmpty())
        return;
    QList<int> yi;
    for (const QString& y : ys)
        yi << y.toInt();
    auto* w = new TErnteabrechnung(*haupt.store(), &haupt);
    haupt.addChild(w);
    w->Execute(yi, crops);
}

} // namespace kw
