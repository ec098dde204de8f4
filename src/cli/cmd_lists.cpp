// krumenwart-cli lists --lists DIR [--format json|csv] [--pdf FILE]: the master data of a folder, loaded as
// the program loads it (previous-generation files are converted on the way), with every list and the users.
// --pdf prints the lists as the list windows print them; standard output then stays empty unless a format
// is asked for as well.

#include "cli/cli_command.h"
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
    const QString dir = kw::cli::optionValue(args, QStringLiteral("--lists"));
    const QString format = kw::cli::optionValue(args, QStringLiteral("--format"), QStringLiteral("json")).toLower();
    if (dir.isEmpty()) {
        kw::cli::err(QStringLiteral("Bitte den Ordner der Hilfslisten mit --lists ORDNER angeben.\n"));
        return 2;
    }
    if (format != QLatin1String("json") && format != QLatin1String("csv")) {
        kw::cli::err(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).\n").arg(format));
        return 2;
    }
    const QString pdf = kw::cli::optionValue(args, QStringLiteral("--pdf"));
    if (kw::cli::hasOption(args, QStringLiteral("--pdf")) && pdf.isEmpty()) {
        kw::cli::err(QStringLiteral("--pdf erwartet einen Dateinamen.\n"));
        return 2;
    }
    if (!QFileInfo(dir).isDir()) {
        kw::cli::err(QStringLiteral("Der Ordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(dir)));
        return 1;
    }
    kw::THilfslisten lists;
    const QStringList problems = lists.Load(dir);
    if (!pdf.isEmpty()) {
        QString error;
        if (!kw::cli::loadReportSettings(args, &error)) {
            kw::cli::err(error + QLatin1Char('\n'));
            return 2;
        }
        if (!kw::printTablesToPdf(kw::HilfslistenTables(lists), pdf, &error)) {
            kw::cli::err(error + QLatin1Char('\n'));
            return 1;
        }
    }
    if (pdf.isEmpty() || kw::cli::hasOption(args, QStringLiteral("--format"))) {
        if (format == QLatin1String("csv"))
            kw::cli::out(kw::HilfslistenToCsv(lists));
        else
            kw::cli::out(QString::fromUtf8(QJsonDocument(kw::HilfslistenToJson(lists)).toJson(QJsonDocument::Indented)));
    }
    for (const QString& p : problems)
        kw::cli::err(p + QLatin1Char('\n'));
    return problems.isEmpty() ? 0 : 1;
}

kw::cli::CliRegistration reg("lists", "Hilfslisten eines Ordners ausgeben (--lists ORDNER [--format json|csv] [--pdf DATEI [--settings KRUMWART.ini]])", runLists);

} // namespace
