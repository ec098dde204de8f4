// The fertiliser commands of krumenwart-cli on the demo farm: requirement, expected yield, plan and the
// spreading list, their exit codes and the plan's printout.

#include "core/fertiliser/duenge_plan.h"
#include "core/store/multi_year_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kw {
namespace {

// exitCode stays -1 when KW_CLI is unset or the process does not finish within 60 s; json() parses
// stdout as a JSON object.
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Starts the CLI with the inherited environment; on an empty KW_CLI or a timeout it returns the
// default result without reading the streams.
CliRun cli(const QStringList& args)
{
    CliRun r;
    const QString program = qEnvironmentVariable("KW_CLI");
    if (program.isEmpty())
        return r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Returns an empty string when pdftotext does not finish in 30 s, so the contains checks then
// fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test gets its own temporary directory and a fresh demo farm, so tests may edit or delete
// farm files without affecting each other.
class FertiliserCli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data;
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("KW_CLI"))
            GTEST_SKIP() << "krumenwart-cli not found";
        data = dir.filePath(QStringLiteral("demo"));
        // Only a demo that exits 0 lets the test continue; otherwise SetUp's assertion stops it.
        ASSERT_EQ(cli({QStringLiteral("demo"), data}).exitCode, 0);
    }
};

TEST_F(FertiliserCli, RequirementOfAYearSavedAndLoadedAgain)
{
    // Every demo crop is in the demo list: one field is given a crop the list does not know.
    {
        // Scoped so the store is gone before the CLI reads the saved year.
        tGesamt_Schlagdaten store;
        store.setDataDir(data);
        store.LoadAll();
        ASSERT_NE(store.GetYear(2026), nullptr);
        // Gives the third field of 2026 the crop Hanf; the year must hold at least three fields.
        store.GetYear(2026)->at(2)->setAnbauFrucht(QStringLiteral("Hanf"));
        ASSERT_TRUE(store.SaveYear(2026));
    }
    // --save writes the requirement file; the unknown-crop question goes to stderr and the run
    // still exits 0.
    const CliRun r = cli({QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
                       QStringLiteral("--save")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    EXPECT_EQ(o.value(QStringLiteral("Erntejahr")).toInt(), 2026);
    const QJsonArray rows = o.value(QStringLiteral("Zeilen")).toArray();
    ASSERT_GT(rows.size(), 3);
    const QJsonObject first = rows[0].toObject();
    for (const char* k : {"SchlagNr", "Teil", "Schlag", "Frucht", "Flaeche", "dt ErtragDÜV", "dt Erwartet", "N-Bedarf",
                          "Zu-/Abschlag", "N-Min", ">4% Humus", "Vor-/Zwfrucht", "org Vorjahr", "Herbst-N", "rot.G.",
                          "Düngebedarf", "Erntereste", "P2O5", "Bodenart", "Klasse", "Faktor", "Entzug", "Humus",
                          "Erntejahr", "Nmin 0-30", "Nmin 30-60"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(k))) << k;
    EXPECT_TRUE(first.value(QStringLiteral("Erntereste")).isNull());
    // A crop the list does not know: the question on one line, answered Yes, the row without crop values.
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("ist nicht in der Liste. \u00DCberpr\u00FCfen Sie")));
    const QString file = data + QStringLiteral("/Duenger_Bedarf2026.dat");
    ASSERT_TRUE(QFile::exists(file));
    // Size minus 6 must be a whole number of 289-byte records, e.g. 10 rows give 6 + 2890 = 2896
    // bytes; the row count itself is compared through --load below.
    EXPECT_EQ((QFile(file).size() - 6) % 289, 0);
    // --load without --year reads the saved file and must give the same rows in the same order
    // with the same Düngebedarf.
    const CliRun l = cli({QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--load"), file});
    ASSERT_EQ(l.exitCode, 0) << l.err.toStdString();
    const QJsonArray loaded = l.json().value(QStringLiteral("Zeilen")).toArray();
    ASSERT_EQ(loaded.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(loaded[i].toObject().value(QString::fromUtf8("Düngebedarf")),
                  rows[i].toObject().value(QString::fromUtf8("Düngebedarf")));

    const CliRun csv = cli({QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--year"),
                         QStringLiteral("2026"), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.exitCode, 0);
    // The CSV starts with a UTF-8 BOM and the header columns separated by ';'.
    EXPECT_TRUE(csv.out.startsWith("\xEF\xBB\xBFSchlagNr;Teil;Schlag;Frucht;"));
}

// Code 2 for calls refused as given (no year, --year with --load, an unknown option, no crop,
// --datum here, no year for the list), 1 for well-formed calls whose data is absent (year 2030, a
// field file as requirement file, unknown crop, field 99/1, no plan).
TEST_F(FertiliserCli, ExitCodes)
{
    struct Case {
        QStringList args;
        int code;
    };
    const QList<Case> cases{
        {{QStringLiteral("bedarf"), QStringLiteral("--data"), data}, 2},
        {{QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
          QStringLiteral("--load"), QStringLiteral("x2026.dat")}, 2},
        {{QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
          QStringLiteral("--unbekannt")}, 2},
        {{QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2030")}, 1},
        {{QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--load"),
          data + QStringLiteral("/Schlaege2026.dat")}, 1},
        {{QStringLiteral("ertragserwartung"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026")}, 2},
        {{QStringLiteral("ertragserwartung"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
          QStringLiteral("--crop"), QStringLiteral("Hanf")}, 1},
        {{QStringLiteral("duengeplan"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
          QStringLiteral("--field"), QStringLiteral("99/1")}, 1},
        {{QStringLiteral("duengeplan"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
          QStringLiteral("--field"), QStringLiteral("1/1"), QStringLiteral("--datum"), QStringLiteral("2026-03-01")}, 2},
        {{QStringLiteral("ausbringliste"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026")}, 1},
        {{QStringLiteral("ausbringliste"), QStringLiteral("--data"), data}, 2},
    };
    // Without any plan the spreading list has nothing to list (the demo farm plans its fields).
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("/DUENGEPLAN.DAT")));
    // Runs after DUENGEPLAN.DAT is removed, which is why the spreading list for 2026 expects 1.
    for (const Case& c : cases)
        EXPECT_EQ(cli(c.args).exitCode, c.code) << c.args.join(QLatin1Char(' ')).toStdString();
    // A file that is no requirement file is refused as data.
    QFile foreign(dir.filePath(QStringLiteral("Duenger_Bedarf2026.dat")));
    // Five bytes under a requirement file's name outside the data directory; the name alone must
    // not get it accepted.
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("fremd");
    foreign.close();
    EXPECT_EQ(cli({QStringLiteral("bedarf"), QStringLiteral("--data"), data, QStringLiteral("--load"), foreign.fileName()}).exitCode, 1);
}

TEST_F(FertiliserCli, ExpectedYieldOfSixYears)
{
    // For harvest year 2026 six years come back, newest first, from 2025 down to 2020; the oldest
    // has a null Durchschnitt and the expectation is positive.
    const CliRun r = cli({QStringLiteral("ertragserwartung"), QStringLiteral("--data"), data, QStringLiteral("--crop"),
                       QStringLiteral("Winterweizen"), QStringLiteral("--year"), QStringLiteral("2026")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    const QJsonArray years = o.value(QStringLiteral("Jahre")).toArray();
    ASSERT_EQ(years.size(), 6);
    EXPECT_EQ(years[0].toObject().value(QStringLiteral("Jahr")).toInt(), 2025);
    EXPECT_EQ(years[5].toObject().value(QStringLiteral("Jahr")).toInt(), 2020);
    EXPECT_TRUE(years[5].toObject().value(QStringLiteral("Durchschnitt")).isNull());
    EXPECT_GT(o.value(QStringLiteral("Ertragserwartung")).toDouble(), 0);
}

TEST_F(FertiliserCli, PlanSavedPrintedAndSpreadingList)
{
    // A plan with a planned row written through core, as the window saves it, on a farm without other plans.
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("/DUENGEPLAN.DAT")));
    {
        // Written through core SavePlan with one planned row, as the only plan on the farm.
        TDuengePlanRecord rec;
        rec.setSchlagNr(1);
        rec.setTeil(1);
        rec.setErntejahr(2026);
        rec.setAnfangsjahr(2023);
        rec.setDatum(46082);   // 1.3.2026
        rec.setFrucht(QStringLiteral("Winterweizen"));
        rec.setErtragserwartung(90);
        TPlanZeileRecord z;
        z.setName(QStringLiteral("KAS 27 % N"));
        z.setFlaeche(12.45);
        z.setEinh(2);
        z.setPEinh(2);
        z.setMenge(2.5);
        z.setDichte(1);
        z.setPreis(30);
        z.setGehalt(0, 27);
        rec.setZeile(0, z);
        ASSERT_TRUE(SavePlan(data, rec));
    }
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
    const CliRun r = cli({QStringLiteral("duengeplan"), QStringLiteral("--data"), data, QStringLiteral("--year"),
                       QStringLiteral("2026"), QStringLiteral("--field"), QStringLiteral("1/1"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    EXPECT_EQ(o.value(QStringLiteral("ab")).toInt(), 2023);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("Ertragserwartung")).toDouble(), 90);
    // Cost per ha is Menge × Preis = 2.5 × 30 = 75, printed as "75.00 €/ha" in the PDF.
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("Kosten/ha")).toDouble(), 75);
    EXPECT_EQ(o.value(QStringLiteral("Planung")).toArray().size(), 1);
    for (const char* k : {"Nährstoffbilanz", "Frucht Bedarf", "BU-Anpassung", "Aktueller Bedarf", "Davon bereits ausgebracht",
                          "Verbleibender Plan-Fehlbedarf"})
        EXPECT_TRUE(o.value(QString::fromUtf8(k)).toObject().contains(QStringLiteral("N org."))) << k;
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("N\u00E4hrstoffbilanz")));
    EXPECT_TRUE(text.contains(QStringLiteral("KAS 27 % N")));
    EXPECT_TRUE(text.contains(QStringLiteral("75.00 \u20AC/ha")));

    // The two-digit year "26" is accepted and lists the one fertiliser planned for 2026.
    const CliRun names = cli({QStringLiteral("ausbringliste"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("26")});
    ASSERT_EQ(names.exitCode, 0);
    EXPECT_EQ(names.json().value(QStringLiteral("Duenger")).toArray().first().toString(), QStringLiteral("KAS 27 % N"));
    const CliRun list = cli({QStringLiteral("ausbringliste"), QStringLiteral("--data"), data, QStringLiteral("--year"),
                          QStringLiteral("2026"), QStringLiteral("--duenger"), QStringLiteral("KAS 27 % N")});
    ASSERT_EQ(list.exitCode, 0);
    const QJsonArray rows = list.json().value(QStringLiteral("Zeilen")).toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("Schlag")).toString(), QStringLiteral("Am M\u00FChlenweg"));
    // Total is Menge × Flaeche = 2.5 × 12.45 = 31.125 for the single row on field 1/1.
    EXPECT_NEAR(list.json().value(QStringLiteral("Gesamt")).toObject().value(QStringLiteral("gesamt")).toDouble(), 31.125, 1e-9);

    // Saving keeps the planned row and sets the date given.
    const CliRun s = cli({QStringLiteral("duengeplan"), QStringLiteral("--data"), data, QStringLiteral("--year"), QStringLiteral("2026"),
                       QStringLiteral("--field"), QStringLiteral("1/1"), QStringLiteral("--save"), QStringLiteral("--datum"),
                       QStringLiteral("2026-04-02")});
    ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
    // After --save the file still holds exactly one record with its planned row, and the JSON
    // reports the date given.
    const PlanFile f = ReadPlanFile(data);
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].Zeile(0).Name(), QStringLiteral("KAS 27 % N"));
    EXPECT_EQ(s.json().value(QStringLiteral("Plandatum")).toString(), QStringLiteral("2026-04-02"));
}

} // namespace
} // namespace kw
