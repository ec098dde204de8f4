// krumenwart-cli ernteabrechnung: the harvest lines of chosen crops in one year, and with
// --aenderungen FILE.json the completed amounts, units, delivery texts and prices written back in one
// commit of the year (--vorschau shows them and writes nothing).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/management_cli.h"
#include "cli/store_access.h"
#include "core/management/harvest_settlement.h"
#include "core/store/multi_year_store.h"
#include "report/management_tables.h"

namespace {

using namespace kw;

// Implements ernteabrechnung. TErnteabrechnungModel::Execute collects the harvest lines of the
// given crops in one year. With --aenderungen, applyChanges applies the JSON file row by row;
// Preview lists the changes, and Save writes them unless --vorschau is set. applyChanges stops at
// the first invalid entry and returns false with a message. Earlier entries remain set in the
// model, but the run exits before Preview or Save. The output always holds the current lines and
// the change list, which is empty without a change file. A failed save still prints both and
// returns the data exit code.
bool applyChanges(TErnteabrechnungModel& m, const QJsonDocument& doc, QString* error)
{
    // The file may be a bare array of entries or an object whose Zeilen key holds that array; any
    // other shape yields an empty list and changes nothing.
    const QJsonArray list = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("Zeilen")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject c = v.toObject();
        // A missing Zeile becomes -1. Any row for which Zeile returns null is refused, and the
        // message gives the range 0 to size - 1, e.g. 0 to 4 for five lines.
        const int row = c.value(QStringLiteral("Zeile")).toInt(-1);
        const tDX* r = m.Zeile(row);
        if (!r) {
            *error = QStringLiteral("Zeile %1 gibt es nicht (0 bis %2).").arg(row).arg(int(m.Zeilen().size()) - 1);
            return false;
        }
        // Premium lines may change only price, currency and price unit, so any Gesamt, Einh or
        // LieferNr key on them is refused.
        if (r->Praemie() && (c.contains(QStringLiteral("Gesamt")) || c.contains(QStringLiteral("Einh")) || c.contains(QStringLiteral("LieferNr")))) {
            *error = QStringLiteral("Zeile %1 ist eine Prämie: nur Preis, Währung und Preiseinheit sind änderbar.").arg(row);
            return false;
        }
        if (c.contains(QStringLiteral("LieferNr")))
            m.SetLieferNr(row, c.value(QStringLiteral("LieferNr")).toString());
        // Einh is applied before Gesamt, so SetGesamt works with the unit from the same entry.
        if (c.contains(QStringLiteral("Einh"))) {
            int u = 0;
            if (!cli::parseUnit(c.value(QStringLiteral("Einh")).toVariant().toString(), &u)) {
                *error = QStringLiteral("Zeile %1: unbekannte Einheit").arg(row);
                return false;
            }
            m.SetEinh(row, u);
        }
        // A refusal by SetGesamt counts as an error only when the requested total differs from the
        // current one by 0.001 or more. For example, with a current total of 360, a request of
        // 360.0005 passes and 361 fails.
        if (c.contains(QStringLiteral("Gesamt")) && !m.SetGesamt(row, c.value(QStringLiteral("Gesamt")).toDouble())
            && std::fabs(c.value(QStringLiteral("Gesamt")).toDouble() - m.Zeile(row)->Gesamt()) >= 0.001) {
            *error = QStringLiteral("Zeile %1: die Gesamtmenge lässt sich ohne Fläche nicht umrechnen.").arg(row);
            return false;
        }
        if (c.contains(QStringLiteral("PEinh"))) {
            int u = 0;
            if (!cli::parseUnit(c.value(QStringLiteral("PEinh")).toVariant().toString(), &u)) {
                *error = QStringLiteral("Zeile %1: unbekannte Preiseinheit").arg(row);
                return false;
            }
            m.SetPEinh(row, u);
        }
        // Either key alone is enough: a missing Preis keeps the line's price and a missing
        // Waehrung keeps its currency. Currency codes outside 0 to 4 are refused.
        if (c.contains(QStringLiteral("Preis")) || c.contains(QStringLiteral("Waehrung"))) {
            const int w = c.value(QStringLiteral("Waehrung")).toInt(r->Waehrung);
            if (w < 0 || w > 4) {
                *error = QStringLiteral("Zeile %1: ungültige Währung").arg(row);
                return false;
            }
            m.SetPreis(row, c.value(QStringLiteral("Preis")).toDouble(r->Preis), w);
        }
    }
    return true;
}

