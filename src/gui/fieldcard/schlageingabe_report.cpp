/*
 * Builds and runs the printout of a field card. buildTemplate copies the used operations into a
 * scratch field grouped by kind, builds a non-chronological FieldCardModel on it, picks the model
 * rows to print in m_rows and lays out one memo per shown column, scaled to the page. While the
 * engine prints, the data set's callback stores the row in m_current, and both the band's
 * beforePrint hook and variable() read that row, so buildTemplate must run first. prepare binds
 * variable as the engine's callback; Execute turns the result into a preview or a printout.
 */
#include "gui/fieldcard/schlageingabe_report.h"

#include "core/base/log.h"
#include "core/base/utils.h"
#include "core/fieldcard/field_card_model.h"
#include "core/store/field_record.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

#include <cmath>
#include <exception>

namespace kw {

namespace {
// Height of one printed row in page units; header rows add 4.
constexpr double kRowHeight = 18;

// Numeric columns whose memos print right-aligned.
bool rightColumn(int logical)
{
    return logical == fcMenge || logical == fcPreis || logical == fcZeit || logical == fcMaschinenkosten
        || logical == fcSummeHa || logical == fcGesamtSumme;
}
} // namespace

TFrSchlagReportArt::TFrSchlagReportArt() = default;
TFrSchlagReportArt::~TFrSchlagReportArt() = default;

ReportTemplate TFrSchlagReportArt::buildTemplate(const TSchlag5& field, const std::vector<int>& widths,
                                                 const std::vector<int>& positions)
{
    // The operations by kind, whatever order the card shows: a scratch field grouped by kind.
    m_scratch = field.Duplicate();
    // Copying kind by kind from 0 to 6 groups the records by kind in the scratch field; unused
    // records, Kopfzeile records and kinds outside 0..6 are not printed.
    for (int k = 0; k <= 6; ++k)
        for (const auto& op : field.Arbeiten)
            if (op->Art() == k && op->Belegt() && !op->Kopfzeile())
                m_scratch->Arbeiten.Add(op->Clone());
    FieldCardOptions opt = FieldCardOptions::fromSettings();
    // Forced off so the model groups by kind, whatever the card's own setting.
    opt.chronologisch = false;
    m_model = std::make_unique<FieldCardModel>(*m_scratch, nullptr, opt);
    m_rows.clear();
    for (int i = 0; i < m_model->Count(); ++i) {
        const FieldCardRowType t = m_model->rowType(i);
        // New rows are dropped, except that with opt.naehrstoffsumme set the New row of kind 1 is
        // kept.
        if (t != FieldCardRowType::New)
            m_rows.push_back(i);
        else if (opt.naehrstoffsumme && (m_model->at(i)->Art() == 1))
            m_rows.push_back(i); // the sums line
    }

    // Columns: shown ones in card order, widths scaled to the page.
    std::vector<int> pos = positions;
    // A position list of the wrong length falls back to the default column layout.
    if (int(pos.size()) != fcColumnCount)
        pos = defaultFieldCardColumnMap();
    const std::vector<int> cols = shownFieldCardColumns(pos);
    double total = 0;
    for (int c : cols)
        total += std::max(1, c < int(widths.size()) ? widths[std::size_t(c)] : fieldCardDefaultWidths()[std::size_t(c)]);
    ReportTemplate t;
    // Layouts wider than 800 units print landscape.
    t.landscape = total > 800;
    t.name = t.landscape ? QStringLiteral("Format Landscape") : QStringLiteral("Format Portrait");
    LogAblauf(QStringLiteral("[FrSchlagReportArt] ") + t.name);
    const double L = t.leftMargin;
    const double right = t.pageWidth() - t.rightMargin;
    // One factor maps card widths to the printable width less 12 units: if that width were 700 and
    // total 1000, a 150-wide column would print 105 wide.
    const double scale = total > 0 ? (t.pageWidth() - L - t.rightMargin - 12) / total : 1.0;

    // Page header: title, farm, the field's data.
    t.pageHeader = ReportBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 30);
    ReportMemo title = ReportMemo::at(QStringLiteral("TITEL"), L, 0, right - L - 160, 26, 14, true);
    title.lines = QStringList{field.Name() + QStringLiteral("     ") + QString::number(field.Erntejahr())};
    t.pageHeader.addMemo(title);
    ReportMemo date = ReportMemo::at(QStringLiteral("Datum"), right - 160, 0, 160, 26, 9);
    date.align = ReportAlign::Right;
    date.lines = QStringList{QStringLiteral("[DATE]")};
    t.pageHeader.addMemo(date);

