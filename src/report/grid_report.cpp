/*
 * Turns a TableData into a paged report. layoutTemplate gives the bare portrait or landscape page
 * with named header, footer and section bands, and buildTemplate fills it with the title, farm
 * header, date and one memo per visible column before prepare hands it to the report engine. Row 0
 * of the table supplies the headings, and rows 1 onward reach the data band through a data set
 * whose callbacks move m_row. variable answers the data memos' [CELLn] placeholders from that row,
 * so the object and the table must both stay alive while the engine runs.
 */
#include "report/grid_report.h"

#include <cmath>

#include "core/base/log.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

namespace kw {

namespace {
constexpr double kRowHeight = 25;
// The sum band is 4 units of padding, one kSumHeight line and 4 more units, so 30 high;
// buildTemplate makes it 50 when a second sum line sits at y 24.
constexpr double kSumHeight = 22;
} // namespace

std::vector<TFrGridReport3::ColumnPlace> TFrGridReport3::columnPlaces(const QList<int>& widths, double pageWidth,
                                                                        double leftMargin)
{
    std::vector<ColumnPlace> out;
    double sum = 0;
    for (int w : widths)
        sum += std::max(0, w);
    // With no positive width and no margin there is nothing to scale by, so an empty list comes
    // back instead of a division by zero or by a negative sum.
    if (sum + leftMargin <= 0)
        return out;
    // Example: widths {100, -1, 50}, margin 50, page 800 give sum 150 and k = 745 / 200 = 3.725,
    // so the places are (50, 373), (423, 0) and (423, 186). Each x is rounded from the running
    // total rather than built from rounded widths, so rounding errors do not pile up along the
    // row.
    const double k = (pageWidth - leftMargin - 5) / (sum + leftMargin);
    double before = 0;
    for (int w : widths) {
        const int width = std::max(0, w);
        out.push_back(ColumnPlace{int(leftMargin) + int(std::lround(k * before)), int(std::lround(k * width))});
        before += width;
    }
    return out;
}

ReportTemplate TFrGridReport3::layoutTemplate(int layout)
{
    ReportTemplate t;
    t.landscape = layout == kLayoutLandscape;
    t.name = t.landscape ? QStringLiteral("Format Landscape") : QStringLiteral("Format Portrait");
    const double L = t.leftMargin;
    const double right = t.pageWidth() - t.rightMargin;

    t.pageHeader = ReportBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 40);
    ReportMemo title = ReportMemo::at(QStringLiteral("Memo4"), L, 0, right - L - 220, 28, 14, true);
    title.alignMiddle = false;
    t.pageHeader.addMemo(title);
    ReportMemo date = ReportMemo::at(QStringLiteral("Memo3"), right - 220, 0, 220, 28, 9);
    date.align = ReportAlign::Right;
    t.pageHeader.addMemo(date);
    ReportMemo farm = ReportMemo::at(QStringLiteral("BetriebHeader"), L, 30, right - L, 0, 9);
    farm.stretch = true;
    farm.alignMiddle = false;
    t.pageHeader.addMemo(farm);

    t.pageFooter = ReportBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 24);
    ReportMemo prog = ReportMemo::at(QStringLiteral("Memo1"), L, 4, 300, 20, 8);
    prog.setText(QStringLiteral("Krumenwart  [DATE]"));
    prog.frame = FrameTop;
    t.pageFooter.addMemo(prog);
    ReportMemo page = ReportMemo::at(QStringLiteral("Memo2"), L + 300, 4, right - L - 300, 20, 8);
    page.setText(QStringLiteral("Seite [PAGE#] von [TOTALPAGES]"));
    page.align = ReportAlign::Right;
    page.frame = FrameTop;
    t.pageFooter.addMemo(page);

    ReportSection s;
    s.header = ReportBand(BandType::MasterHeader, QStringLiteral("Masterheader1"), kRowHeight + 2);
    // The column headings are printed again on each page the data runs onto.
    s.header.reprintOnNewPage = true;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("Masterdata1"), kRowHeight);
    s.footer = ReportBand(BandType::MasterFooter, QStringLiteral("Masterfooter1"), 4 + kSumHeight + 4);
    s.footer.visible = false;
    t.sections.push_back(std::move(s));
    return t;
}

