/*
 * Builds the common table window: a main grid, an optional one-row sum grid aligned under it, a
 * column-step scroll bar in a bottom panel and a shared context menu. LayoutSumGrid copies column
 * widths and alignments from the main grid to the sum grid and sizes the scroll bar; it runs on
 * resize, on show, on column resizing and from Refill. Three scroll sources (main grid, sum grid,
 * ScrollBar2) feed each other through mainScrolled and scrollBarMoved, and the m_syncing flag
 * stops the echoes. Export and print read the grids at the moment of the click through tableData
 * and tableFromGrid.
 */
#include "gui/shell/grid_basis.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/spalten_cfg.h"
#include "report/grid_report.h"

namespace kw {

namespace {
// Any value other than caRight or caCenter, unknown values included, becomes left alignment.
ReportAlign toReportAlign(int a)
{
    return a == caRight ? ReportAlign::Right : a == caCenter ? ReportAlign::Center : ReportAlign::Left;
}

// Folder of the last export, shared by every window in the process; it stays empty until the first
// export succeeds in choosing a file, and until then suggestedFileName uses the documents folder.
QString& lastExportDir()
{
    static QString dir;
    return dir;
}
} // namespace

TGridBasis::TGridBasis(QWidget* parent) : MdiChild(parent)
{
    Stringgrid1 = new TExStringgrid(this);
    Stringgrid1->setObjectName(QStringLiteral("Stringgrid1"));
    Stringgrid1->SetFixedCols(0);
    Stringgrid1->SetDefaultRowHeight(22);
    Stringgrid1->SetOptions(goRowSelect | goColSizing);
    Stringgrid1->SetOptions2(goHeadsort);
    Stringgrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The sum grid takes neither selection nor focus, so keys and clicks stay with the main grid;
    // both of its scroll bars are off because it follows the main grid's horizontal position.
    Sum_Grid = new TExStringgrid(this);
    Sum_Grid->setObjectName(QStringLiteral("Sum_Grid"));
    Sum_Grid->SetFixedRows(0);
    Sum_Grid->SetFixedCols(0);
    Sum_Grid->SetRowCount(1);
    Sum_Grid->SetOptions2(goNoSelect);
    Sum_Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Sum_Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Sum_Grid->setFocusPolicy(Qt::NoFocus);
    Sum_Grid->hide();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ScrollBar2 = new QScrollBar(Qt::Horizontal, Panel1);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    // The range stays 0..0 until LayoutSumGrid sets the maximum to the number of columns that
    // reach past the window's right edge.
    ScrollBar2->setRange(0, 0);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ScrollBar2);
    Panel1->setFixedHeight(ScrollBar2->sizeHint().height());
    Panel1->hide();

    // The sum grid ends where the main grid's viewport ends, beside its vertical scroll bar, so that both
    // scroll the same distance and the columns stay in line at the right end too.
    m_sumRow = new QWidget(this);
    m_sumSpacer = new QWidget(m_sumRow);
    m_sumSpacer->setFixedWidth(0);
    auto* sumLayout = new QHBoxLayout(m_sumRow);
    sumLayout->setContentsMargins(0, 0, 0, 0);
    sumLayout->setSpacing(0);
    sumLayout->addWidget(Sum_Grid, 1);
    sumLayout->addWidget(m_sumSpacer);
    m_sumRow->hide();
    // Showing, hiding or resizing the main grid's vertical bar changes how wide the spacer beside
    // the sum grid must be; eventFilter reacts to it.
    Stringgrid1->verticalScrollBar()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Stringgrid1, 1);
    layout->addWidget(m_sumRow);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    haDarstellung = PopupMenu1->addAction(QStringLiteral("ha-Darstellung"));
    arDarstellung = PopupMenu1->addAction(QStringLiteral("ar-Darstellung"));
    haDarstellung->setCheckable(true);
    arDarstellung->setCheckable(true);
    PopupMenu1->addSeparator();
    SpaltenEinstellen = PopupMenu1->addAction(QStringLiteral("Spalten einstellen"));
    SpaltenEinstellen->setEnabled(false);
    PopupMenu1->addSeparator();
    // The lambdas are called at click time, so an export always takes the grid contents and
    // caption as they are then.
    const TableExportActions exports =
        AddTableExportActions(PopupMenu1, this, [this] { return tableData(); }, [this] { return windowTitle(); });
    CsvExport = exports.csv;
    PdfExport = exports.pdf;
    connect(haDarstellung, &QAction::triggered, this, [this] { areaToggle(); });
    connect(arDarstellung, &QAction::triggered, this, [this] { areaToggle(); });
    // Until SetColumnDialog attaches a function, the item is disabled and a click would do
    // nothing.
    connect(SpaltenEinstellen, &QAction::triggered, this, [this] {
        if (m_columnDialog)
            m_columnDialog();
    });
    for (QWidget* w : {static_cast<QWidget*>(Stringgrid1), static_cast<QWidget*>(Sum_Grid)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    }

    // Both grids and the scroll bar show the same columns.
    connect(Stringgrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { mainScrolled(v); });
    // The m_syncing check keeps this from moving the main grid back while mainScrolled or
    // scrollBarMoved are setting the sum grid themselves.
    connect(Sum_Grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_syncing)
            Stringgrid1->horizontalScrollBar()->setValue(v);
    });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this](int v) { scrollBarMoved(v); });
    connect(Stringgrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { LayoutSumGrid(); });

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape fires only while focus lies in this window or its children, so in an MDI area it
    // closes just the window being worked in.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { closeDocument(); });

    // Area items start hidden until a derived window gives a decimal count; the window starts
    // without changes.
    SetAreaDecimals(0);
    ReportChange(false);
}

