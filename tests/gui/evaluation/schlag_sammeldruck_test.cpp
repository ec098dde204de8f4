// The collective printout printed to a PDF file (the printer dialog's "In PDF-Datei drucken"): every marked
// field in one document, page numbers counted across it.

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"
#include "gui/evaluation/schlag_sammeldruck.h"
#include "report/field_record_report.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kw {
namespace {

// Three fields of 2025, each with one booked plough operation, are printed together while the
// swapped printer dialog sends the output to a PDF file without a user.
TEST(SchlagSammelDruck, PdfHoldsEveryFieldNumberedAcross)
{
    resetProgramSettings();
    if (!FieldReportColumnConfigs(settingsStore()).isEmpty())
        GTEST_SKIP() << "column configurations in the settings would ask for a choice";
    std::vector<std::unique_ptr<TSchlag5>> owned;
    std::vector<TSchlag5*> fields;
    for (const char* name : {"Kirchenstück", "Mühlenkamp", "Achterkoppel"}) {
        auto f = std::make_unique<TSchlag5>(int(owned.size()) + 1, 2025, 1);
        f->setName(QString::fromUtf8(name));
        f->setFlaeche(5);
        auto op = std::make_unique<toArb>(aBBA, false, 1, f->SchlagNr(), 2025);
        op->setBelegt(true);
        op->setBezeichnung(QStringLiteral("Pflug"));
        f->Arbeiten.Add(std::move(op));
        fields.push_back(f.get());
        owned.push_back(std::move(f));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sammel.pdf"));
    // The replacement reports the dialog as confirmed; the previous hook is kept and restored
    // after printing.
    const auto old = TSchlagSammelDruck::setPrinterDialog([&pdf](QWidget*, QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    int printed = 0;
    {
        TSchlagSammelDruck w;
        w.SetYear(fields);
        printed = w.Start();
    }
    TSchlagSammelDruck::setPrinterDialog(old);
    // Start returns the number of fields printed, one per field here.
    EXPECT_EQ(printed, 3);
    QProcess p;
    // pdftotext -layout writes the text to standard output with a form feed after each page, so
    // counting form feeds counts the pages.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* name : {"Kirchenstück", "Mühlenkamp", "Achterkoppel"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << "\n" << text.toStdString();
    const int pages = int(text.count(QLatin1Char('\f')));
    ASSERT_GE(pages, 3);
    // The first and the last page both name the total, so numbering runs across all fields rather
    // than restarting for each.
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    resetProgramSettings();
}

} // namespace
} // namespace kw
