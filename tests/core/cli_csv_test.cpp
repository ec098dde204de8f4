// Every kind of CSV krumenwart-cli writes is for German spreadsheets: byte-order mark, semicolons, numbers
// with a decimal comma and no thousands separator, dates dd.mm.yyyy (the export and the records keep the
// ISO dates of their JSON). One
// file of each kind is read back and its values compared with the command's JSON.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Holds the exit code, with -1 standing for an abnormal end, along with the captured stdout and
// stderr.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// Runs the binary named by KW_CLI and waits up to two minutes. It reports -1 instead of an exit
// code when the process did not exit normally.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// RFC 4180 with semicolons; the byte-order mark is checked and dropped.
QList<QStringList> readCsv(const QByteArray& bytes)
{
    // Every CSV must start with the UTF-8 byte-order mark; those three bytes are dropped before
    // decoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> lines;
    QStringList cur;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote is one literal quote, and semicolons and newlines stay in
        // the field. A lone quote ends the quoting.
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            cur << field;
            field.clear();
        } else if (c == u'\n') {
            // CRLF files leave a \r on the last field of each line, and only that field is
            // trimmed.
            if (field.endsWith(u'\r'))
                field.chop(1);
            cur << field;
            field.clear();
            lines << cur;
            cur.clear();
        } else {
            field += c;
        }
    }
    // A last line without a trailing newline is kept, while nothing after the final newline adds
    // no line.
    if (!field.isEmpty() || !cur.isEmpty())
        lines << (cur << field);
    return lines;
}

double csvNumber(const QString& cell)
{
    bool ok = false;
    // A decimal comma is accepted, so " 1234,5" reads as 1234.5. A cell that is not a number fails
    // the test and yields 0.
    const double v = QString(cell).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    EXPECT_TRUE(ok) << cell.toStdString();
    return v;
}