TGridBasis::~TGridBasis() = default;

// n=4 shows both items with ha ticked; n=2 shows them with ar ticked; n=0 hides both items.
void TGridBasis::SetAreaDecimals(int n)
{
    m_areaDecimals = n;
    haDarstellung->setVisible(n > 0);
    arDarstellung->setVisible(n > 0);
    haDarstellung->setChecked(n > 3);
    arDarstellung->setChecked(n < 4);
}

void TGridBasis::areaToggle()
{
    // Either item flips the ha display; the action has already flipped its own check mark.
    const bool ha = !(m_areaDecimals > 3);
    haDarstellung->setChecked(ha);
    arDarstellung->setChecked(!ha);
    m_areaDecimals = ha ? 4 : 2;
    Refill();
}

void TGridBasis::ShowSumGrid(bool show)
{
    Sum_Grid->setVisible(show);
    m_sumRow->setVisible(show);
    Panel1->setVisible(show);
    // The main grid's own horizontal bar gives way to ScrollBar2; LayoutSumGrid then decides
    // whether Panel1 and the bar are actually needed, overriding the setVisible above.
    if (show) {
        Stringgrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        LayoutSumGrid();
    } else {
        ScrollBar2->hide();
        Stringgrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

bool TGridBasis::SumGridShown() const
{
    // isHidden reports only an explicit hide, so the answer holds before the window is first
    // shown, where isVisible would still be false.
    return !Sum_Grid->isHidden();
}

void TGridBasis::LayoutSumGrid()
{
    // Without a sum grid the main grid scrolls by itself again.
    if (!SumGridShown()) {
        ScrollBar2->hide();
        Stringgrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    const int cols = Stringgrid1->ColCount();
    Sum_Grid->BeginUpdate();
    Sum_Grid->SetColCount(cols);
    Sum_Grid->SetFixedCols(Stringgrid1->FixedCols());
    const int client = width();
    int total = 0;
    int beyond = 0;
    // beyond counts columns whose right edge passes the window width; with width 500 and columns
    // 200, 200, 200 the running totals are 200, 400, 600, so beyond is 1 and ScrollBar2 runs 0..1.
    for (int i = 0; i < cols; ++i) {
        const int w = Stringgrid1->ColWidths(i);
        Sum_Grid->SetColWidths(i, w);
        Sum_Grid->SetColAlignment(i, Stringgrid1->ColAlignment(i));
        // Negative widths count as 0 in the total, so they do not shorten it.
        total += std::max(0, w);
        if (total > client)
            ++beyond;
    }
    Sum_Grid->EndUpdate();
    updateSumSpacer();
    // One row of height 22 gives 22 * 1 + 2 = 24 pixels.
    Sum_Grid->setFixedHeight(Sum_Grid->DefaultRowHeight() * std::max(1, Sum_Grid->RowCount()) + 2);
    ScrollBar2->setMaximum(beyond);
    ScrollBar2->setVisible(total > client);
    // The panel holds nothing but the scroll bar: no empty strip under narrow tables.
    Panel1->setVisible(total > client);
    Stringgrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // After the columns change, the sum grid is put back on the main grid's pixel offset so both
    // stay in line.
    Sum_Grid->horizontalScrollBar()->setValue(Stringgrid1->horizontalScrollBar()->value());
}

void TGridBasis::updateSumSpacer()
{
    const QScrollBar* bar = Stringgrid1->verticalScrollBar();
    const int w = bar->isVisible() ? bar->width() : 0;
    // Setting the width only when it differs avoids a new layout pass on every scroll bar event.
    if (m_sumSpacer->width() != w || m_sumSpacer->minimumWidth() != w)
        m_sumSpacer->setFixedWidth(w);
}

bool TGridBasis::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == Stringgrid1->verticalScrollBar()
        && (ev->type() == QEvent::Show || ev->type() == QEvent::Hide || ev->type() == QEvent::Resize))
        updateSumSpacer();
    // The base filter decides the result, so these events are still delivered to the scroll bar.
    return MdiChild::eventFilter(watched, ev);
}

void TGridBasis::mainScrolled(int value)
{
    if (m_syncing)
        return;
    // While the flag is set, the ScrollBar2 and sum grid handlers that fire from the calls below
    // return at once.
    m_syncing = true;
    Sum_Grid->horizontalScrollBar()->setValue(value);
    // The column at viewport x 0 is the leftmost visible one; ScrollBar2 counts columns, not
    // pixels; -1 (empty header) leaves the bar alone.
    const int left = Stringgrid1->horizontalHeader()->logicalIndexAt(0);
    if (left >= 0)
        ScrollBar2->setValue(left);
    m_syncing = false;
}

void TGridBasis::scrollBarMoved(int column)
{
    if (m_syncing)
        return;
    m_syncing = true;
    // The bar counts columns, so the column index becomes its pixel position in the header; an
    // index past the last column scrolls to 0.
    const int x = column < Stringgrid1->ColCount() ? Stringgrid1->horizontalHeader()->sectionPosition(column) : 0;
    Stringgrid1->horizontalScrollBar()->setValue(x);
    // The main grid's valueChanged ran mainScrolled, which returned early because of m_syncing, so
    // the sum grid is moved here.
    Sum_Grid->horizontalScrollBar()->setValue(Stringgrid1->horizontalScrollBar()->value());
    m_syncing = false;
}

void TGridBasis::ReportChange(bool changed)
{
    m_changed = changed;
    // The signal goes out on every call, also when the value did not change.
    Q_EMIT unsavedChangesChanged(changed);
}

void TGridBasis::Refill()
{
    LayoutSumGrid();
}

// An empty function disables the item, since bool of an empty std::function is false.
void TGridBasis::SetColumnDialog(std::function<void()> openDialog)
{
    m_columnDialog = std::move(openDialog);
    SpaltenEinstellen->setEnabled(bool(m_columnDialog));
}

void TGridBasis::SetColumnDialog(const QString& section, const QStringList& names, std::vector<int>* map,
                                 std::function<void()> apply)
{
    // Captures are copies, except map, whose target must live as long as this window; apply runs
    // only when map is set, the dialog returns true and apply is non-empty.
    SetColumnDialog([this, section, names, map, apply] {
        if (map && TSpaltenCfg::Execute(this, settingsStore(), section, *map, names) && apply)
            apply();
    });
}

TableData TGridBasis::tableFromGrid(const TExCustomStringgrid& grid, const TExCustomStringgrid* sums)
{
    TableData t;
    // A font sized in pixels reports a point size of -1, so 9 points is used instead.
    t.font.pointSize = grid.font().pointSizeF() > 0 ? grid.font().pointSizeF() : 9;
    std::vector<int> cols;
    // Columns of width 0 or less are hidden in the grid and left out everywhere; widths 80, 0, 60
    // keep columns 0 and 2.
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.ColWidths(c) > 0)
            cols.push_back(c);
    for (int c : cols) {
        t.headers << grid.Cells(c, 0);
        t.widths << grid.ColWidths(c);
        t.alignments << toReportAlign(grid.ColAlignment(c));
    }
    // Row 0 is the heading row and becomes the headers, so data rows start at 1.
    for (int r = 1; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c : cols)
            row << grid.Cells(c, r);
        t.rows << row;
    }
    if (sums) {
        // At most the first two rows of the sum grid are taken, with the same columns as the main
        // grid.
        for (int r = 0; r < std::min(2, sums->RowCount()); ++r) {
            QStringList row;
            for (int c : cols)
                row << sums->Cells(c, r);
            t.sumRows << row;
        }
    }
    return t;
}

