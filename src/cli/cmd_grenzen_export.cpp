// krumenwart-cli grenzen-export: the year's field boundaries with the fields' attributes as GeoJSON, a
// zipped Shapefile or KML.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "core/geo/boundary_export.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("grenzen-export"),
                     QStringLiteral("Schlaggrenzen eines Erntejahres mit Nummer, Teil, Name, Frucht, Sorte, Fläche und FLIK ausgeben."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("format"), QStringLiteral("geojson|shp|kml"),
              QStringLiteral("geojson (WGS 84), shp (Shapefile als Zip, UTM, .prj und .cpg UTF-8) oder kml"));
    opt.value(QStringLiteral("out"), QStringLiteral("DATEI"), QStringLiteral("die zu schreibende Datei"));
    opt.note(QStringLiteral("Ausgabe auf stdout: JSON {\"Datei\",\"Format\",\"Anzahl\"}."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // --year, --format and --out must be present and not empty. --data is not checked here and is
    // passed on as it is.
    for (const char* need : {"year", "format", "out"})
        if (!opt.isSet(QString::fromLatin1(need)) || opt.get(QString::fromLatin1(need)).isEmpty())
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    QString error;
    int year = 0;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    ExportFormat format;
    // The format text is parsed into ExportFormat. Anything other than geojson, shp or kml is
    // rejected as an argument error.
    if (!parseExportFormat(opt.get(QStringLiteral("format")), &format))
        return opt.fail(QStringLiteral("--format erwartet geojson, shp oder kml"));
    const QString data = opt.get(QStringLiteral("data"));
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    // A non-negative rc from openYear is a failure to open the year and becomes the exit code.
    if (const int rc = cli::openYear(opt, data, store, year, &jahr); rc >= 0)
        return rc;
    int count = 0;
    // Writes the output file and reports through count how many boundaries were written. On
    // failure the error text goes to stderr and the command ends with ExitData.
    if (!exportBoundaries(data, *jahr, format, opt.get(QStringLiteral("out")), &count, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // Echoes the output path, the format as lower case (so "SHP" is reported as "shp") and the
    // count.
    const QJsonObject o{{QStringLiteral("Datei"), opt.get(QStringLiteral("out"))},
                        {QStringLiteral("Format"), opt.get(QStringLiteral("format")).toLower()},
                        {QStringLiteral("Anzahl"), count}};
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

cli::CliRegistration reg("grenzen-export",
                         "Schlaggrenzen ausgeben (--data ORDNER --year JAHR --format geojson|shp|kml --out DATEI)", run);

} // namespace
