#include "report/report_preview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "report/report_output.h"

namespace kw {

// Shows a prepared report in Qt's print preview dialog. It uses the printer of the settings or,
// when there is none, a PDF-format printer, so the dialog still has a page device; every repaint
// goes through paintReport.
void showReportPreview(const PreparedReport& doc, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!selectSettingsPrinter(printer))
        printer.setOutputFormat(QPrinter::PdfFormat); // a preview needs no printer
    setupPrinterForReport(printer, doc);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("Seitenansicht") + (doc.title.isEmpty() ? QString() : QStringLiteral(" - ") + doc.title));
    dlg.resize(900, 1000);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&doc](QPrinter* p) { paintReport(doc, *p); });
    dlg.exec();
}

} // namespace kw
