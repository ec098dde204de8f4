// krumenwart-cli db, kostenverteilung, vergleich and betriebsmittel on the demo farm: bad input, missing
// data, the grid as CSV, the chart colours in the PNG and the printouts.

#include "core/base/number_text.h"
#include "core/base/program_settings.h"
#include "core/evaluation/db_auswertung.h"
#include "core/evaluation/db_tabelle.h"
#include "core/evaluation/kostenverteilung.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/db_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace kw;

namespace {

// Result of one CLI run: code stays -1 unless the process ended with a normal exit, and stdout and
// stderr are kept as raw bytes for JSON, CSV or message checks.
struct CliResult {
    int code = -1;
    QByteArray out, err;
};

// All tests share one demo farm built once per suite in a temporary directory; each test is
// skipped in SetUp when KW_CLI is unset, before it can touch the null directory.
class EvaluationCli : public ::testing::Test {
protected:
    // Owned by the suite: created in SetUpTestSuite, deleted and nulled in TearDownTestSuite;
    // run() and file() dereference it, so they must only run after it exists.
    static QTemporaryDir* dir;
    static QString farm;

    static void SetUpTestSuite()
    {
        // Without KW_CLI no directory is made and dir stays null; SetUp then skips every test, so
        // nothing calls run() with a null dir.
        if (qEnvironmentVariable("KW_CLI").isEmpty())
            return;
        dir = new QTemporaryDir;
        farm = dir->filePath(QStringLiteral("hof"));
        // The demo command writes the sample farm into farm; its exit code is not checked, so a
        // failing demo shows up as failures in the tests that read the farm.
        run({QStringLiteral("demo"), farm});
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        if (qEnvironmentVariable("KW_CLI").isEmpty())
            GTEST_SKIP() << "KW_CLI not set";
        // Resets settings before each test so the in-process evaluation, grid and report calls
        // start from defaults whatever ran before.
        resetProgramSettings();
    }

