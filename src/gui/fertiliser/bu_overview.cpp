/*
 * A grid window for soil analysis rows. ShowYear lists the fields of one harvest year, and can
 * make them editable for bulk entry. ShowHistory lists every stored analysis of one field,
 * read-only. The rows are held as copies in m_rows. Refill redraws the whole grid from those
 * copies, so every edit first changes m_rows and then calls Refill. In bulk entry a TNumEdit
 * floats over one value cell at a time. The event filter moves it with the keyboard and stores its
 * value when focus leaves. takeOver writes all rows back through BuUebernehmen together with the
 * sample date from DatumBox.
 */
#include "gui/fertiliser/bu_overview.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/haupt.h"
#include "report/balance_tables.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
// Grid columns 3 to 12 hold value column s = col - 3 of TBuWerte. Columns 0 to 2 are number, name
// and date, and cannot be edited.
constexpr int kFirstValueCol = 3;
constexpr int kLastValueCol = 12;
// Two fixed header rows, names and units, so data row i is grid row i + 2.
constexpr int kHeaderRows = 2;
} // namespace

TBUOverview::TBUOverview(tGesamt_Schlagdaten& store, THaupt* haupt, QWidget* parent)
    : TGridBasis(parent), m_store(store), m_haupt(haupt)
{
    setObjectName(QStringLiteral("BUOverview"));
    LogCall(QStringLiteral("[Bodenuntersuchung Übersicht] Start"));
    Stringgrid1->SetFixedRows(kHeaderRows);
    Stringgrid1->SetOptions2(0);
    Stringgrid1->SetOptions(0);
    // The filter catches Tab/Return on the grid, which opens the editor on the current cell.
    Stringgrid1->installEventFilter(this);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("Panel2"));
    auto* hl = new QHBoxLayout(BottomPanel);
    hl->setContentsMargins(6, 2, 6, 2);
    hl->addWidget(new QLabel(QStringLiteral("Datum der Probennahme"), BottomPanel));
    DatumBox = new QDateEdit(today(), BottomPanel);
    DatumBox->setObjectName(QStringLiteral("DatumBox"));
    DatumBox->setCalendarPopup(true);
    DatumBox->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    hl->addWidget(DatumBox);
    hl->addStretch();
    AlleLoeschen = new QPushButton(QStringLiteral("Alle löschen"), BottomPanel);
    Uebernehmen = new QPushButton(QStringLiteral("Übernehmen"), BottomPanel);
    Abbrechen = new QPushButton(QStringLiteral("Abbrechen"), BottomPanel);
    hl->addWidget(AlleLoeschen);
    hl->addWidget(Uebernehmen);
    hl->addWidget(Abbrechen);
    if (auto* v = qobject_cast<QVBoxLayout*>(layout()))
        v->addWidget(BottomPanel);
    // The panel starts hidden at height 20; ShowYear shows it at 54 for bulk entry.
    BottomPanel->setFixedHeight(20);
    BottomPanel->hide();

    // The editor is a child of the viewport, so CellRect's viewport coordinates place it directly
    // over the cell.
    Editor = new TNumEdit(Stringgrid1->viewport());
    Editor->setObjectName(QStringLiteral("BUEditor"));
    Editor->SetNachkomma(5);
    Editor->hide();
    Editor->installEventFilter(this);

    // A click or cell move opens the editor only in bulk entry and only while no editor is open.
    // This keeps an editor being moved by moveEditor from being reopened.
    connect(Stringgrid1, &TExCustomStringgrid::SelectCell, this, [this](int col, int row) {
        if (m_editable && !Editor->isVisible())
            openEditor(col, row);
    });
    connect(DatumBox, &QDateEdit::dateChanged, this, [this] { Refill(); });
    connect(Uebernehmen, &QPushButton::clicked, this, [this] { takeOver(); });
    // Clears the change flag and closes. Edits held in m_rows are never written.
    connect(Abbrechen, &QPushButton::clicked, this, [this] {
        ReportChange(false);
        closeDocument();
    });
    connect(AlleLoeschen, &QPushButton::clicked, this, [this] { clearAll(); });
    resize(760, 420);
}

TBUOverview::~TBUOverview() { LogCall(QStringLiteral("[Bodenuntersuchung Übersicht] Ende")); }

void TBUOverview::ShowYear(int year, bool editable)
{
    m_year = year;
    m_editable = editable;
    setWindowTitle(QStringLiteral("Bodenuntersuchungen %1").arg(year));
    // Replaces any previous rows. The rows are copies, so edits reach the store only through
    // takeOver.
    m_rows = BuJahresZeilen(m_store, year);
    BottomPanel->setVisible(editable);
    BottomPanel->setFixedHeight(editable ? 54 : 20);
    Refill();
}

