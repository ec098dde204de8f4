/*
 * Prints the records of a list of fields in one print job while a small window shows progress.
 * Start asks for a column configuration when any are stored, then for the printer through a
 * replaceable dialog function held in a function-local static. It then prepares all reports with a
 * progress callback and paints them together. The registered command takes the marked fields from
 * the main window's field list and runs all of this synchronously.
 */
#include "gui/evaluation/schlag_sammeldruck.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/store/field_record.h"
#include "gui/evaluation/auswahlfenster.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"
#include "report/field_record_report.h"
#include "report/report_output.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kw {

namespace {
TSchlagSammelDruck::PrinterDialog& printerDialog()
{
    // Empty until set, and Start then falls back to QPrintDialog.
    static TSchlagSammelDruck::PrinterDialog dialog;
    return dialog;
}
} // namespace

TSchlagSammelDruck::PrinterDialog TSchlagSammelDruck::setPrinterDialog(PrinterDialog dialog)
{
    // The previous function is returned so that a caller can restore it later.
    PrinterDialog old = std::move(printerDialog());
    printerDialog() = std::move(dialog);
    return old;
}

TSchlagSammelDruck::TSchlagSammelDruck(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    LogCall(QStringLiteral("[SchlagSammelDruck] Start"));
    setWindowTitle(QStringLiteral("Sammelausdruck"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Schlagkartei wird gedruckt ..."), this));
    ProgressBar = new QProgressBar(this);
    l->addWidget(ProgressBar);
    resize(360, 90);
}

TSchlagSammelDruck::~TSchlagSammelDruck() { LogCall(QStringLiteral("[SchlagSammelDruck] Ende")); }

void TSchlagSammelDruck::SetYear(const std::vector<TSchlag5*>& fields) { m_fields = fields; }

int TSchlagSammelDruck::Start()
{
    SettingsStore& settings = settingsStore();
    const QStringList configs = FieldReportColumnConfigs(settings);
    QString config;
    // With no stored configuration no choice is offered and config stays empty. Cancelling the
    // choice prints nothing and returns 0.
    if (!configs.isEmpty()) {
        TAuswahlfenster choose(this);
        choose.Setup(configs);
        if (choose.exec() != QDialog::Accepted)
            return 0;
        config = choose.GetSelection();
    }
    QPrinter printer(QPrinter::HighResolution);
    selectSettingsPrinter(printer);
    const bool confirmed = printerDialog() ? printerDialog()(this, printer)
                                           : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    if (!confirmed)
        return 0;
    // A named configuration prints in the card's built-in widths.
    const FieldReportColumns columns = FieldReportColumnsOfConfig(settings, config);
    // There are five progress steps per field, with a range of at least 1 so that an empty list
    // still gives a valid bar. For example, 3 fields give 0..15, and the callback sets 5 * done.
    ProgressBar->setRange(0, std::max(1, 5 * int(m_fields.size())));
    show();
    int printed = 0;
    try {
        // One print job for all fields (one file when printing to PDF), numbered across.
        const std::vector<const TSchlag5*> fields(m_fields.begin(), m_fields.end());
        const std::vector<PreparedReport> docs = PrepareFieldReports(
            fields, FieldReportKind::Art, columns.widths, columns.positions, FieldReportOptions::fromSettings(), [this](int done) {
                // processEvents lets the bar repaint while the reports are prepared on this
                // thread.
                ProgressBar->setValue(5 * done);
                QApplication::processEvents();
            });
        if (!docs.empty()) {
            setupPrinterForReport(printer, docs.front());
            QString error;
            // A painting failure is turned into an exception so that it is logged like a failure
            // during preparation; printed then stays 0.
            if (!paintReports(docs, printer, &error))
                throw std::runtime_error(error.toStdString());
            printed = int(docs.size());
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[SchlagSammelDruck]- Drucken : ") + QString::fromUtf8(e.what()));
    }
    // The window closes on every path past the two dialogs, whether printing failed or not.
    close();
    return printed;
}

void registerSchlagSammelDruck()
{
    THaupt::registerWindow(QStringLiteral("sammeldruck"), QStringLiteral("ausdrucke"), [](THaupt& h) {
        const std::vector<TSchlag5*> fields = h.fieldList()->markedFields();
        // The list mode is reset before the empty check, so it is reset even when no field is
        // marked.
        h.SetListMode(0);
        if (fields.empty())
            return;
        // The window lives on the stack, because Start blocks until printing has ended.
        TSchlagSammelDruck w(&h);
        w.SetYear(fields);
        w.Start();
    });
}

} // namespace kw
