// krumenwart-cli taskdata-export: fields and the planned fertilisation as ISOXML task data for a tractor
// terminal, as "An Terminal übergeben…" writes it.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/taskdata_cli.h"
#include "core/store/field_record.h"
#include "core/isoxml/taskdata_export.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace kw;

// Checks the options, loads the farm data, confirms the year, builds an export request and hands
// it to RunTaskdataExport. The result is printed as an indented JSON summary. Each step that fails
// returns its own exit code and stops before anything later runs.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("taskdata-export"),
                     QStringLiteral("Schläge und geplante Düngung als ISOXML-Auftragsdaten (TASKDATA) an ein Terminal übergeben"));
    // The shared task-data options are added in their export form, with false here where
    // taskdata-import passes true. The "data" option required below is not declared by this
    // function's own calls.
    cli::addTaskdataOptions(opt, false);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("fields"), QStringLiteral("NR/TEIL,..."), QStringLiteral("die Schläge (Vorgabe: alle des Jahres)"));
    opt.flag(QStringLiteral("plan"), QStringLiteral("die geplanten Düngungen der Düngeplanung als Aufträge mitgeben"));
    opt.value(QStringLiteral("out"), QStringLiteral("ORDNER|DATEI.zip"),
              QStringLiteral("Ziel: ein Ordner (USB-Stick), in den TASKDATA/TASKDATA.XML geschrieben wird, oder eine Zip-Datei"));
    opt.note(QStringLiteral("Ein vorhandener Ordner TASKDATA wird als TASKDATA_alt_<Zeit> beiseitegelegt, nicht überschrieben."));
    opt.note(QStringLiteral("Die vergebenen Kennungen stehen in TaskdataZuordnung<JAHR>.json im Datenordner; "
                            "so findet taskdata-import die Schläge wieder."));
    opt.note(QStringLiteral("Planzeilen in Einheiten ohne Gewicht oder Volumen (z. B. Einh) werden abgelehnt; dann wird nichts geschrieben."));
    opt.note(QStringLiteral("Ausgabe: JSON mit Ziel, Schlaege, Grenzen, Produkte, Auftraege, Hinweise und BeiseiteGelegt."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // All three options must be given; the first one missing is named in the error, for example
    // "--year fehlt".
    for (const char* need : {"data", "year", "out"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    QString error;
    int year = 0;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    cli::TaskdataFarm farm;
    // Like opt.parse, these helpers return a negative value to go on and 0 or more as the exit
    // code to stop with.
    if (const int rc = cli::loadTaskdataFarm(opt, farm, false); rc >= 0)
        return rc;
    if (const int rc = cli::requireYear(*farm.store, year); rc >= 0)
        return rc;
    const TOSchlaege* jahr = farm.store->GetYear(year);
    isoxml::ExportRequest req;
    req.year = year;
    req.plan = opt.isSet(QStringLiteral("plan"));
    // Without --fields, req.fields stays empty, which per the option help means every field of the
    // year.
    if (opt.isSet(QStringLiteral("fields"))) {
        std::vector<TSchlag5*> fields;
        if (const int rc = cli::findFields(opt, *jahr, opt.get(QStringLiteral("fields")), &fields); rc >= 0)
            return rc;
        // Only each field's number and part go into the request, not the TSchlag5 pointers.
        for (const TSchlag5* f : fields)
            req.fields.push_back({f->SchlagNr(), f->Teil()});
        // An explicit --fields that yields no field is rejected. Otherwise the empty list would
        // reach the export with the meaning "all fields".
        if (req.fields.empty())
            return opt.fail(QStringLiteral("--fields nennt keinen Schlag"));
    }
    // The field boundaries for the year are read from the data folder and passed along with the
    // request.
    req.boundaries = cli::taskdataBoundaries(farm.dataDir, year);
    const QString out = opt.get(QStringLiteral("out"));
    QString kept;
    // kept receives the path of a TASKDATA folder that was set aside; it stays empty when none
    // was.
    const isoxml::ExportResult r = isoxml::RunTaskdataExport(*farm.store, farm.dataDir, req, out, &kept);
    if (!r.ok) {
        cli::err(r.error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    QJsonArray notes;
    for (const QString& n : r.notes)
        notes.append(n);
    // The summary holds counts, not the exported data. Paths use the platform's separators, and
    // BeiseiteGelegt is null when no folder was set aside.
    const QJsonObject o{{QStringLiteral("Ziel"), QDir::toNativeSeparators(out)},
                        {QStringLiteral("Schlaege"), int(r.data.partfields.size())},
                        {QStringLiteral("Grenzen"), r.boundaries},
                        {QStringLiteral("Produkte"), int(r.data.products.size())},
                        {QStringLiteral("Auftraege"), int(r.data.tasks.size())},
                        {QStringLiteral("Hinweise"), notes},
                        {QStringLiteral("BeiseiteGelegt"), kept.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QDir::toNativeSeparators(kept))}};
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

const cli::CliRegistration reg("taskdata-export", "Schläge und geplante Düngung als ISOXML (TASKDATA) an ein Terminal übergeben", run);

} // namespace
