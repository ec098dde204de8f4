/*
 * Builds a report template from a RecordReport and runs the report engine on it to get the
 * prepared pages. The page header holds the title, the date and the farm lines. The footer holds
 * the program line and the page numbers. The body has an optional intro section, then one section
 * per table, closing lines and an optional signature block. Each table section is driven by a
 * shared row cursor: the data set moves the cursor, and the data band's beforePrint hook copies
 * the current row into the cell memos. The three record functions only fill RecordReport with
 * strings and bold flags; PDF, preview and printing all reuse the same prepared document.
 */
#include "report/records_report.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/records/duenge_doku.h"
#include "core/records/duev_jahr.h"
#include "core/records/psm_aufzeichnung.h"
#include "report/grid_report.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

#include <QDate>
#include <memory>

namespace kw {

namespace {

// kLine is the base height in report units of text memos and table rows; kFont is the point size
// of table headings and cells.
constexpr double kLine = 18;
constexpr double kFont = 8;

// Stretch plus word wrap lets the band grow with the text, and alignMiddle off keeps the first
// line at the top. y starts at 0, so callers set it.
ReportMemo textMemo(const QString& name, double x, double w, const QStringList& lines, double pt, bool bold = false)
{
    ReportMemo m = ReportMemo::at(name, x, 0, w, kLine, pt, bold);
    m.lines = lines;
    m.stretch = true;
    m.wordWrap = true;
    m.alignMiddle = false;
    return m;
}

// A section that prints a block of lines once.
ReportSection linesSection(const QString& name, const QStringList& lines, double x, double w, double pt, bool bold,
                           double gapAbove)
{
    // The section has no data set, so the engine places its data band exactly once.
    ReportSection s;
    // The band is gapAbove taller than a line, and the memo is moved down by the same amount so
    // the gap lands above the text.
    s.data = ReportBand(BandType::MasterData, name, kLine + gapAbove);
    ReportMemo m = textMemo(name + QStringLiteral("Text"), x, w, lines, pt, bold);
    m.y = gapAbove;
    s.data.addMemo(m);
    return s;
}

QString DoubleToDateText(double day)
{
    return DoubleToDate(day).toString(QStringLiteral("dd.MM.yyyy"));
}

// Shared by one table's beforePrint hook and its data set callbacks, so both see the same current
// row.
struct RowCursor {
    int row = 0;
};

} // namespace

QString FehltText() { return QStringLiteral("(fehlt)"); }

PreparedReport PrepareRecordReport(const RecordReport& rep)
{
    ReportTemplate t;
    t.name = rep.title;
    t.landscape = rep.landscape;
    const double L = t.leftMargin;
    // L is the left edge and right the right edge of the printable width; W is the width between
    // them that the full-width memos use.
    const double right = t.pageWidth() - t.rightMargin;
    const double W = right - L;

    t.pageHeader = ReportBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 30);
    // The title gets W - 200 so it ends where the 200-wide date memo at right - 200 begins.
    ReportMemo title = ReportMemo::at(QStringLiteral("Titel"), L, 0, W - 200, 24, 13, true);
    title.lines = QStringList{rep.title};
    title.alignMiddle = false;
    t.pageHeader.addMemo(title);
    ReportMemo date = ReportMemo::at(QStringLiteral("Datum"), right - 200, 0, 200, 24, 9);
    date.align = ReportAlign::Right;
    date.lines = QStringList{QStringLiteral("Stand: ") + today().toString(QStringLiteral("dd.MM.yyyy"))};
    t.pageHeader.addMemo(date);
    // Farm lines start at y 26 below the title, and the header grows by one kLine per line: 3
    // lines give 30 + 3 × 18 = 84.
    if (!rep.farmLines.isEmpty()) {
        ReportMemo farm = textMemo(QStringLiteral("BetriebHeader"), L, W, rep.farmLines, 9);
        farm.y = 26;
        t.pageHeader.addMemo(farm);
        t.pageHeader.height = 30 + kLine * double(rep.farmLines.size());
    }

