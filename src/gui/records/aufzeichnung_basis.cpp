/*
 * Builds the shared frame of the record windows: a head row and a body that derived windows fill,
 * then a summary label and five buttons. The export buttons run exportClicked, which asks for a
 * file and hands the derived window's csv(), json() or report() to the atomic writer or the PDF
 * writer; the print buttons pass report() to the printing code. fillGrid, fitColumns and fitHeight
 * turn a report table into a sized grid, and fitWindowToGrids then sizes the window from every
 * grid made by addGrid. A window activation rebuilds the record once the store's change count has
 * moved since rememberStoreState.
 */
#include "gui/records/aufzeichnung_basis.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/grid_basis.h"
#include "report/records_report.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <algorithm>
#include <memory>
#include <utility>

namespace kw {

namespace {

// Upper bound of a column's width in pixels, so one long text cannot push the other columns out of
// view.
constexpr int kMaxColumnWidth = 320;
constexpr int kMinRows = 6;        // a grid always shows this many rows (or all it has)
constexpr int kRowsAtOpening = 18; // a window opens tall enough for this many rows of each grid
constexpr int kMeasuredRows = 400; // enough rows to find the wide texts without measuring thousands

QString chooseFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    // The chooser the tests install for the grid windows serves these windows as well.
    SaveFileChooser chooser = setSaveFileChooser({});
    // The chooser read by setting an empty one goes straight back, so the swap leaves the
    // installed setting as it was.
    setSaveFileChooser(chooser);
    // Without a chooser the standard save dialog asks; an empty result means the choice was
    // cancelled.
    return chooser ? chooser(parent, caption, suggested, filter) : QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

} // namespace

TAufzeichnungBasis::TAufzeichnungBasis(tGesamt_Schlagdaten& store, QWidget* parent)
    : MdiChild(parent), m_store(store)
{
    // The window stacks head row, body, summary and button row; only the body gets stretch, so
    // extra height goes to the grids.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    m_head = new QHBoxLayout;
    v->addLayout(m_head);
    m_body = new QVBoxLayout;
    v->addLayout(m_body, 1);
    Zusammenfassung = new QLabel(this);
    Zusammenfassung->setWordWrap(true);
    Zusammenfassung->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(Zusammenfassung);
    auto* buttons = new QHBoxLayout;
    CsvButton = new QPushButton(QStringLiteral("CSV-Datei..."), this);
    JsonButton = new QPushButton(QStringLiteral("JSON-Datei..."), this);
    PdfButton = new QPushButton(QStringLiteral("PDF-Datei..."), this);
    VorschauButton = new QPushButton(QStringLiteral("Seitenansicht"), this);
    DruckenButton = new QPushButton(QStringLiteral("Drucken"), this);
    CsvButton->setToolTip(QStringLiteral("Aufzeichnung als CSV-Datei für Tabellenkalkulationen speichern"));
    JsonButton->setToolTip(QStringLiteral("Aufzeichnung maschinenlesbar als JSON-Datei speichern"));
    PdfButton->setToolTip(QStringLiteral("Ausdruck als PDF-Datei speichern"));
    buttons->addWidget(CsvButton);
    buttons->addWidget(JsonButton);
    buttons->addWidget(PdfButton);
    buttons->addStretch();
    buttons->addWidget(VorschauButton);
    buttons->addWidget(DruckenButton);
    v->addLayout(buttons);
    // Each export button passes the extension it writes; exportClicked uses it for the caption,
    // the suggested name and the choice of writer.
    connect(CsvButton, &QPushButton::clicked, this, [this] { exportClicked(QStringLiteral("csv")); });
    connect(JsonButton, &QPushButton::clicked, this, [this] { exportClicked(QStringLiteral("json")); });
    connect(PdfButton, &QPushButton::clicked, this, [this] { exportClicked(QStringLiteral("pdf")); });
    // Preview and printing share printDocument and the same report().
    connect(VorschauButton, &QPushButton::clicked, this, [this] { printDocument(true); });
    connect(DruckenButton, &QPushButton::clicked, this, [this] { printDocument(false); });
}

// Writes the bytes of the derived window's csv() unchanged; on failure error receives the writer's
// reason when it is given.
bool TAufzeichnungBasis::exportCsv(const QString& file, QString* error) const { return writeFileAtomic(file, csv(), error); }

bool TAufzeichnungBasis::exportJson(const QString& file, QString* error) const
{
    // The JSON object is written indented, so the file stays readable in a text editor.
    return writeFileAtomic(file, QJsonDocument(json()).toJson(QJsonDocument::Indented), error);
}

bool TAufzeichnungBasis::exportPdf(const QString& file, QString* error) const
{
    return WriteRecordReportPdf(report(), file, error);
}

void TAufzeichnungBasis::exportClicked(const QString& what)
{
    QString caption, filter;
    // Any value other than csv or json falls to the PDF caption, filter and writer.
    if (what == QLatin1String("csv")) {
        caption = QStringLiteral("Als CSV-Datei speichern");
        filter = QStringLiteral("CSV-Dateien (*.csv)");
    } else if (what == QLatin1String("json")) {
        caption = QStringLiteral("Als JSON-Datei speichern");
        filter = QStringLiteral("JSON-Dateien (*.json)");
    } else {
        caption = QStringLiteral("Als PDF-Datei speichern");
        filter = QStringLiteral("PDF-Dateien (*.pdf)");
    }
    // The suggested name is fileBase() plus the extension, e.g. a base "X" gives "X.csv".
    QString file = chooseFile(this, caption, fileBase() + QLatin1Char('.') + what, filter);
    if (file.isEmpty())
        return;
    // A name typed without extension gets the chosen one: "Bericht" becomes "Bericht.json", while
    // "Bericht.txt" is kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + what;
    QString error;
    const bool ok = what == QLatin1String("csv")    ? exportCsv(file, &error)
                    : what == QLatin1String("json") ? exportJson(file, &error)
                                                     : exportPdf(file, &error);
    // A failure is logged with the full path, while the user sees only the file name and the
    // reason.
    if (!ok) {
        LogError(QStringLiteral("[Aufzeichnung] ") + file + QStringLiteral(": ") + error);
        showUserMessage(MessageKind::Warning, QStringLiteral("Die Datei \"%1\" wurde nicht geschrieben.\n%2")
                                                  .arg(QFileInfo(file).fileName(), error));
    }
}

void TAufzeichnungBasis::printDocument(bool preview)
{
    QString error;
    // Mode 1 asks for the preview, 0 prints; a failure is shown only when it comes with a reason,
    // so a false return with an empty error stays silent.
    if (!PrintRecordReport(preview ? 1 : 0, report(), this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

TExStringgrid* TAufzeichnungBasis::addGrid(QWidget* parent)
{
    // Without a parent the grid belongs to the window; every grid is kept in m_grids so
    // fitWindowToGrids can size the window after it.
    auto* g = new TExStringgrid(parent ? parent : this);
    // Whole rows are selected and columns can be resized; row 0 is the fixed header and no column
    // is fixed.
    g->SetOptions(goRowSelect | goColSizing);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    m_grids << g;
    return g;
}

void TAufzeichnungBasis::fillGrid(TExStringgrid& grid, const RecordReportTable& table)
{
    grid.BeginUpdate();
    grid.SetColCount(int(table.headers.size()));
    // One row more for the header, and at least two: 0 table rows give 2 grid rows (header and one
    // blank row), 5 give 6.
    grid.SetRowCount(std::max(2, int(table.rows.size()) + 1));
    grid.ClearCells();
    grid.SetRows(0, table.headers);
    // Alignments stop at the shorter of aligns and columns, so neither list is indexed past its
    // end.
    for (int c = 0; c < table.aligns.size() && c < grid.ColCount(); ++c)
        grid.SetColAlignment(c, table.aligns[c] == ReportAlign::Right    ? caRight
                                : table.aligns[c] == ReportAlign::Center ? caCenter
                                                                          : caLeft);
    // Bold flags per grid row, shared with the draw handler below so they live as long as that
    // handler; index 0 is the header and stays false.
    auto bold = std::make_shared<std::vector<bool>>(std::size_t(grid.RowCount()), false);
    // Table row r goes to grid row r + 1; a row with no entry in marked counts as unmarked.
    for (int r = 0; r < table.rows.size(); ++r) {
        grid.SetRows(r + 1, table.rows[r]);
        (*bold)[std::size_t(r + 1)] = r < table.marked.size() && table.marked[r];
    }
    // The draw handler set below replaces the one of any earlier fill, so a refill never keeps old
    // marks.
    grid.EndUpdate();
    // Sum rows stand out as in the printout.
    grid.OnDrawCell = [bold](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& rect, const TGridDrawState& st) {
        // Header, unmarked, out-of-range and selected rows are left to the grid, so a selected sum
        // row looks like any selected row.
        if (row < 0 || std::size_t(row) >= bold->size() || !(*bold)[std::size_t(row)] || st.selected)
            return;
        // Grey fill and bold black text in the column's alignment, inset 2 pixels on each side.
        p.fillRect(rect, QColor(0xEE, 0xEE, 0xEE));
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        const int a = g.ColAlignment(col);
        const Qt::Alignment al = Qt::AlignVCenter | (a == caRight ? Qt::AlignRight : a == caCenter ? Qt::AlignHCenter : Qt::AlignLeft);
        p.drawText(rect.adjusted(2, 0, -2, 0), int(al), g.Cells(col, row));
    };
    // Widths and height are fitted after EndUpdate, from the cells just written.
    fitColumns(grid);
    fitHeight(grid);
}

void TAufzeichnungBasis::fitHeight(TExStringgrid& grid)
{
    // Small tables (the yearly record's sums) show whole; long ones at least kMinRows rows.
    const int rows = std::min(grid.RowCount() - 1, kMinRows);
    // Header and horizontal scroll bar heights come from their size hints, so the minimum leaves
    // room for both.
    const int header = grid.horizontalHeader()->sizeHint().height();
    const int scroll = grid.horizontalScrollBar()->sizeHint().height();
    // At least one row is counted: 3 data rows give rows = 3, 40 data rows give rows = 6
    // (kMinRows), plus twice the frame width.
    grid.setMinimumHeight(header + std::max(rows, 1) * grid.DefaultRowHeight() + 2 * grid.frameWidth() + scroll);
}

void TAufzeichnungBasis::fitColumns(TExStringgrid& grid)
{
    QFont boldFont = grid.font();
    boldFont.setBold(true);
    const QFontMetrics fm(boldFont); // bold: sum rows and headings must fit as well
    // Header plus at most kMeasuredRows data rows: a grid of 1000 rows measures rows 0 to 400
    // only.
    const int rows = std::min(grid.RowCount(), kMeasuredRows + 1);
    for (int c = 0; c < grid.ColCount(); ++c) {
        // 24 pixels at least; each text adds 14 for padding, e.g. an advance of 100 gives 114, and
        // anything above 320 is cut to kMaxColumnWidth.
        int w = 24;
        for (int r = 0; r < rows; ++r)
            w = std::max(w, fm.horizontalAdvance(grid.Cells(c, r)) + 14);
        grid.SetColWidths(c, std::min(w, kMaxColumnWidth));
    }
}

void TAufzeichnungBasis::fitWindowToGrids()
{
    int width = 0;
    for (TExStringgrid* g : std::as_const(m_grids)) {
        int w = 0;
        for (int c = 0; c < g->ColCount(); ++c)
            w += g->ColWidths(c);
        // The widest grid sets the width: columns summing to 600 ask for 640.
        width = std::max(width, w + 40); // frame, vertical scroll bar and margins
    }
    // The layout's own wish, head row and buttons included, wins when it is wider.
    width = std::max(width, sizeHint().width());
    // The layout gives each grid its minimum (a few rows); a longer grid gets up to kRowsAtOpening rows more.
    int extra = 0;
    for (TExStringgrid* g : std::as_const(m_grids))
        extra += std::clamp(g->RowCount() - 1 - kMinRows, 0, kRowsAtOpening - kMinRows) * g->DefaultRowHeight();
    // Activating the layout first makes the size hints include the minimum heights set by
    // fitHeight.
    layout()->activate();
    resize(width, std::max(minimumSizeHint().height(), sizeHint().height()) + extra);
}

void TAufzeichnungBasis::setSummary(const QStringList& lines) { Zusammenfassung->setText(lines.join(QLatin1Char('\n'))); }

// Called right after each build, so storeChanged reports only changes made after it.
void TAufzeichnungBasis::rememberStoreState() { m_builtAt = m_store.ChangeCount(); }

bool TAufzeichnungBasis::storeChanged() const { return m_store.ChangeCount() != m_builtAt; }

// Only WindowActivate is checked; every event still passes on to MdiChild afterwards.
bool TAufzeichnungBasis::event(QEvent* e)
{
    // Rows point into the store: once it changed elsewhere they are built again before they are used.
    if (e->type() == QEvent::WindowActivate && storeChanged())
        Aktualisieren();
    return MdiChild::event(e);
}

} // namespace kw
