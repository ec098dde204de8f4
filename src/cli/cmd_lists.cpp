// krumenwart-cli lists --lists DIR [--format json|csv] [--pdf FILE]: the master data of a folder, loaded as
// the program loads it (previous-generation files are converted on the way), with every list and the users.
// --pdf prints the lists as the list windows print them; standard output then stays empty unless a format
// is asked for as well.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/list_tables.h"
#include "cli/report_settings.h"
#include "core/lists/entry_fields.h"
#include "core/lists/hilfslisten.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

int runLists(const QStringList& args)
{
    kw::cli::Options opt(QStringLiteral("lists"),
                         QStringLiteral("Hilfslisten und Pflanzenschutz-Anwender eines Ordners ausgeben, mit --pdf als Ausdruck."));
    opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"), QStringLiteral("Ordner der Hilfslisten"))
        .value(QStringLiteral("format"), QStringLiteral("json|csv"), QStringLiteral("Ausgabeformat (Vorgabe json; csv mit Semikolon, UTF-8 mit BOM)"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Listen als PDF drucken"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungsdatei für Betriebszeilen und Schrift (nur gelesen)"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString dir = opt.get(QStringLiteral("lists"));
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json")).toLower();
    if (dir.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Ordner der Hilfslisten mit --lists ORDNER angeben."));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    const QString pdf = opt.get(QStringLiteral("pdf"));
    if (!QFileInfo(dir).isDir()) {
        kw::cli::err(QStringLiteral("Der Ordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(dir)));
        return 1;
    }
    kw::THilfslisten lists;
    const QStringList problems = lists.Load(dir);
    if (!pdf.isEmpty()) {
        QString error;
        if (!kw::cli::loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error)) {
            kw::cli::err(error + QLatin1Char('\n'));
            return 2;
        }
        if (!kw::printTablesToPdf(kw::HilfslistenTables(lists), pdf, &error)) {
            kw::cli::err(error + QLatin1Char('\n'));
            return 1;
        }
    }
    if (pdf.isEmpty() || opt.isSet(QStringLiteral("format"))) {
        if (format == QLatin1String("csv"))
            kw::cli::out(QChar(0xFEFF) + kw::HilfslistenToCsv(lists));
        else
            kw::cli::out(QString::fromUtf8(QJsonDocument(kw::HilfslistenToJson(lists)).toJson(QJsonDocument::Indented)));
    }
    for (const QString& p : problems)
        kw::cli::err(p + QLatin1Char('\n'));
    return problems.isEmpty() ? 0 : 1;
}

kw::cli::CliRegistration reg("lists", "Hilfslisten eines Ordners als JSON, CSV oder PDF ausgeben", runLists);

} // namespace
