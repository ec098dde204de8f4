// krumenwart-cli ertragserwartung: the expected yield of a crop for a harvest year with the harvests of the
// six years before it, as the expected-yield window shows them.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/fertiliser_cli.h"
#include "core/base/utils.h"
#include "core/fertiliser/ertragserwartung.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace kw;

// Implements ertragserwartung. After checking crop and year and loading the farm,
// TErwartungErnte::Berechne works out the crop's expected yield for the year from the store and
// the crop list. The result is printed as JSON: the overall value, plus one entry per considered
// year. Each year entry lists the individual harvests with date, field, yield and area, followed
// by the sum, area, average and value used. dateJson gives an ISO date for a positive, valid day
// number and null otherwise.
QJsonValue dateJson(double d)
{
    const QDate q = DoubleToDate(d);
    return d > 0 && q.isValid() ? QJsonValue(q.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("ertragserwartung"), QStringLiteral("Ertragserwartung einer Frucht für ein Erntejahr"));
    cli::addFarmOptions(opt);
    opt.value(QStringLiteral("crop"), QStringLiteral("FRUCHT"), QStringLiteral("Frucht (Name oder alter Name)"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int year = 0;
    QString error;
    // A crop given as only spaces counts as missing.
    if (!opt.isSet(QStringLiteral("crop")) || opt.get(QStringLiteral("crop")).trimmed().isEmpty())
        return opt.fail(QStringLiteral("Bitte die Frucht mit --crop FRUCHT angeben."));
    if (!opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("Bitte das Erntejahr mit --year JAHR angeben."));
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    cli::MessagesToStderr messages;
    cli::FarmData farm;
    if (const int rc = cli::loadFarm(opt, farm); rc >= 0)
        return rc;
    const QString crop = opt.get(QStringLiteral("crop"));
    // The crop must be found by FindFrucht in the loaded list before anything is computed; its
    // absence is a data error, not an argument error.
    if (!farm.lists.Fruechte.FindFrucht(crop)) {
        cli::err(QStringLiteral("Die Frucht %1 ist nicht in der Fruchtliste.\n").arg(crop));
        return cli::ExitData;
    }
    TErwartungErnte e;
    e.Berechne(*farm.store, farm.lists.Fruechte, crop, year);
    QJsonArray jahre;
    // There is one entry for each index from 0 to Jahre - 1, and JahrVon maps the index to the
    // year shown.
    for (int k = 0; k < TErwartungErnte::Jahre; ++k) {
        const std::size_t i = std::size_t(k);
        QJsonArray ernten;
        for (const tErnte& h : e.Ernten[i]) {
            QJsonObject o;
            o.insert(QStringLiteral("Datum"), dateJson(h.Datum));
            o.insert(QStringLiteral("Schlag"), h.Schlagname);
            o.insert(QStringLiteral("SchlagNr"), h.SchlagNr);
            o.insert(QStringLiteral("Teil"), h.Teil);
            o.insert(QStringLiteral("Ertrag"), h.Ertrag);
            o.insert(QStringLiteral("Flaeche"), h.Flaeche);
            ernten.append(o);
        }
        QJsonObject j;
        j.insert(QStringLiteral("Jahr"), e.JahrVon(k));
        j.insert(QStringLiteral("Gesamtmenge"), e.Summe[i]);
        j.insert(QStringLiteral("GesamtFlaeche"), e.Flaeche[i]);
        // The average is null when the year has no harvested area, and the value used is null when
        // Zaehlt is false for that year.
        j.insert(QStringLiteral("Durchschnitt"), cli::jsonNumberOrNull(e.Schnitt[i], e.Flaeche[i] > 0));
        j.insert(QStringLiteral("Verwendet"), cli::jsonNumberOrNull(e.Verwendet[i], e.Zaehlt[i]));
        j.insert(QStringLiteral("Ernten"), ernten);
        jahre.append(j);
    }
    QJsonObject o;
    // Ergebnis is the expected yield itself; the year entries only show what it was derived from.
    o.insert(QStringLiteral("Ertragserwartung"), e.Ergebnis);
    o.insert(QStringLiteral("Jahre"), jahre);
    cli::printJsonObject(o);
    return cli::ExitOk;
}

cli::CliRegistration reg("ertragserwartung", "Ertragserwartung einer Frucht (--data ORDNER --crop FRUCHT --year JAHR)", run);

} // namespace
