// krumenwart-cli teilen: splits one field of a year as the dialog "Schlag teilen" does and prints both
// parts like the export.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/fieldcard/split_model.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/record_export.h"
#include "core/store/store_callbacks.h"

#include <QBuffer>
#include <QDir>
#include <set>

namespace {

using namespace kw;

// Accepts a decimal comma, so "2,5" gives 2.5 ha. NaN and negative values fail !(v >= 0), values
// above 1e6 are rejected, and 0 is allowed.
bool parseArea(const QString& text, double* ha)
{
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(v >= 0) || v > 1e6)
        return false;
    *ha = v;
    return true;
}

// Checks the options, opens the year and finds the field, then replays the dialog's steps on a
// SplitModel. The order is: moves, then each divide, then the area of one part. It applies the
// split to the year and prints the remaining field and the new part as JSON.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("teilen"), QStringLiteral("Einen Schlag in zwei Teile teilen (Schlag teilen)"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("field"), QStringLiteral("NR/TEIL"), QStringLiteral("der zu teilende Schlag"));
    opt.value(QStringLiteral("move"), QStringLiteral("I,..."),
              QStringLiteral("Flurstücksanteile (1 = erster) an den neuen Teil geben, wie \">\""));
    opt.value(QStringLiteral("divide"), QStringLiteral("I=HA"),
              QStringLiteral("vom Anteil I HA ha an den neuen Teil geben, wie \"<=>\" und \"Teilen\""), true);
    opt.value(QStringLiteral("area1"), QStringLiteral("HA"), QStringLiteral("Fläche des ersten Teils (Teil1)"));
    opt.value(QStringLiteral("area2"), QStringLiteral("HA"), QStringLiteral("Fläche des neuen Teils (Teil2)"));
    opt.note(QStringLiteral("Ausgabe: beide Teile als JSON {\"Schlaege\":[...]}, Schlüssel wie bei export."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    for (const char* need : {"data", "year", "field"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    // Only one part's area may be fixed; the other follows from the split.
    if (opt.isSet(QStringLiteral("area1")) && opt.isSet(QStringLiteral("area2")))
        return opt.fail(QStringLiteral("--area1 und --area2 schließen sich aus"));
    QString error;
    int year = 0;
    cli::FieldKey key;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error)
        || !cli::parseFieldKey(opt.get(QStringLiteral("field")), &key, &error))
        return opt.fail(error);
    // -1 marks "not given"; parseArea never returns a negative value, so the >= 0 tests below mean
    // the option was set.
    double area1 = -1, area2 = -1;
    if (opt.isSet(QStringLiteral("area1")) && !parseArea(opt.get(QStringLiteral("area1")), &area1))
        return opt.fail(QStringLiteral("Ungültige Fläche: %1").arg(opt.get(QStringLiteral("area1"))));
    if (opt.isSet(QStringLiteral("area2")) && !parseArea(opt.get(QStringLiteral("area2")), &area2))
        return opt.fail(QStringLiteral("Ungültige Fläche: %1").arg(opt.get(QStringLiteral("area2"))));

    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    if (const int rc = cli::openYear(opt, opt.get(QStringLiteral("data")), store, year, &jahr); rc >= 0)
        return rc;
    TSchlag5* field = nullptr;
    if (const int rc = cli::findField(opt, *jahr, opt.get(QStringLiteral("field")), &field); rc >= 0)
        return rc;
    // Number of parcel shares of the field before the split.
    const int shares = field->Fluren.Count();

    // Shares are named by their place in the field; the first list shrinks as they move.
    std::vector<int> firstRows(static_cast<std::size_t>(shares));
    // firstRows maps a row of the first part's list to the share's original index; it starts as
    // the identity 0..shares-1.
    for (int i = 0; i < shares; ++i)
        firstRows[std::size_t(i)] = i;
    // Turns the 1-based share number into a 0-based index ("2" gives 1). It fails for a field with
    // fewer than two shares, so --move and --divide need at least two.
    auto shareIndex = [&](const QString& text, int* out) {
        bool ok = false;
        const int i = text.trimmed().toInt(&ok);
        if (!ok || i < 1 || i > shares || shares < 2)
            return false;
        *out = i - 1;
        return true;
    };

    SplitModel m;
    m.SetField(field);
    if (opt.isSet(QStringLiteral("move"))) {
        // The set rejects repeats, so "1,1" fails, and it yields the indices in ascending order
        // for moveToSecond.
        std::set<int> moved;
        for (const QString& t : opt.get(QStringLiteral("move")).split(QLatin1Char(','))) {
            int i = 0;
            if (!shareIndex(t, &i) || !moved.insert(i).second)
                return opt.fail(QStringLiteral("Ungültiger oder doppelter Anteil bei --move: %1").arg(t));
        }
        m.moveToSecond(std::vector<int>(moved.begin(), moved.end()));
        // Rebuilds the first list from the shares left behind: with 4 shares and "--move 2,4",
        // moved is {1,3} and firstRows becomes {0,2}.
        std::vector<int> rest;
        for (int i = 0; i < shares; ++i)
            if (!moved.count(i))
                rest.push_back(i);
        firstRows = rest;
    }
    // Each --divide refers to a share by its original number, which must still be in the first
    // part.
    for (const QString& d : opt.getAll(QStringLiteral("divide"))) {
        const int eq = d.indexOf(QLatin1Char('='));
        int i = 0;
        double ha = 0;
        if (eq < 0 || !shareIndex(d.left(eq), &i) || !parseArea(d.mid(eq + 1), &ha))
            return opt.fail(QStringLiteral("Ungültige Angabe bei --divide: %1 (erwartet I=HA)").arg(d));
        // Finds the share's current row: in the example above, "--divide 3=1.5" gives i = 2, found
        // at row 1.
        const auto it = std::find(firstRows.begin(), firstRows.end(), i);
        if (it == firstRows.end())
            return opt.fail(QStringLiteral("Anteil %1 ist schon beim neuen Teil").arg(i + 1));
        m.beginDivide(int(it - firstRows.begin()));
        // The given hectares are added to the amount the model already has for the second part
        // after beginDivide, and teilen then carries out the division.
        const double before = m.split2();
        m.leaveSplit2(before + ha);
        m.teilen();
    }
    // Area settings come last, after all moves and divides have shaped both parts.
    if (area1 >= 0)
        m.leaveTeil1(area1);
    if (area2 >= 0)
        m.leaveTeil2(area2);

    QString message;
    // Apply returns the new part; on null, message holds the reason.
    TSchlag5* part = m.Apply(*jahr, &message);
    if (!part) {
        cli::err(message + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // A non-empty message with a new part also ends with ExitData and no JSON output.
    if (!message.isEmpty()) {
        cli::err(message + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // The model's note is only printed to standard error and does not stop the command.
    if (!m.hinweis().isEmpty())
        cli::err(m.hinweis() + QLatin1Char('\n'));
    // Writes a JSON array by hand: the field that remains first, then the new part, separated by a
    // comma, in the same per-field form the export uses.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    buf.write("{\"Schlaege\":[\n");
    WriteFieldJson(buf, *field);
    buf.write(",\n");
    WriteFieldJson(buf, *part);
    buf.write("\n]}\n");
    cli::out(QString::fromUtf8(buf.data()));
    return cli::ExitOk;
}

cli::CliRegistration reg("teilen",
                         "Schlag teilen (--data ORDNER --year JAHR --field NR/TEIL [--move I,...] [--divide I=HA]... "
                         "[--area1 HA|--area2 HA])",
                         run);

} // namespace
