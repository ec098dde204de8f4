// krumenwart-cli hoftor: the farm nutrient balance of one period (1.1. to 31.12. or 1.7. to 30.6.), as
// the window "Düngebilanz" computes it; optionally from or into the period's saved balance file.

#include "cli/balance_cli.h"
#include "cli/cli_command.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/farm_balance.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "report/balance_tables.h"

#include <QDir>

namespace {

using namespace kw;

// N, P2O5 and K2O of one totals record as a JSON object.
QJsonObject totals(const DVTotals& t)
{
    return QJsonObject{{QStringLiteral("N"), t.N}, {QStringLiteral("P2O5"), t.P2O5}, {QStringLiteral("K2O"), t.K2O}};
}

// One list entry of the balance. The unit is given by its short name, and the three enum-like
// fields are written as integers.
QJsonObject lineJson(const DVDat& e)
{
    return QJsonObject{{QStringLiteral("Name"), e.Name()},          {QStringLiteral("Menge"), e.Menge()},
                       {QStringLiteral("Einh"), unitShortName(e.Einh())}, {QStringLiteral("Dichte"), e.Dichte()},
                       {QStringLiteral("N"), e.N()},                {QStringLiteral("P2O5"), e.P2O5()},
                       {QStringLiteral("K2O"), e.K2O()},            {QStringLiteral("Zuordnung"), e.Zuordnung()},
                       {QStringLiteral("Ernteteil"), int(e.ErnteTeil())}, {QStringLiteral("Anfang"), int(e.Anfang())},
                       {QStringLiteral("Tiere"), int(e.Tiere())}};
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("hoftor"), QStringLiteral("Betriebsbilanz (Düngebilanz) eines Bilanzzeitraums"));
    cli::addBalanceOptions(opt, true);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Jahr des Bilanzbeginns"));
    opt.value(QStringLiteral("start"), QStringLiteral("1|7"), QStringLiteral("Beginn am 1.1. (Vorgabe) oder am 1.7."));
    opt.value(QStringLiteral("area"), QStringLiteral("HA"), QStringLiteral("genutzte LF in ha statt der ermittelten"));
    opt.flag(QStringLiteral("saved"), QStringLiteral("zuerst die gespeicherte Bilanz des Zeitraums lesen, dann berechnen"));
    opt.flag(QStringLiteral("saved-only"), QStringLiteral("nur die gespeicherte Bilanz lesen (Einlesen)"));
    opt.flag(QStringLiteral("save"), QStringLiteral("die Bilanz in die Datei des Zeitraums schreiben"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int year = 0;
    QString error;
    // --year is required; it is the year in which the balance period begins.
    if (!opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("Bitte --year JAHR angeben."));
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    // --start defaults to "1" and becomes StartMonat below, so only 1 or 7 is accepted.
    const QString start = opt.get(QStringLiteral("start"), QStringLiteral("1"));
    if (start != QLatin1String("1") && start != QLatin1String("7"))
        return opt.fail(QStringLiteral("--start erwartet 1 oder 7"));
    if (opt.isSet(QStringLiteral("saved")) && opt.isSet(QStringLiteral("saved-only")))
        return opt.fail(QStringLiteral("--saved und --saved-only schließen sich aus"));
    std::optional<double> area;
    if (opt.isSet(QStringLiteral("area"))) {
        bool ok = false;
        // A decimal comma is accepted, so "12,5" gives 12.5. The check !(a >= 0) rejects negative
        // values as well as NaN.
        const double a = opt.get(QStringLiteral("area")).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !(a >= 0))
            return opt.fail(QStringLiteral("Ungültige Fläche: %1").arg(opt.get(QStringLiteral("area"))));
        area = a;
    }
    THilfslisten lists;
    // Constructed with a null callback pointer.
    tGesamt_Schlagdaten store(nullptr);
    if (const int rc = cli::loadBalanceData(opt, store, &lists); rc >= 0)
        return rc;
    const QString dataDir = opt.get(QStringLiteral("data"));

    TDVBilanz b;
    b.Jahr = year;
    b.StartMonat = start.toInt();
    b.Datum = DateToDouble(today());
    BalanceMessages messages;
    // Every problem from reading the saved file becomes an error message. With --saved a failed
    // read still goes on to computing; with --saved-only it prints the messages and ends with
    // ExitData.
    if (opt.isSet(QStringLiteral("saved")) || opt.isSet(QStringLiteral("saved-only"))) {
        QStringList problems;
        const bool read = b.Einlesen(dataDir, &problems);
        for (const QString& p : problems)
            messages.push_back({MessageKind::Error, p});
        if (!read && opt.isSet(QStringLiteral("saved-only"))) {
            cli::printMessages(messages);
            return cli::ExitData;
        }
    }
    // --saved-only skips computing, so the values that were read stay as they are.
    if (!opt.isSet(QStringLiteral("saved-only")))
        b.Berechnen(store, lists.Fruechte, &messages);
    // The area given on the command line replaces the one that was computed or read.
    if (area)
        b.Flaeche = *area;
    cli::printMessages(messages);

    QString file;
    if (opt.isSet(QStringLiteral("save"))) {
        if (!b.Speichern(dataDir, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    // "Datei" is filled whenever the period's file exists, even without --save.
    if (DVBilanzExists(dataDir, b.StartMonat, b.Jahr))
        file = QDir::toNativeSeparators(QDir(dataDir).absoluteFilePath(b.Dateiname()));

    QJsonObject json;
    json.insert(QStringLiteral("Bilanzzeitraum"),
                QJsonObject{{QStringLiteral("von"), b.PeriodeVonText()}, {QStringLiteral("bis"), b.PeriodeBisText()}});
    json.insert(QStringLiteral("genutzte LF"), b.Flaeche);
    QJsonArray rows;
    for (int i = 0; i < kDVRowCount; ++i) {
        const DVTotals& z = b.Zeilen[std::size_t(i)];
        // The rows rStallLager, rAusbringung and rNBindung carry only N; their P2O5 and K2O are
        // written as null.
        const bool nOnly = i == rStallLager || i == rAusbringung || i == rNBindung;
        rows.append(QJsonObject{{QStringLiteral("Zeile"), DVRowCaption(i)},
                                {QStringLiteral("N"), z.N},
                                {QStringLiteral("P2O5"), nOnly ? QJsonValue() : QJsonValue(z.P2O5)},
                                {QStringLiteral("K2O"), nOnly ? QJsonValue() : QJsonValue(z.K2O)}});
    }
    json.insert(QStringLiteral("Zeilen"), rows);
    json.insert(QStringLiteral("Überhang/Defizit Betrieb"), totals(b.Saldo));
    const auto perHa = b.SaldoJeHa();
    // When SaldoJeHa yields no value, "je ha" is null.
    json.insert(QStringLiteral("je ha"), perHa ? QJsonValue(totals(*perHa)) : QJsonValue());
    json.insert(QStringLiteral("aus organischem Dünger"), cli::jsonNumber(b.AusOrganischemDuenger()));
    QJsonArray listen;
    // One array of entries for each of the kDVListCount lists, in index order.
    for (int k = 0; k < kDVListCount; ++k) {
        QJsonArray l;
        for (const DVDat& e : b.Listen[std::size_t(k)])
            l.append(lineJson(e));
        listen.append(l);
    }
    json.insert(QStringLiteral("Listen"), listen);
    json.insert(QStringLiteral("Datei"), file.isEmpty() ? QJsonValue() : QJsonValue(file));
    json.insert(QStringLiteral("Meldungen"), cli::jsonMessages(messages));
    return cli::finish(opt, args, json, FarmBalanceTables(b));
}

cli::CliRegistration reg("hoftor", "Betriebsbilanz eines Zeitraums (--data ORDNER --year JAHR [--start 1|7] [--save])", run);

} // namespace