    t.pageFooter = ReportBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 24);
    ReportMemo prog = ReportMemo::at(QStringLiteral("Programm"), L, 4, 300, 20, 8);
    // [DATE], [PAGE#] and [TOTALPAGES] are filled in by the engine when each page's footer is
    // placed.
    prog.setText(QStringLiteral("Krumenwart  [DATE]"));
    prog.frame = FrameTop;
    t.pageFooter.addMemo(prog);
    ReportMemo page = ReportMemo::at(QStringLiteral("Seite"), L + 300, 4, W - 300, 20, 8);
    page.setText(QStringLiteral("Seite [PAGE#] von [TOTALPAGES]"));
    page.align = ReportAlign::Right;
    page.frame = FrameTop;
    t.pageFooter.addMemo(page);

    // The intro section prints once, 2 units below the page header, at 9 pt in normal weight.
    if (!rep.introLines.isEmpty())
        t.sections.push_back(linesSection(QStringLiteral("Einleitung"), rep.introLines, L, W, 9, false, 2));

    for (std::size_t ti = 0; ti < rep.tables.size(); ++ti) {
        const RecordReportTable& tab = rep.tables[ti];
        // T1, T2, … prefix every band and memo name of a table, so cells of different tables stay
        // apart when items are looked up by memo name.
        const QString tn = QStringLiteral("T%1").arg(ti + 1);
        ReportSection s;
        // The header height is heading + one line + 4: with a heading, 26 + 18 + 4 = 48; without
        // one, 22.
        const double headingHeight = tab.heading.isEmpty() ? 0 : 26;
        s.header = ReportBand(BandType::MasterHeader, tn + QStringLiteral("Kopf"), headingHeight + kLine + 4);
        // The column headings are printed again at the top of each page the table continues onto.
        s.header.reprintOnNewPage = true;
        if (!tab.heading.isEmpty()) {
            ReportMemo h = ReportMemo::at(tn + QStringLiteral("Ueberschrift"), L, 6, W, 18, 11, true);
            h.lines = QStringList{tab.heading};
            s.header.addMemo(h);
        }
        s.data = ReportBand(BandType::MasterData, tn + QStringLiteral("Zeile"), kLine);
        // Turns the table's relative widths into an x position and a width for each column across
        // the page.
        const std::vector<TFrGridReport3::ColumnPlace> places = TFrGridReport3::columnPlaces(tab.widths, t.pageWidth(), L);
        // Only as many columns are built as there are both headers and places; extra widths or
        // headers are dropped.
        for (int c = 0; c < tab.headers.size() && c < int(places.size()); ++c) {
            const auto& p = places[std::size_t(c)];
            // Headings sit under the optional table title. Each heading is 2 units narrower than
            // its place, which leaves a gap between columns.
            ReportMemo head = ReportMemo::at(tn + QStringLiteral("H%1").arg(c + 1), p.x, headingHeight, p.width - 2,
                                             kLine + 2, kFont, true);
            head.lines = QStringList{tab.headers[c]};
            head.align = tab.aligns.value(c, ReportAlign::Left);
            head.frame = FrameBottom;
            head.wordWrap = true;
            s.header.addMemo(head);
            // The cell memos carry no text yet; beforePrint fills them row by row, and stretch
            // lets a wrapped cell make the row taller.
            ReportMemo cell = ReportMemo::at(tn + QStringLiteral("C%1").arg(c + 1), p.x, 1, p.width - 2, kLine - 2, kFont);
            cell.align = tab.aligns.value(c, ReportAlign::Left);
            cell.stretch = true;
            cell.wordWrap = true;
            cell.alignMiddle = false;
            s.data.addMemo(cell);
        }
        auto cursor = std::make_shared<RowCursor>();
        // tp points into rep.tables. The pointer stays valid because engine.prepare() finishes
        // before this function returns.
        const RecordReportTable* tp = &tab;
        // Runs on the engine's copy of the band for each row. Memo c gets column c of the current
        // row, and a row with fewer columns leaves the rest empty. The row is bold if its marked
        // flag is set; a missing flag means not bold.
        s.data.beforePrint = [cursor, tp](ReportBand& band) {
            const QStringList& row = tp->rows.value(cursor->row);
            const bool bold = tp->marked.value(cursor->row, false);
            for (int c = 0; c < int(band.memos.size()); ++c) {
                band.memos[std::size_t(c)].lines = QStringList{row.value(c)};
                band.memos[std::size_t(c)].font.bold = bold;
            }
        };
        // The cursor walks rows 0 to rows.size() - 1: with 3 rows, atEnd turns true after the
        // third call of next. An empty table prints only its header and footer.
        auto ds = std::make_shared<ReportDataSet>();
        ds->first = [cursor] { cursor->row = 0; };
        ds->next = [cursor] { ++cursor->row; };
        ds->atEnd = [cursor, tp] { return cursor->row >= tp->rows.size(); };
        s.dataSet = ds;
        // The notes footer exists only when there are notes. Its 9 pt text sits under a top frame
        // line, 4 units below the table.
        if (!tab.notes.isEmpty()) {
            s.footer = ReportBand(BandType::MasterFooter, tn + QStringLiteral("Fuss"), kLine + 6);
            ReportMemo n = textMemo(tn + QStringLiteral("Hinweise"), L, W, tab.notes, kFont + 1);
            n.y = 4;
            n.frame = FrameTop;
            s.footer.addMemo(n);
        }
        t.sections.push_back(std::move(s));
    }

    // Closing lines print bold with a 10 unit gap above them.
    if (!rep.closingLines.isEmpty())
        t.sections.push_back(linesSection(QStringLiteral("Abschluss"), rep.closingLines, L, W, 9, true, 10));
    // The signature band is 70 high. The two 18-high memos sit at y 50, and their top frames are
    // the lines to sign on, one at L and one at L + 320.
    if (rep.signature) {
        ReportSection s;
        s.data = ReportBand(BandType::MasterData, QStringLiteral("Unterschrift"), 70);
        ReportMemo place = ReportMemo::at(QStringLiteral("OrtDatum"), L, 50, 260, 18, 8);
        place.lines = QStringList{QStringLiteral("Ort, Datum")};
        place.frame = FrameTop;
        place.alignMiddle = false;
        s.data.addMemo(place);
        ReportMemo sign = ReportMemo::at(QStringLiteral("Unterschrift"), L + 320, 50, 320, 18, 8);
        sign.lines = QStringList{QStringLiteral("Unterschrift der Betriebsleitung")};
        sign.frame = FrameTop;
        sign.alignMiddle = false;
        s.data.addMemo(sign);
        t.sections.push_back(std::move(s));
    }

    ReportEngine engine(t);
    return engine.prepare();
}

