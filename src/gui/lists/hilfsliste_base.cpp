/*
 * Shows a master list (toHilfsliste) in an MDI window as a grid of clones. m_copies owns the
 * clones and each grid row holds a raw pointer to one. Row 0 is the header, and a null row shows
 * ">" as the place for a new entry. Open fills the grid. Editing, inserting, removing and toggling
 * act only on the copies and mark the window modified. WriteBack swaps the list's contents for
 * clones of the rows and saves, putting the old entries back if the save fails. closeEvent asks
 * Yes/No/Cancel while changes are unsaved. The question, dialog-runner and error-message hooks can
 * be replaced.
 */
#include "gui/lists/hilfsliste_base.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/lists/hilfsliste.h"
#include "gui/controls/ex_stringgrid.h"
#include "report/grid_report.h"
#include "report/table_data.h"
#include "gui/shell/grid_basis.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kw {

namespace {
// Process-wide default hooks. Each window copies them in its constructor, so setDefaultHooks
// affects only windows created after it.
struct DefaultHooks {
    THilfslisteBase::CloseQuestion question;
    THilfslisteBase::DialogRunner runner;
    THilfslisteBase::ErrorMessage error;
};
DefaultHooks& defaultHooks()
{
    static DefaultHooks h;
    return h;
}

// Computed once; fillRow writes these marks into column 0, and the draw callback and the width
// calculation compare or measure them.
const QString kAktiv = ListActivityMark(true);
const QString kInaktiv = ListActivityMark(false);
} // namespace

void THilfslisteBase::setDefaultHooks(CloseQuestion q, DialogRunner r, ErrorMessage m)
{
    defaultHooks() = DefaultHooks{std::move(q), std::move(r), std::move(m)};
}

// An empty dir falls back to the program's folder for these lists.
THilfslisteBase::THilfslisteBase(toHilfsliste& list, const QString& caption, const QString& dir, QWidget* parent)
    : MdiChild(parent), m_list(list), m_caption(caption),
      m_dir(dir.isEmpty() ? programSettings().HilfslistenDir : dir), m_question(defaultHooks().question),
      m_runner(defaultHooks().runner), m_error(defaultHooks().error)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_grid = new TExStringgrid(this);
    lay->addWidget(m_grid);
    m_grid->SetOptions(goRowSelect | goColSizing);
    m_grid->SetOptions2(goLinemove | goHeadsort | goEditLine);
    // Keys arrive at the grid but mouse events at its viewport, so the filter is installed on
    // both.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    // Column 0: "(X)" in bold for an active entry.
    m_grid->OnDrawCell = [](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& rect,
                            const TGridDrawState&) {
        // Returns without painting for every cell other than an active mark in column 0.
        if (col != 0 || g.Cells(0, row) != kAktiv)
            return;
        // The background is painted by hand, matching the selection colour on the current row and
        // white elsewhere.
        const QColor bg = row == g.Row() ? TExCustomStringgrid::SelectedColor() : QColor(Qt::white);
        p.fillRect(rect, bg);
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(g.palette().color(QPalette::WindowText));
        p.drawText(rect.adjusted(2, 0, -2, 0), int(Qt::AlignLeft | Qt::AlignVCenter), kAktiv);
    };
    connect(m_grid, &TExCustomStringgrid::DblClick, this, [this](int, int row) {
        // Row 0 is the header and is never edited.
        if (row < 1 || row >= m_grid->RowCount())
            return;
        // The row clicked is the row edited, even when the click did not move the cursor first.
        m_grid->SetRow(row);
        EditRow();
    });
    // The row order is what WriteBack saves, so a drag counts as a change.
    connect(m_grid, &TExCustomStringgrid::RowDragged, this, [this](int, int) { setModified(true); });

    m_popup = new QMenu(this);
    connect(m_popup->addAction(QStringLiteral("Einf\u00FCgen")), &QAction::triggered, this,
            [this] { Zeile_einfuegen(); });
    connect(m_popup->addAction(QStringLiteral("L\u00F6schen")), &QAction::triggered, this,
            [this] { Zeile_entfernen(); });
    m_popup->addSeparator();
    connect(m_popup->addAction(QStringLiteral("Alle aktivieren")), &QAction::triggered, this,
            [this] { AlleAktivieren(true); });
    connect(m_popup->addAction(QStringLiteral("Alle deaktivieren")), &QAction::triggered, this,
            [this] { AlleAktivieren(false); });
    // Farmers hand these lists to their advisers: the shown columns as a file.
    m_popup->addSeparator();
    // The callbacks run when an action fires, so an export always takes the grid as it is at that
    // moment.
    AddTableExportActions(m_popup, this, [this] { return Table(); }, [this] { return m_caption; });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

