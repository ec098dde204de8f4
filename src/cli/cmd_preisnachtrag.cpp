// krumenwart-cli preisnachtrag: the price supplement groups of chosen years or of a period, and with
// --aenderungen FILE.json the new prices, totals, nutrient contents or single amounts written into the
// operations in one commit (--vorschau shows what would change and writes nothing).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/management_cli.h"
#include "core/base/units.h"
#include "core/management/price_supplement.h"
#include "core/store/multi_year_store.h"
#include "report/management_tables.h"

namespace {

using namespace kw;

// Turns one group into the JSON object written under "Gruppen", copying its totals, price range,
// flags and nutrient values, and listing each of its operations in the order of g.Arbeiten, so the
// position of an operation in "Arbeiten" is the "Index" a change file gives in its own "Arbeiten"
// list.
QJsonObject groupJson(const tDatenSum& g)
{
    QJsonObject o;
    o[QStringLiteral("Name")] = g.Name;
    o[QStringLiteral("Sorte")] = g.Sorte;
    o[QStringLiteral("MinMenge")] = g.MinMenge;
    o[QStringLiteral("MaxMenge")] = g.MaxMenge;
    o[QStringLiteral("Menge")] = g.Menge;
    o[QStringLiteral("MengeAlt")] = g.MengeAlt;
    o[QStringLiteral("Einh")] = g.Einh;
    o[QStringLiteral("PreisVon")] = g.PreisVon;
    o[QStringLiteral("PreisBis")] = g.PreisBis;
    o[QStringLiteral("NeuerPreis")] = g.NeuerPreis;
    o[QStringLiteral("PEinh")] = g.PEinh;
    o[QStringLiteral("Waehrung")] = g.Waehrung;
    o[QStringLiteral("ProHa")] = g.ProHa;
    o[QStringLiteral("Zertifiziert")] = g.Zertifiziert;
    o[QStringLiteral("Schlepper")] = g.Schlepper;
    o[QStringLiteral("PreisGeaendert")] = g.PreisGeaendert;
    o[QStringLiteral("MengeGeaendert")] = g.MengeGeaendert;
    o[QStringLiteral("InhaltGeaendert")] = g.InhaltGeaendert;
    o[QStringLiteral("Flaeche")] = g.Flaeche;
    // The nutrient values are copied as they are; a change file's "Naehrstoffe" must, in turn,
    // hold exactly 13 numbers.
    QJsonArray n;
    for (double v : g.Naehrstoffe)
        n << v;
    o[QStringLiteral("Naehrstoffe")] = n;
    QJsonArray ops;
    for (const toArb* op : g.Arbeiten) {
        QJsonObject a;
        a[QStringLiteral("Erntejahr")] = op->Erntejahr();
        a[QStringLiteral("SchlagNr")] = op->SchlagNr();
        a[QStringLiteral("Teil")] = op->Teil();
        // The operation's date is written as ISO text through the same helper used for the change
        // and refusal lists below.
        a[QStringLiteral("Datum")] = cli::isoDate(op->Datum());
        a[QStringLiteral("Menge")] = op->Menge();
        a[QStringLiteral("Einh")] = op->Einh();
        a[QStringLiteral("Preis")] = op->Preis();
        a[QStringLiteral("PEinh")] = op->PEinh();
        ops << a;
    }
    o[QStringLiteral("Arbeiten")] = ops;
    return o;
}

// Finds the group a change names: by "Index", else by "Name" (with "Sorte", "Zertifiziert", "Schlepper",
// "ProHa" where given).
int findGroup(const TPreisnachtragModel& m, const QJsonObject& c)
{
    // When "Index" is present, no name or flag is compared; a missing, non-integer or out-of-range
    // value gives -1, e.g. "Index": 3 with two groups.
    if (c.contains(QStringLiteral("Index"))) {
        const int i = c.value(QStringLiteral("Index")).toInt(-1);
        return i >= 0 && i < int(m.Groups().size()) ? i : -1;
    }
    // Without "Index", the first group whose name matches and which agrees on every optional key
    // actually given wins; keys left out do not narrow the search, so two groups differing only in
    // Sorte need "Sorte" to tell them apart.
    for (int i = 0; i < int(m.Groups().size()); ++i) {
        const tDatenSum& g = *m.Groups()[std::size_t(i)];
        if (g.Name != c.value(QStringLiteral("Name")).toString())
            continue;
        if (c.contains(QStringLiteral("Sorte")) && g.Sorte != c.value(QStringLiteral("Sorte")).toString())
            continue;
        if (c.contains(QStringLiteral("Zertifiziert")) && g.Zertifiziert != c.value(QStringLiteral("Zertifiziert")).toBool())
            continue;
        if (c.contains(QStringLiteral("Schlepper")) && g.Schlepper != c.value(QStringLiteral("Schlepper")).toBool())
            continue;
        if (c.contains(QStringLiteral("ProHa")) && g.ProHa != c.value(QStringLiteral("ProHa")).toBool())
            continue;
        return i;
    }
    return -1;
}

// Works through the entries in file order and stops at the first bad one, setting *error; entries
// before it have already been passed to the model, but run then leaves before any preview or save.
// Within one entry the single amounts are set first, then the total, the nutrients and last the
// price.
bool applyChanges(TPreisnachtragModel& m, const QJsonDocument& doc, QString* error)
{
    // A top-level array is used as it is; otherwise the "Gruppen" array of an object is taken, and
    // any other shape ends up as an empty list and the error below.
    const QJsonArray list = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("Gruppen")).toArray();
    if (list.isEmpty()) {
        *error = QStringLiteral("Die Änderungsdatei nennt keine Gruppe (erwartet: [{\"Name\": ..., \"NeuerPreis\": ...}]).");
        return false;
    }
    for (const QJsonValue& v : list) {
        const QJsonObject c = v.toObject();
        const int gi = findGroup(m, c);
        if (gi < 0) {
            *error = QStringLiteral("Gruppe nicht gefunden: %1").arg(QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact)));
            return false;
        }
        const tDatenSum& g = *m.Groups()[std::size_t(gi)];
        if (c.contains(QStringLiteral("Arbeiten"))) {
            // Keyed by the operation itself, so giving the same Index twice keeps only the last
            // amount.
            std::map<const toArb*, double> amounts;
            for (const QJsonValue& a : c.value(QStringLiteral("Arbeiten")).toArray()) {
                const int k = a.toObject().value(QStringLiteral("Index")).toInt(-1);
                // Menge must be a JSON number: a quoted "2.5" is refused, as are k = -1 or k equal
                // to the group's operation count.
                if (k < 0 || k >= int(g.Arbeiten.size()) || !a.toObject().value(QStringLiteral("Menge")).isDouble()) {
                    *error = QStringLiteral("Gruppe %1: ungültige Einzelmenge (erwartet {\"Index\": k, \"Menge\": x})").arg(g.Name);
                    return false;
                }
                amounts[g.Arbeiten[std::size_t(k)]] = a.toObject().value(QStringLiteral("Menge")).toDouble();
            }
            // The whole map is handed over in one call, also when "Arbeiten" is an empty array and
            // the map is empty.
            m.SetEinzelmengen(gi, amounts);
        }
        // A value that is not a number is read as 0.
        if (c.contains(QStringLiteral("Menge")))
            m.SetMenge(gi, c.value(QStringLiteral("Menge")).toDouble());
        if (c.contains(QStringLiteral("Naehrstoffe"))) {
            const QJsonArray n = c.value(QStringLiteral("Naehrstoffe")).toArray();
            // Exactly 13 entries are required; any entry that is not a number is read as 0.
            if (n.size() != 13) {
                *error = QStringLiteral("Gruppe %1: \"Naehrstoffe\" braucht 13 Werte").arg(g.Name);
                return false;
            }
            std::array<double, 13> vals{};
            for (int i = 0; i < 13; ++i)
                vals[std::size_t(i)] = n[i].toDouble();
            m.SetNaehrstoffe(gi, vals);
        }
        if (c.contains(QStringLiteral("NeuerPreis"))) {
            // Waehrung is only read together with NeuerPreis and defaults to the group's current
            // currency; only 0 to 4 pass, so "Waehrung": 5 is refused before the price is set.
            const int w = c.value(QStringLiteral("Waehrung")).toInt(g.Waehrung);
            if (w < 0 || w > 4) {
                *error = QStringLiteral("Gruppe %1: ungültige Währung %2").arg(g.Name).arg(w);
                return false;
            }
            m.SetNeuerPreis(gi, c.value(QStringLiteral("NeuerPreis")).toDouble(), w);
        }
    }
    return true;
}