bool WriteRecordReportPdf(const RecordReport& report, const QString& file, QString* error)
{
    LogCall(QStringLiteral("FrReport : ") + report.title);
    return writeReportPdf(PrepareRecordReport(report), file, error);
}

// Mode 1 shows the preview and always returns true; any other mode prints and returns the
// printer's result.
bool PrintRecordReport(int mode, const RecordReport& report, QWidget* parent, QString* error)
{
    LogCall(QStringLiteral("FrReport : ") + report.title);
    const PreparedReport doc = PrepareRecordReport(report);
    if (mode == 1) {
        showReportPreview(doc, parent);
        return true;
    }
    return printReport(doc, error);
}

// ---- the three records ------------------------------------------------------------------------------------

RecordReport PsmAufzeichnungReport(const PsmAufzeichnung& rec, const BetriebAngaben& betrieb)
{
    // One table of 15 columns, one row per application. Column one holds "!" for incomplete rows,
    // and those rows are also bold.
    RecordReport r;
    r.title = rec.Titel();
    r.farmLines = betrieb.zeilen();
    r.introLines << QStringLiteral("Anwendungsart aller Zeilen: Freiland. Die Uhrzeit der Anwendung wird nicht erfasst.")
                 << QStringLiteral("Zeilen mit \u201E!\u201C sind unvollständig; fehlende Pflichtangaben stehen als \u201E%1\u201C.")
                        .arg(FehltText());
    RecordReportTable tab;
    tab.headers = {QStringLiteral(" "), QStringLiteral("Datum"), QStringLiteral("Anwender"), QStringLiteral("Schlag"),
                   QStringLiteral("Nr/Teil"), QStringLiteral("FLIK"), QStringLiteral("ha"), QStringLiteral("Frucht"),
                   QStringLiteral("EPPO"), QStringLiteral("BBCH"), QStringLiteral("Mittel"), QStringLiteral("Zulassung"),
                   QStringLiteral("Aufwand/ha"), QStringLiteral("Menge"), QStringLiteral("Indikation")};
    tab.widths = {10, 70, 80, 90, 48, 124, 44, 92, 48, 38, 100, 70, 70, 66, 120};
    tab.aligns = {ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Left, ReportAlign::Left, ReportAlign::Left,
                  ReportAlign::Left,  ReportAlign::Right, ReportAlign::Left, ReportAlign::Left, ReportAlign::Right,
                  ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Right, ReportAlign::Right, ReportAlign::Left};
    for (const PsmAufzeichnungZeile& z : rec.Zeilen) {
        // Puts FehltText in a cell only when the item is listed in z.Fehlt and its text is empty.
        // For example, Anwender listed but empty prints "(fehlt)", and a filled Anwender prints as
        // is.
        auto need = [&z](const char* item, const QString& text) {
            return z.Fehlt.contains(QLatin1String(item)) && text.isEmpty() ? FehltText() : text;
        };
        const QString unit = unitShortName(z.Einheit);
        // The date is left empty when TagNummer is not positive and then goes through need. Fläche
        // and Aufwand show FehltText whenever they are listed in Fehlt, whatever their value.
        // Menge always shows its value with the unit.
        tab.rows << QStringList{z.Unvollstaendig() ? QStringLiteral("!") : QString(),
                                need("Datum", TagNummer(z.Datum) > 0 ? DoubleToDateText(z.Datum) : QString()),
                                need("Anwender", z.Anwender),
                                need("Schlag", z.Schlag),
                                QStringLiteral("%1/%2").arg(z.SchlagNr).arg(z.Teil),
                                z.FLIK,
                                z.Fehlt.contains(QLatin1String("Flaeche")) ? FehltText() : ZahlText(z.Flaeche, 2),
                                z.Frucht,
                                need("EPPO", z.EPPO),
                                z.BBCH > 0 ? QString::number(z.BBCH) : QString(),
                                need("Mittel", z.Mittel),
                                need("Zulassung", z.Zulassung),
                                z.Fehlt.contains(QLatin1String("Aufwand")) ? FehltText()
                                                                           : ZahlText(z.Aufwand, 3) + QLatin1Char(' ') + unit,
                                ZahlText(z.Menge, 3) + QLatin1Char(' ') + unit,
                                z.Indikation};
        tab.marked << z.Unvollstaendig();
    }
    r.tables.push_back(std::move(tab));
    // The count of incomplete rows comes from rec.Unvollstaendig(), not from the marked flags.
    r.closingLines << QStringLiteral("%1 Anwendungen, davon %2 unvollständig").arg(rec.Zeilen.size()).arg(rec.Unvollstaendig());
    return r;
}