TableData TGridBasis::tableData() const
{
    // Sum rows enter the table only while the sum grid is shown.
    return tableFromGrid(*Stringgrid1, SumGridShown() ? Sum_Grid : nullptr);
}

bool TGridBasis::exportCsv(const QString& file, QString* error) const
{
    return writeTableCsv(tableData(), file, error);
}

bool TGridBasis::exportPdf(const QString& file, QString* error) const
{
    return printTableToPdf(tableData(), windowTitle(), file, error);
}

namespace {
SaveFileChooser& saveFileChooser()
{
    // Empty by default, which makes exportTableAsked use the save dialog; setSaveFileChooser
    // replaces it.
    static SaveFileChooser chooser;
    return chooser;
}

QString suggestedFileName(const QString& title, const QString& suffix)
{
    QString name = title.trimmed();
    // Characters not allowed in Windows file names become underscores, so "A/B" gives "A_B"; an
    // empty or blank title gives "Liste".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("Liste");
    QString dir = lastExportDir();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(dir).filePath(name + suffix);
}

void exportTableAsked(QWidget* owner, const TableData& table, const QString& title, bool pdf)
{
    const QString caption = pdf ? QStringLiteral("Als PDF-Datei speichern") : QStringLiteral("Als CSV-Datei speichern");
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
    const QString filter = pdf ? QStringLiteral("PDF-Dateien (*.pdf)") : QStringLiteral("CSV-Dateien (*.csv)");
    const QString suggested = suggestedFileName(title, suffix);
    QString file = saveFileChooser() ? saveFileChooser()(owner, caption, suggested, filter)
                                     : QFileDialog::getSaveFileName(owner, caption, suggested, filter);
    // An empty name means the dialog was cancelled: nothing is written.
    if (file.isEmpty())
        return;
    // The suffix is added only when the name has none at all, so "x.txt" stays as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += suffix;
    // The folder is remembered before writing, so it is also kept when the write then fails.
    lastExportDir() = QFileInfo(file).absolutePath();
    QString error;
    const bool ok = pdf ? printTableToPdf(table, title, file, &error) : writeTableCsv(table, file, &error);
    // A failure is logged with its format and shown to the user as a warning.
    if (!ok) {
        LogError((pdf ? QStringLiteral("PDF-Export ") : QStringLiteral("CSV-Export ")) + error);
        showUserMessage(MessageKind::Warning, error);
    }
}
} // namespace