void TBUOverview::ShowHistory(const TSchlag5& field)
{
    m_editable = false;
    setWindowTitle(QStringLiteral("Verlauf Bodenuntersuchungen ") + field.Name());
    m_rows = BuVerlaufZeilen(m_store, field.SchlagNr(), field.Teil());
    // A history is always read-only, so the entry panel is hidden.
    BottomPanel->hide();
    Refill();
}

void TBUOverview::Refill()
{
    static const char* const head0[13] = {"", "Schlag", "Datum", "pH", "Empf", "P2O5", "K2O", "MgO", "S", "Cu", "Mn", "B", "Humus"};
    static const char* const head1[13] = {"", "", "", "", "dt/ha", "mg", "mg", "mg", "mg", "ppm", "ppm", "ppm", "%"};
    Stringgrid1->BeginUpdate();
    Stringgrid1->SetColCount(13);
    // There is always at least one data row. With no analyses the grid has three rows and the
    // third is empty.
    Stringgrid1->SetRowCount(kHeaderRows + std::max<int>(1, int(m_rows.size())));
    Stringgrid1->ClearCells();
    for (int c = 0; c < 13; ++c) {
        Stringgrid1->SetCells(c, 0, QString::fromLatin1(head0[c]));
        Stringgrid1->SetCells(c, 1, QString::fromLatin1(head1[c]));
        // Widths: number 40, name 150, date 80, pH 60, every other value column 50.
        Stringgrid1->SetColWidths(c, c == 0 ? 40 : c == 1 ? 150 : c == 2 ? 80 : c == 3 ? 60 : 50);
        if (c >= 3)
            Stringgrid1->SetColAlignment(c, caRight);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const TBuWerte& r = m_rows[i];
        const int row = kHeaderRows + int(i);
        Stringgrid1->SetCells(0, row, QString::number(r.Nummer));
        Stringgrid1->SetCells(1, row, r.Name);
        // A date of 0 or less is shown as an empty cell.
        Stringgrid1->SetCells(2, row, r.Datum > 0 ? DoubleToDate(r.Datum).toString(QStringLiteral("dd.MM.yyyy")) : QString());
        for (int s = 0; s < kBuSpalten; ++s)
            Stringgrid1->SetCells(kFirstValueCol + s, row, SoilCell(s, r.Wert(s)));
    }
    Stringgrid1->EndUpdate();
    TGridBasis::Refill();
}

void TBUOverview::openEditor(int col, int row)
{
    // Out-of-range cells are ignored. These are the header rows, columns 0 to 2, and rows past the
    // last data row, such as the single empty row of an empty list.
    if (!m_editable || col < kFirstValueCol || col > kLastValueCol || row < kHeaderRows
        || row >= kHeaderRows + int(m_rows.size()))
        return;
    m_editCol = col;
    m_editRow = row;
    const int s = col - kFirstValueCol;
    const TBuWerte& r = m_rows[std::size_t(row - kHeaderRows)];
    // The "Empf" column (dt/ha) takes whole numbers. All other values allow 5 decimals.
    Editor->SetNumericType(s == buEmpf ? ntInteger : ntGeneral);
    Editor->SetNachkomma(s == buEmpf ? 0 : 5);
    Editor->SetWert(r.Wert(s));
    Stringgrid1->SetRow(row);
    Stringgrid1->SetCol(col);
    // The grid's current cell is moved first, so the highlighted cell and the editor's position
    // agree.
    Editor->setGeometry(Stringgrid1->CellRect(col, row));
    Editor->show();
    Editor->raise();
    Editor->setFocus();
    Editor->selectAll();
}

bool TBUOverview::closeEditor()
{
    // Nothing is open, so there is nothing to store and the caller may go on.
    if (!Editor->isVisible() || m_editRow < kHeaderRows)
        return true;
    // Text that cannot be read as a number keeps the editor open.
    if (!Editor->CommitText())
        return false;
    const int s = m_editCol - kFirstValueCol;
    const double v = Editor->Wert();
    // BuPruefeWert gives an error text for a value it refuses, or empty text when the value is
    // accepted.
    const QString refusal = BuPruefeWert(s, v);
    if (!refusal.isEmpty()) {
        showUserMessage(MessageKind::Error, refusal);
        Editor->setFocus();
        return false;
    }
    TBuWerte& r = m_rows[std::size_t(m_editRow - kHeaderRows)];
    // Storing the same value again marks nothing as changed.
    if (r.Wert(s) != v) {
        r.setWert(s, v);
        ReportChange(true);
    }
    Editor->hide();
    // Redraws the row. m_editCol and m_editRow stay set so moveEditor can step on from them.
    Refill();
    return true;
}