// Validates the options, loads the farm, builds the groups for the chosen years or period and,
// with --aenderungen, applies the change file and then either previews or saves it before writing
// groups, changes and refusals.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("preisnachtrag"), QStringLiteral("Preisnachtrag: Gruppen der Maßnahmen und nachgetragene Preise"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("art"), QStringLiteral("ART"), QStringLiteral("duenger, psm, saatgut, sonstiges oder maschinen"))
        .value(QStringLiteral("years"), QStringLiteral("JAHRE"), QStringLiteral("Erntejahre, z. B. 2023,2024"))
        .value(QStringLiteral("von"), QStringLiteral("DATUM"), QStringLiteral("Beginn des Zeitraums (JJJJ-MM-TT)"))
        .value(QStringLiteral("bis"), QStringLiteral("DATUM"), QStringLiteral("Ende des Zeitraums (JJJJ-MM-TT, eingeschlossen)"))
        .value(QStringLiteral("aenderungen"), QStringLiteral("DATEI"), QStringLiteral("Änderungen je Gruppe als JSON schreiben"))
        .flag(QStringLiteral("vorschau"), QStringLiteral("nur zeigen, was geändert würde"))
        .value(QStringLiteral("format"), QStringLiteral("FORMAT"), QStringLiteral("json (Vorgabe) oder csv"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Tabelle als PDF"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (nur gelesen)"))
        .note(QStringLiteral("Änderungsdatei: [{\"Name\": \"KAS\", \"NeuerPreis\": 28.5, \"Waehrung\": 0, \"Menge\": 140, "
                             "\"Naehrstoffe\": [13 Werte], \"Arbeiten\": [{\"Index\": 0, \"Menge\": 2.5}]}]; "
                             "Gruppen auch über \"Index\"."));
    // A non-negative result from parsing ends the command with that code.
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    PreisnachtragArt art;
    if (!PreisnachtragArtFromKey(opt.get(QStringLiteral("art")), &art))
        return opt.fail(QStringLiteral("--art muss duenger, psm, saatgut, sonstiges oder maschinen sein."));
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    QList<int> years;
    // Only one of the two selections is filled: years stays empty for a period, and von and bis
    // stay 0 for a year list; SetData receives both.
    double von = 0, bis = 0;
    QString error;
    // --years excludes --von and --bis, and a period needs both dates, so giving only --von ends
    // in the last message.
    if (opt.isSet(QStringLiteral("years"))) {
        if (opt.isSet(QStringLiteral("von")) || opt.isSet(QStringLiteral("bis")))
            return opt.fail(QStringLiteral("Entweder --years oder --von/--bis angeben."));
        if (!cli::parseYearList(opt.get(QStringLiteral("years")), &years, &error))
            return opt.fail(error);
    } else if (opt.isSet(QStringLiteral("von")) && opt.isSet(QStringLiteral("bis"))) {
        if (!cli::parseIsoDate(opt.get(QStringLiteral("von")), &von, &error) || !cli::parseIsoDate(opt.get(QStringLiteral("bis")), &bis, &error))
            return opt.fail(error);
    } else {
        return opt.fail(QStringLiteral("Bitte --years JAHRE oder --von DATUM --bis DATUM angeben."));
    }
    if (opt.isSet(QStringLiteral("vorschau")) && !opt.isSet(QStringLiteral("aenderungen")))
        return opt.fail(QStringLiteral("--vorschau gilt nur mit --aenderungen."));
    cli::LoadedFarm farm;
    if (const int rc = cli::loadFarm(opt, &farm); rc >= 0)
        return rc;
    TPreisnachtragModel m(*farm.store, art);
    m.SetData(years, von, bis);
    // The model's messages go to stderr and do not stop the command.
    for (const QString& msg : m.Messages())
        cli::err(msg + QLatin1Char('\n'));
    // Without --aenderungen the plan stays empty, so "Aenderungen" and "Abgelehnt" are written as
    // empty arrays.
    SupplementPlan plan;
    int rc = cli::ExitOk;
    if (opt.isSet(QStringLiteral("aenderungen"))) {
        QJsonDocument doc;
        if (!cli::readJsonFile(opt.get(QStringLiteral("aenderungen")), &doc, &error)) {
            cli::err(error + QLatin1Char('\n'));
            // An unreadable change file counts as an argument error, while a file whose content
            // does not fit the groups counts as a data error.
            return cli::ExitArgs;
        }
        if (!applyChanges(m, doc, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        if (opt.isSet(QStringLiteral("vorschau"))) {
            plan = m.Preview();
        } else {
            // A failed save or a changed store only sets rc; the groups and the plan are still
            // written out, and rc is returned afterwards.
            const auto r = m.ApplyAndSave({}, &plan);
            if (r == TPreisnachtragModel::SaveResult::Failed) {
                cli::err(QStringLiteral("Die Änderungen konnten nicht gespeichert werden; keine Datei wurde verändert.\n"));
                rc = cli::ExitData;
            } else if (r == TPreisnachtragModel::SaveResult::StoreChanged) {
                cli::err(TPreisnachtragModel::StoreChangedText() + QLatin1Char('\n'));
                rc = cli::ExitData;
            }
        }
    }
    QJsonObject json;
    QJsonArray groups, changes, refused;
    for (const auto& g : m.Groups())
        groups << groupJson(*g);
    for (const SupplementChange& c : plan.Aenderungen) {
        QJsonObject o;
        o[QStringLiteral("Erntejahr")] = c.Jahr;
        o[QStringLiteral("Schlag")] = c.Schlag;
        o[QStringLiteral("Teil")] = c.Teil;
        o[QStringLiteral("Datum")] = cli::isoDate(c.Datum);
        o[QStringLiteral("Gruppe")] = c.Gruppe;
        o[QStringLiteral("Feld")] = c.Feld;
        o[QStringLiteral("Alt")] = c.Alt;
        o[QStringLiteral("Neu")] = c.Neu;
        changes << o;
    }
    for (const SupplementRefusal& r : plan.Abgelehnt) {
        QJsonObject o;
        o[QStringLiteral("Gruppe")] = r.Gruppe;
        o[QStringLiteral("Grund")] = r.Grund;
        // A year of 0 and an empty field name are written as JSON null rather than as 0 or "".
        o[QStringLiteral("Erntejahr")] = r.Jahr ? QJsonValue(r.Jahr) : QJsonValue(QJsonValue::Null);
        o[QStringLiteral("Schlag")] = r.Schlag.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.Schlag);
        o[QStringLiteral("Datum")] = cli::isoDate(r.Datum);
        refused << o;
    }
    json[QStringLiteral("Gruppen")] = groups;
    json[QStringLiteral("Aenderungen")] = changes;
    json[QStringLiteral("Abgelehnt")] = refused;
    const int e = cli::emit(opt, args, json, PreisnachtragTable(m), m.Caption());
    // A save error takes precedence over the result of writing the output.
    return rc != cli::ExitOk ? rc : e;
}

// Registers the command under "preisnachtrag" with its one-line usage text.
kw::cli::CliRegistration reg("preisnachtrag", "Preisnachtrag: Gruppen und neue Preise (--data ORDNER --art ART --years J | --von D --bis D)", run);

} // namespace
