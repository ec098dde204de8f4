// krumenwart-cli karte: the farm map of a year as a PNG picture or as the printout (PDF).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/report_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/field_map.h"
#include "report/report_output.h"

#include <QImageWriter>
#include <QSaveFile>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("karte"), QStringLiteral("Schlagkarte eines Erntejahres als Bild (PNG) oder Ausdruck (PDF)."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("thema"), QStringLiteral("frucht|bedarf|db"),
              QStringLiteral("Füllung: Frucht, N-Bedarf (gespeicherter Düngebedarf) oder Deckungsbeitrag I je ha (Standard frucht)"));
    opt.value(QStringLiteral("png"), QStringLiteral("DATEI"), QStringLiteral("die Karte als PNG-Bild schreiben (ersetzt die JSON-Ausgabe; karte schreibt sonst nichts)"));
    opt.value(QStringLiteral("size"), QStringLiteral("BxH"), QStringLiteral("Bildgröße in Pixeln (Standard 1600x1000)"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("den Ausdruck (A4 quer, mit Legende) als PDF schreiben (ersetzt die JSON-Ausgabe)"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (Betriebskopf) aus dieser Datei"));
    opt.note(QStringLiteral("Genau eine der Angaben --png oder --pdf ist nötig."));
    // A non-negative result from parse means the command ends here with that code, for help or a
    // bad option; a negative one means go on, and every later rc check in this function uses the
    // same rule.
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    for (const char* need : {"year"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    const bool png = opt.isSet(QStringLiteral("png")), pdf = opt.isSet(QStringLiteral("pdf"));
    // Both flags set or neither set give the same boolean on each side, so one comparison rejects
    // both cases.
    if (png == pdf)
        return opt.fail(QStringLiteral("Genau eine der Angaben --png oder --pdf ist nötig"));
    if (pdf && opt.isSet(QStringLiteral("size")))
        return opt.fail(QStringLiteral("--size gilt nur mit --png"));
    // The path comes from whichever of the two flags was given.
    const QString out = opt.get(png ? QStringLiteral("png") : QStringLiteral("pdf"));
    if (out.isEmpty())
        return opt.fail(QStringLiteral("--%1 erwartet einen Dateinamen").arg(png ? QStringLiteral("png") : QStringLiteral("pdf")));
    QString error;
    int year = 0;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    MapTheme theme = MapTheme::Frucht;
    if (opt.isSet(QStringLiteral("thema")) && !parseMapTheme(opt.get(QStringLiteral("thema")), &theme))
        return opt.fail(QStringLiteral("--thema erwartet frucht, bedarf oder db"));
    QSize size(1600, 1000);
    if (opt.isSet(QStringLiteral("size"))) {
        // The text is lowercased first, so "1600X1000" is accepted too. "1600x1000x2" splits into
        // three parts and leaves okW false.
        const QStringList wh = opt.get(QStringLiteral("size")).toLower().split(QLatin1Char('x'));
        bool okW = false, okH = false;
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
        // The checks are, for example: "800x600" passes, "50x600" fails the lower bound, and
        // "abcx600" fails because toInt clears okW.
        if (!okW || !okH || size.width() < 100 || size.height() < 100 || size.width() > 10000 || size.height() > 10000)
            return opt.fail(QStringLiteral("--size erwartet BREITExHÖHE in Pixeln, je 100 bis 10000, z. B. 1600x1000"));
    }
    // The file given with --settings is loaded before the data, and a failure here counts as an
    // argument error rather than a data error.
    if (!cli::loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error)) {
        cli::err(error + QLatin1Char('\n'));
        return cli::ExitArgs;
    }
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    // openYear opens the data folder and the year, and fills jahr. It follows the same rc
    // convention as parse.
    if (const int rc = cli::openYear(opt, opt.get(QStringLiteral("data")), store, year, &jahr); rc >= 0)
        return rc;
    const FieldMap map = loadFieldMap(store, year);
    if (!map.error.isEmpty()) {
        cli::err(map.error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // A year without stored field boundaries has nothing to draw, so this is treated as a data
    // error instead of writing an empty picture.
    if (map.projected.fields.isEmpty()) {
        cli::err(QStringLiteral("Für das Erntejahr %1 sind keine Schlaggrenzen gespeichert.\n").arg(year));
        return cli::ExitData;
    }
    // A failed N-demand calculation is only a warning, and only when the map is filled by demand.
    // The map is still written.
    if (!map.values.bedarfError.isEmpty() && theme == MapTheme::Bedarf)
        cli::err(map.values.bedarfError + QLatin1Char('\n'));
    if (pdf) {
        if (!writeReportPdf(mapReport(map, theme, true), out, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        return cli::ExitOk;
    }
    // Only the PNG path uses the parsed size. The PDF page layout ignores it, which is why --size
    // with --pdf was rejected above.
    const QImage img = renderMapImage(map, theme, true, size);
    QSaveFile f(out);
    // QSaveFile writes to a temporary file and replaces the target only on commit. If open or save
    // fails, commit is skipped and the old file stays untouched.
    if (!f.open(QIODevice::WriteOnly) || !img.save(&f, "PNG") || !f.commit()) {
        cli::err(QStringLiteral("Das Bild %1 kann nicht geschrieben werden.\n").arg(out));
        return cli::ExitData;
    }
    return cli::ExitOk;
}

// The static registration object makes the command known under its name with this usage line when
// the program starts.
cli::CliRegistration reg("karte",
                         "Schlagkarte (--data ORDNER --year JAHR [--thema frucht|bedarf|db] (--png DATEI [--size BxH] | --pdf DATEI))",
                         run);

} // namespace