// Arguments are checked before the farm is loaded; --vorschau without --aenderungen is an argument
// error.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("ernteabrechnung"), QStringLiteral("Ernteabrechnung: Erntezeilen einer Frucht und ihre Erlöse"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"))
        .value(QStringLiteral("crop"), QStringLiteral("FRUCHT"), QStringLiteral("Frucht (mehrere mit Komma)"))
        .value(QStringLiteral("aenderungen"), QStringLiteral("DATEI"), QStringLiteral("Änderungen je Zeile als JSON schreiben"))
        .flag(QStringLiteral("vorschau"), QStringLiteral("nur zeigen, was geändert würde"))
        .value(QStringLiteral("format"), QStringLiteral("FORMAT"), QStringLiteral("json (Vorgabe) oder csv"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Tabelle als PDF"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (nur gelesen)"))
        .note(QStringLiteral("Änderungsdatei: [{\"Zeile\": 0, \"Gesamt\": 360, \"Einh\": 2, \"LieferNr\": \"Lkw 2\", \"Preis\": 19.5, "
                             "\"Waehrung\": 0, \"PEinh\": 2}]"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int year = 0;
    QString error;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    // Empty items between commas are dropped, so --crop "," counts as missing.
    const QStringList crops = opt.get(QStringLiteral("crop")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (crops.isEmpty())
        return opt.fail(QStringLiteral("Bitte die Frucht mit --crop FRUCHT angeben."));
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    if (opt.isSet(QStringLiteral("vorschau")) && !opt.isSet(QStringLiteral("aenderungen")))
        return opt.fail(QStringLiteral("--vorschau gilt nur mit --aenderungen."));
    cli::LoadedFarm farm;
    if (const int rc = cli::loadFarm(opt, &farm); rc >= 0)
        return rc;
    if (const int rc = cli::requireYear(*farm.store, year); rc >= 0)
        return rc;
    TErnteabrechnungModel m(*farm.store);
    m.Execute({year}, crops);
    std::vector<SettlementChange> changes;
    // rc keeps a save failure so that output is still emitted, and that failure code wins over the
    // result of cli::emit.
    int rc = cli::ExitOk;
    if (opt.isSet(QStringLiteral("aenderungen"))) {
        QJsonDocument doc;
        // An unreadable change file is an argument error and an entry that cannot be applied is a
        // data error; both end the run before anything is saved.
        if (!cli::readJsonFile(opt.get(QStringLiteral("aenderungen")), &doc, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitArgs;
        }
        if (!applyChanges(m, doc, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        // Preview is taken after the changes are applied and before Save, so --vorschau shows
        // exactly what Save would write.
        changes = m.Preview();
        // Save is called with an empty argument, and only the Failed result counts as an error.
        if (!opt.isSet(QStringLiteral("vorschau")) && m.Save({}) == TErnteabrechnungModel::SaveResult::Failed) {
            cli::err(QStringLiteral("Die Änderungen konnten nicht gespeichert werden; keine Datei wurde verändert.\n"));
            rc = cli::ExitData;
        }
    }
    QJsonArray rows, ch;
    for (const auto& r : m.Zeilen()) {
        QJsonObject o;
        o[QStringLiteral("Index")] = r->Index;
        o[QStringLiteral("Datum")] = cli::isoDate(r->Datum);
        o[QStringLiteral("SchlagName")] = r->SchlagName;
        o[QStringLiteral("Teil")] = r->Teil;
        o[QStringLiteral("Flaeche")] = r->Flaeche;
        o[QStringLiteral("Teilflaeche")] = r->Teilflaeche;
        o[QStringLiteral("ErnteTyp")] = r->ErnteTyp;
        o[QStringLiteral("LieferNr")] = r->LieferNr;
        o[QStringLiteral("Menge")] = r->Menge;
        o[QStringLiteral("Preis")] = r->Preis;
        o[QStringLiteral("Waehrung")] = r->Waehrung;
        o[QStringLiteral("Einh")] = r->Einh;
        o[QStringLiteral("PEinh")] = r->PEinh;
        o[QStringLiteral("Geaendert")] = r->Geaendert;
        o[QStringLiteral("Frucht")] = r->Frucht;
        o[QStringLiteral("Gesamt")] = r->Gesamt();
        rows << o;
    }
    for (const SettlementChange& c : changes) {
        QJsonObject o;
        o[QStringLiteral("Zeile")] = c.Zeile;
        o[QStringLiteral("SchlagName")] = c.Schlag;
        o[QStringLiteral("Teil")] = c.Teil;
        o[QStringLiteral("Datum")] = cli::isoDate(c.Datum);
        o[QStringLiteral("Feld")] = c.Feld;
        o[QStringLiteral("Alt")] = c.Alt;
        o[QStringLiteral("Neu")] = c.Neu;
        ch << o;
    }
    QJsonObject json;
    json[QStringLiteral("Zeilen")] = rows;
    json[QStringLiteral("Aenderungen")] = ch;
    // cli::emit gets both the JSON and the table built from the model, with the model caption as
    // title.
    const int e = cli::emit(opt, args, json, ErnteabrechnungTable(m), m.Caption());
    return rc != cli::ExitOk ? rc : e;
}

kw::cli::CliRegistration reg("ernteabrechnung", "Ernteabrechnung einer Frucht (--data ORDNER --year JAHR --crop FRUCHT)", run);

} // namespace