THilfslisteBase::~THilfslisteBase()
{
    // The draw callback is cleared before the grid, a child of this window, is destroyed.
    m_grid->OnDrawCell = nullptr;
    LogCall(QStringLiteral("[") + m_caption + QStringLiteral(" Hilfsliste] Ende"));
}

void THilfslisteBase::Open(ListKind kind)
{
    // Column 0 of every kind is the activity mark, because fillRow prepends it to RowTexts.
    const std::vector<ListColumn>& columns = ListColumns(kind);
    QStringList captions;
    for (const ListColumn& c : columns)
        captions << c.caption;
    LogCall(QStringLiteral("[") + m_caption + QStringLiteral(" Hilfsliste] Start"));
    setWindowTitle(m_caption);
    m_grid->BeginUpdate();
    m_grid->SetColCount(int(captions.size()));
    m_grid->SetFixedRows(1);
    for (int c = 0; c < captions.size(); ++c)
        m_grid->SetCells(c, 0, captions.at(c));
    m_grid->SetRowCount(1);
    for (int i = 0; i < m_list.Count(); ++i)
        m_grid->AppendRow(addCopy(m_list.at(i)->Clone()));
    // Keeps the list's entry pointers as a baseline for takeOverNewListEntries.
    rememberListEntries();
    m_grid->AppendRow(nullptr); // the empty entry row
    m_grid->EndUpdate();
    // Widths once the columns exist; column 0 at least as wide as its bold "(X)" in the grid's font, a
    // shown column at least as wide as its caption.
    const QFontMetrics headerMetrics(m_grid->font());
    QFont bold = m_grid->font();
    bold.setBold(true);
    // The wider of the bold active mark and the plain inactive mark, plus 8 pixels of margin.
    const int markWidth = std::max(QFontMetrics(bold).horizontalAdvance(kAktiv),
                                   QFontMetrics(m_grid->font()).horizontalAdvance(kInaktiv))
        + 8;
    int total = 0;
    for (int c = 0; c < captions.size(); ++c) {
        int w = columns[std::size_t(c)].width;
        if (c == 0)
            w = std::max(w, markWidth);
        else if (w > 0)
            w = std::max(w, headerMetrics.horizontalAdvance(captions.at(c)) + 10);
        m_grid->SetColWidths(c, w);
        total += w;
    }
    for (int c = 0; c < captions.size(); ++c) {
        if (columns[std::size_t(c)].number) {
            m_grid->SetColAlignment(c, caRight);
            m_grid->SetColNumericSort(c, true);
        }
    }
    // The window width is the column total plus 40, kept between 360 and 1000: a total of 200
    // gives 360 and a total of 1200 gives 1000.
    resize(std::min(std::max(total + 40, 360), 1000), 420);
    ShowRows();
    // Starts on the last row, which is the empty entry row.
    m_grid->SetRow(m_grid->RowCount() - 1);
    reportState();
}

// The copy stays owned by m_copies; the returned raw pointer is valid until removeCopy or
// discardCopies.
tOBaseListe* THilfslisteBase::addCopy(std::unique_ptr<tOBaseListe> e)
{
    m_copies.push_back(std::move(e));
    return m_copies.back().get();
}

// Destroys the copy, so the caller must clear the grid row's pointer first, as Zeile_entfernen
// does.
void THilfslisteBase::removeCopy(tOBaseListe* e)
{
    auto it = std::find_if(m_copies.begin(), m_copies.end(), [e](const auto& p) { return p.get() == e; });
    if (it != m_copies.end())
        m_copies.erase(it);
}

