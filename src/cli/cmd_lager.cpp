// krumenwart-cli lager: the harvest stores of one crop and year with their documentation and the harvest
// lines that went into them; --speichern writes the storage file of the year (every store of every crop).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/management_cli.h"
#include "core/management/harvest_store.h"
#include "core/store/multi_year_store.h"
#include "report/management_tables.h"

namespace {

using namespace kw;

// Converts one store and its harvest entries to JSON. Dates become ISO text through isoDate, and
// the total amount with its unit comes from LagerGesamtmenge over the entries.
QJsonObject storeJson(const LagerStore& s)
{
    const tLagerRecord& r = s.rec;
    QJsonObject o;
    o[QStringLiteral("Jahr")] = r.Jahr();
    o[QStringLiteral("Frucht")] = r.Frucht();
    o[QStringLiteral("Lager")] = r.Lager();
    o[QStringLiteral("Vorher")] = r.Vorher();
    o[QStringLiteral("ReinigungDatum")] = cli::isoDate(r.ReinigungDatum());
    o[QStringLiteral("Reinigung")] = r.Reinigung();
    o[QStringLiteral("Trocknung")] = r.Trocknung();
    QJsonArray bel, ueb, entries;
    // There are five fixed slots each for ventilation and monitoring. All five are written per
    // store, filled or not, so both arrays always have five elements.
    for (int k = 0; k < 5; ++k) {
        const LagerBelueftung b = r.Belueftung(k);
        QJsonObject bo;
        bo[QStringLiteral("Datum")] = cli::isoDate(b.Datum);
        bo[QStringLiteral("Massnahme")] = b.Massnahme;
        bo[QStringLiteral("Menge")] = b.Menge;
        bo[QStringLiteral("Einh")] = b.Einh;
        bo[QStringLiteral("Vermerk")] = b.Vermerk;
        bel << bo;
        const LagerUeberwachung u = r.Ueberwachung(k);
        QJsonObject uo;
        uo[QStringLiteral("Datum")] = cli::isoDate(u.Datum);
        uo[QStringLiteral("Temperatur")] = u.Temperatur;
        uo[QStringLiteral("Bemerkung")] = u.Bemerkung;
        uo[QStringLiteral("Pruefer")] = u.Pruefer;
        ueb << uo;
    }
    o[QStringLiteral("Belueftung")] = bel;
    o[QStringLiteral("Ueberwachung")] = ueb;
    o[QStringLiteral("Vermerk")] = r.Vermerk();
    for (const LagerEintrag& e : s.Eintraege) {
        QJsonObject eo;
        eo[QStringLiteral("SchlagName")] = e.SchlagName;
        eo[QStringLiteral("Lager")] = e.Lager;
        eo[QStringLiteral("Einlagerung")] = cli::isoDate(e.Einlagerung);
        eo[QStringLiteral("Frucht")] = e.Frucht;
        eo[QStringLiteral("Sorte")] = e.Sorte;
        eo[QStringLiteral("Menge")] = e.Menge;
        eo[QStringLiteral("Einh")] = e.Einh;
        eo[QStringLiteral("Feuchte")] = e.Feuchte;
        eo[QStringLiteral("Transport")] = e.Transport;
        entries << eo;
    }
    o[QStringLiteral("Eintraege")] = entries;
    double menge = 0;
    int einh = 0;
    // LagerGesamtmenge fills both the amount and the unit code through the pointers. Both start at
    // zero in case it sets nothing.
    LagerGesamtmenge(s.Eintraege, &menge, &einh);
    o[QStringLiteral("Gesamtmenge")] = menge;
    o[QStringLiteral("GesamtEinh")] = einh;
    return o;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("lager"), QStringLiteral("Erntelagerung: Lager einer Frucht mit Einlagerungen und Dokumentation"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"))
        .value(QStringLiteral("crop"), QStringLiteral("FRUCHT"), QStringLiteral("Frucht"))
        .flag(QStringLiteral("speichern"), QStringLiteral("die Lagerdatei des Jahres schreiben"))
        .value(QStringLiteral("format"), QStringLiteral("FORMAT"), QStringLiteral("json (Vorgabe) oder csv"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Lagerdokumentation als PDF"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (nur gelesen)"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int year = 0;
    QString error;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    const QString crop = opt.get(QStringLiteral("crop"));
    if (crop.isEmpty())
        return opt.fail(QStringLiteral("Bitte die Frucht mit --crop FRUCHT angeben."));
    // The format compare is case-sensitive, so "JSON" is rejected.
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    cli::LoadedFarm farm;
    if (const int rc = cli::loadFarm(opt, &farm); rc >= 0)
        return rc;
    // The model works on the loaded farm store. SetData must come before Execute, which builds the
    // store list that CropStores returns.
    TErntelagerungModel m(*farm.store);
    m.SetData(year, crop);
    if (!m.Execute()) {
        // Error text takes priority. If Execute failed without one, the info text explains why.
        cli::err((m.Error().isEmpty() ? m.Info() : m.Error()) + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // Saving happens only after a successful Execute and before any output. A failed write stops
    // the command without printing the listing.
    if (opt.isSet(QStringLiteral("speichern")) && !m.Abspeichern(&error)) {
        cli::err(error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    QJsonArray stores;
    // The JSON lists every entry of CropStores, including the first one that the printout leaves
    // out.
    for (const LagerStore* s : m.CropStores())
        stores << storeJson(*s);
    QJsonObject json;
    json[QStringLiteral("Lager")] = stores;
    // CSV is the entries grid of "<alle>"; the printout documents every store of the crop.
    if (opt.get(QStringLiteral("pdf")).isEmpty())
        return cli::emit(opt, args, json, LagerEintraegeTable(*m.CropStores().front()), QStringLiteral("Erntelagerung"));
    // The printout takes headers and layout from the table of the second store entry. Rows and sum
    // rows of each following store are then appended to it.
    TableData report = LagerReportTable(*m.CropStores()[1]);
    for (std::size_t i = 2; i < m.CropStores().size(); ++i) {
        const TableData more = LagerReportTable(*m.CropStores()[i]);
        report.rows += more.rows;
        report.sumRows += more.sumRows;
    }
    return cli::emit(opt, args, json, report, QStringLiteral("Erntelagerung"));
}

kw::cli::CliRegistration reg("lager", "Erntelagerung einer Frucht (--data ORDNER --year JAHR --crop FRUCHT [--speichern])", run);

} // namespace