ReportTemplate TFrGridReport3::buildTemplate(const TableData& grid, const QString& dateText, const QString& title,
                                             int layout)
{
    // Only a pointer is kept, and the data set lambdas and variable read it after this returns, so
    // the table must outlive the engine run.
    m_grid = &grid;
    ReportTemplate t = layoutTemplate(layout);
    t.name = title;

    t.memo(QStringLiteral("Memo4"))->lines = QStringList{title};
    const QStringList farm = BetriebHeaderLines(FarmHeaderStyle::GridReport);
    ReportMemo* farmMemo = t.memo(QStringLiteral("BetriebHeader"));
    farmMemo->visible = !farm.isEmpty();
    farmMemo->lines = farm;
    if (!dateText.isEmpty())
        t.memo(QStringLiteral("Memo3"))->lines = QStringList{QStringLiteral("DAtum: ") + dateText};

    m_row = 0;
    ReportSection& s = t.sections.front();
    const bool withSums = !grid.sumRows.isEmpty();
    s.footer.visible = withSums;
    if (grid.sumRows.size() > 1)
        s.footer.height = 24 + kSumHeight + 4;

    const int n = grid.columnCount();
    QList<int> widths;
    for (int i = 0; i < n; ++i)
        widths << grid.width(i);
    const std::vector<ColumnPlace> places = columnPlaces(widths, t.pageWidth(), t.leftMargin);
    // Zero-width columns (hidden ones) get no memos, but the others keep i + 1 in their names and
    // placeholders, so [CELL3] still reads table column 2 even when column 1 is hidden.
    for (int i = 0; i < n; ++i) {
        const ColumnPlace& p = places[std::size_t(i)];
        if (p.width <= 0)
            continue;
        ReportMemo m;
        m.x = p.x;
        m.width = p.width;
        m.height = kRowHeight;
        m.font = grid.font;
        m.align = grid.alignment(i);

        ReportMemo head = m;
        head.name = QStringLiteral("Header%1").arg(i + 1);
        head.lines = QStringList{grid.cell(i, 0)};
        head.frame = FrameBottom;
        s.header.addMemo(head);

        ReportMemo cell = m;
        cell.name = QStringLiteral("Cell%1").arg(i + 1);
        cell.lines = QStringList{QStringLiteral("[CELL%1]").arg(i + 1)};
        s.data.addMemo(cell);

        if (withSums) {
            ReportMemo sum = m;
            sum.name = QStringLiteral("Sum%1").arg(i + 1);
            sum.y = 4;
            sum.height = kSumHeight;
            sum.frame = FrameTop;
            sum.lines = QStringList{grid.sumRows.at(0).value(i)};
            s.footer.addMemo(sum);
            if (grid.sumRows.size() > 1) {
                ReportMemo sum2 = sum;
                sum2.name = QStringLiteral("SumB%1").arg(i + 1);
                sum2.y = 24;
                sum2.frame = FrameNone;
                sum2.lines = QStringList{grid.sumRows.at(1).value(i)};
                s.footer.addMemo(sum2);
            }
        }
    }

    auto ds = std::make_shared<ReportDataSet>();
    // Starts at 1 because row 0 holds the headings already printed in the header band, so atEnd
    // compares against the full row count.
    ds->first = [this] { m_row = 1; };
    ds->next = [this] { ++m_row; };
    ds->atEnd = [this] { return !m_grid || m_row >= m_grid->rowCount(); };
    s.dataSet = ds;
    return t;
}

QString TFrGridReport3::variable(const QString& name) const
{
    // "CELLn" with n ≥ 1 gives column n - 1 of the current row, so "CELL3" on row 5 gives cell(2,
    // 5). Any other name, or no table yet, gives an empty string.
    if (m_grid && name.startsWith(QLatin1String("CELL"))) {
        bool ok = false;
        const int n = name.mid(4).toInt(&ok);
        if (ok && n >= 1)
            return m_grid->cell(n - 1, m_row);
    }
    return QString();
}

PreparedReport TFrGridReport3::prepare(const TableData& grid, const QString& dateText, const QString& title, int layout)
{
    const ReportTemplate t = buildTemplate(grid, dateText, title, layout);
    ReportEngine engine(t);
    engine.setVariableCallback([this](const QString& name) { return variable(name); });
    return engine.prepare();
}

bool TFrGridReport3::PrintGrid(int mode, const TableData& grid, const QString& dateText, const QString& title,
                               int layout, QWidget* parent, QString* error)
{
    LogCall(QStringLiteral("FrReport : ") + title);
    const PreparedReport doc = prepare(grid, dateText, title, layout);
    // Only mode 1 previews. Every other mode prints and returns the print result, with any error
    // text in error.
    if (mode == 1) {
        showReportPreview(doc, parent);
        return true;
    }
    return printReport(doc, error);
}

bool printTableToPdf(const TableData& table, const QString& title, const QString& file, QString* error,
                     const QString& dateText)
{
    LogCall(QStringLiteral("FrReport : ") + title);
    TFrGridReport3 report;
    const PreparedReport doc =
        report.prepare(table, dateText, title, TFrGridReport3::layoutFor(table.columnCount()));
    return writeReportPdf(doc, file, error);
}

bool printTablesToPdf(const QList<TitledTable>& tables, const QString& file, QString* error, const QString& dateText)
{
    std::vector<PreparedReport> docs;
    // Each table gets a fresh report object and its own layout, so every prepared document keeps
    // its own headings and page numbering before all are written into one file.
    for (const TitledTable& t : tables) {
        LogCall(QStringLiteral("FrReport : ") + t.title);
        TFrGridReport3 report;
        docs.push_back(report.prepare(t.table, dateText, t.title, TFrGridReport3::layoutFor(t.table.columnCount())));
    }
    return writeReportsPdf(docs, file, error);
}

} // namespace kw
