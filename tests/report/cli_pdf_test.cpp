// --pdf of the CLI commands that print tables, and several grid reports in one PDF file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"
#include "report/grid_report.h"
#include "report/table_data.h"

using namespace kw;

namespace {

// Runs pdftotext with the layout option, writing to standard output via "-". It returns an empty
// string if the tool does not finish within 30 s, including when it cannot start.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Page    1 size: 595 x 842 pts (A4)" lines of pdfinfo, one per page.
QStringList pageSizes(const QString& pdf)
{
    // Pages 1 to 999 are requested so a line per page is printed. The part between "size:" and
    // "pts" is kept with spaces simplified, for example "595 x 842".
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("999"), pdf});
    p.waitForFinished(30000);
    QStringList sizes;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Page")) && l.contains(QLatin1String(" size:")))
            sizes << l.section(QLatin1String("size:"), 1).section(QLatin1String("pts"), 0, 0).simplified();
    return sizes;
}

// code stays -1 when the CLI does not finish in time.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// The CLI reads the farm lines from the program's settings file; tests give it a configuration folder of
// their own.
QString& configHome()
{
    // Static, so each test sets it before runCli. It is empty until set.
    static QString dir;
    return dir;
}

// XDG_CONFIG_HOME points the CLI at the test's own configuration folder, so a real settings file
// is never read. A run longer than 120 s returns code -1 with no output.
CliRun runCli(const QStringList& args)
{
    CliRun r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the CLI must find its own way to render without a display
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KW_CLI"), args);
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// For example, smallTable(3, "x") gives headers "Spalte 1" to "Spalte 3" and one row "x", "1",
// "2".
TableData smallTable(int columns, const QString& first)
{
    TableData t;
    for (int c = 0; c < columns; ++c)
        t.headers << QStringLiteral("Spalte %1").arg(c + 1);
    QStringList row{first};
    for (int c = 1; c < columns; ++c)
        row << QString::number(c);
    t.rows << row;
    return t;
}

} // namespace