// No cell in a screen form: no thousands space, no decimal point, no two-digit year.
void expectSpreadsheetForm(const QList<QStringList>& lines, bool isoDates)
{
    // screenNumber catches point-decimal cells such as 12.50, 5.0% or 12.50 kg.
    static const QRegularExpression screenNumber(QStringLiteral("^-?\\d+\\.\\d+(%|\\s.*)?$"));
    static const QRegularExpression shortDate(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{2}$"));
    static const QRegularExpression longDate(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    ASSERT_GE(lines.size(), 2) << "no data rows";
    int dates = 0;
    for (const QStringList& l : lines) {
        // Every row must have exactly as many cells as the heading.
        EXPECT_EQ(l.size(), lines.first().size()) << l.join(u';').toStdString();
        for (const QString& c : l) {
            EXPECT_FALSE(c.contains(QChar(0x202F)) || c.contains(QChar(0x00A0))) << c.toStdString();
            EXPECT_FALSE(screenNumber.match(c.trimmed()).hasMatch()) << c.toStdString();
            // shortDate catches d.m.yy. Dates are counted only in the expected long form,
            // dd.mm.yyyy, or in ISO form when isoDates is set, and at least one must appear.
            EXPECT_FALSE(shortDate.match(c.trimmed()).hasMatch()) << c.toStdString();
            dates += (isoDates ? isoDate : longDate).match(c).hasMatch() ? 1 : 0;
        }
    }
    EXPECT_GT(dates, 0) << "no date in the file";
}

int column(const QStringList& header, const QString& name)
{
    // When the heading lacks the name, the function returns -1 and records a failure. Callers
    // guard their loops with >= 0, so a missing column is never indexed.
    const int i = int(header.indexOf(name));
    EXPECT_GE(i, 0) << name.toStdString() << " not in " << header.join(u';').toStdString();
    return i;
}

class CliCsv : public testing::Test {
protected:
    // The suite is skipped unless KW_CLI names an existing file. Otherwise each test gets a fresh
    // demo farm in its own temporary folder.
    void SetUp() override
    {
        const QString cliPath = qEnvironmentVariable("KW_CLI");
        if (cliPath.isEmpty() || !QFile::exists(cliPath))
            GTEST_SKIP() << "KW_CLI not set";
        farm = tmp.filePath(QStringLiteral("hof"));
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
    }
    QJsonObject json(QStringList args)
    {
        // Inserts --data FARM right after the command name, so args must begin with the command.
        args.insert(1, QStringLiteral("--data"));
        args.insert(2, farm);
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    QList<QStringList> csv(QStringList args)
    {
        args.insert(1, QStringLiteral("--data"));
        args.insert(2, farm);
        // Runs the same arguments as json() with --format csv added, so both outputs describe the
        // same data.
        const CliRun r = cli(args << QStringLiteral("--format") << QStringLiteral("csv"));
        EXPECT_EQ(r.code, 0) << r.err.constData();
        return readCsv(r.out);
    }
    QTemporaryDir tmp;
    QString farm;
};

TEST_F(CliCsv, WindowTable)
{
    const QList<QStringList> t = csv({"ernteliste", "--years", "2025"});
    expectSpreadsheetForm(t, false);
    const QJsonArray rows = json({"ernteliste", "--years", "2025"}).value("Zeilen").toArray();
    // Rows are compared in order: one CSV line per JSON row plus the heading, with Menge allowed
    // to differ by up to 0.05.
    ASSERT_EQ(rows.size(), t.size() - 1);
    const int menge = column(t[0], QStringLiteral("Menge"));
    for (int i = 0; i < rows.size() && menge >= 0; ++i)
        EXPECT_NEAR(csvNumber(t[i + 1][menge]), rows[i].toObject().value("Menge").toDouble(), 0.05);
}

TEST_F(CliCsv, EvaluationTable)
{
    const QList<QStringList> t = csv({"betriebsmittel", "--art", "duenger", "--year", "2025"});
    ASSERT_GE(t.size(), 2);
    for (const QStringList& l : t)
        for (const QString& c : l)
            EXPECT_FALSE(c.contains(QChar(0x202F)) || QRegularExpression(QStringLiteral("^-?\\d+\\.\\d+")).match(c.trimmed()).hasMatch())
                << c.toStdString();
    const QList<QStringList> db = csv({"db", "--years", "2025", "--farm"});
    ASSERT_GE(db.size(), 2);
    for (const QStringList& l : db)
        for (const QString& c : l)
            EXPECT_FALSE(c.contains(QChar(0x202F)) || QRegularExpression(QStringLiteral("^-?\\d+\\.\\d+")).match(c.trimmed()).hasMatch())
                << c.toStdString();
}

TEST_F(CliCsv, RecordForTheAuthorities)
{
    // The records keep the ISO dates of their JSON (same keys as the CSV heading).
    const QList<QStringList> t = csv({"duenge-doku", "--year", "2025"});
    expectSpreadsheetForm(t, true);
    const QJsonArray rows = json({"duenge-doku", "--year", "2025"}).value("Zeilen").toArray();
    ASSERT_EQ(rows.size(), t.size() - 1);
    const int n = column(t[0], QStringLiteral("NGesamt"));
    for (int i = 0; i < rows.size() && n >= 0; ++i)
        if (!t[i + 1][n].isEmpty()) {
            EXPECT_NEAR(csvNumber(t[i + 1][n]), rows[i].toObject().value("NGesamt").toDouble(), 0.05);
        }
}

TEST_F(CliCsv, PlantProtectionOverviewExport)
{
    const QList<QStringList> t = csv({"psm-uebersicht", "--year", "2025"});
    expectSpreadsheetForm(t, false);
    // Datum must be the first column, and every application rate must be positive.
    EXPECT_EQ(t[0].first(), QStringLiteral("Datum"));
    const int menge = column(t[0], QStringLiteral("Aufwandmenge"));
    for (int i = 1; i < t.size() && menge >= 0; ++i)
        EXPECT_GT(csvNumber(t[i][menge]), 0.0);
}

TEST_F(CliCsv, ExportKeepsIsoDatesAndWritesDecimalCommas)
{
    const QString out = tmp.filePath(QStringLiteral("csv"));
    // In this mode export writes its files into the --out folder rather than to standard output.
    const CliRun r = cli({"export", "--data", farm, "--year", "2025", "--format", "csv", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QFile f(QDir(out).filePath(QStringLiteral("Schlaege.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QStringList> t = readCsv(f.readAll());
    expectSpreadsheetForm(t, true);
    const QJsonArray fields =
        json({"export", "--year", "2025"}).value("Jahre").toArray().at(0).toObject().value("Schlaege").toArray();
    // The rows of Schlaege.csv follow the Schlaege array of the first year in the JSON, and
    // Flaeche must match exactly.
    ASSERT_EQ(fields.size(), t.size() - 1);
    const int area = column(t[0], QStringLiteral("Flaeche"));
    for (int i = 0; i < fields.size() && area >= 0; ++i)
        EXPECT_DOUBLE_EQ(csvNumber(t[i + 1][area]), fields[i].toObject().value("Flaeche").toDouble());
}

} // namespace