void THilfslisteBase::discardCopies()
{
    // Row pointers are cleared before the copies are destroyed, so no row points to freed memory.
    for (int r = 1; r < m_grid->RowCount(); ++r)
        m_grid->SetRowObject(r, nullptr);
    m_copies.clear();
}

tOBaseListe* THilfslisteBase::RowEntry(int row) const
{
    // Null for the header, for out-of-range rows and for rows with no copy.
    if (row < 1 || row >= m_grid->RowCount())
        return nullptr;
    return m_grid->RowObjectAs<tOBaseListe>(row);
}

bool THilfslisteBase::isEntryRow(int row) const { return RowEntry(row) != nullptr; }

int THilfslisteBase::EntryRowCount() const
{
    int n = 0;
    for (int r = 1; r < m_grid->RowCount(); ++r)
        n += isEntryRow(r) ? 1 : 0;
    return n;
}

void THilfslisteBase::fillRow(int row)
{
    const tOBaseListe* e = RowEntry(row);
    QStringList texts;
    if (e) {
        // If RowTexts throws, the row shows only its activity mark instead of breaking the
        // refresh.
        try {
            texts = RowTexts(*e);
        } catch (...) {
            texts.clear();
        }
        texts.prepend(e->Aktiv() ? kAktiv : kInaktiv);
    } else if (row == m_grid->RowCount() - 1) {
        // The last empty row shows ">" in column 1. Other empty rows get no texts.
        texts = {QString(), QStringLiteral(">")};
    }
    m_grid->SetRows(row, texts);
}

void THilfslisteBase::ShowRows()
{
    m_grid->BeginUpdate();
    for (int r = 1; r < m_grid->RowCount(); ++r)
        fillRow(r);
    m_grid->EndUpdate();
}

int THilfslisteBase::runDialog(QDialog& dlg)
{
    // The hook replaces the modal exec, so a hook can drive the dialog without a user.
    if (m_runner)
        return m_runner(dlg);
    return dlg.exec();
}

bool THilfslisteBase::EditRow()
{
    const int row = m_grid->Row();
    if (row < 1 || row >= m_grid->RowCount())
        return false;
    tOBaseListe* existing = RowEntry(row);
    // An existing copy is edited in place. A new entry is made by the list, set active, and kept
    // only when EditEntry returns true, so a cancelled edit leaves nothing behind.
    if (existing) {
        if (!EditEntry(*existing, true))
            return false;
    } else {
        auto neu = m_list.NewEntry();
        neu->setAktiv(true);
        if (!EditEntry(*neu, false))
            return false;
        tOBaseListe* copy = addCopy(std::move(neu));
        if (row == m_grid->RowCount() - 1) {
            // The empty entry row stays last: the new entry goes above it.
            m_grid->InsertRow(row + 1, copy);
        } else {
            m_grid->SetRowObject(row, copy);
        }
        m_grid->SetRow(row);
    }
    // m_raisedChanged records that this window set the list's changed flag, so that closing with
    // No can clear it again.
    if (!m_list.Changed())
        m_raisedChanged = true;
    m_list.SetChanged(true);
    setModified(true);
    ShowRows();
    return true;
}

void THilfslisteBase::Zeile_einfuegen()
{
    const int row = std::max(1, m_grid->Row());
    m_grid->InsertRow(row + 1, nullptr);
    m_grid->SetRow(row);
    ShowRows();
    if (!EditRow()) {
        m_grid->DeleteRow(row);
        m_grid->SetRow(std::min(row, m_grid->RowCount() - 1));
        ShowRows();
    }
}

void THilfslisteBase::Zeile_entfernen()
{
    const int row = m_grid->Row();
    tOBaseListe* e = RowEntry(row);
    // Empty rows, including the entry row, cannot be removed.
    if (!e)
        return;
    // The row's pointer is cleared before the row and the copy go, so the grid never holds a freed
    // object.
    m_grid->SetRowObject(row, nullptr);
    m_grid->DeleteRow(row);
    removeCopy(e);
    // Clamping keeps the cursor on a row when the last entry above the entry row is removed.
    m_grid->SetRow(std::min(row, m_grid->RowCount() - 1));
    setModified(true);
    ShowRows();
}