    QStringList head = BetriebHeaderLines(FarmHeaderStyle::FieldRecord);
    if (!head.isEmpty())
        LogDetail(QStringLiteral(" * Betrieb eingefügt"));
    head << m_model->headerLine1();
    if (!field.SchlagMemo().trimmed().isEmpty())
        head << QStringLiteral("Anmerkung: ") + field.SchlagMemo();
    head << QStringLiteral("Frucht: ") + field.AnbauFrucht() + QStringLiteral("   Sorte: ") + field.Sorte()
            + QStringLiteral("   Zw.Fr.: ") + field.ZwFrucht() + QStringLiteral("   Zw.Sorte: ") + field.ZwSorte();
    if (opt.vorfruchtanzeige)
        head << QStringLiteral("Vorfrucht: ") + field.GetVorfrucht() + QStringLiteral("   VorZwFrucht: ")
                + field.VorZwFrucht() + QStringLiteral("   VorVorfrucht: ") + field.VorVorFrucht();
    head << m_model->headerLine2();
    // Zero height with stretch set lets the memo grow to fit its lines.
    ReportMemo data = ReportMemo::at(QStringLiteral("Schlagdaten"), L, 28, right - L, 0, 8);
    data.lines = head;
    data.stretch = true;
    data.alignMiddle = false;
    data.frame = FrameBottom;
    t.pageHeader.addMemo(data);

    t.pageFooter = ReportBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 22);
    ReportMemo foot = ReportMemo::at(QStringLiteral("Seite"), L, 4, right - L, 18, 8);
    foot.lines = QStringList{QStringLiteral("Krumenwart  [DATE]   Seite [PAGE#] von [TOTALPAGES]")};
    foot.align = ReportAlign::Right;
    foot.frame = FrameTop;
    t.pageFooter.addMemo(foot);

    ReportSection s;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("Zeilen"), kRowHeight);
    // The group caption of a header row may run over the name column when that follows the date.
    double captionExtra = 0;
    // Only when the name column directly follows the date column does a header caption gain the
    // name column's scaled width (150 when widths is too short).
    for (std::size_t k = 0; k + 1 < cols.size(); ++k)
        if (cols[k] == fcDatum && cols[k + 1] == fcBezeichnung)
            captionExtra = std::round(scale * std::max(1, widths.size() > std::size_t(fcBezeichnung) ? widths[fcBezeichnung] : 150));
    double before = 0;
    for (int c : cols) {
        const double w = std::max(1, c < int(widths.size()) ? widths[std::size_t(c)] : fieldCardDefaultWidths()[std::size_t(c)]);
        // Each column memo is named C plus its logical column + 1 and starts at the scaled sum of
        // the widths before it; widths 80 and 150 at scale 0.7 put the third memo at L + 161.
        ReportMemo m = ReportMemo::at(QStringLiteral("C%1").arg(c + 1), L + std::round(scale * before), 0, std::round(scale * w), kRowHeight, 7.5);
        m.align = rightColumn(c) ? ReportAlign::Right : ReportAlign::Left;
        m.lines = QStringList{QStringLiteral("[C%1]").arg(c + 1)};
        s.data.addMemo(m);
        before += w;
    }
    // Notes use one memo across the whole row, hidden unless the row is a note.
    ReportMemo note = ReportMemo::at(QStringLiteral("NOTE"), L, 0, std::round(scale * total), kRowHeight, 7.5);
    note.font.italic = true;
    note.lines = QStringList{QStringLiteral("[NOTE]")};
    note.visible = false;
    s.data.addMemo(note);
    s.data.beforePrint = [this, captionExtra](ReportBand& band) {
        if (m_current < 0 || m_current >= int(m_rows.size()))
            return;
        const int i = m_rows[std::size_t(m_current)];
        const FieldCardRowType type = m_model->rowType(i);
        for (ReportMemo& m : band.memos) {
            const bool isNote = m.name == QLatin1String("NOTE");
            // A note row shows only the NOTE memo; every other row shows only the column memos.
            m.visible = type == FieldCardRowType::Note ? isNote : !isNote;
            m.font.bold = type == FieldCardRowType::Header;
            // Header rows get a thicker bottom rule, New rows a top rule, operations none.
            m.frame = type == FieldCardRowType::Header ? FrameBottom : (type == FieldCardRowType::New ? FrameTop : FrameNone);
            m.frameWidth = type == FieldCardRowType::Header ? 1.5 : 1;
        }
        // A header row is 4 units taller; memo C1 widens by captionExtra and memo C2 aligns right.
        if (type == FieldCardRowType::Header) {
            band.height = kRowHeight + 4;
            if (ReportMemo* caption = band.memo(QStringLiteral("C1")))
                caption->width += captionExtra;
            if (ReportMemo* art = band.memo(QStringLiteral("C2")))
                art->align = ReportAlign::Right;
        }
    };
    auto ds = std::make_shared<ReportDataSet>(
        ReportDataSet::range(int(m_rows.size()), [this](int row) { m_current = row; }));
    s.dataSet = ds;
    t.sections.push_back(std::move(s));
    return t;
}

