// krumenwart-cli duengeplan: the fertiliser plan of a field as the plan window opens it (with the saved
// plan of the field and year); --save stores it in DUENGEPLAN.DAT, --pdf prints it.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/fertiliser_cli.h"
#include "cli/store_access.h"
#include "cli/report_settings.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_plan.h"
#include "report/dngplan_report.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace kw;

// Implements duengeplan. After checking year, field, --datum and --pdf, it loads the farm and
// opens one field's plan with TDuengePlan::Oeffne. It then optionally saves the plan and prints a
// PDF, and on success ends by printing the plan as one JSON object built by planJson. dateJson
// gives an ISO date for a positive, valid day number and null otherwise. werte and planJson only
// read the plan. Saving comes before printing, so the PDF and the JSON show the plan as it was
// saved.
QJsonValue dateJson(double d)
{
    const QDate q = DoubleToDate(d);
    return d > 0 && q.isValid() ? QJsonValue(q.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// Builds one key per plan column, from 0 to PlanSpalten - 1, named by PlanSpaltenName; each value
// passes through cli::jsonNumberOrNull.
QJsonObject werte(const PlanWerte& w)
{
    QJsonObject o;
    for (int c = 0; c < PlanSpalten; ++c)
        o.insert(PlanSpaltenName(c), cli::jsonNumberOrNull(w[std::size_t(c)]));
    return o;
}

// Maps the opened plan to JSON. This covers the field and year header values, the balance lines
// under Bilanz and the planned fertiliser lines under Planung. It also covers the computed totals:
// cost per hectare, Norg, need, adjustment, applied amount and remaining shortfall per nutrient
// column.
QJsonObject planJson(const TDuengePlan& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("SchlagNr"), p.SchlagNr);
    o.insert(QStringLiteral("Teil"), p.Teil);
    o.insert(QStringLiteral("Schlag"), p.SchlagName);
    o.insert(QStringLiteral("Erntejahr"), p.Jahr);
    o.insert(QStringLiteral("Plandatum"), dateJson(p.PlanDatum));
    o.insert(QStringLiteral("Gespeichert"), p.Gespeichert);
    o.insert(QStringLiteral("ab"), p.Ab);
    o.insert(QStringLiteral("Flaeche"), p.Flaeche);
    o.insert(QStringLiteral("Anbaufrucht"), cli::jsonTextOrNull(p.Frucht));
    o.insert(QStringLiteral("Ertragserwartung"), p.Ertragserwartung);
    o.insert(QStringLiteral("Basisertrag"), p.Basisertrag);
    o.insert(QStringLiteral("N-min"), p.NMin);
    o.insert(QStringLiteral("NminDatum"), dateJson(p.NMinDatum));
    o.insert(QStringLiteral("Humus > 4%"), p.Humus4);
    o.insert(QStringLiteral("N aus organisch Vorjahr"), p.NOrgVorjahr);
    o.insert(QStringLiteral("N aus Vor-/Zwischenfrucht"), p.NVorZw);
    QJsonArray bil;
    for (const BilanzZeile& z : p.Bilanzliste) {
        QJsonObject l;
        l.insert(QStringLiteral("Jahr"), z.Jahr);
        l.insert(QStringLiteral("Datum"), dateJson(z.Datum));
        l.insert(QStringLiteral("Bezeichnung"), z.Bezeichnung);
        // For N-min lines, false is passed to jsonNumberOrNull for the amount, and the per-hectare
        // unit is null.
        l.insert(QStringLiteral("Menge"), cli::jsonNumberOrNull(z.Menge, !z.NMin));
        l.insert(QStringLiteral("/ha"), z.NMin ? QJsonValue(QJsonValue::Null) : QJsonValue(unitShortName(z.Einh)));
        const QJsonObject w = werte(z.Werte);
        // The nutrient columns become top-level keys of the line object rather than being nested
        // under one key.
        for (auto it = w.begin(); it != w.end(); ++it)
            l.insert(it.key(), it.value());
        bil.append(l);
    }
    o.insert(QStringLiteral("Bilanz"), bil);
    QJsonArray plan;
    for (const PlanZeile& z : p.Zeilen) {
        QJsonObject l;
        l.insert(QStringLiteral("Bezeichnung"), z.rec.Name());
        l.insert(QStringLiteral("Preis"), z.rec.Preis());
        l.insert(QStringLiteral("Preiseinheit"), unitShortName(z.rec.PEinh()));
        l.insert(QStringLiteral("Menge"), z.rec.Menge());
        l.insert(QStringLiteral("/ha"), unitShortName(z.rec.Einh()));
        l.insert(QStringLiteral("Dichte"), z.rec.Dichte());
        l.insert(QStringLiteral("Flaeche"), z.rec.Flaeche());
        l.insert(QStringLiteral("erledigt /ha"), z.Erledigt);
        l.insert(QStringLiteral("Kosten/ha"), z.Kosten());
        const QJsonObject w = werte(z.Naehrstoffe());
        // Plan lines get their nutrient columns the same flat way, from Naehrstoffe(), next to
        // price, amount and cost keys.
        for (auto it = w.begin(); it != w.end(); ++it)
            l.insert(it.key(), it.value());
        plan.append(l);
    }
    o.insert(QStringLiteral("Planung"), plan);
    o.insert(QStringLiteral("Kosten/ha"), p.KostenHa());
    o.insert(QStringLiteral("Norg"), p.NorgPlan());
    o.insert(QString::fromUtf8("Nährstoffbilanz"), werte(p.Bilanz));
    o.insert(QStringLiteral("Frucht Bedarf"), werte(p.FruchtBedarf));
    o.insert(QStringLiteral("BU-Anpassung"), werte(p.BUAnpassung));
    o.insert(QStringLiteral("Aktueller Bedarf"), werte(p.AktuellerBedarf));
    o.insert(QStringLiteral("Davon bereits ausgebracht"), werte(p.Ausgebracht));
    o.insert(QStringLiteral("Verbleibender Plan-Fehlbedarf"), werte(p.Fehlbedarf));
    return o;
}

// Argument errors are found before any data is read, so they exit through opt.fail without
// touching the data folder.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("duengeplan"), QStringLiteral("Düngeplanung eines Schlages"));
    cli::addFarmOptions(opt);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("field"), QStringLiteral("NR/TEIL"), QStringLiteral("Schlag, z. B. 5/1"));
    opt.flag(QStringLiteral("save"), QStringLiteral("Plan in DUENGEPLAN.DAT speichern"));
    opt.value(QStringLiteral("datum"), QStringLiteral("JJJJ-MM-TT"), QStringLiteral("Plandatum beim Speichern (heute)"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Ausdruck als PDF-Datei"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int year = 0, nr = 0, teil = 0;
    QString error;
    if (!opt.isSet(QStringLiteral("year")) || !opt.isSet(QStringLiteral("field")))
        return opt.fail(QStringLiteral("Bitte --year JAHR und --field NR/TEIL angeben."));
    cli::FieldKey key;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error)
        || !cli::parseFieldKey(opt.get(QStringLiteral("field")), &key, &error))
        return opt.fail(error);
    // The harvest year must lie between 1980 and 2060 inclusive; for example, 1979 and 2061 are
    // refused.
    if (year > 2060 || year < 1980)
        return opt.fail(QStringLiteral("Das Erntejahr muss zwischen 1980 und 2060 liegen."));
    double datum = 0;
    // --datum is accepted only together with --save. It is parsed into a day number, and 0 means
    // no date was given.
    if (opt.isSet(QStringLiteral("datum"))) {
        if (!opt.isSet(QStringLiteral("save")))
            return opt.fail(QStringLiteral("--datum gilt nur zusammen mit --save."));
        if (!cli::parseIsoDate(opt.get(QStringLiteral("datum")), &datum, &error))
            return opt.fail(error);
    }
    // Report settings are loaded only when a PDF is asked for. A failure there ends with the
    // argument exit code before the farm is loaded.
    if (opt.isSet(QStringLiteral("pdf")) && !cli::loadReportSettings(args, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return cli::ExitArgs;
    }
    cli::MessagesToStderr messages;
    cli::FarmData farm;
    if (const int rc = cli::loadFarm(opt, farm); rc >= 0)
        return rc;
    if (const int rc = cli::requireYear(*farm.store, year); rc >= 0)
        return rc;
    // resolveField turns the NR/TEIL text into the number and part for this year, which Oeffne
    // needs.
    if (const int rc = cli::resolveField(opt, *farm.store->GetYear(year), opt.get(QStringLiteral("field")), &nr, &teil); rc >= 0)
        return rc;
    // Errors and warnings the plan reports are written as lines through cli::sayLine.
    PlanPrompts prompts;
    prompts.error = [](const QString& t) { cli::sayLine(t); };
    prompts.warning = [](const QString& t) { cli::sayLine(t); };
    TDuengePlan plan(*farm.store, farm.lists.Fruechte,
                     farm.lists.Duenger, farm.dataDir, farm.listsDir, prompts);
    // Oeffne failing is reported as the field missing in that year and treated as a data error.
    if (!plan.Oeffne(nr, teil, year)) {
        cli::err(QStringLiteral("Der Schlag %1/%2 ist im Erntejahr %3 nicht vorhanden.\n").arg(nr).arg(teil).arg(year));
        return cli::ExitData;
    }
    if (opt.isSet(QStringLiteral("save"))) {
        // A given plan date is applied by setting the program's today around Speichern. It is
        // reset with an empty QDate right after, whether or not saving worked.
        if (datum > 0)
            setToday(DoubleToDate(datum));
        const bool ok = plan.Speichern(&error);
        setToday(QDate());
        if (!ok) {
            cli::err(QStringLiteral("Der Plan wurde nicht gespeichert: %1\n").arg(error));
            return cli::ExitData;
        }
    }
    // The PDF is written after any save, from the same plan object.
    if (opt.isSet(QStringLiteral("pdf"))) {
        TFrDngPlanReport report(plan);
        if (!report.writePdf(opt.get(QStringLiteral("pdf")), &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    // The JSON goes to standard output even when --save or --pdf was given.
    cli::printJsonObject(planJson(plan));
    return cli::ExitOk;
}

cli::CliRegistration reg("duengeplan", "Düngeplanung eines Schlages (--data ORDNER --year JAHR --field NR/TEIL [--save [--datum JJJJ-MM-TT]] [--pdf DATEI])", run);

} // namespace