void THilfslisteBase::ToggleAktiv(int row)
{
    tOBaseListe* e = RowEntry(row);
    if (!e)
        return;
    // Only the copy changes; the master list sees it on WriteBack.
    e->setAktiv(!e->Aktiv());
    ShowRows();
    setModified(true);
}

void THilfslisteBase::AlleAktivieren(bool aktiv)
{
    for (int r = 1; r < m_grid->RowCount(); ++r) {
        if (tOBaseListe* e = RowEntry(r))
            e->setAktiv(aktiv);
    }
    ShowRows();
    setModified(true);
}

void THilfslisteBase::rememberListEntries()
{
    // The pointers are kept only to compare identity and are never dereferenced here.
    m_known.clear();
    for (int i = 0; i < m_list.Count(); ++i)
        m_known.push_back(m_list.at(i));
}

void THilfslisteBase::takeOverNewListEntries()
{
    // Entries an operation dialog added to the master list while this window was open are not among the
    // window's copies; they join the grid above the empty entry row instead of being dropped. Adding only
    // appends, so the list still starts with the entries the copies came from; a list that was reloaded
    // meanwhile does not, and then the window's rows replace it as they stand.
    const int known = int(m_known.size());
    // Worked case: 5 known entries and 7 now in the list, with the first 5 pointers unchanged, so
    // entries 6 and 7 are cloned into the grid. A list with no more than 5 entries adds nothing.
    if (m_list.Count() <= known)
        return;
    for (int i = 0; i < known; ++i) {
        if (m_list.at(i) != m_known[std::size_t(i)])
            return;
    }
    for (int i = known; i < m_list.Count(); ++i)
        m_grid->InsertRow(m_grid->RowCount(), addCopy(m_list.at(i)->Clone()));
    ShowRows();
}

bool THilfslisteBase::WriteBack()
{
    takeOverNewListEntries();
    // The list's entries are kept aside until the file is written: a failed save puts them back, so the
    // master list never holds rows the user may still decline on closing.
    const bool wasChanged = m_list.Changed();
    std::vector<std::unique_ptr<tOBaseListe>> previous;
    previous.reserve(std::size_t(m_list.Count()));
    // Delete hands back ownership starting from the end; reversing restores the list's original
    // order.
    while (m_list.Count() > 0)
        previous.push_back(m_list.Delete(m_list.Count() - 1));
    std::reverse(previous.begin(), previous.end());
    // Rows are taken in grid order, so dragged rows are saved in their new order, and empty rows
    // are skipped.
    for (int r = 1; r < m_grid->RowCount(); ++r) {
        if (const tOBaseListe* e = RowEntry(r))
            m_list.Add(e->Clone());
    }
    QString why;
    if (!m_list.Save(m_dir, &why)) {
        // The clones of the rows are dropped and the kept entries return in order, with the flag
        // as it was before.
        m_list.Clear();
        for (auto& e : previous)
            m_list.Add(std::move(e));
        m_list.SetChanged(wasChanged);
        const QString text = QStringLiteral("Die Liste \"%1\" konnte nicht gespeichert werden.\n%2\n"
                                            "Die \u00C4nderungen bleiben im Fenster erhalten.")
                                 .arg(m_caption, why);
        showError(text);
        setModified(true);
        return false;
    }
    // After a successful save the saved entries become the new baseline for
    // takeOverNewListEntries.
    rememberListEntries();
    m_raisedChanged = false;
    setModified(false);
    return true;
}

bool THilfslisteBase::saveDocument() { return WriteBack(); }

void THilfslisteBase::closeDocument()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Unsaved when this window changed something, or when the list is flagged changed by anyone.
bool THilfslisteBase::hasUnsavedChanges() const { return m_modified || m_list.Changed(); }

void THilfslisteBase::setModified(bool on)
{
    m_modified = on;
    reportState();
}