    static CliResult run(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the test's environment without QT_QPA_PLATFORM, and its XDG_CONFIG_HOME
        // points into the temporary directory, so settings the program stores under the standard
        // config location land there and not in the user's.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir->filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KW_CLI"), args);
        // Waits up to 120 s; the result of the wait is not checked, and the exit status read below
        // decides the code.
        p.waitForFinished(120000);
        // A crash gives CrashExit and so code -1, which no test expects; both streams are read in
        // full after the wait.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }
    // Builds argument lists from UTF-8 literals, so non-ASCII values such as "groß" reach the CLI
    // intact.
    static QStringList a(std::initializer_list<const char*> l)
    {
        QStringList out;
        for (const char* s : l)
            out << QString::fromUtf8(s);
        return out;
    }
    // Inserts "--data <farm>" right after the subcommand, e.g. {"db","--years","2025"} becomes db
    // --data <farm> --years 2025; the list needs at least one element.
    static QStringList withFarm(std::initializer_list<const char*> l)
    {
        QStringList out = a(l);
        out.insert(1, QStringLiteral("--data"));
        out.insert(2, farm);
        return out;
    }
    // Path of a named file inside the suite's temporary directory; requires dir to be set.
    static QString file(const char* name) { return dir->filePath(QString::fromUtf8(name)); }
};

// Out-of-class definitions of the suite-wide statics; dir starts null until SetUpTestSuite runs.
QTemporaryDir* EvaluationCli::dir = nullptr;
QString EvaluationCli::farm;

// Every malformed call must exit with 2 and explain itself on stderr; the cases that name a PNG
// must not create it.
TEST_F(EvaluationCli, BadArgumentsWriteNothing)
{
    const QString png = file("nie.png");
    // The cases cover a missing data directory or year, malformed values (year "20x5", size "0x0",
    // month 13), an unknown option or format, reversed ranges and options combined in ways the
    // command refuses; "<< png" appends the output path after --png.
    const QList<QStringList> cases = {
        a({"db"}),
        withFarm({"db"}),
        withFarm({"db", "--years", "20x5", "--farm"}),
        withFarm({"db", "--years", "2025", "--field", "a/b"}),
        withFarm({"db", "--years", "2025", "--farm", "--crop", "Winterweizen"}),
        withFarm({"db", "--years", "2025", "--variety", "X", "--farm"}),
        withFarm({"db", "--years", "2025", "--farm", "--format", "xml"}),
        withFarm({"db", "--years", "2025", "--farm", "--unbekannt"}),
        withFarm({"kostenverteilung", "--years", "2025", "--farm", "--size", "0x0", "--png"}) << png,
        withFarm({"kostenverteilung", "--years", "2025", "--farm", "--size", "groß", "--png"}) << png,
        withFarm({"vergleich", "--art", "frucht", "--von", "2026", "--bis", "2024", "--png"}) << png,
        withFarm({"vergleich", "--art", "sorte", "--years", "2025", "--crop", "Winterweizen", "--modus", "5", "--png"}) << png,
        withFarm({"vergleich", "--art", "schlag", "--year", "2025"}),
        withFarm({"vergleich", "--art", "acker", "--year", "2025"}),
        withFarm({"betriebsmittel", "--art", "duenger"}),
        withFarm({"betriebsmittel", "--art", "kalk", "--year", "2025"}),
        withFarm({"betriebsmittel", "--art", "duenger", "--von", "2025-13-01", "--bis", "2025-12-31"}),
        withFarm({"betriebsmittel", "--art", "duenger", "--von", "2025-03-31", "--bis", "2025-03-01"}),
        withFarm({"betriebsmittel", "--art", "duenger", "--year", "2025", "--von", "2025-03-01", "--bis", "2025-03-31"}),
    };
    for (const QStringList& c : cases) {
        const CliResult r = run(c);
        EXPECT_EQ(r.code, 2) << c.join(QLatin1Char(' ')).toStdString() << "\n" << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << c.join(QLatin1Char(' ')).toStdString();
    }
    // Checked once after the loop, which works because every PNG case writes to the same nie.png.
    EXPECT_FALSE(QFile::exists(png));
    // --help needs no --data, exits 0 and prints the options on stdout.
    const CliResult help = run(a({"db", "--help"}));
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--farm"));
}

// Well-formed calls that find no data exit with 1 and a message: a missing data directory, years
// the demo farm lacks (1999, 1990–1991) and field 99/1.
TEST_F(EvaluationCli, MissingDataIsExitOne)
{
    const QList<QStringList> cases = {
        a({"db", "--data"}) << file("fehlt") << a({"--years", "2025", "--farm"}),
        withFarm({"db", "--years", "1999", "--farm"}),
        withFarm({"db", "--years", "2025", "--field", "99/1"}),
        withFarm({"kostenverteilung", "--years", "2025", "--field", "99/1"}),
        withFarm({"vergleich", "--art", "schlag", "--year", "1999", "--crop", "Winterweizen"}),
        withFarm({"vergleich", "--art", "frucht", "--von", "1990", "--bis", "1991"}),
        withFarm({"betriebsmittel", "--art", "duenger", "--year", "1999"}),
    };
    for (const QStringList& c : cases) {
        const CliResult r = run(c);
        EXPECT_EQ(r.code, 1) << c.join(QLatin1Char(' ')).toStdString() << "\n" << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(EvaluationCli, MarginJsonAndCsvEqualTheGrid)
{
    CliResult r = run(withFarm({"db", "--years", "2025", "--farm"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject j = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(j[QStringLiteral("Auswertungsart")].toInt(), 4);
    EXPECT_EQ(j[QStringLiteral("Caption")].toString(), QStringLiteral("Deckungsbeitrag   Betrieb   2025"));
    EXPECT_GT(j[QStringLiteral("Schlaege")].toArray().size(), 5);
    EXPECT_TRUE(j[QStringLiteral("jeDt")].toObject()[QStringLiteral("Saatgut")].isNull()); // the farm shows no per dt
    EXPECT_TRUE(j[QStringLiteral("jeHa")].toObject()[QStringLiteral("Saatgut")].isDouble());
    EXPECT_EQ(j[QStringLiteral("jeHa")].toObject()[QStringLiteral("Ertrag")].toArray().size(), 3);
    // DeckungsbeitragII must equal the three TDBRec Ertrag entries summed minus Kosten, e.g. 1000
    // + 0 + 200 − 140 = 1060, within 1e-6.
    EXPECT_NEAR(j[QStringLiteral("DeckungsbeitragII")].toDouble(),
                j[QStringLiteral("TDBRec")].toObject()[QStringLiteral("Ertrag")].toArray()[0].toDouble()
                    + j[QStringLiteral("TDBRec")].toObject()[QStringLiteral("Ertrag")].toArray()[1].toDouble()
                    + j[QStringLiteral("TDBRec")].toObject()[QStringLiteral("Ertrag")].toArray()[2].toDouble()
                    - j[QStringLiteral("Kosten")].toDouble(),
                1e-6);

    // The CSV for Winterweizen 2025 is compared byte for byte with a grid built in-process from
    // the same farm files.
    r = run(withFarm({"db", "--years", "2025", "--crop", "Winterweizen", "--format", "csv"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ConsoleStoreCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    // The data directory is given with a trailing slash here, built as farm + '/'.
    store.setDataDir(farm + QLatin1Char('/'));
    store.LoadAll();
    DBAuswertung a;
    // The in-process selection must match the CLI call above (crop Winterweizen, year 2025, no
    // field), or the byte comparison fails.
    ASSERT_TRUE(SetData(a, store, 2, QString(), {QStringLiteral("Winterweizen")}, {QStringLiteral("2025")}));
    const DBTabelle t = DBTabelleFuellen(a, DBAnzeigeOptionen{});
    // The grid's cells in their CSV form: decimal comma, no thousands separator.
    QByteArray want("\xEF\xBB\xBF");
    // Only rows marked visible go into the expected CSV, each cell passed through CsvAusAnzeige;
    // the expected bytes start with a UTF-8 BOM, so the CLI must write one too.
    for (int row = 0; row < t.Zeilen(); ++row)
        if (t.Sichtbar[std::size_t(row)]) {
            QStringList cells;
            for (const QString& c : t.Zellen[std::size_t(row)])
                cells << CsvAusAnzeige(c);
            want += CsvZeile(cells).toUtf8();
        }
    EXPECT_EQ(r.out, want);
    // The printed report below shows U+202F as the thousands separator ("1 060.00"); the CSV form
    // must not carry it.
    EXPECT_FALSE(r.out.contains("\xE2\x80\xAF")) << "no narrow no-break space in CSV";
    EXPECT_TRUE(r.out.contains("dt/ha"));

    const QString pdf = file("db.pdf");
    r = run(withFarm({"db", "--years", "2025", "--field", "1/1", "--pdf"}) << pdf);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Needs pdftotext on PATH; if it is missing or exceeds 30 s, text is empty and every contains
    // check below fails.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // "Deckungsbeitrag I" is also a substring of "Deckungsbeitrag II", so that check alone does
    // not tell the two levels apart.
    for (const char* s : {"Deckungsbeitrag", "Saatgut", "Deckungsbeitrag I", "je ha", "gesamt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

// Every slice colour the JSON lists must appear as an exact pixel in the rendered PNG.
TEST_F(EvaluationCli, PieShowsEachSliceColour)
{
    CliResult r = run(withFarm({"kostenverteilung", "--years", "2025", "--farm"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray slices = QJsonDocument::fromJson(r.out).object()[QStringLiteral("Scheiben")].toArray();
    ASSERT_GE(slices.size(), 3);
    const QString png = file("kosten.png");
    r = run(withFarm({"kostenverteilung", "--years", "2025", "--farm", "--size", "640x480", "--png"}) << png);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage img(png);
    ASSERT_EQ(img.size(), QSize(640, 480));
    // Samples every second pixel in both directions (320 × 240 points for 640 × 480); rgb() of
    // both colours is opaque, so only red, green and blue must match, and a slice narrower than 2
    // px could be missed.
    for (const QJsonValue& s : slices) {
        const QColor c(s.toObject()[QStringLiteral("Farbe")].toString());
        bool found = false;
        for (int y = 0; y < img.height() && !found; y += 2)
            for (int x = 0; x < img.width() && !found; x += 2)
                found = img.pixelColor(x, y).rgb() == c.rgb();
        EXPECT_TRUE(found) << s.toObject()[QStringLiteral("Name")].toString().toStdString();
    }
}

// The crop comparison over 2024–2026 in modus 4, a field comparison drawn to PNG, and the
// consumption lists as JSON, CSV and PDF.
TEST_F(EvaluationCli, ComparisonAndConsumption)
{
    CliResult r = run(withFarm({"vergleich", "--art", "frucht", "--von", "2024", "--bis", "2026", "--modus", "4"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QJsonObject j = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(j[QStringLiteral("Modus")].toInt(), 4);
    EXPECT_EQ(j[QStringLiteral("Achse")].toString(), QStringLiteral("E/ha"));
    const QJsonArray posten = j[QStringLiteral("Posten")].toArray();
    ASSERT_GE(posten.size(), 3);
    const QJsonObject p0 = posten[0].toObject();
    // For the first item, e.g. Ertrag 1200 and Aufwand 800 must give Deckungsbeitrag 400.
    EXPECT_NEAR(p0[QStringLiteral("Deckungsbeitrag")].toDouble(),
                p0[QStringLiteral("Ertrag")].toDouble() - p0[QStringLiteral("Aufwand")].toDouble(), 1e-9);
    const QString png = file("vergleich.png");
    // The crop is given in lower case while the demo uses "Winterweizen"; exit 0 requires the CLI
    // to match the name regardless of case.
    r = run(withFarm({"vergleich", "--art", "schlag", "--year", "2025", "--crop", "winterweizen", "--png"}) << png);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());

    r = run(withFarm({"betriebsmittel", "--art", "duenger", "--year", "2025"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    j = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(j[QStringLiteral("Caption")].toString(), QStringLiteral("Verbrauch Düngemittel Erntejahr 2025"));
    const QJsonArray zeilen = j[QStringLiteral("Zeilen")].toArray();
    ASSERT_GT(zeilen.size(), 0);
    const QJsonObject z0 = zeilen[0].toObject();
    for (const char* k : {"Schluessel", "Name", "Sorte", "Zertifiziert", "Menge", "Kosten", "Waehrung", "Einh", "PEinh",
                          "Flaeche", "Preis", "Arbeiten"})
        EXPECT_TRUE(z0.contains(QLatin1String(k))) << k;
    // The first work's date must start with "20", a four-digit year first.
    EXPECT_TRUE(z0[QStringLiteral("Arbeiten")].toArray()[0].toObject()[QStringLiteral("Datum")].toString().startsWith(
        QStringLiteral("20")));
    r = run(withFarm({"betriebsmittel", "--art", "maschinen", "--von", "2025-01-01", "--bis", "2025-12-31", "--format", "csv"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Machine CSV: BOM first, ';' as separator, header row at the top.
    EXPECT_TRUE(r.out.startsWith("\xEF\xBB\xBFMaschine;Einsatzzeit;h;Einsatzfläche;Preis;"));
    const QString pdf = file("bm.pdf");
    r = run(withFarm({"betriebsmittel", "--art", "saatgut", "--year", "2025", "--pdf"}) << pdf);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}

// Runs the report in-process from hand-filled TDBRec values, so it needs no KW_CLI.
TEST(DBReport, VariablesAndDisplayMode)
{
    resetProgramSettings();
    // Five records, value-initialised to zero; only the first is filled.
    std::array<TDBRec, 5> results{};
    TDBRec& r = results[0];
    r.Flaeche = 2;
    r.Saatgut = 100;
    r.PSMGruppe[1] = 40;
    r.Pflanzenschutz = 40;
    r.Ertrag[0] = 1000;
    r.Ertrag[2] = 200;
    TFrDBReport rep;
    // The caption has trailing spaces, yet the text must still contain "Hofkoppel"; with these
    // flags premiums, DB II and the herbicide group print.
    PreparedReport doc = rep.Prepare(results, true, false, false, true, QStringLiteral("Hofkoppel  "));
    QString text;
    for (int p = 0; p < int(doc.pages.size()); ++p)
        text += doc.pageText(p);
    // Revenue 1000 + 200 = 1200, costs 100 + 40 = 140, so DB 1060 in total shown with U+202F as
    // thousands separator, and 1060 / 2 ha = 530 per ha; area prints with four decimals.
    for (const char* s : {"Deckungsbeitrag", "Hofkoppel", "Fläche  : 2.0000 ha", "Saatgut", "Herbizide", "Prämien",
                          "Deckungsbeitrag II", " 530.00", "1\u202F060.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // An unknown variable name comes back wrapped in question marks.
    EXPECT_EQ(rep.Variable(QStringLiteral("Unsinn")), QStringLiteral("?Unsinn?"));

    // With all four flags false, premiums, DB II and herbicides drop out while "Deckungsbeitrag I"
    // stays.
    doc = rep.Prepare(results, false, false, false, false, QStringLiteral("Hofkoppel  "));
    text.clear();
    for (int p = 0; p < int(doc.pages.size()); ++p)
        text += doc.pageText(p);
    EXPECT_FALSE(text.contains(QStringLiteral("Prämien")));
    EXPECT_FALSE(text.contains(QStringLiteral("Deckungsbeitrag II")));
    EXPECT_FALSE(text.contains(QStringLiteral("Herbizide")));
    EXPECT_TRUE(text.contains(QStringLiteral("Deckungsbeitrag I")));
}

// The printout names the harvest of the residue as the window does.
TEST(DBReport, ResidueHarvestLineIsSpelledAsInTheWindow)
{
    resetProgramSettings();
    std::array<TDBRec, 5> results{};
    results[0].Flaeche = 1;
    // A nonzero Ertrag[1] gives the residue-harvest line, whose spelling must match the window's;
    // the variant without the "f" must not appear.
    results[0].Ertrag[0] = 900;
    results[0].Ertrag[1] = 60;
    TFrDBReport rep;
    const PreparedReport doc = rep.Prepare(results, true, false, false, true, QStringLiteral("Hofkoppel"));
    QString text;
    for (int p = 0; p < int(doc.pages.size()); ++p)
        text += doc.pageText(p);
    EXPECT_TRUE(text.contains(QStringLiteral("Ernte Restpflanze"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Restplanze")));
}

} // namespace

