/*
 * Shows one field's operations from a BrowseModel, with a rich-text header label above a read-only
 * table, and moves through fields and harvest years from arrow buttons, keys or a context menu.
 * Every change ends in refresh(), which redraws the header and rebuilds all grid rows from the
 * model's row views. Column order and visibility come from a ten-entry positions vector.
 * applyPositions writes that vector to a run-wide static, so the next browse window opens with the
 * same layout. printDocument chooses a chronological or a sorted report, and registerBlaettern
 * registers the factory that opens the window on the current or first field.
 */
#include "gui/fieldcard/blaettern.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"
#include "gui/shell/spalten_cfg.h"
#include "report/field_record_report.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kw {

namespace {

// Positions applied last in this run; a new browse window starts with them.
std::vector<int>& lastPositions()
{
    // Initialised once, on first use, with the built-in positions. The constructor copies it, and
    // applyPositions overwrites it.
    static std::vector<int> p = TBlaettern::defaultPositions();
    return p;
}

bool rightAligned(int logical)
{
    // Amount, price, time, machine-cost and sum columns are right-aligned in refresh; all others
    // are left-aligned.
    return logical == fcMenge || logical == fcPreis || logical == fcZeit || logical == fcMaschinenkosten
        || logical == fcSummeHa || logical == fcGesamtSumme;
}

// Every model string goes into the rich-text header through this helper, so a "<" or "&" in a name
// or memo shows literally instead of acting as markup.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

// One entry per logical column. The ninth entry is negative, so under the header's rule that
// column starts hidden.
std::vector<int> TBlaettern::defaultPositions() { return {1, 2, 3, 4, 5, 6, 7, 8, -9, 10}; }
// Indexed by logical column, not by grid position; applyPositions looks a width up through
// shown[c].
std::vector<int> TBlaettern::defaultWidths() { return {70, 120, 90, 250, 95, 60, 120, 60, 60, 60}; }

TBlaettern::TBlaettern(tGesamt_Schlagdaten& store, QWidget* parent)
    : MdiChild(parent), m_store(store), m_model(store), m_positions(lastPositions()), m_widths(defaultWidths())
{
    LogCall(QStringLiteral("[Blättern] Start"));
    setObjectName(QStringLiteral("TBlaettern"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    m_header = new QLabel(this);
    m_header->setTextFormat(Qt::RichText);
    m_header->setMinimumWidth(1000);
    m_header->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(m_header, 1);
    auto* nav = new QHBoxLayout;
    // Each entry holds an arrow, a tooltip and a member-function pointer; the loop below connects
    // each button's click to its slot.
    const struct {
        Qt::ArrowType arrow;
        const char* tip;
        void (TBlaettern::*fn)();
    } buttons[] = {{Qt::UpArrow, "Vorheriger Schlag (Bild auf)", &TBlaettern::pageUp},
                   {Qt::DownArrow, "Nächster Schlag (Bild ab)", &TBlaettern::pageDown},
                   {Qt::LeftArrow, "Vorjahr (-)", &TBlaettern::yearBack},
                   {Qt::RightArrow, "Folgejahr (+)", &TBlaettern::yearForward}};
    for (const auto& b : buttons) {
        auto* tb = new QToolButton(this);
        tb->setArrowType(b.arrow);
        tb->setToolTip(QString::fromUtf8(b.tip));
        // Clicking a button leaves keyboard focus on the grid, where the event filter catches the
        // leafing keys.
        tb->setFocusPolicy(Qt::NoFocus);
        connect(tb, &QToolButton::clicked, this, b.fn);
        nav->addWidget(tb);
    }
    top->addLayout(nav);
    main->addLayout(top);
    m_grid = new QTableWidget(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setColumnCount(fcColumnCount);
    m_grid->setHorizontalHeaderLabels(fieldCardColumnNames());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the window take PageUp/PageDown, +/-, Escape and Left/Right before the grid's own
    // navigation consumes them.
    m_grid->installEventFilter(this);
    main->addWidget(m_grid, 1);

    m_menu = new QMenu(this);
    // Switching the ordering only changes the model flag, so refresh() must run to redraw the
    // rows.
    m_menu->addAction(QStringLiteral("Darstellung sortiert"), this, [this] {
        m_model.setChronologisch(false);
        refresh();
    });
    m_menu->addAction(QStringLiteral("Darstellung chronologisch"), this, [this] {
        m_model.setChronologisch(true);
        refresh();
    });
    m_menu->addAction(QStringLiteral("Spalten Einstellung"), this, [this] { configureColumns(); });
    // The click position is in viewport coordinates and is mapped to global coordinates for the
    // popup.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    // This first draw runs before any SetData, so the model may have no current field yet;
    // fillHeader then just clears the label.
    applyPositions(m_positions);
}

TBlaettern::~TBlaettern() { LogCall(QStringLiteral("[Blättern] Ende")); }

void TBlaettern::SetData(const TSchlag5& field)
{
    m_model.SetData(field);
    refresh();
}

void TBlaettern::applyPositions(const std::vector<int>& positions)
{
    // A vector of the wrong length is replaced by the defaults, which keeps m_positions[c] in
    // range for every c below fcColumnCount in the loop.
    m_positions = positions.size() == std::size_t(fcColumnCount) ? positions : defaultPositions();
    // Stores the layout in the run-wide static so the next browse window opens with it.
    lastPositions() = m_positions;
    const std::vector<int> shown = shownFieldCardColumns(m_positions);
    // Grid column k shows logical column shown[k]; the rest stay hidden at the end.
    QString log = QStringLiteral("Spaltenweite setzen ");
    // All fcColumnCount grid columns are handled. The first shown.size() columns receive the
    // logical columns, and the rest become hidden columns with empty headers. The log pairs each
    // 1-based grid column with its raw entry, e.g. "9/-9".
    for (int c = 0; c < fcColumnCount; ++c) {
        const bool visible = c < int(shown.size());
        const int logical = visible ? shown[std::size_t(c)] : -1;
        // The table takes ownership of the new header item.
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(visible ? fieldCardColumnNames().at(logical) : QString()));
        m_grid->setColumnHidden(c, !visible);
        if (visible)
            m_grid->setColumnWidth(c, m_widths[std::size_t(logical)]);
        log += QStringLiteral("%1/%2 ").arg(c + 1).arg(m_positions[std::size_t(c)]);
    }
    LogDetail(log);
    refresh();
}

void TBlaettern::fillHeader()
{
    const TSchlag5* f = m_model.current();
    // With no current field the header is cleared and the window title is left as it was.
    if (!f) {
        m_header->clear();
        return;
    }
    setWindowTitle(QStringLiteral("Blättern:  ") + f->Name().trimmed() + QStringLiteral("  ") + QString::number(f->Teil())
                   + QStringLiteral("   ") + QString::number(m_model.year()));
    auto cap = [](const char* c) { return QStringLiteral("<span style='color:grey'>%1</span>").arg(QString::fromUtf8(c)); };
    QStringList lines;
    const FieldCardModel* card = m_model.card();
    // With no card, two empty lines are still emitted, so the remark and crop lines keep their
    // places.
    lines << esc(card ? card->headerLine1() : QString());
    lines << esc(card ? card->headerLine2() : QString());
    lines << cap("Anmerk.:") + QStringLiteral(" ") + esc(f->SchlagMemo());
    if (programSettings().Vorfruchtanzeige)
        lines << cap("Vorfr.:") + QStringLiteral(" ") + esc(f->GetVorfrucht()) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + cap("VorZwFr.:")
                + QStringLiteral(" ") + esc(f->VorZwFrucht()) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + cap("VorVorfr.:")
                + QStringLiteral(" ") + esc(f->VorVorFrucht());
    lines << cap("Frucht: ") + esc(f->AnbauFrucht()) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + cap("Sorte: ") + esc(f->Sorte())
            + QStringLiteral("&nbsp;&nbsp;&nbsp;") + cap("Zw.Fr.: ") + esc(f->ZwFrucht()) + QStringLiteral("&nbsp;&nbsp;&nbsp;")
            + cap("Zw.Sorte: ") + esc(f->ZwSorte());
    // Lines are separated by <br> and closed by a double rule that sets the header off from the
    // grid.
    m_header->setText(lines.join(QStringLiteral("<br>")) + QStringLiteral("<hr style='border-style:double'>"));
}

void TBlaettern::refresh()
{
    fillHeader();
    const std::vector<int> shown = shownFieldCardColumns(m_positions);
    const int n = int(m_model.rows().size());
    // Rebuilds the grid each time: existing items are dropped and the row count is set to the
    // model's row count.
    m_grid->clearContents();
    m_grid->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const FieldCardRowView v = m_model.rowView(r);
        for (int c = 0; c < int(shown.size()); ++c) {
            const int logical = shown[std::size_t(c)];
            // Cells are indexed by logical column, while c is the grid column.
            QString text = v.cells[std::size_t(logical)];
            // Per-type overrides follow. A header row shows its caption in the date column, and an
            // operation with dateHidden shows a blank date. An operation's name mark is appended
            // in parentheses, and for non-note rows the extra items, joined by three spaces,
            // replace the extra column.
            if (v.type == FieldCardRowType::Header && logical == fcDatum && !v.caption.isEmpty())
                text = v.caption;
            if (v.type == FieldCardRowType::Operation && logical == fcDatum && v.dateHidden)
                text.clear();
            if (v.type == FieldCardRowType::Operation && logical == fcBezeichnung && !v.nameMark.isEmpty())
                text += QStringLiteral("  (") + v.nameMark + QLatin1Char(')');
            if (logical == fcZusatz && !v.zusatz.isEmpty() && v.type != FieldCardRowType::Note)
                text = v.zusatz.join(QStringLiteral("   "));
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignVCenter | (rightAligned(logical) ? Qt::AlignRight : Qt::AlignLeft));
            // Header rows are bold on the button colour; note rows are italic.
            if (v.type == FieldCardRowType::Header) {
                QFont fnt = item->font();
                fnt.setBold(true);
                item->setFont(fnt);
                item->setBackground(palette().button());
            } else if (v.type == FieldCardRowType::Note) {
                QFont fnt = item->font();
                fnt.setItalic(true);
                item->setFont(fnt);
            }
            m_grid->setItem(r, c, item);
        }
        const FieldCardRowView& view = v;
        // A note row is one cell spanning every visible column, so the text of the first shown
        // column fills the width.
        if (view.type == FieldCardRowType::Note && !shown.empty())
            m_grid->setSpan(r, 0, 1, int(shown.size()));
    }
}

void TBlaettern::pageDown()
{
    // The grid is redrawn only when the model reports that it moved.
    if (m_model.nextField())
        refresh();
}

void TBlaettern::pageUp()
{
    if (m_model.previousField())
        refresh();
}

void TBlaettern::yearForward()
{
    // A non-empty message from the model is shown as an error, and the view is redrawn either way.
    const QString msg = m_model.nextYear();
    if (!msg.isEmpty())
        showUserMessage(MessageKind::Error, msg, MessageButtons::Ok);
    refresh();
}

void TBlaettern::yearBack()
{
    const QString msg = m_model.previousYear();
    if (!msg.isEmpty())
        showUserMessage(MessageKind::Error, msg, MessageButtons::Ok);
    refresh();
}

void TBlaettern::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Page keys change the field, + and - change the year, and Escape closes the window. Left and
    // Right scroll the grid horizontally by one step instead of moving the current cell.
    case Qt::Key_PageDown: pageDown(); return;
    case Qt::Key_PageUp: pageUp(); return;
    case Qt::Key_Plus: yearForward(); return;
    case Qt::Key_Minus: yearBack(); return;
    case Qt::Key_Escape: closeDocument(); return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar* sb = m_grid->horizontalScrollBar();
        sb->setValue(sb->value() + (e->key() == Qt::Key_Right ? sb->singleStep() : -sb->singleStep()));
        return;
    }
    default: MdiChild::keyPressEvent(e);
    }
}