void TBUOverview::moveEditor(int dCol, int dRow, bool wrap)
{
    // The target is taken from the current cell before closing. If closing is refused, the editor
    // stays where it is.
    int col = m_editCol + dCol;
    int row = m_editRow + dRow;
    if (!closeEditor())
        return;
    // Wrapping leaves the last value column for the first value column of the next row. On the
    // last data row it stays on column 12. Example with three data rows (grid rows 2 to 4): from
    // col 12 on row 3 it goes to col 3 on row 4, and from col 12 on row 4 it stays at col 12.
    if (wrap && col > kLastValueCol) {
        if (row + 1 >= kHeaderRows + int(m_rows.size()))
            col = kLastValueCol;
        else {
            col = kFirstValueCol;
            ++row;
        }
    }
    // Up on the first data row and Down on the last keep the editor in its row.
    row = std::clamp(row, kHeaderRows, kHeaderRows + int(m_rows.size()) - 1);
    openEditor(col, row);
}

bool TBUOverview::eventFilter(QObject* watched, QEvent* ev)
{
    // Escape in the number field only leaves the field; the window's Escape shortcut must not close it.
    if (ev->type() == QEvent::ShortcutOverride && watched == Editor
        && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
        ev->accept();
        return true;
    }
    if (ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        const int key = ke->key();
        const bool advance = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == Editor) {
            if (advance) {
                moveEditor(1, 0, true);
                return true;
            }
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                moveEditor(0, key == Qt::Key_Up ? -1 : 1, false);
                return true;
            }
            // Escape hides the editor without storing its value. The row keeps its earlier value.
            if (key == Qt::Key_Escape) {
                Editor->hide();
                Stringgrid1->setFocus();
                return true;
            }
        } else if (watched == Stringgrid1 && advance && m_editable) {
            // Starts editing at the current cell, pulled into the editable area. For example, a
            // name cell in column 1 opens column 3 of that row.
            openEditor(std::max(Stringgrid1->Col(), kFirstValueCol), std::max(Stringgrid1->Row(), kHeaderRows));
            return true;
        }
    } else if (ev->type() == QEvent::FocusOut && watched == Editor && Editor->isVisible()) {
        // Leaving the field for another control stores its value.
        auto* fe = static_cast<QFocusEvent*>(ev);
        // Focus lost to a popup or to another window keeps the editor open. If closeEditor refuses
        // the value, it shows the error and gives focus back to the editor.
        if (fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason)
            closeEditor();
    }
    return TGridBasis::eventFilter(watched, ev);
}

void TBUOverview::clearAll()
{
    // Every row gets the sample date currently set in DatumBox.
    const double datum = DateToDouble(DatumBox->date());
    for (TBuWerte& r : m_rows) {
        r.Datum = datum;
        for (int s = 0; s < kBuSpalten; ++s)
            r.setWert(s, 0);
        // C and N are not among the value columns, so they are reset here separately.
        r.C = r.N = 0;
    }
    Editor->hide();
    // Only the copies are cleared. Nothing reaches the store until takeOver.
    ReportChange(true);
    Refill();
}

bool TBUOverview::takeOver()
{
    // An open editor whose value is refused stops the whole takeover.
    if (Editor->isVisible() && !closeEditor())
        return false;
    // An open field card holds its own copy of the field and would write its old values back.
    if (m_haupt && m_haupt->CheckSchlageingabefenster() != 0)
        return false;
    QString error;
    // All rows are written for m_year with the chosen sample date. On failure the window stays
    // open with its edits.
    if (!BuUebernehmen(m_store, m_year, m_rows, DateToDouble(DatumBox->date()), &error)) {
        showUserMessage(MessageKind::Error, error);
        return false;
    }
    ReportChange(false);
    closeDocument();
    return true;
}

// Three openers share this window. Each needs a loaded store and otherwise does nothing.
void registerSoilAnalysisWindows()
{
    THaupt::registerWindow(QStringLiteral("bu_uebersicht"), QStringLiteral("bodenuntersuchung"), [](THaupt& h) {
        if (!h.store())
            return;
        auto* w = new TBUOverview(*h.store(), &h);
        // The year overview is read-only; the bulk entry below is the same window made editable.
        w->ShowYear(h.Erntejahr(), false);
        if (QMdiSubWindow* sub = h.addChild(w))
            sub->resize(820, 460);
    });
    THaupt::registerWindow(QStringLiteral("bu_sammeleingabe"), QStringLiteral("bodenuntersuchung"), [](THaupt& h) {
        if (!h.store())
            return;
        auto* w = new TBUOverview(*h.store(), &h);
        w->ShowYear(h.Erntejahr(), true);
        if (QMdiSubWindow* sub = h.addChild(w))
            sub->resize(820, 460);
    });
    THaupt::registerFieldWindow(QStringLiteral("bu_verlauf"), QStringLiteral("bodenuntersuchung"), [](THaupt& h, TSchlag5& field) {
        if (!h.store())
            return;
        auto* w = new TBUOverview(*h.store(), &h);
        w->ShowHistory(field);
        if (QMdiSubWindow* sub = h.addChild(w))
            sub->resize(820, 460);
    });
}

} // namespace kw
