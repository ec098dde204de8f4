/*
 * Paints prepared report pages with QPainter and sends them to a printer or a PDF file.
 * renderReportPage turns each item's report units into device dots and draws its picture or text,
 * then its frame lines. paintReports and writeReportsPdf loop over the pages of one or more
 * documents and set the next document's page layout before its first page. The single-document
 * functions wrap them, and printReport first picks the printer of the settings and sets up its
 * page.
 */
#include "report/report_output.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "report/report_engine.h"

namespace kw {

namespace {
// Vertical centring applies only to a single unwrapped line, so a text with a line break or with
// word wrap always starts at the top.
int textFlags(const PreparedItem& it)
{
    int f = 0;
    switch (it.align) {
    case ReportAlign::Left: f |= Qt::AlignLeft; break;
    case ReportAlign::Center: f |= Qt::AlignHCenter; break;
    case ReportAlign::Right: f |= Qt::AlignRight; break;
    }
    const bool multiLine = it.text.contains(QLatin1Char('\n')) || it.wordWrap;
    f |= (it.alignMiddle && !multiLine) ? Qt::AlignVCenter : Qt::AlignTop;
    if (it.wordWrap)
        f |= Qt::TextWordWrap;
    return f;
}

// Margins are zero, so painting coordinates start at the paper's corner; the size is given in
// millimetres and the orientation comes from the document's landscape flag.
QPageLayout pageLayoutOf(const PreparedReport& doc)
{
    const QPageSize size(QSizeF(doc.pageWidthMm, doc.pageHeightMm), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyOrientationMatch);
    return QPageLayout(size, doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

void renderReportPage(QPainter& painter, const PreparedReport& doc, int page, double dotsPerInch)
{
    if (page < 0 || page >= int(doc.pages.size()))
        return;
    // Dots per report unit: at 1200 dpi, as the PDF writer uses, k is 12.5, and at 96 dpi it is 1.
    const double k = dotsPerInch / kReportUnitsPerInch;
    const auto dev = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    painter.save();
    for (const PreparedItem& it : doc.pages[std::size_t(page)].items) {
        const QRectF r = dev(it.rect);
        // A picture replaces the text and is scaled to fit while keeping its proportions, then
        // centred. For example, a 200×100 image in a 100×100 rectangle becomes 100×50, with 25
        // units free above and below.
        if (!it.picture.isNull()) {
            QSizeF s = QSizeF(it.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.topLeft() + QPointF((r.width() - s.width()) / 2, (r.height() - s.height()) / 2), s);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, it.picture);
        } else if (!it.text.isEmpty()) {
            painter.setFont(ReportEngine::qFont(it.font));
            painter.setPen(Qt::black);
            // Three units of padding go left, right and on top. A vertically centred text gets no
            // top padding, and no text gets bottom padding.
            const double pad = 3 * k;
            painter.drawText(r.adjusted(pad, it.alignMiddle ? 0 : pad, -pad, 0), textFlags(it), it.text);
        }
        if (it.frame != FrameNone) {
            QPen pen(Qt::black);
            // Lines are at least one dot wide, so thin frames stay visible at low resolutions.
            pen.setWidthF(std::max(1.0, it.frameWidth * k));
            painter.setPen(pen);
            if (it.frame & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (it.frame & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (it.frame & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (it.frame & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    painter.restore();
}

void setupPrinterForReport(QPrinter& printer, const PreparedReport& doc)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc));
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Krumenwart") : doc.title);
}

bool selectSettingsPrinter(QPrinter& printer)
{
    // A negative index goes straight to the default printer without logging. An index past the
    // printer list, or one that gives an invalid printer, is logged and falls back.
    const int index = programSettings().Printerindex;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (index >= 0) {
        if (index < names.size()) {
            printer.setPrinterName(names.at(index));
            if (printer.isValid())
                return true;
        }
        LogError(QStringLiteral("Printerindex %1 nicht vorhanden, Standarddrucker wird benutzt").arg(index));
    }
    // The fallback order is the system default printer, then the first printer found; with
    // neither, the function returns false.
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull())
        printer.setPrinterName(def.printerName());
    else if (!names.isEmpty())
        printer.setPrinterName(names.first());
    else
        return false;
    return printer.isValid();
}

bool paintReport(const PreparedReport& doc, QPrinter& printer, QString* error)
{
    return paintReports({doc}, printer, error);
}

bool paintReports(const std::vector<PreparedReport>& docs, QPrinter& printer, QString* error)
{
    // With nothing to paint, it returns success without opening the printer.
    if (docs.empty())
        return true;
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("Der Drucker konnte nicht geöffnet werden."));
        return false;
    }
    const double dpi = printer.resolution();
    int printed = 0;
    for (const PreparedReport& doc : docs) {
        for (int p = 0; p < int(doc.pages.size()); ++p) {
            // The first page uses the layout the caller set up. Every later page needs newPage,
            // and before that the next document's layout is set so the new page takes it.
            if (printed > 0) {
                // Each document keeps its own orientation; the layout applies from the next page on.
                if (p == 0)
                    printer.setPageLayout(pageLayoutOf(doc));
                if (!printer.newPage()) {
                    // printed + 1 is the failing page's number across all documents, e.g. 5 when
                    // four pages went out.
                    setError(error, QStringLiteral("Seite %1 konnte nicht gedruckt werden.").arg(printed + 1));
                    painter.end();
                    return false;
                }
            }
            renderReportPage(painter, doc, p, dpi);
            ++printed;
        }
    }
    // The job only succeeds if ending the painter succeeds too.
    return painter.end();
}

bool printReport(const PreparedReport& doc, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!selectSettingsPrinter(printer)) {
        setError(error, QStringLiteral("Es ist kein Drucker eingerichtet."));
        LogError(QStringLiteral("Report ") + doc.title + QStringLiteral(": kein Drucker"));
        return false;
    }
    setupPrinterForReport(printer, doc);
    printer.setCopyCount(1);
    QString e;
    const bool ok = paintReport(doc, printer, &e);
    if (!ok) {
        LogError(QStringLiteral("Report ") + doc.title + QStringLiteral(" drucken: ") + e);
        setError(error, e);
    }
    return ok;
}

bool writeReportPdf(const PreparedReport& doc, const QString& file, QString* error)
{
    return writeReportsPdf({doc}, file, error);
}

bool writeReportsPdf(const std::vector<PreparedReport>& docs, const QString& file, QString* error)
{
    // QSaveFile writes to a temporary file. The target is replaced only by commit, and
    // cancelWriting drops the partial output.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        const QString e = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(file, out.errorString());
        LogError(QStringLiteral("PDF ") + e);
        setError(error, e);
        return false;
    }
    bool ok = true;
    {
        QPdfWriter pdf(&out);
        // 1200 dpi gives 12.5 dots per report unit in renderReportPage.
        pdf.setResolution(1200);
        pdf.setTitle(docs.empty() ? QString() : docs.front().title);
        pdf.setCreator(QStringLiteral("Krumenwart"));
        // The first document's layout is set before the painter begins, because it holds for the
        // first page.
        if (!docs.empty())
            pdf.setPageLayout(pageLayoutOf(docs.front()));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            ok = false;
        } else {
            bool first = true;
            for (const PreparedReport& doc : docs) {
                // The "&& ok" test stops painting at the first failed page; the outer loop then
                // runs on without drawing anything.
                for (int p = 0; p < int(doc.pages.size()) && ok; ++p) {
                    if (!first) {
                        // Each document keeps its own orientation; the layout applies from the next page on.
                        if (p == 0)
                            pdf.setPageLayout(pageLayoutOf(doc));
                        ok = pdf.newPage();
                    }
                    first = false;
                    if (ok)
                        renderReportPage(painter, doc, p, pdf.resolution());
                }
            }
            // The painter is ended even after a failure, and a failure in either step marks the
            // whole file as failed.
            ok = painter.end() && ok;
        }
    }
    if (!ok || !out.commit()) {
        out.cancelWriting();
        const QString e = QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(file);
        LogError(QStringLiteral("PDF ") + e);
        setError(error, e);
        return false;
    }
    return true;
}

} // namespace kw
