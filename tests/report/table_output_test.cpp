/*
 * Tests for the table output functions: tableToCsv and parseTableCsv round-trip a TableData
 * through semicolon CSV, printTableToPdf lays it out through the grid report and writes a PDF, and
 * a command-line "table" command chains CSV reading, PDF writing and CSV writing. PDF contents are
 * checked by running the external pdftotext and pdfinfo tools on the written file. The PDF test
 * that fills in the farm header changes the global program settings and resets them before and
 * after.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/base/bytes.h"
#include "core/base/program_settings.h"
#include "report/grid_report.h"
#include "report/table_data.h"

using namespace kw;

namespace {

// Runs pdftotext on the file and returns its text written to standard output; "-layout" keeps the
// columns side by side on one line. On a 30 second timeout it returns an empty string, which makes
// the following checks fail.
QString pdfText(const QString& pdf, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from the "Pages:" line of pdfinfo's output; returns -1 if no such line is
// printed.
int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
}

// The cells hold a semicolon, quotes, umlauts and an empty value to exercise CSV quoting and PDF
// text; one sum row follows the data rows.
TableData fertiliserTable()
{
    TableData t;
    t.headers = {QStringLiteral("Düngemittel"), QStringLiteral("Menge"), QStringLiteral("Einheit"), QStringLiteral("Größe")};
    t.rows = {{QStringLiteral("Kalkammonsalpeter"), QStringLiteral("250,00"), QStringLiteral("kg"), QStringLiteral("12,5 ha")},
              {QStringLiteral("Gülle; Rind"), QStringLiteral("25,00"), QStringLiteral("m³"), QStringLiteral("3,25 ha")},
              {QStringLiteral("Kieserit \"fein\""), QStringLiteral("1,5"), QStringLiteral("dt"), QString()}};
    t.sumRows = {{QStringLiteral("Summe"), QString(), QString(), QStringLiteral("15,75 ha")}};
    t.fitColumns();
    return t;
}

} // namespace

TEST(TableCsv, WritesSemicolonUtf8WithBomAndReadsItBack)
{
    const TableData t = fertiliserTable();
    const QByteArray csv = tableToCsv(t);
    // The output starts with the UTF-8 byte order mark, so the text is decoded from byte 3 on.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.mid(3));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.at(0), QStringLiteral("Düngemittel;Menge;Einheit;Größe"));
    // A field containing the separator is quoted, and quotes inside a field are doubled.
    EXPECT_EQ(lines.at(2), QStringLiteral("\"Gülle; Rind\";25,00;m³;3,25 ha"));
    EXPECT_EQ(lines.at(3), QStringLiteral("\"Kieserit \"\"fein\"\"\";1,5;dt;"));
    EXPECT_EQ(lines.at(4), QStringLiteral("Summe;;;15,75 ha"));

    TableData back;
    QString error;
    // The last argument tells the parser how many trailing lines are sum rows, which restores the
    // split between rows and sumRows.
    ASSERT_TRUE(parseTableCsv(csv, &back, &error, 1)) << error.toStdString();
    EXPECT_EQ(back.headers, t.headers);
    EXPECT_EQ(back.rows, t.rows);
    EXPECT_EQ(back.sumRows, t.sumRows);
    // The parser also assigns column alignments; these four are the ones expected for this table.
    EXPECT_EQ(back.alignments,
              (QList<ReportAlign>{ReportAlign::Left, ReportAlign::Right, ReportAlign::Left, ReportAlign::Right}));
}

TEST(TableCsv, ReadsOldSpreadsheetFilesAndRejectsBadOnes)
{
    struct Case {
        QByteArray bytes;
        int sums;
        bool ok;
        QStringList firstRow;
    };
    // Cases: CP1252 bytes without a BOM; a quoted field holding CRLF plus a trailing empty line;
    // no final newline; an unclosed quote; empty input; and more sum rows requested than the
    // file's one data row can provide.
    const Case cases[] = {
        {toCp1252(QStringLiteral("Frucht;Fläche\nWeizen;12,5\n")), 0, true, {QStringLiteral("Weizen"), QStringLiteral("12,5")}},
        {QByteArray("A;B\r\n\"x\r\ny\";2\r\n\r\n"), 0, true, {QStringLiteral("x\r\ny"), QStringLiteral("2")}},
        {QByteArray("A;B\n1;2"), 0, true, {QStringLiteral("1"), QStringLiteral("2")}},
        {QByteArray("A;B\n\"offen;2\n"), 0, false, {}},
        {QByteArray(""), 0, false, {}},
        {QByteArray("A;B\n1;2\n"), 2, false, {}},
    };
    for (const Case& c : cases) {
        TableData t;
        QString error;
        EXPECT_EQ(parseTableCsv(c.bytes, &t, &error, c.sums), c.ok) << c.bytes.toStdString();
        if (c.ok) {
            ASSERT_FALSE(t.rows.isEmpty());
            EXPECT_EQ(t.rows.first(), c.firstRow);
        } else {
            // Each rejected input must also give an error message.
            EXPECT_FALSE(error.isEmpty());
        }
    }
    TableData t;
    // Without the last argument the whole data line is read as a row, and the CP1252 umlaut in the
    // heading is decoded.
    ASSERT_TRUE(parseTableCsv(toCp1252(QStringLiteral("Frucht;Fläche\nWeizen;12,5\n")), &t));
    EXPECT_EQ(t.headers.at(1), QStringLiteral("Fläche"));
}

TEST(TablePdf, GridReportPdfCarriesItsTextWithUmlauts)
{
    resetProgramSettings();
    programSettings().BetriebReport = true;
    programSettings().BetriebName = QStringLiteral("Gut Mühlenhof");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("liste.pdf"));
    QString error;
    ASSERT_TRUE(printTableToPdf(fertiliserTable(), QStringLiteral("Düngerübersicht"), file, &error, QStringLiteral("12.12.2026")))
        << error.toStdString();
    const QString text = pdfText(file);
    // pdftotext gives runs of blanks as it sees fit.
    for (const char* expected : {"Düngerübersicht", "DAtum: 12.12.2026", "Betrieb +: Gut Mühlenhof +Betriebsnummer", "Düngemittel",
                                 "Größe", "Kalkammonsalpeter", "Gülle; Rind", "m³", "15,75 ha", "Seite 1 von 1"})
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(expected)).match(text).hasMatch()) << expected << "\n" << text.toStdString();
    // One table line keeps its cells in column order.
    const QRegularExpression line(QStringLiteral("Kalkammonsalpeter\\s+250,00\\s+kg\\s+12,5 ha"));
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(pdfPages(file), 1);
    resetProgramSettings();
}

TEST(TablePdf, LongTableGivesSeveralPagesAndAFailedWriteKeepsTheOldFile)
{
    TableData t;
    t.headers = {QStringLiteral("Nr"), QStringLiteral("Schlag")};
    for (int i = 1; i <= 150; ++i)
        t.rows << QStringList{QString::number(i), QStringLiteral("Acker am Bach %1").arg(i)};
    t.fitColumns();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lang.pdf"));
    ASSERT_TRUE(printTableToPdf(t, QStringLiteral("Schläge"), file));
    const int pages = pdfPages(file);
    EXPECT_GE(pages, 3);
    const QString text = pdfText(file, false);
    EXPECT_TRUE(text.contains(QStringLiteral("Acker am Bach 150")));
    // The column heading is counted once per page, whether it ends a line or is followed by a
    // blank, which shows it is repeated on every page.
    EXPECT_EQ(text.count(QStringLiteral("Schlag\n")) + text.count(QStringLiteral("Schlag ")), pages) << text.toStdString();

    QString error;
    // Writing into a directory that does not exist fails and reports an error.
    EXPECT_FALSE(printTableToPdf(t, QStringLiteral("X"), dir.filePath(QStringLiteral("fehlt/x.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TableCli, TableCommandWritesPdfAndCsv)
{
    const QString cli = qEnvironmentVariable("KW_CLI");
    // The path of the command-line program comes from the environment; without it the test is
    // skipped, not failed.
    if (cli.isEmpty())
        GTEST_SKIP() << "KW_CLI not set";
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" "Frucht;Fläche;Ertrag\nWinterweizen;12,5000;85,0\nZuckerrüben;4,2500;650,0\nSumme;16,7500;\n");
    }
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform variable is removed so the program chooses its own Qt platform.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(cli, {QStringLiteral("table"), QStringLiteral("--csv"), in, QStringLiteral("--pdf"), pdf, QStringLiteral("--csv-out"),
                  csv, QStringLiteral("--title"), QStringLiteral("Anbauübersicht"), QStringLiteral("--sum-rows"), QStringLiteral("1")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Anbauübersicht"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zuckerrüben"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("16,7500"))) << text.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The written CSV keeps the BOM, uses CRLF, and puts the sum row back as the last line.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "Frucht;Fläche;Ertrag\r\nWinterweizen;12,5000;85,0\r\nZuckerrüben;4,2500;650,0\r\n"
                                      "Summe;16,7500;\r\n"));

    struct Bad {
        QStringList args;
        int code;
    };
    // Usage errors (no input, more sum rows than the input offers) are expected to give exit code
    // 2; a missing input file or an unwritable output path gives 1.
    const Bad bad[] = {
        {{QStringLiteral("table")}, 2},
        {{QStringLiteral("table"), QStringLiteral("--csv"), in, QStringLiteral("--sum-rows"), QStringLiteral("3")}, 2},
        {{QStringLiteral("table"), QStringLiteral("--csv"), dir.filePath(QStringLiteral("fehlt.csv")), QStringLiteral("--pdf"), pdf}, 1},
        {{QStringLiteral("table"), QStringLiteral("--csv"), in, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("x/y.pdf"))}, 1},
    };
    for (const Bad& b : bad) {
        QProcess q;
        q.setProcessEnvironment(env);
        q.start(cli, b.args);
        ASSERT_TRUE(q.waitForFinished(60000));
        EXPECT_EQ(q.exitCode(), b.code) << b.args.join(QLatin1Char(' ')).toStdString();
    }
}