bool TBlaettern::eventFilter(QObject* watched, QEvent* e)
{
    // The focused grid sees keys first. These seven keys are passed to keyPressEvent and consumed,
    // and all others reach the grid normally.
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
            keyPressEvent(k);
            return true;
        default: break;
        }
    }
    return MdiChild::eventFilter(watched, e);
}

void TBlaettern::configureColumns()
{
    // The dialog works on a copy, so m_positions stays unchanged on cancel or rejection.
    std::vector<int> map = m_positions;
    if (!TSpaltenCfg::Execute(this, settingsStore(), QStringLiteral("SchlagEinDarstellung"), map, fieldCardColumnNames()))
        return;
    // A layout with every column hidden is refused with an error, and the old layout stays.
    if (shownFieldCardColumns(map).empty()) {
        showUserMessage(MessageKind::Error, QStringLiteral("Mindestens eine Spalte muss angezeigt werden."));
        return;
    }
    applyPositions(map);
}

void TBlaettern::printDocument(bool preview)
{
    const TSchlag5* f = m_model.current();
    const FieldCardModel* card = m_model.card();
    // Nothing is printed without both a current field and its card.
    if (!f || !card)
        return;
    try {
        const std::vector<const toArb*> ops = m_model.shownOperations();
        // The chronological report also receives the list of shown operations. Both reports
        // receive the window's widths and positions, so the printout follows the screen columns,
        // and preview is passed as 1 or 0.
        if (m_model.chronologisch()) {
            TFrSchlagReportChr r;
            r.Execute(preview ? 1 : 0, card->work(), ops, m_widths, m_positions, this);
        } else {
            TFrSchlagReportArt r;
            r.Execute(preview ? 1 : 0, card->work(), m_widths, m_positions, this);
        }
    } catch (const std::exception& e) {
        // Report exceptions are only logged; the window stays open and no message is shown.
        LogError(QStringLiteral("[Blättern] Drucken : ") + QString::fromUtf8(e.what()));
    }
}

void registerBlaettern()
{
    // Needs a store. It takes the field-list selection or, failing that, the first field of the
    // current harvest year, and opens nothing when that year is missing or empty.
    THaupt::registerWindow(QStringLiteral("blaettern"), QStringLiteral("blaettern"), [](THaupt& haupt) {
        if (!haupt.store())
            return;
        TSchlag5* f = haupt.fieldList()->currentField();
        if (!f) {
            TOSchlaege* y = haupt.store()->GetYear(haupt.Erntejahr());
            if (!y || y->Count() == 0)
                return;
            f = y->at(0);
        }
        auto* w = new TBlaettern(*haupt.store());
        w->SetData(*f);
        w->model().setChronologisch(haupt.Chronologisch());
        QMdiSubWindow* sub = haupt.addChild(w);
        w->SetData(*f);
        // The sub-window is maximized only when addChild returned one. Focus then goes to the grid
        // so the leafing keys work at once.
        if (sub)
            sub->showMaximized();
        w->grid()->setFocus();
    });
}

} // namespace kw
