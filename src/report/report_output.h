#pragma once
// Output of a prepared report: painting its pages with QPainter on a printer, a PDF file or the
// preview. One unit of the report is 1/96 inch on every device.

#include <QString>
#include <vector>

#include "report/prepared_report.h"

class QPainter;
class QPrinter;

namespace kw {

// Paints one page; the painter's device has `dotsPerInch` dots per inch and its origin at the
// paper's corner.
void renderReportPage(QPainter& painter, const PreparedReport& doc, int page, double dotsPerInch);

// Page size and orientation of the report, full-page painting.
void setupPrinterForReport(QPrinter& printer, const PreparedReport& doc);
// Selects the printer chosen in the settings ("Printerindex", -1 the system default). Logs and falls
// back to the default printer when the index names no printer. Returns false when there is none.
bool selectSettingsPrinter(QPrinter& printer);
// Paints every page on an already set-up printer (also used by the preview).
bool paintReport(const PreparedReport& doc, QPrinter& printer, QString* error = nullptr);
// Several reports one after the other as one print job (one PDF when the printer writes a file), each on
// pages of its own orientation; the printer must be set up for the first (setupPrinterForReport).
bool paintReports(const std::vector<PreparedReport>& docs, QPrinter& printer, QString* error = nullptr);

// Prints one copy on the printer of the settings.
bool printReport(const PreparedReport& doc, QString* error = nullptr);
// Writes the report as a PDF file. The file is replaced only when the whole document was written.
bool writeReportPdf(const PreparedReport& doc, const QString& file, QString* error = nullptr);
// Several reports one after the other in one PDF file, each on pages of its own orientation.
bool writeReportsPdf(const std::vector<PreparedReport>& docs, const QString& file, QString* error = nullptr);

} // namespace kw
