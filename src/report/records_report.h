#pragma once
// Printouts of the records for the authorities: the plant protection record, the fertiliser record and
// the yearly record under the fertiliser ordinance. Each is a title, the farm lines, one or more tables
// (long texts wrap, marked rows print bold) with notes under them and closing lines, optionally a
// signature line; the same document goes to the printer, the preview and PDF.

#include "report/prepared_report.h"
#include "report/report_template.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace kw {

struct BetriebAngaben;
struct PsmAufzeichnung;
struct DuengeDoku;
struct DuevJahr;

struct RecordReportTable {
    QString heading;              // printed above the column headings; empty: none
    QStringList headers;
    QList<int> widths;            // relative widths, scaled to the page
    QList<ReportAlign> aligns;
    QList<QStringList> rows;
    QList<bool> marked;           // per row: printed bold (incomplete rows, sums)
    QStringList notes;            // lines under the table
};

struct RecordReport {
    QString title;
    QStringList farmLines;
    QStringList introLines;       // under the title, before the first table
    std::vector<RecordReportTable> tables;
    QStringList closingLines;
    bool signature = false;       // "Datum, Unterschrift" line at the end
    bool landscape = true;
};

PreparedReport PrepareRecordReport(const RecordReport& report);
// The file is replaced only when the whole document was written.
bool WriteRecordReportPdf(const RecordReport& report, const QString& file, QString* error = nullptr);
// Mode 0 prints one copy on the printer of the settings, mode 1 shows the preview.
bool PrintRecordReport(int mode, const RecordReport& report, QWidget* parent = nullptr, QString* error = nullptr);

// Text printed into a required cell that is missing.
QString FehltText();

RecordReport PsmAufzeichnungReport(const PsmAufzeichnung& rec, const BetriebAngaben& betrieb);
RecordReport DuengeDokuReport(const DuengeDoku& doc, const BetriebAngaben& betrieb);
RecordReport DuevJahrReport(const DuevJahr& d, const BetriebAngaben& betrieb);

} // namespace kw