// Each table keeps its own orientation and its own page numbering.
TEST(TablesPdf, SeveralReportsInOneFileKeepTheirOrientation)
{
    // The 61-row, 3-column table fills two portrait A4 pages. The 9-column table takes one
    // landscape page, so three sizes are expected in that order, each table with its own "Seite n
    // von m".
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mehrere.pdf"));
    TableData longTable = smallTable(3, QStringLiteral("Zeile"));
    for (int i = 0; i < 60; ++i)
        longTable.rows << QStringList{QStringLiteral("Zeile %1").arg(i), QStringLiteral("a"), QStringLiteral("b")};
    const QList<TitledTable> tables{{QStringLiteral("Schmal"), longTable},
                                    {QStringLiteral("Breit"), smallTable(9, QStringLiteral("Weizenacker"))}};
    ASSERT_TRUE(printTablesToPdf(tables, file));
    const QStringList sizes = pageSizes(file);
    ASSERT_EQ(sizes.size(), 3) << sizes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sizes.at(0), QStringLiteral("595 x 842"));
    EXPECT_EQ(sizes.at(1), QStringLiteral("595 x 842"));
    EXPECT_EQ(sizes.at(2), QStringLiteral("842 x 595"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 2 von 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Weizenacker")));
}

TEST(CliPdf, ListsAndExportPrintTheirTables)
{
    // These tests need the CLI binary given in KW_CLI and are skipped without it.
    if (qEnvironmentVariable("KW_CLI").isEmpty())
        GTEST_SKIP() << "KW_CLI not set";
    QTemporaryDir dir;
    configHome() = dir.filePath(QStringLiteral("config"));
    const QString farm = dir.filePath(QStringLiteral("hof"));
    ASSERT_EQ(runCli({QStringLiteral("demo"), farm}).code, 0);

    // lists --pdf: the lists as their windows print them, nothing on standard output.
    const QString lists = dir.filePath(QStringLiteral("listen.pdf"));
    // Empty standard output shows that --pdf replaces the text output instead of adding to it.
    CliRun r = runCli({QStringLiteral("lists"), QStringLiteral("--lists"), farm, QStringLiteral("--pdf"), lists});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    QString text = pdfText(lists);
    for (const char* s : {"Liste Düngemittel", "KAS 27 % N", "Pflanzenschutzmittel", "Liste Anbaufrüchte",
                          "Liste Maschinen", "Liste Schlepper", "Sonstiges", "Verpächter", "(X)",
                          "Pflanzenschutz-Anwender"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    // With a format asked for, the JSON output stays as it was.
    const CliRun json = runCli({QStringLiteral("lists"), QStringLiteral("--lists"), farm, QStringLiteral("--pdf"), lists,
                             QStringLiteral("--format"), QStringLiteral("json")});
    // The run with --pdf and JSON must print exactly what a plain run without --pdf prints.
    EXPECT_EQ(json.code, 0);
    const CliRun plain = runCli({QStringLiteral("lists"), QStringLiteral("--lists"), farm});
    EXPECT_EQ(json.out, plain.out);

    // export --pdf for one year: fields with their area sum, then the operations.
    const QString rec = dir.filePath(QStringLiteral("kartei.pdf"));
    // Only year 2025 is exported, so no 2024 heading may appear.
    r = runCli({QStringLiteral("export"), QStringLiteral("--data"), farm, QStringLiteral("--year"), QStringLiteral("2025"),
                QStringLiteral("--pdf"), rec});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    text = pdfText(rec);
    EXPECT_TRUE(text.contains(QStringLiteral("Schlagkartei 2025: Schläge"))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Schlagkartei 2025: Arbeiten")));
    EXPECT_FALSE(text.contains(QStringLiteral("Schlagkartei 2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summe (")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bodenbearbeitung")));

    // --pdf together with --format json writes both.
    r = runCli({QStringLiteral("export"), QStringLiteral("--data"), farm, QStringLiteral("--year"), QStringLiteral("2025"),
                QStringLiteral("--pdf"), rec, QStringLiteral("--format"), QStringLiteral("json")});
    // With --pdf and --format json, the JSON still goes to standard output, starting with an
    // object or array.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith("{") || r.out.startsWith("[")) << r.out.left(50).toStdString();

    struct Bad {
        QStringList args;
        int code;
    };
    const QString nowhere = dir.filePath(QStringLiteral("fehlt/x.pdf"));
    // --pdf without a file name exits with 2; a target inside a missing folder exits with 1 and
    // creates no file.
    const Bad bad[] = {
        {{QStringLiteral("lists"), QStringLiteral("--lists"), farm, QStringLiteral("--pdf")}, 2},
        {{QStringLiteral("lists"), QStringLiteral("--lists"), farm, QStringLiteral("--pdf"), nowhere}, 1},
        {{QStringLiteral("export"), QStringLiteral("--data"), farm, QStringLiteral("--pdf")}, 2},
        {{QStringLiteral("export"), QStringLiteral("--data"), farm, QStringLiteral("--pdf"), nowhere}, 1},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(runCli(b.args).code, b.code) << b.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

// The farm lines come from the program's settings file or the one given, and only when "Report" is on.
TEST(CliPdf, FarmLinesFromTheSettings)
{
    if (qEnvironmentVariable("KW_CLI").isEmpty())
        GTEST_SKIP() << "KW_CLI not set";
    QTemporaryDir dir;
    configHome() = dir.filePath(QStringLiteral("config"));
    const QString in = dir.filePath(QStringLiteral("t.csv"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal is split after \xA4 because a following "c" would otherwise be read as
        // another hex digit. The CSV uses semicolons and a decimal comma.
        f.write("Frucht;Fl\xC3\xA4" "che\nWinterweizen;12,5\n");
    }
    // Writes a Betrieb section with CRLF line ends; only the Report value differs between calls.
    const auto writeIni = [](const QString& path, const char* report) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QByteArray("[Betrieb]\r\nName=Hof Sonnenwiese\r\nNummer=276091234567\r\nStrasse=Dorfstrasse 4\r\n"
                           "Ort=31234 Wiesental\r\nReport=") + report + "\r\n");
        return true;
    };
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    // True only when the name, the number and the combined address line all appear in the PDF.
    const auto farmLines = [&](const QStringList& extra) {
        QStringList args{QStringLiteral("table"), QStringLiteral("--csv"), in, QStringLiteral("--pdf"), pdf};
        const CliRun r = runCli(args + extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Winterweizen")));
        return text.contains(QStringLiteral("Hof Sonnenwiese")) && text.contains(QStringLiteral("276091234567"))
            && text.contains(QStringLiteral("Anschrift: Dorfstrasse 4, 31234 Wiesental"));
    };

    // With no settings file in the configuration folder, no farm lines are printed.
    EXPECT_FALSE(farmLines({})); // no settings file at all
    const QString programIni = configHome() + QStringLiteral("/Krumenwart/KRUMWART.ini");
    ASSERT_TRUE(writeIni(programIni, "1"));
    // The file's bytes are kept to show below that the CLI does not rewrite it.
    const QByteArray before = [&] { QFile f(programIni); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_TRUE(farmLines({}));
    const QString off = dir.filePath(QStringLiteral("aus.ini"));
    ASSERT_TRUE(writeIni(off, "0"));
    // A file given with --settings wins over the program's own, and its Report=0 turns the lines
    // off.
    EXPECT_FALSE(farmLines({QStringLiteral("--settings"), off}));
    // The settings file is only read.
    QFile f(programIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // A --settings file that does not exist exits with 2.
    EXPECT_EQ(runCli({QStringLiteral("table"), QStringLiteral("--csv"), in, QStringLiteral("--pdf"), pdf,
                      QStringLiteral("--settings"), dir.filePath(QStringLiteral("fehlt.ini"))})
                  .code,
              2);
}

// print --fields --pdf: one document with every field asked for, page numbers counted across it.
TEST(CliPdf, PrintOfSeveralFieldsIsOneDocumentNumberedAcross)
{
    if (qEnvironmentVariable("KW_CLI").isEmpty())
        GTEST_SKIP() << "KW_CLI not set";
    QTemporaryDir dir;
    configHome() = dir.filePath(QStringLiteral("config"));
    const QString farm = dir.filePath(QStringLiteral("hof"));
    ASSERT_EQ(runCli({QStringLiteral("demo"), farm}).code, 0);
    QStringList names, keys;
    {
        // The first three fields of 2025 in the demo farm give the names to look for and the
        // "number/part" keys for --fields.
        tGesamt_Schlagdaten store;
        store.setDataDir(farm);
        store.LoadAll();
        const TOSchlaege* y = store.GetYear(2025);
        ASSERT_NE(y, nullptr);
        for (int i = 0; i < 3 && i < y->Count(); ++i) {
            names << y->at(i)->Name().trimmed();
            keys << QStringLiteral("%1/%2").arg(y->at(i)->SchlagNr()).arg(y->at(i)->Teil());
        }
    }
    ASSERT_EQ(names.size(), 3);
    const QString pdf = dir.filePath(QStringLiteral("sammel.pdf"));
    const CliRun r = runCli({QStringLiteral("print"), QStringLiteral("--data"), farm, QStringLiteral("--year"), QStringLiteral("2025"),
                             QStringLiteral("--fields"), keys.join(QLatin1Char(',')), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    const int pages = int(pageSizes(pdf).size());
    // Each page must show "Seite p von total", with the total taken from pdfinfo over the whole
    // file.
    ASSERT_GE(pages, 3);
    for (const QString& n : names)
        EXPECT_TRUE(text.contains(n)) << n.toStdString();
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(p).arg(pages))) << p << "\n" << text.toStdString();
}