// One table of 13 columns: the fertilisations of each field, then a bold sum row per field, then a
// farm total when there is more than one field.
RecordReport DuengeDokuReport(const DuengeDoku& doc, const BetriebAngaben& betrieb)
{
    RecordReport r;
    r.title = doc.Titel();
    r.farmLines = betrieb.zeilen();
    r.introLines << QStringLiteral("Nährstoffe \u201E/ha\u201C in kg je ha der behandelten Fläche, \u201Ekg\u201C über die behandelte Fläche; "
                                   "N verf. = verfügbarer (mineralischer) Stickstoff.");
    RecordReportTable tab;
    tab.headers = {QStringLiteral("Datum"), QStringLiteral("Schlag"), QStringLiteral("Nr/Teil"), QStringLiteral("FLIK"),
                   QStringLiteral("ha"), QStringLiteral("Dünger"), QStringLiteral("Menge/ha"), QStringLiteral("N/ha"),
                   QStringLiteral("N verf./ha"), QStringLiteral("P2O5/ha"), QStringLiteral("N kg"),
                   QStringLiteral("N verf. kg"), QStringLiteral("P2O5 kg")};
    tab.widths = {62, 100, 44, 100, 50, 120, 70, 56, 56, 56, 64, 64, 64};
    tab.aligns = {ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Right,
                  ReportAlign::Left,  ReportAlign::Right, ReportAlign::Right, ReportAlign::Right, ReportAlign::Right,
                  ReportAlign::Right, ReportAlign::Right, ReportAlign::Right};
    // next only advances while the line's SchlagNr and Teil match the current sum. So doc.Zeilen
    // must come grouped per field, in the order of doc.Schlaege.
    std::size_t next = 0;
    for (const DuengeDokuSumme& s : doc.Schlaege) {
        for (; next < doc.Zeilen.size() && doc.Zeilen[next].SchlagNr == s.SchlagNr && doc.Zeilen[next].Teil == s.Teil; ++next) {
            const DuengeDokuZeile& z = doc.Zeilen[next];
            // Here a missing date (TagNummer not positive) always prints FehltText.
            tab.rows << QStringList{TagNummer(z.Datum) > 0 ? DoubleToDateText(z.Datum) : FehltText(),
                                    z.Schlag,
                                    QStringLiteral("%1/%2").arg(z.SchlagNr).arg(z.Teil),
                                    z.FLIK,
                                    ZahlText(z.Flaeche, 2),
                                    z.Duenger,
                                    ZahlText(z.Menge, 2) + QLatin1Char(' ') + unitShortName(z.Einheit),
                                    ZahlText(z.NGesamt, 1),
                                    ZahlText(z.NVerfuegbar, 1),
                                    ZahlText(z.P2O5, 1),
                                    ZahlText(z.NGesamtKg(), 1),
                                    ZahlText(z.NVerfuegbarKg(), 1),
                                    ZahlText(z.P2O5Kg(), 1)};
            tab.marked << false;
        }
        tab.rows << QStringList{QString(), s.Name, QStringLiteral("%1/%2").arg(s.SchlagNr).arg(s.Teil), QString(),
                                ZahlText(s.Flaeche, 2), QStringLiteral("Summe Schlag"), QString(), QString(), QString(),
                                QString(), ZahlText(s.NGesamt, 1),
                                ZahlText(s.NVerfuegbar, 1), ZahlText(s.P2O5, 1)};
        tab.marked << true;
    }
    // With a single field, its sum row already is the farm total, so no extra row is added.
    if (doc.Schlaege.size() > 1) {
        tab.rows << QStringList{QString(), QStringLiteral("Betrieb"), QString(), QString(), ZahlText(doc.Gesamt.Flaeche, 2),
                                QStringLiteral("Summe aller Schläge"), QString(), QString(), QString(), QString(),
                                ZahlText(doc.Gesamt.NGesamt, 1),
                                ZahlText(doc.Gesamt.NVerfuegbar, 1), ZahlText(doc.Gesamt.P2O5, 1)};
        tab.marked << true;
    }
    r.tables.push_back(std::move(tab));
    r.closingLines << QStringLiteral("%1 Düngungen auf %2 Schlägen").arg(doc.Zeilen.size()).arg(doc.Schlaege.size());
    return r;
}

