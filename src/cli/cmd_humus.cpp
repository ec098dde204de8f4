// krumenwart-cli humus: the humus balance of the farm from 1 July of the first to 30 June of the last
// year, as the window "Humusbilanz" shows it.

#include "cli/balance_cli.h"
#include "cli/cli_command.h"
#include "core/fertiliser/humus_balance.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "report/balance_tables.h"

namespace {

using namespace kw;

// Shared by the supply and crop-residue lines. Only the key of the name differs, and it is given
// by nameKey.
QJsonArray supplyLines(const std::vector<toHumus>& lines, const QString& nameKey)
{
    QJsonArray a;
    for (const toHumus& l : lines)
        a.append(QJsonObject{{nameKey, l.Name}, {QStringLiteral("dt"), l.Menge}, {QStringLiteral("kg/dt"), l.CJeDt},
                             {QStringLiteral("kg"), l.CSumme}});
    return a;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("humus"), QStringLiteral("Humusbilanz des Betriebes (1.7. bis 30.6.)"));
    cli::addBalanceOptions(opt, true);
    opt.value(QStringLiteral("years"), QStringLiteral("VON-BIS"),
              QStringLiteral("Auswertungszeitraum vom 1.7. des ersten bis 30.6. des letzten Jahres, z. B. 2020-2023"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("years")))
        return opt.fail(QStringLiteral("Bitte --years VON-BIS angeben."));
    int von = 0, bis = 0;
    // "2020-2023" gives von 2020 and bis 2023; the period runs from 1 July 2020 to 30 June 2023.
    if (const int rc = cli::parseYearRange(opt, opt.get(QStringLiteral("years")), &von, &bis); rc >= 0)
        return rc;
    THilfslisten lists;
    tGesamt_Schlagdaten store(nullptr);
    if (const int rc = cli::loadBalanceData(opt, store, &lists); rc >= 0)
        return rc;
    const HumusBalanceResult r = ComputeHumusBalance(store, lists.Fruechte, lists.Duenger, von, bis);
    // Messages are printed before the rejection check, so they are shown even when the balance is
    // rejected.
    cli::printMessages(r.Meldungen);
    // A rejected balance ends with ExitData and writes no JSON.
    if (r.Abgewiesen)
        return cli::ExitData;
    QJsonObject json;
    QJsonArray bedarf;
    for (const toHumus& l : r.Bedarf)
        bedarf.append(QJsonObject{{QStringLiteral("Anbaufrucht"), l.Name}, {QStringLiteral("ha"), l.Flaeche},
                                  {QStringLiteral("kg/ha"), l.WertJeHa}, {QStringLiteral("kg"), l.CSumme}});
    json.insert(QStringLiteral("Von"), von);
    json.insert(QStringLiteral("Bis"), bis);
    json.insert(QStringLiteral("Humusbedarf"), bedarf);
    json.insert(QStringLiteral("Humuszufuhr"), supplyLines(r.Zufuhr, QStringLiteral("Dünger")));
    json.insert(QStringLiteral("Erntereste"), supplyLines(r.Reste, QStringLiteral("Erntereste")));
    json.insert(QStringLiteral("Summe Humusbedarf"), r.SummeBedarf);
    json.insert(QStringLiteral("Summe Humuszufuhr"), r.SummeZufuhr);
    json.insert(QStringLiteral("Humusbilanz"), r.Bilanz);
    json.insert(QStringLiteral("Fläche"), r.Flaeche);
    json.insert(QStringLiteral("Humusbilanz kg/ha"), cli::jsonNumber(r.BilanzJeHa));
    json.insert(QStringLiteral("Meldungen"), cli::jsonMessages(r.Meldungen));
    // The table title is built from the range, for example "Humusbilanz 2020 - 2023".
    return cli::finish(opt, args, json, HumusBalanceTables(r, QStringLiteral("Humusbilanz %1 - %2").arg(von).arg(bis)));
}

cli::CliRegistration reg("humus", "Humusbilanz des Betriebes (--data ORDNER --years VON-BIS)", run);

} // namespace
