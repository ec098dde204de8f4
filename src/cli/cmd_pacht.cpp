// krumenwart-cli pacht: the lease list of a year for chosen lessors, with rents in the display currency.

#include "cli/cli_command.h"
#include "cli/land_cli.h"
#include "core/base/utils.h"
#include "core/land/pachtvertraege_daten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QDate>
#include <QJsonArray>

namespace {

using namespace kw;
using P = TPachtvertraegeDaten;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("pacht"), QStringLiteral("Pachtverträge eines Erntejahres zu gewählten Verpächtern."));
    cli::addLandOptions(opt, false);
    // The final true lets --verpaechter be repeated for several lessors. At least one is checked
    // for below.
    opt.value(QStringLiteral("verpaechter"), QStringLiteral("NAME"),
              QStringLiteral("Verpächter (\"<eigene>\" für eigene Flächen; Pflicht)"), true);
    opt.value(QStringLiteral("nachkomma"), QStringLiteral("4|2"), QStringLiteral("Nachkommastellen der Flächen (Vorgabe 4)"));
    opt.value(QStringLiteral("stichtag"), QStringLiteral("TT.MM.JJJJ"), QStringLiteral("nur Pachten, die an diesem Tag laufen"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QStringList lessors = opt.getAll(QStringLiteral("verpaechter"));
    if (lessors.isEmpty())
        return opt.fail(QStringLiteral("--verpaechter NAME fehlt."));
    QString nachkomma;
    // choiceOption accepts only "4" or "2", defaults to "4", and reports an invalid value itself,
    // so only the exit code is returned here.
    if (!cli::choiceOption(opt, QStringLiteral("nachkomma"), {QStringLiteral("4"), QStringLiteral("2")}, QStringLiteral("4"), &nachkomma))
        return cli::ExitArgs;
    // This stays 0 when --stichtag is absent, and is otherwise the date converted by DateToDouble.
    double stichtag = 0;
    if (opt.isSet(QStringLiteral("stichtag"))) {
        // The pattern d.M.yyyy also accepts a one-digit day and month. Surrounding spaces are
        // trimmed first.
        const QDate d = QDate::fromString(opt.get(QStringLiteral("stichtag")).trimmed(), QStringLiteral("d.M.yyyy"));
        if (!d.isValid())
            return opt.fail(QStringLiteral("Ungültiger Stichtag \"%1\" (erwartet TT.MM.JJJJ).").arg(opt.get(QStringLiteral("stichtag"))));
        stichtag = DateToDouble(d);
    }
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    cli::LandRun lr;
    if (const int rc = cli::prepareLandRun(opt, args, store, &lr, false); rc >= 0)
        return rc;
    // The same decimal count is used for calculating the contracts and for formatting the table.
    const int decimals = nachkomma.toInt();
    P daten;
    // Execute fills the contracts, Zusammenfassen merges them, and Table builds the display. The
    // JSON below reads the contracts after merging.
    daten.Execute(*lr.jahr, lessors, decimals, stichtag);
    daten.Zusammenfassen();
    const LandTable t = daten.Table(decimals);

    QJsonObject json;
    json.insert(QStringLiteral("Erntejahr"), lr.year);
    json.insert(QStringLiteral("Verpaechter"), QJsonArray::fromStringList(lessors));
    QJsonArray vertraege;
    for (const TVertrag& v : daten.Vertraege()) {
        QJsonObject o;
        o.insert(QStringLiteral("Gemarkung"), cli::textOrNull(v.Gemarkung));
        o.insert(QStringLiteral("Flur"), cli::textOrNull(v.Flur));
        o.insert(QStringLiteral("Flurstueck"), cli::textOrNull(v.Flurstueck));
        o.insert(QStringLiteral("Feldblock"), cli::textOrNull(v.Feldblock));
        o.insert(QStringLiteral("GesamtFlaeche"), v.GesamtFlaeche);
        o.insert(QStringLiteral("Flaeche"), v.Flaeche);
        o.insert(QStringLiteral("SchlagName"), cli::textOrNull(v.SchlagName));
        o.insert(QStringLiteral("Verpaechter"), cli::textOrNull(v.Verpaechter));
        o.insert(QStringLiteral("Pacht"), v.Pacht);
        o.insert(QStringLiteral("PachtWaehrung"), int(v.PachtWaehrung));
        o.insert(QStringLiteral("PachtBis"), cli::dateOrNull(v.PachtBis));
        // Rents are rounded to two decimals for JSON, while areas are written as calculated.
        o.insert(QStringLiteral("PachtSumme"), RoundTo(v.PachtSumme, 2));
        vertraege.append(o);
    }
    json.insert(QStringLiteral("Vertraege"), vertraege);
    QJsonObject summe;
    summe.insert(QStringLiteral("Flaeche"), daten.SummeFlaeche());
    summe.insert(QStringLiteral("Pacht"), RoundTo(daten.SummePacht(), 2));
    json.insert(QStringLiteral("Summe"), summe);
    // An empty message becomes null in JSON. A non-empty one is also printed to standard error
    // below.
    json.insert(QStringLiteral("Meldung"), cli::textOrNull(daten.Meldung()));
    cli::addTableJson(json, t);
    if (!daten.Meldung().isEmpty())
        cli::err(daten.Meldung() + QLatin1Char('\n'));
    // The same table serves as the CSV/JSON table and as the only titled table of the printout.
    return cli::emitLand(lr, json, cli::toTableData(t), {TitledTable{t.title, cli::toTableData(t)}});
}

cli::CliRegistration reg("pacht",
                         "Pachtverträge zu Verpächtern (--data ORDNER --year JAHR --verpaechter NAME ... [--nachkomma 4|2] "
                         "[--stichtag TT.MM.JJJJ])",
                         run);

} // namespace