// Two tables, need and nutrient use, both with a bold farm row and notes, followed by closing
// lines on the 170 kg limit and a signature block.
RecordReport DuevJahrReport(const DuevJahr& d, const BetriebAngaben& betrieb)
{
    RecordReport r;
    r.title = d.Titel();
    r.farmLines = betrieb.zeilen();
    r.signature = true;
    r.introLines << QStringLiteral("Düngejahr: Kalenderjahr %1 (Düngungen vom 01.01.%1 bis 31.12.%1); Bedarf aus der gespeicherten "
                                   "Düngebedarfsermittlung des Erntejahres %1.")
                        .arg(d.Jahr);
    // An extra intro line appears only when no needs assessment is stored for the year.
    if (!d.BedarfGespeichert)
        r.introLines << QStringLiteral("Für %1 ist keine Düngebedarfsermittlung gespeichert.").arg(d.Jahr);
    // opt prints "nicht ermittelt" when there is no value. optKg multiplies the per-hectare value
    // by the area and prints it without decimals, or nothing when there is no value: 120 kg/ha on
    // 2.5 ha gives 300.
    auto opt = [](const std::optional<double>& v, int dec) { return v ? ZahlText(*v, dec) : QStringLiteral("nicht ermittelt"); };
    auto optKg = [](const std::optional<double>& v, double area) { return v ? ZahlText(*v * area, 0) : QString(); };

    RecordReportTable bed;
    bed.heading = QStringLiteral("Düngebedarf");
    bed.headers = {QStringLiteral("Schlag"), QStringLiteral("Nr/Teil"), QStringLiteral("ha"), QStringLiteral("rotes Gebiet"),
                   QStringLiteral("N-Bedarf kg/ha"), QStringLiteral("P2O5-Bedarf kg/ha"), QStringLiteral("N-Bedarf kg"),
                   QStringLiteral("P2O5-Bedarf kg")};
    bed.widths = {160, 60, 70, 70, 100, 100, 90, 90};
    bed.aligns = {ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Right, ReportAlign::Center,
                  ReportAlign::Right, ReportAlign::Right, ReportAlign::Right, ReportAlign::Right};
    RecordReportTable ein;
    ein.heading = QStringLiteral("Nährstoffeinsatz");
    ein.headers = {QStringLiteral("Schlag"), QStringLiteral("Nr/Teil"), QStringLiteral("ha"), QStringLiteral("N gesamt kg/ha"),
                   QStringLiteral("N verfügbar kg/ha"), QStringLiteral("N organisch¹ kg/ha"), QStringLiteral("P2O5 kg/ha"),
                   QStringLiteral("N gesamt kg"), QStringLiteral("P2O5 kg")};
    ein.widths = {150, 55, 65, 95, 115, 120, 80, 85, 75};
    ein.aligns = {ReportAlign::Left,  ReportAlign::Left,  ReportAlign::Right, ReportAlign::Right, ReportAlign::Right,
                  ReportAlign::Right, ReportAlign::Right, ReportAlign::Right, ReportAlign::Right};
    for (const DuevSchlag& s : d.Schlaege) {
        QString name = s.Name;
        // A field outside the harvest year is only marked as such, even if it is also parked.
        if (!s.ImJahr)
            name += QStringLiteral(" (nicht im Erntejahr %1)").arg(d.Jahr);
        else if (s.Geparkt)
            name += QStringLiteral(" (geparkt)");
        const QString key = QStringLiteral("%1/%2").arg(s.SchlagNr).arg(s.Teil);
        bed.rows << QStringList{name, key, ZahlText(s.Flaeche, 2), s.RotesGebiet ? QStringLiteral("ja") : QString(),
                                opt(s.NBedarf, 0), opt(s.P2O5Bedarf, 0), optKg(s.NBedarf, s.Flaeche),
                                optKg(s.P2O5Bedarf, s.Flaeche)};
        bed.marked << false;
        // Above the limit, the organic N cell gets " > 170" and the whole row of the second table
        // prints bold.
        QString org = ZahlText(s.NOrganisch(), 1);
        if (s.UeberGrenzeRot())
            org += QStringLiteral(" > 170");
        ein.rows << QStringList{name, key, ZahlText(s.Flaeche, 2), ZahlText(s.NGesamt(), 1), ZahlText(s.NVerfuegbar(), 1),
                                org, ZahlText(s.P2O5(), 1), ZahlText(s.NGesamtKg, 0), ZahlText(s.P2O5Kg, 0)};
        ein.marked << s.UeberGrenzeRot();
    }
    const DuevSummen& m = d.Summen;
    // The farm row shows only area and total kg. In the second table the organic N total carries
    // its unit, because its column is per hectare.
    bed.rows << QStringList{QStringLiteral("Betrieb"), QString(), ZahlText(m.Flaeche, 2), QString(), QString(), QString(),
                            ZahlText(m.NBedarf, 0), ZahlText(m.P2O5Bedarf, 0)};
    bed.marked << true;
    bed.notes << QStringLiteral("Bedarf wie in der Düngebedarfsermittlung gespeichert; bei Schlägen im roten Gebiet ist der "
                                "gespeicherte, verminderte Bedarf angesetzt.");
    ein.rows << QStringList{QStringLiteral("Betrieb"), QString(), ZahlText(m.Flaeche, 2), QString(), QString(),
                            ZahlText(m.NOrganisch, 0) + QStringLiteral(" kg"), QString(), ZahlText(m.NGesamt, 0),
                            ZahlText(m.P2O5, 0)};
    ein.marked << true;
    ein.notes << QStringLiteral("N verfügbar gesamt: %1 kg.").arg(ZahlText(m.NVerfuegbar, 0))
              << QStringLiteral("¹ Organische und organisch-mineralische Düngemittel (Festmist, Gülle, Gärreste); "
                                "Sekundärrohstoffe wie Kompost sind nicht mitgezählt.");
    r.tables.push_back(std::move(bed));
    r.tables.push_back(std::move(ein));

    r.closingLines << QStringLiteral("N aus organischen Düngemitteln je ha Betriebsfläche: %1 kg N/ha (Grenze 170 kg N/ha) – %2")
                          .arg(ZahlText(d.NOrganischJeHa, 1),
                               d.Grenze170Eingehalten ? QStringLiteral("eingehalten") : QStringLiteral("überschritten"));
    // Names the fields in the red area that are over the limit, all on one line.
    QStringList red;
    for (const DuevSchlag& s : d.Schlaege)
        if (s.UeberGrenzeRot())
            red << s.Name;
    if (!red.isEmpty())
        r.closingLines << QStringLiteral("Schläge im roten Gebiet über 170 kg N/ha aus organischen Düngemitteln: ") + red.join(QStringLiteral(", "));
    QStringList ohne;
    // Each field fertilised without a needs assessment is listed as "Name (Nr/Teil)". When there
    // is none, one line says so, so this closing line is always there.
    for (const DuevSchlag* s : d.OhneBedarf())
        ohne << QStringLiteral("%1 (%2/%3)").arg(s->Name).arg(s->SchlagNr).arg(s->Teil);
    r.closingLines << (ohne.isEmpty() ? QStringLiteral("Kein Schlag wurde ohne ermittelten Düngebedarf gedüngt.")
                                      : QStringLiteral("Gedüngt ohne ermittelten Düngebedarf: ") + ohne.join(QStringLiteral(", ")));
    return r;
}

} // namespace kw