void THilfslisteBase::reportState() { Q_EMIT unsavedChangesChanged(hasUnsavedChanges()); }

TableData THilfslisteBase::Table() const
{
    TableData t;
    const int cols = m_grid->ColCount();
    for (int c = 0; c < cols; ++c) {
        t.headers << m_grid->Cells(c, 0);
        t.widths << m_grid->ColWidths(c);
        const int al = m_grid->ColAlignment(c);
        // Grid alignments map to report alignments; anything other than right or centre becomes
        // left.
        t.alignments << (al == caRight ? ReportAlign::Right : al == caCenter ? ReportAlign::Center : ReportAlign::Left);
    }
    for (int r = 1; r < m_grid->RowCount(); ++r) {
        // Only entry rows are exported, so the empty entry row never appears in a printout or
        // file.
        if (isEntryRow(r))
            t.rows << m_grid->Rows(r);
    }
    return t;
}

void THilfslisteBase::printDocument(bool preview)
{
    LogAblauf(QStringLiteral("[") + m_caption + QStringLiteral(" Hilfsliste] Drucken"));
    const TableData table = Table();
    TFrGridReport3 report;
    QString why;
    // 1 requests a preview and 0 a print; a failure is reported only when PrintGrid gave a reason.
    if (!report.PrintGrid(preview ? 1 : 0, table, QString(), m_caption,
                          TFrGridReport3::layoutFor(m_grid->ColCount()), this, &why)
        && !why.isEmpty())
        showError(why);
}

void THilfslisteBase::showError(const QString& text)
{
    if (m_error)
        m_error(this, text);
    else
        showUserMessage(MessageKind::Error, text);
}

QMessageBox::StandardButton THilfslisteBase::askOnClosing(const QString& text)
{
    if (m_question)
        return m_question(this, text);
    switch (showUserMessage(MessageKind::Confirmation, text, MessageButtons::YesNoCancel)) {
    case MessageResult::Yes: return QMessageBox::Yes;
    case MessageResult::No: return QMessageBox::No;
    // Any answer other than Yes or No counts as Cancel.
    default: return QMessageBox::Cancel;
    }
}

void THilfslisteBase::closeEvent(QCloseEvent* event)
{
    // m_closeConfirmed lets the close go through without asking again once the user has answered.
    if (m_closeConfirmed || !hasUnsavedChanges()) {
        event->accept();
        return;
    }
    const QMessageBox::StandardButton answer = askOnClosing(CloseQuestionText());
    if (answer == QMessageBox::Yes) {
        // A failed save keeps the window open; WriteBack has already shown the error.
        if (!WriteBack()) {
            event->ignore();
            return;
        }
    } else if (answer == QMessageBox::No) {
        // The window's copies go; the master list was never touched by them. Only the flag this window
        // raised is taken back (entries others added meanwhile stay and are saved with the list).
        if (m_raisedChanged)
            m_list.SetChanged(false);
        m_raisedChanged = false;
        m_modified = false;
    } else {
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    reportState();
    event->accept();
}

bool THilfslisteBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter edits the current row, which on the entry row creates a new entry.
            EditRow();
            return true;
        case Qt::Key_Insert:
            Zeile_einfuegen();
            return true;
        case Qt::Key_Delete:
            Zeile_entfernen();
            return true;
        case Qt::Key_Escape:
            closeDocument();
            return true;
        default:
            break;
        }
    } else if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press position is kept so that the release can be checked against it.
            m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            int col = -1, row = -1;
            m_grid->MouseToCell(me->position().toPoint(), col, row);
            int pcol = -1, prow = -1;
            m_grid->MouseToCell(m_pressPos, pcol, prow);
            // Toggles only when a left click both starts and ends in column 0 of the same entry
            // row, so a drag that ends on a mark does not toggle it.
            if (me->button() == Qt::LeftButton && col == 0 && pcol == 0 && row == prow && isEntryRow(row))
                ToggleAktiv(row);
        }
    }
    return MdiChild::eventFilter(watched, event);
}

} // namespace kw
