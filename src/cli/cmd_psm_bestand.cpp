// krumenwart-cli psm-bestand: the plant protection product journal (receipts and stocktakes from
// "PSMEinkauf.dat", consumption from the operations of the last 365 days) and the current stock; with
// --zugang or --ist-bestand one receipt or stocktake is added and the file written.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/management_cli.h"
#include "core/lists/hilfslisten.h"
#include "core/management/psm_stock.h"
#include "core/store/multi_year_store.h"
#include "report/management_tables.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace kw;

// Options are checked and the optional entry is parsed before the farm is loaded, so a malformed
// call fails without reading data. After that, the receipts file is read, the journal is built,
// the entry is appended and saved if one was given, and the journal and stock are emitted.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("psm-bestand"), QStringLiteral("Pflanzenschutzmittel: Journal und Lagerbestand"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("lists"), QStringLiteral("ORDNER"), QStringLiteral("Hilfslisten (Preiseinheiten der Mittel als Bestandseinheit)"))
        .value(QStringLiteral("date"), QStringLiteral("DATUM"), QStringLiteral("Stichtag (Vorgabe heute); der Verbrauch zählt ab 365 Tage davor"))
        .value(QStringLiteral("zugang"), QStringLiteral("\"D;MITTEL;MENGE;EINH\""), QStringLiteral("einen Zugang eintragen und speichern"))
        .value(QStringLiteral("ist-bestand"), QStringLiteral("\"D;MITTEL;MENGE;EINH\""), QStringLiteral("einen gezählten Bestand eintragen und speichern"))
        .value(QStringLiteral("format"), QStringLiteral("FORMAT"), QStringLiteral("json (Vorgabe) oder csv"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Journal als PDF"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (nur gelesen)"))
        .note(QStringLiteral("EINH als Index der Einheitentabelle (1 = kg, 5 = l) oder als Name (kg, l)."));
    // A result of 0 or more ends the command with that code (help or a parse error); a negative
    // result means carry on.
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    // The format is checked here, before any data is opened, so a wrong --format costs no loading.
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    QString error;
    // Dates are handled as doubles from DateToDouble; --date replaces today, and a text
    // parseIsoDate rejects ends the run with its message.
    double today = DateToDouble(QDate::currentDate());
    if (opt.isSet(QStringLiteral("date")) && !cli::parseIsoDate(opt.get(QStringLiteral("date")), &today, &error))
        return opt.fail(error);
    // Only one entry can be added per run, and entry.ist picks which of the two options is read,
    // so both together are refused.
    if (opt.isSet(QStringLiteral("zugang")) && opt.isSet(QStringLiteral("ist-bestand")))
        return opt.fail(QStringLiteral("Entweder --zugang oder --ist-bestand angeben."));
    // Holds the parsed entry text; ist true marks a counted stock, false a receipt.
    struct Entry {
        double date = 0;
        QString mittel;
        double menge = 0;
        int einh = 0;
        bool ist = false;
    } entry;
    const bool adding = opt.isSet(QStringLiteral("zugang")) || opt.isSet(QStringLiteral("ist-bestand"));
    if (adding) {
        entry.ist = opt.isSet(QStringLiteral("ist-bestand"));
        // The entry is split on ';', so "2024-03-01;Mittel;2,5;kg" gives four parts: date,
        // product, quantity and unit.
        const QStringList parts = opt.get(entry.ist ? QStringLiteral("ist-bestand") : QStringLiteral("zugang")).split(QLatin1Char(';'));
        // Any number of parts other than four fails; the checks below run only while ok is still
        // true.
        bool ok = parts.size() == 4;
        if (ok)
            ok = cli::parseIsoDate(parts[0], &entry.date, &error);
        // parts.value gives an empty string when there is no second part, so a short entry leaves
        // the name empty and fails below instead of indexing out of range.
        entry.mittel = parts.value(1).trimmed();
        if (ok)
            entry.menge = parts[2].trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && !cli::parseUnit(parts[3], &entry.einh))
            ok = false;
        // The error text from parseIsoDate is not shown here; every failure gets this one format
        // message. The test is written as !(menge > 0) so that a NaN quantity is also refused.
        if (!ok || entry.mittel.isEmpty() || !(entry.menge > 0))
            return opt.fail(QStringLiteral("Eintrag als \"JJJJ-MM-TT;MITTEL;MENGE;EINH\" mit einer Menge über 0 angeben."));
    }
    cli::LoadedFarm farm;
    if (const int rc = cli::loadFarm(opt, &farm); rc >= 0)
        return rc;
    // The model works on the store that loadFarm filled and has to stay alive as long as farm.
    TPSMBestandModel m(*farm.store);
    if (opt.isSet(QStringLiteral("lists"))) {
        const QString lists = opt.get(QStringLiteral("lists"));
        // A missing lists folder is reported as a data error (ExitData), not as a usage error.
        if (!QFileInfo(lists).isDir()) {
            cli::err(QStringLiteral("Der Ordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(lists)));
            return cli::ExitData;
        }
        THilfslisten h;
        h.Load(lists);
        QMap<QString, int> units;
        // Only active products go into the map. The contains check keeps the first active entry
        // when a name occurs twice, so its price unit becomes the stock unit.
        for (int i = 0; i < h.Pflanzenschutz.Count(); ++i)
            if (h.Pflanzenschutz[i]->Aktiv() && !units.contains(h.Pflanzenschutz[i]->Name()))
                units.insert(h.Pflanzenschutz[i]->Name(), h.Pflanzenschutz[i]->PreisEinheit());
        m.setProductUnits(units);
    }
    // Consumption is counted over the 365 days before the cut-off date, up to that date.
    m.setPeriod(today - 365, today);
    // A run that only reports goes on after a read failure and still prints whatever journal can
    // be built.
    if (!m.LadeEinkauf()) {
        cli::err(m.LoadError() + QLatin1Char('\n'));
        // Nothing is added over a file whose receipts could not be read.
        if (adding)
            return cli::ExitData;
    }
    m.JournalAufbauen();
    // The entry is added after the journal is built and is saved straight away; a failed save
    // prints the error and ends the run before any output.
    if (adding) {
        m.AddEntry(entry.date, entry.mittel, entry.menge, entry.einh, entry.ist);
        if (!m.SpeichereEinkauf(&error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    QJsonArray journal, stock;
    for (const auto& e : m.Journal()) {
        QJsonObject o;
        o[QStringLiteral("Datum")] = cli::isoDate(e->Datum());
        o[QStringLiteral("Mittel")] = e->Mittel();
        o[QStringLiteral("Zugang")] = e->Zugang();
        o[QStringLiteral("ZugangEinh")] = e->ZugangEinh();
        o[QStringLiteral("Abgang")] = e->Abgang();
        o[QStringLiteral("AbgangEinh")] = e->AbgangEinh();
        o[QStringLiteral("PEinh")] = e->PEinh();
        o[QStringLiteral("Dichte")] = e->Dichte();
        o[QStringLiteral("Bestand")] = e->Bestand();
        o[QStringLiteral("BestandEinh")] = e->BestandEinh();
        o[QStringLiteral("IstBestand")] = e->IstBestand();
        o[QStringLiteral("Verbrauch")] = e->IsVerbrauch();
        // Arbeiten is read only for consumption lines; every other line reports 0 operations.
        o[QStringLiteral("Arbeiten")] = e->IsVerbrauch() ? e->Arbeiten->Count() : 0;
        journal << o;
    }
    for (const PsmStockRow& r : m.Lagerbestand()) {
        QJsonObject o;
        o[QStringLiteral("Mittel")] = r.Mittel;
        o[QStringLiteral("Bestand")] = r.Bestand;
        o[QStringLiteral("BestandEinh")] = r.BestandEinh;
        stock << o;
    }
    QJsonObject json;
    json[QStringLiteral("Journal")] = journal;
    json[QStringLiteral("Lagerbestand")] = stock;
    // emit gets both the JSON and the journal table with its title, so it can write whichever form
    // the options ask for.
    const int rc = cli::emit(opt, args, json, PsmJournalTable(m), QStringLiteral("Pflanzenschutz Mittelverwaltung"));
    // A damaged file turns even a successful output into ExitData.
    return m.FileDamaged() ? cli::ExitData : rc;
}

// Registers run under the name "psm-bestand" with its usage line.
kw::cli::CliRegistration reg("psm-bestand", "Pflanzenschutzmittel-Journal und Lagerbestand (--data ORDNER [--zugang|--ist-bestand EINTRAG])", run);

} // namespace