SaveFileChooser setSaveFileChooser(SaveFileChooser chooser)
{
    // The old function is taken out before the new one is stored, so the caller can reinstall it
    // later.
    SaveFileChooser old = std::move(saveFileChooser());
    saveFileChooser() = std::move(chooser);
    return old;
}

TableExportActions AddTableExportActions(QMenu* menu, QWidget* owner, std::function<TableData()> table,
                                         std::function<QString()> title)
{
    TableExportActions a;
    a.csv = menu->addAction(QStringLiteral("Als CSV-Datei speichern..."));
    a.pdf = menu->addAction(QStringLiteral("Als PDF-Datei speichern..."));
    // owner is the connection context, so the actions stop exporting once owner is destroyed.
    QObject::connect(a.csv, &QAction::triggered, owner,
                     [owner, table, title] { exportTableAsked(owner, table(), title(), false); });
    QObject::connect(a.pdf, &QAction::triggered, owner,
                     [owner, table, title] { exportTableAsked(owner, table(), title(), true); });
    return a;
}

void TGridBasis::printDocument(bool preview)
{
    const TableData table = tableData();
    TFrGridReport3 report;
    QString error;
    // Mode 1 means preview, 0 printing; the layout depends on the column count, hidden columns
    // included; a failure without an error text shows no message.
    if (!report.PrintGrid(preview ? 1 : 0, table, QString(), windowTitle(),
                          TFrGridReport3::layoutFor(Stringgrid1->ColCount()), this, &error) &&
        !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void TGridBasis::closeDocument()
{
    // In an MDI area the subwindow frame is closed, so the frame goes as well; a free-standing
    // window closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TGridBasis::resizeEvent(QResizeEvent* e)
{
    MdiChild::resizeEvent(e);
    // The window width decides how many columns reach past the right edge, so the layout is redone
    // after every resize.
    LayoutSumGrid();
}

void TGridBasis::showEvent(QShowEvent* e)
{
    MdiChild::showEvent(e);
    // Visible scroll bar sizes are known only once the window shows, so the layout is repeated
    // here.
    LayoutSumGrid();
}

} // namespace kw
