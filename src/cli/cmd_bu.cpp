// krumenwart-cli bu: the soil analyses of every field of a year, or the history of one field over all
// stored years, as the window "Bodenuntersuchungen" shows them.

#include "cli/balance_cli.h"
#include "cli/store_access.h"
#include "cli/cli_command.h"
#include "core/base/utils.h"
#include "core/fertiliser/soil_rows.h"
#include "core/store/multi_year_store.h"
#include "report/balance_tables.h"

namespace {

using namespace kw;

// Checks that exactly one of --year and --field is given, then loads the data. It builds the soil
// analysis rows for the year, or for the field's history, and passes the JSON and the table to
// cli::finish.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("bu"), QStringLiteral("Bodenuntersuchungen eines Erntejahres oder Verlauf eines Schlages"));
    cli::addBalanceOptions(opt, false);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("alle Schläge dieses Erntejahres"));
    opt.value(QStringLiteral("field"), QStringLiteral("NR/TEIL"), QStringLiteral("Verlauf dieses Schlages über alle Jahre"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // Comparing the two flags for equality rejects both the case where both are set and the case
    // where neither is.
    if (opt.isSet(QStringLiteral("year")) == opt.isSet(QStringLiteral("field")))
        return opt.fail(QStringLiteral("Bitte entweder --year JAHR oder --field NR/TEIL angeben."));
    int year = 0, nr = 0, teil = 0;
    QString error;
    if (opt.isSet(QStringLiteral("year")) && !cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    cli::FieldKey key;
    if (opt.isSet(QStringLiteral("field")) && !cli::parseFieldKey(opt.get(QStringLiteral("field")), &key, &error))
        return opt.fail(error);
    tGesamt_Schlagdaten store(nullptr);
    if (const int rc = cli::loadBalanceData(opt, store, nullptr); rc >= 0)
        return rc;
    // In field mode year stays 0 because --year is absent, and the field key is then resolved over
    // all years.
    if (year == 0)
        if (const int rc = cli::resolveFieldInYears(opt, store, {}, opt.get(QStringLiteral("field")), &nr, &teil); rc >= 0)
            return rc;
    std::vector<TBuWerte> rows;
    QString caption;
    if (year != 0) {
        if (const int rc = cli::requireYear(store, year); rc >= 0)
            return rc;
        rows = BuJahresZeilen(store, year);
        caption = QStringLiteral("Bodenuntersuchungen %1").arg(year);
    } else {
        rows = BuVerlaufZeilen(store, nr, teil);
        if (rows.empty()) {
            cli::err(QStringLiteral("Der Schlag %1/%2 ist in keinem Erntejahr vorhanden.\n").arg(nr).arg(teil));
            return cli::ExitData;
        }
        // The caption takes the field name from the last row of the history.
        caption = QStringLiteral("Verlauf Bodenuntersuchungen ") + rows.back().Name;
    }
    // One key per soil column, in the order of the indices passed to Wert.
    static const char* const keys[kBuSpalten] = {"pH", "Empf", "P2O5", "K2O", "MgO", "S", "Cu", "Mn", "B", "Humus"};
    QJsonArray a;
    for (const TBuWerte& r : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("Erntejahr"), r.Erntejahr);
        o.insert(QStringLiteral("Nummer"), r.Nummer);
        o.insert(QStringLiteral("Schlag"), r.Name);
        const QDate d = DoubleToDate(r.Datum);
        // A default QJsonValue is null, like the explicit nulls elsewhere.
        o.insert(QStringLiteral("Datum"), r.Datum > 0 && d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue());
        for (int s = 0; s < kBuSpalten; ++s) {
            const double v = r.Wert(s);
            // The recommendation column counts as empty below 1. Every other column counts as
            // empty unless its value is above 0, which also catches NaN, so a pH of 0 or a NaN
            // value becomes null.
            const bool empty = s == buEmpf ? v < 1 : !(v > 0);
            o.insert(QString::fromLatin1(keys[s]), empty ? QJsonValue(QJsonValue::Null) : QJsonValue(v));
        }
        a.append(o);
    }
    QJsonObject json{{QStringLiteral("Zeilen"), a}};
    return cli::finish(opt, args, json, {TitledTable{caption, SoilRowsTable(rows)}});
}

cli::CliRegistration reg("bu", "Bodenuntersuchungen (--data ORDNER (--year JAHR | --field NR/TEIL))", run);

} // namespace
