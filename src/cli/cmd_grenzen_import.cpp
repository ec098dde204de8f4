// krumenwart-cli grenzen-import: reads the field boundaries of a file of the area application, matches each
// polygon to a field of the year as the import dialog does and writes them (or only shows them with
// --vorschau).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "core/geo/boundary_import.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

using namespace kw;

// Turns one import row into JSON. It copies the file attributes as key/value pairs and rounds the
// area to 4 decimals, so 1.234567 ha becomes 1.2346.
QJsonObject rowJson(const ImportRow& r)
{
    QJsonObject attrs;
    for (const auto& a : r.attributes)
        attrs.insert(a.first, a.second);
    QJsonObject o{{QStringLiteral("Zeile"), r.zeile},
                  {QStringLiteral("Attribute"), attrs},
                  {QStringLiteral("FlaecheHa"), std::round(r.flaecheHa * 1e4) / 1e4},
                  {QStringLiteral("Repariert"), r.repaired},
                  {QStringLiteral("Zuordnung"), zuordnungText(r.zuordnung)}};
    // A matched row carries its field number, part and trimmed name. An unmatched row gets
    // "Schlag": null.
    if (r.matched())
        o.insert(QStringLiteral("Schlag"), QJsonObject{{QStringLiteral("SchlagNr"), r.schlagNr},
                                                       {QStringLiteral("Teil"), r.teil},
                                                       {QStringLiteral("Name"), r.schlagName.trimmed()}});
    else
        o.insert(QStringLiteral("Schlag"), QJsonValue());
    const double d = r.abweichungProzent();
    // The deviation is rounded to 2 decimals, so 3.14159 becomes 3.14. NaN or infinity, which JSON
    // cannot hold, becomes null.
    o.insert(QStringLiteral("AbweichungProzent"), std::isfinite(d) ? QJsonValue(std::round(d * 100) / 100) : QJsonValue());
    return o;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("grenzen-import"),
                     QStringLiteral("Schlaggrenzen aus einer Datei des Flächenantrags übernehmen (Shapefile, auch als Zip, "
                                    "GeoPackage, GeoJSON, GML, KML)."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr, dessen Schlägen die Grenzen zugeordnet werden"));
    opt.value(QStringLiteral("datei"), QStringLiteral("DATEI"), QStringLiteral("die Geodatendatei"));
    opt.value(QStringLiteral("layer"), QStringLiteral("EBENE"), QStringLiteral("Ebene der Datei (Standard: die erste)"));
    opt.value(QStringLiteral("epsg"), QStringLiteral("N"),
              QStringLiteral("Koordinatensystem, wenn die Datei keines nennt: 25832, 25833 oder 4326"));
    opt.value(QStringLiteral("nr"), QStringLiteral("ATTR"), QStringLiteral("Attribut mit der Schlagnummer (Standard: SCHLAGNR, SCHLAG_NR, NR)"));
    opt.value(QStringLiteral("flik"), QStringLiteral("ATTR"), QStringLiteral("Attribut mit dem FLIK (Standard: FLIK, FB_FLIK, FEATUREID)"));
    opt.value(QStringLiteral("name"), QStringLiteral("ATTR"), QStringLiteral("Attribut mit dem Namen (Standard: NAME, BEZEICHNUNG)"));
    opt.value(QStringLiteral("zuordnung"), QStringLiteral("ZEILE=NR/TEIL"),
              QStringLiteral("Zeile von Hand einem Schlag zuordnen (ZEILE=keine: keinem)"), true);
    opt.flag(QStringLiteral("flaeche-uebernehmen"), QStringLiteral("die Polygonfläche als Schlagfläche übernehmen"));
    opt.flag(QStringLiteral("vorschau"), QStringLiteral("nur die Zuordnung zeigen, nichts schreiben"));
    opt.note(QStringLiteral("Zuordnung: FLIK und Schlagnummer (Nummer der Schlagliste), sonst Nummer, sonst Name."));
    opt.note(QStringLiteral("Ausgabe: JSON {\"Zeilen\":[{\"Zeile\",\"Attribute\",\"FlaecheHa\",\"Schlag\",\"Zuordnung\","
                            "\"AbweichungProzent\",\"Repariert\"}],\"Uebernommen\":N}"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // Only presence is checked here; an empty --datei passes this test and is left to
    // readImportFile.
    for (const char* need : {"year", "datei"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    QString error;
    int year = 0;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    int epsg = 0;
    // --epsg must be a positive integer. Whether it is one of the listed systems is not checked
    // here.
    if (opt.isSet(QStringLiteral("epsg"))) {
        bool ok = false;
        epsg = opt.get(QStringLiteral("epsg")).toInt(&ok);
        if (!ok || epsg <= 0)
            return opt.fail(QStringLiteral("--epsg erwartet eine EPSG-Nummer wie 25832, 25833 oder 4326"));
    }
    // One manual assignment. zeile is 1-based, and key holds the NR/TEIL text.
    struct Manual {
        int zeile;
        QString key; // empty: no field
    };
    std::vector<Manual> manual;
    // --zuordnung may be given several times. "3=12/0" gives row 3 and key "12/0"; "5=keine" in
    // any case gives row 5 with an empty key. A missing '=', a non-numeric row or a row below 1 is
    // rejected. The key's syntax is checked now, but it is resolved against the year only after
    // the year is loaded.
    for (const QString& z : opt.getAll(QStringLiteral("zuordnung"))) {
        const int eq = z.indexOf(QLatin1Char('='));
        bool ok = false;
        const int zeile = z.left(eq).trimmed().toInt(&ok);
        if (eq < 0 || !ok || zeile < 1)
            return opt.fail(QStringLiteral("Ungültige Angabe bei --zuordnung: %1 (erwartet ZEILE=NR/TEIL)").arg(z));
        QString key = z.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("keine"), Qt::CaseInsensitive) == 0) {
            key.clear();
        } else {
            cli::FieldKey k;
            if (!cli::parseFieldKey(key, &k, &error))
                return opt.fail(error);
        }
        manual.push_back({zeile, key});
    }

    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    if (const int rc = cli::openYear(opt, opt.get(QStringLiteral("data")), store, year, &jahr); rc >= 0)
        return rc;
    // An empty layer and an epsg of 0 are passed through when the options are absent. A file that
    // names no coordinate system asks for one, which is reported as an argument error with a hint.
    ImportSource src = readImportFile(opt.get(QStringLiteral("datei")), opt.get(QStringLiteral("layer")), epsg);
    if (src.needsEpsg)
        return opt.fail(src.error + QStringLiteral(" (--epsg 25832, 25833 oder 4326)"));
    if (!src.error.isEmpty()) {
        cli::err(src.error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // Starts from the proposed attribute columns. Each of --nr, --flik and --name that is given
    // replaces its column by the file's own spelling of a case-insensitive match. If several names
    // match, the last one wins; if none matches, the command fails and lists the available names.
    AttributeChoice attrs = proposeAttributes(src.attributeNames);
    for (const auto& [option, target] : {std::pair{"nr", &attrs.nr}, std::pair{"flik", &attrs.flik}, std::pair{"name", &attrs.name}}) {
        const QString o = QString::fromLatin1(option);
        if (!opt.isSet(o))
            continue;
        const QString wanted = opt.get(o);
        *target = QString();
        for (const QString& n : src.attributeNames)
            if (n.compare(wanted, Qt::CaseInsensitive) == 0)
                *target = n;
        if (target->isEmpty())
            return opt.fail(QStringLiteral("Das Attribut \u201E%1\u201C (--%2) gibt es in der Ebene nicht. Vorhanden: %3")
                                .arg(wanted, o, src.attributeNames.join(QStringLiteral(", "))));
    }
    // Automatic matching runs first. The manual assignments are then applied in the order given.
    matchRows(src.rows, attrs, *jahr);
    for (const Manual& m : manual) {
        // The row number is 1-based and must not exceed the number of rows; rows[m.zeile - 1] is
        // the row meant.
        if (m.zeile > src.rows.size())
            return opt.fail(QStringLiteral("--zuordnung: Zeile %1 gibt es nicht (die Datei hat %2 Flächen)").arg(m.zeile).arg(src.rows.size()));
        // nr -1 with teil 0 stays for a "keine" key and is passed to assignRow as the assignment
        // to no field.
        int nr = -1, teil = 0;
        if (!m.key.isEmpty())
            if (const int rc = cli::resolveField(opt, *jahr, m.key, &nr, &teil); rc >= 0)
                return rc;
        if (!assignRow(src.rows[m.zeile - 1], *jahr, nr, teil, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    const bool adopt = opt.isSet(QStringLiteral("flaeche-uebernehmen"));
    // Set on every row. Rows without a field never adopt the polygon area, even with
    // --flaeche-uebernehmen.
    for (ImportRow& r : src.rows)
        r.flaecheUebernehmen = adopt && r.matched();

    int uebernommen = 0;
    // With --vorschau nothing is written and Uebernommen stays 0. Otherwise the import receives
    // only the file name, without its directory.
    if (!opt.isSet(QStringLiteral("vorschau"))) {
        const ImportResult res = applyImport(store, year, src.rows, QFileInfo(src.file).fileName());
        if (!res.error.isEmpty()) {
            cli::err(res.error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        uebernommen = res.uebernommen;
    }
    // Rows are reported after any write, including the automatic and manual matches and the adopt
    // flag.
    QJsonArray rows;
    for (const ImportRow& r : src.rows)
        rows.append(rowJson(r));
    const QJsonObject o{{QStringLiteral("Ebene"), src.layer},
                        {QStringLiteral("Koordinatensystem"), src.crsName},
                        {QStringLiteral("Zeilen"), rows},
                        {QStringLiteral("Uebernommen"), uebernommen}};
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

cli::CliRegistration reg("grenzen-import",
                         "Schlaggrenzen übernehmen (--data ORDNER --year JAHR --datei DATEI [--layer L] [--epsg N] "
                         "[--zuordnung ZEILE=NR/TEIL]... [--flaeche-uebernehmen] [--vorschau])",
                         run);

} // namespace
