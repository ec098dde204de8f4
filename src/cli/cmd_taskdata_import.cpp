// krumenwart-cli taskdata-import: the tasks of a terminal's TASKDATA folder or zip with field, product and
// amounts, and with --buchen their booking as operations, as "Vom Terminal einlesen…" does.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/taskdata_cli.h"
#include "core/store/multi_year_store.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/isoxml/taskdata_import.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace kw;
using namespace kw::isoxml;

// Maps an empty string to JSON null, so the output tells "no value" apart from text.
QJsonValue textOrNull(const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); }

// Reads the terminal data into a preview, applies the field and product choices given by
// --zuordnung and --produkt, and prints warnings. It books only when --buchen is set, then prints
// every task as JSON. Choices are applied to the in-memory preview, so without --buchen nothing on
// disk changes.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("taskdata-import"),
                     QStringLiteral("Erledigte Aufträge eines Terminals (ISOXML, TASKDATA) einlesen und als Arbeitsgänge buchen"));
    cli::addTaskdataOptions(opt, true);
    opt.value(QStringLiteral("datei"), QStringLiteral("ORDNER|DATEI.zip"),
              QStringLiteral("der Ordner TASKDATA (oder der USB-Stick, der ihn enthält) oder eine Zip-Datei damit"));
    // The trailing true goes with this option being read below with getAll, one TSK=NR/TEIL entry
    // per occurrence; --produkt is declared the same way.
    opt.value(QStringLiteral("zuordnung"), QStringLiteral("TSK=NR/TEIL"), QStringLiteral("den Auftrag TSK diesem Schlag zuordnen"), true);
    opt.value(QStringLiteral("produkt"), QStringLiteral("TSK=NAME"),
              QStringLiteral("für den Auftrag TSK dieses Produkt der Dünger-, Pflanzenschutz- oder Fruchtliste nehmen"), true);
    opt.flag(QStringLiteral("buchen"), QStringLiteral("die abgeschlossenen, zugeordneten und noch nicht gebuchten Aufträge buchen"));
    opt.note(QStringLiteral("Ohne --buchen wird nichts geschrieben. Ein schon gebuchter Auftrag (gleiche Kennung und Quelle) wird nicht noch einmal gebucht."));
    opt.note(QStringLiteral("Zuordnung der Schläge: eigene Kennung aus TaskdataZuordnung<JAHR>.json, sonst die Bezeichnung (\"NR/TEIL Name\" "
                            "oder der Schlagname), sonst die Schlaggrenze; sonst bleibt der Schlag offen (\"Schlag\": null)."));
    opt.note(QStringLiteral("Ausgabe: JSON {\"Auftraege\": [{Id, Bezeichnung, Status, Schlag, Zuordnung, Produkt, Datum, Menge, Einheit, "
                            "FlaecheHa, MengeJeHa, Gebucht, ...}], \"Gebucht\": Anzahl}; Einheit ist der Index der Einheitentabelle."));
    opt.exitCodes(QStringLiteral("Rückgabewerte: 0 gelesen (und gebucht), 1 Daten nicht lesbar oder Buchung abgelehnt, 2 falsche Argumente."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // Both the data folder and the TASKDATA source must be given.
    for (const char* need : {"data", "datei"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    struct Assign {
        QString task, value;
    };
    // Splits each entry at its first '=' and trims both sides: "T1 = 12/0" gives task "T1" and
    // value "12/0". An entry with no '=' (indexOf gives -1), with '=' first ("=5") or with '='
    // last ("T1=") stops the loop and returns false.
    auto pairs = [&](const QString& name, QList<Assign>& out) {
        for (const QString& a : opt.getAll(name)) {
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq <= 0 || eq == a.size() - 1)
                return false;
            out.append({a.left(eq).trimmed(), a.mid(eq + 1).trimmed()});
        }
        return true;
    };
    QList<Assign> fieldChoices, productChoices;
    // Both lists are checked before the farm is loaded, so malformed arguments fail without
    // opening any data.
    if (!pairs(QStringLiteral("zuordnung"), fieldChoices))
        return opt.fail(QStringLiteral("--zuordnung erwartet TSK=NR/TEIL"));
    if (!pairs(QStringLiteral("produkt"), productChoices))
        return opt.fail(QStringLiteral("--produkt erwartet TSK=NAME"));

    cli::TaskdataFarm farm;
    if (const int rc = cli::loadTaskdataFarm(opt, farm, true); rc >= 0)
        return rc;
    const QString dataDir = farm.dataDir;
    // The importer gets the store, the data folder, the lists and the program's harvest-year
    // setting. It also gets a callback that returns the boundaries of any year it asks for; the
    // callback holds its own copy of dataDir.
    const TaskdataImport imp(*farm.store, dataDir, farm.lists,
                             [dataDir](int year) { return cli::taskdataBoundaries(dataDir, year); },
                             programSettings().Erntejahr);
    // Read only builds the preview; a failure here is a data error (ExitData), not an argument
    // error.
    ImportPreview p = imp.Read(opt.get(QStringLiteral("datei")));
    if (!p.ok) {
        cli::err(p.error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // Returns a pointer into p.rows for the first row with that task id, or nullptr. The pointers
    // stay usable because nothing below adds or removes rows.
    auto rowOf = [&](const QString& id) -> ImportRow* {
        for (ImportRow& r : p.rows)
            if (r.taskId == id)
                return &r;
        return nullptr;
    };
    QString error;
    // Field choices are applied before product choices, each in the order given on the command
    // line.
    for (const Assign& a : fieldChoices) {
        ImportRow* r = rowOf(a.task);
        if (!r)
            return opt.fail(QStringLiteral("--zuordnung: den Auftrag %1 gibt es in den Daten nicht").arg(a.task));
        cli::FieldKey key;
        if (!cli::parseFieldKey(a.value, &key, &error))
            return opt.fail(QStringLiteral("--zuordnung %1: %2").arg(a.task, error));
        int nr = key.nr, teil = key.teil;
        // A negative part means the key named only a field number, so the part must be resolved in
        // a year.
        if (teil < 0) {
            // A bare number: the one part of it in the task's year.
            const int y = r->year > 0 ? r->year : imp.YearOf(*r, key.nr, -1);
            const TOSchlaege* jahr = y > 0 ? farm.store->GetYear(y) : nullptr;
            if (!jahr)
                return opt.fail(QStringLiteral("--zuordnung %1: den Schlag %2 gibt es in keinem passenden Erntejahr").arg(a.task, a.value));
            if (const int rc = cli::resolveField(opt, *jahr, a.value, &nr, &teil); rc >= 0)
                return rc;
        }
        // A field the importer refuses counts as a data error (ExitData), unlike the argument
        // errors above.
        if (!imp.ChooseField(*r, nr, teil, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        // After each choice the selection is recomputed. A row is selected only if it is
        // completed, not yet booked and without a problem, so a choice can also deselect it.
        r->selected = r->problem.isEmpty() && !r->booked && r->status == StatusCompleted;
    }
    for (const Assign& a : productChoices) {
        ImportRow* r = rowOf(a.task);
        if (!r)
            return opt.fail(QStringLiteral("--produkt: den Auftrag %1 gibt es in den Daten nicht").arg(a.task));
        if (!imp.ChooseProduct(*r, a.value, &error))
            return opt.fail(error);
        r->selected = r->problem.isEmpty() && !r->booked && r->status == StatusCompleted;
    }
    // Warnings go to standard error after all choices and before any booking.
    for (const QString& w : p.warnings)
        cli::err(w + QLatin1Char('\n'));
    int booked = 0;
    if (opt.isSet(QStringLiteral("buchen"))) {
        // Booking works from the preview, including the selected flags set above; a refusal
        // returns ExitData.
        const BookingResult b = BookTaskdataImport(*farm.store, dataDir, farm.lists, p);
        if (!b.ok) {
            cli::err(b.error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        if (!b.warning.isEmpty())
            cli::err(b.warning + QLatin1Char('\n'));
        booked = b.booked;
    }
    QJsonArray tasks;
    for (const ImportRow& r : p.rows) {
        // Gives null instead of the number when its has-flag is false.
        auto num = [](bool has, double v) { return has ? QJsonValue(v) : QJsonValue(QJsonValue::Null); };
        tasks.append(QJsonObject{
            {QStringLiteral("Id"), r.taskId},
            {QStringLiteral("Bezeichnung"), r.designator},
            {QStringLiteral("Status"), r.status},
            {QStringLiteral("StatusText"), TaskStatusText(r.status)},
            {QStringLiteral("Schlag"), textOrNull(r.fieldKey())},
            {QStringLiteral("Jahr"), r.hasField() ? QJsonValue(r.year) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("Schlagname"), textOrNull(r.fieldName)},
            {QStringLiteral("Zuordnung"), FieldMatchText(r.match)},
            {QStringLiteral("Produkt"), textOrNull(r.masterName.isEmpty() ? QString() : r.masterName)},
            {QStringLiteral("ProduktTerminal"), textOrNull(r.productName)},
            {QStringLiteral("Art"), r.art >= 0 ? QJsonValue(r.art) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("Datum"), textOrNull(r.date.isValid() ? r.date.toString(Qt::ISODate) : QString())},
            {QStringLiteral("Menge"), num(r.hasAmount, r.amount)},
            {QStringLiteral("Einheit"), r.hasAmount ? QJsonValue(r.unit) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("EinhText"), r.hasAmount ? QJsonValue(unitShortName(r.unit)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("FlaecheHa"), num(r.hasArea, r.areaHa)},
            {QStringLiteral("MengeJeHa"), num(r.hasAmount && r.hasArea, r.perHa)},
            {QStringLiteral("Gebucht"), r.booked},
            {QStringLiteral("Hinweis"), textOrNull(r.problem)},
        });
    }
    const QJsonObject o{{QStringLiteral("Quelle"), p.source}, {QStringLiteral("Auftraege"), tasks}, {QStringLiteral("Gebucht"), booked}};
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

const cli::CliRegistration reg("taskdata-import", "Erledigte Aufträge eines Terminals (ISOXML) einlesen und buchen", run);

} // namespace
