// krumenwart-cli ausbringliste: the fertilisers planned in a harvest year, or for one of them the fields,
// planned amounts and what is done so far.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/fertiliser_cli.h"
#include "core/base/units.h"
#include "core/fertiliser/duenge_plan.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace kw;

// Prints the planned fertiliser names as JSON, or the per-field rows and totals for the fertiliser
// given with --duenger. Only JSON is written, and there is no --format option.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("ausbringliste"), QStringLiteral("Ausbringungsliste der Düngeplanung eines Erntejahres"));
    cli::addFarmOptions(opt, false);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr der Pläne"));
    opt.value(QStringLiteral("duenger"), QStringLiteral("NAME"), QStringLiteral("Dünger; ohne Angabe die Liste der geplanten Dünger"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("Bitte das Erntejahr mit --year JAHR angeben."));
    bool ok = false;
    // The text is trimmed before toInt. Non-numbers and negative values are refused with exit code
    // 2, and 0 passes this check.
    int year = opt.get(QStringLiteral("year")).trimmed().toInt(&ok);
    if (!ok || year < 0)
        return opt.fail(QStringLiteral("Ungültiges Erntejahr: %1").arg(opt.get(QStringLiteral("year"))));
    year = AusbringJahr(year);
    QString error;
    // The year returned by AusbringJahr is turned back into text, so it passes through the same
    // parseYear check as the other commands.
    if (!cli::parseYear(QString::number(year), &year, &error))
        return opt.fail(error);
    cli::MessagesToStderr messages;
    cli::FarmData farm;
    if (const int rc = cli::loadFarm(opt, farm, false); rc >= 0)
        return rc;
    const QString duenger = opt.get(QStringLiteral("duenger"));
    const AusbringListe l = BerechneAusbringListe(*farm.store, farm.dataDir, year, duenger);
    // A failed list ends with its error and ExitData. A list that succeeds but carries an error
    // text only prints that text and carries on.
    if (!l.ok) {
        cli::sayLine(l.error);
        return cli::ExitData;
    }
    if (!l.error.isEmpty())
        cli::sayLine(l.error);
    QJsonObject o;
    if (duenger.isEmpty()) {
        o.insert(QStringLiteral("Duenger"), QJsonArray::fromStringList(l.Duenger));
    } else {
        // A named fertiliser missing from the year's plans exits with ExitData, and its rows are
        // not printed.
        if (!l.Duenger.contains(duenger)) {
            cli::err(QStringLiteral("Der Dünger %1 ist in den Plänen des Erntejahres %2 nicht enthalten.\n").arg(duenger).arg(year));
            return cli::ExitData;
        }
        QJsonArray rows;
        for (const AusbringZeile& z : l.Zeilen) {
            QJsonObject r;
            r.insert(QStringLiteral("SchlagNr"), z.SchlagNr);
            r.insert(QStringLiteral("Teil"), z.Teil);
            r.insert(QStringLiteral("Schlag"), cli::jsonTextOrNull(z.Schlag));
            r.insert(QStringLiteral("Frucht"), cli::jsonTextOrNull(z.Frucht));
            r.insert(QStringLiteral("ha"), z.Flaeche);
            r.insert(QStringLiteral("/ha"), z.MengeHa);
            r.insert(QStringLiteral("Einheit"), unitShortName(z.Einh));
            r.insert(QStringLiteral("gesamt"), z.Gesamt);
            r.insert(QStringLiteral("erledigt /ha"), z.ErledigtHa);
            rows.append(r);
        }
        // The totals are taken from the list as computed, not summed from the rows here.
        QJsonObject g;
        g.insert(QStringLiteral("ha"), l.SummeFlaeche);
        g.insert(QStringLiteral("gesamt"), l.SummeGesamt);
        o.insert(QStringLiteral("Duenger"), duenger);
        o.insert(QStringLiteral("Zeilen"), rows);
        o.insert(QStringLiteral("Gesamt"), g);
    }
    cli::printJsonObject(o);
    return cli::ExitOk;
}

cli::CliRegistration reg("ausbringliste", "Ausbringungsliste der Düngeplanung (--data ORDNER --year JAHR [--duenger NAME])", run);

} // namespace