QString TFrSchlagReportArt::variable(const QString& name) const
{
    // Empty text before buildTemplate or for a row outside m_rows.
    if (!m_model || m_current < 0 || m_current >= int(m_rows.size()))
        return QString();
    const int i = m_rows[std::size_t(m_current)];
    const FieldCardRowView v = m_model->rowView(i);
    if (name == QLatin1String("NOTE"))
        return v.cells[fcDatum];
    if (name.startsWith(QLatin1Char('C'))) {
        bool ok = false;
        // Cn names logical column n - 1; a number outside 1..fcColumnCount or no number yields
        // empty text.
        const int c = name.mid(1).toInt(&ok) - 1;
        if (!ok || c < 0 || c >= fcColumnCount)
            return QString();
        if (v.type == FieldCardRowType::New)
            return c == fcDatum ? QStringLiteral("Summe") : (c == fcZusatz ? v.cells[fcZusatz] : QString());
        if (v.type == FieldCardRowType::Header && c == fcBezeichnung)
            return v.nameMark;
        QString text = v.cells[std::size_t(c)];
        if (v.type == FieldCardRowType::Operation) {
            // A hidden date is blanked before the date mark is appended, so the mark can still
            // print alone.
            if (c == fcDatum && v.dateHidden)
                text.clear();
            if (c == fcDatum && !v.dateMark.isEmpty())
                text += QLatin1Char(' ') + v.dateMark;
            if (c == fcBezeichnung && !v.nameMark.isEmpty())
                text += QStringLiteral("  (") + v.nameMark + QLatin1Char(')');
        }
        return text;
    }
    if (name == QLatin1String("TITEL"))
        return m_scratch->Name() + QStringLiteral("     ") + QString::number(m_scratch->Erntejahr());
    return QString();
}

PreparedReport TFrSchlagReportArt::prepare(const TSchlag5& field, const std::vector<int>& widths,
                                           const std::vector<int>& positions)
{
    const ReportTemplate t = buildTemplate(field, widths, positions);
    ReportEngine engine(t);
    // Every placeholder the engine meets is resolved through variable() against the row in
    // m_current.
    engine.setVariableCallback([this](const QString& name) { return variable(name); });
    PreparedReport doc = engine.prepare();
    doc.title = field.Name();
    return doc;
}

bool TFrSchlagReportArt::Execute(int mode, const TSchlag5& field, const std::vector<int>& widths,
                                 const std::vector<int>& positions, QWidget* parent, QString* error)
{
    try {
        const PreparedReport doc = prepare(field, widths, positions);
        // Mode 1 previews; any other mode prints.
        if (mode == 1) {
            LogAblauf(QStringLiteral("[FrSchlagReportArt] preview report"));
            showReportPreview(doc, parent);
            return true;
        }
        LogAblauf(QStringLiteral("[FrSchlagReportArt] print report"));
        // error is filled only by printReport; an exception is logged and returns false without
        // touching it.
        return printReport(doc, error);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[FrSchlagReportArt] Execute : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace kw
