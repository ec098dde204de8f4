// krumenwart-cli bilanz: the nutrient balance of one field over a range of harvest years, as the
// window "Einzelschlagbilanz" shows it.

#include "cli/balance_cli.h"
#include "cli/store_access.h"
#include "cli/cli_command.h"
#include "core/base/utils.h"
#include "core/fertiliser/field_balance.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "report/balance_tables.h"

namespace {

using namespace kw;

// JSON keys for the nutrient indices, in order. A null entry marks an index that is left out of
// every JSON object, both in the sums and in the rows.
const char* const kNames[kNaehrstoffCount] = {"N", "minN", "P2O5", "K2O", "MgO", "S", "CaO", "Cu", "Mn", "B", "NH4N", nullptr,
                                              "C-Humus"};

// Maps each named nutrient index of v to its value under its key; unnamed indices are skipped.
QJsonObject nutrients(const NaehrstoffWerte& v)
{
    QJsonObject o;
    for (int k = 0; k < kNaehrstoffCount; ++k)
        if (kNames[k])
            o.insert(QString::fromLatin1(kNames[k]), v[std::size_t(k)]);
    return o;
}

// Parses the field, the year range and the Nmin choice, then loads the data and the auxiliary
// lists. It resolves the field, computes its balance and hands the JSON and the printable table to
// cli::finish.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("bilanz"), QStringLiteral("Nährstoffbilanz eines Schlages über mehrere Erntejahre"));
    cli::addBalanceOptions(opt, true);
    opt.value(QStringLiteral("field"), QStringLiteral("NR/TEIL"), QStringLiteral("Schlagnummer und Teil, z. B. 12/1"));
    opt.value(QStringLiteral("years"), QStringLiteral("VON-BIS"), QStringLiteral("Erntejahre, z. B. 2020-2024"));
    opt.value(QStringLiteral("nmin"), QStringLiteral("ja|nein"),
              QStringLiteral("N-Bilanz auf der Nmin-Probe des letzten Jahres aufbauen (Vorgabe ja)"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int nr = 0, teil = 0, von = 0, bis = 0;
    QString error;
    if (!opt.isSet(QStringLiteral("field")) || !opt.isSet(QStringLiteral("years")))
        return opt.fail(QStringLiteral("Bitte --field NR/TEIL und --years VON-BIS angeben."));
    cli::FieldKey key;
    if (!cli::parseFieldKey(opt.get(QStringLiteral("field")), &key, &error))
        return opt.fail(error);
    if (const int rc = cli::parseYearRange(opt, opt.get(QStringLiteral("years")), &von, &bis); rc >= 0)
        return rc;
    // The value is compared in lower case, so "JA" or "Nein" are accepted; the default is ja.
    const QString nmin = opt.get(QStringLiteral("nmin"), QStringLiteral("ja")).toLower();
    if (nmin != QLatin1String("ja") && nmin != QLatin1String("nein"))
        return opt.fail(QStringLiteral("--nmin erwartet ja oder nein"));

    THilfslisten lists;
    tGesamt_Schlagdaten store(nullptr);
    if (const int rc = cli::loadBalanceData(opt, store, &lists); rc >= 0)
        return rc;
    // A bare number is the one part held under it in the range, else in any year.
    QList<int> range;
    // Only years present in the store take part, so a range of 2020-2024 with 2022 missing yields
    // four years.
    for (int y = von; y <= bis; ++y)
        if (store.HasYear(y))
            range << y;
    // Becomes true when any year in the range holds a field with the given number, whatever its
    // part. Resolution is then limited to those years; otherwise an empty list lets every year
    // take part.
    bool inRange = false;
    for (int y : range)
        for (const auto& f : *store.GetYear(y))
            inRange = inRange || f->SchlagNr() == key.nr;
    if (const int rc = cli::resolveFieldInYears(opt, store, inRange ? range : QList<int>(), opt.get(QStringLiteral("field")), &nr, &teil);
        rc >= 0)
        return rc;
    // The field's name from the latest year of the range that holds it, else from any year.
    QString name;
    // Walks the stored years from the last one backwards and stops at the first that yields a
    // name.
    for (int i = store.YearCount() - 1; i >= 0 && name.isEmpty(); --i) {
        const TOSchlaege* y = store.yearAt(i);
        const int fi = y->FindIndex(nr, teil);
        if (fi >= 0 && (name.isEmpty() || (y->Jahr >= von && y->Jahr <= bis)))
            name = y->at(fi)->Name();
    }
    if (name.isEmpty()) {
        cli::err(QStringLiteral("Der Schlag %1/%2 ist in keinem Erntejahr vorhanden.\n").arg(nr).arg(teil));
        return cli::ExitData;
    }
    // The final flag is true for --nmin ja, so the N balance then builds on the last year's Nmin
    // sample.
    const FieldBalanceResult r = ComputeFieldBalance(store, lists.Fruechte, nr, teil, name, von, bis,
                                                     nmin == QLatin1String("ja"));
    // Messages are printed before the rejection check, so a rejected balance still shows its
    // reasons.
    cli::printMessages(r.Meldungen);
    if (r.Abgewiesen)
        return cli::ExitData;

    QJsonObject json;
    json.insert(QStringLiteral("Schlag"), QJsonObject{{QStringLiteral("SchlagNr"), nr}, {QStringLiteral("Teil"), teil},
                                                      {QStringLiteral("Name"), name}});
    json.insert(QStringLiteral("Von"), von);
    json.insert(QStringLiteral("Bis"), bis);
    QJsonArray rows;
    for (const FieldBalanceRow& z : r.Zeilen) {
        QJsonObject o;
        o.insert(QStringLiteral("Erntejahr"), z.Erntejahr);
        const QDate date = DoubleToDate(z.Datum);
        // Day values of zero or below, and values that do not convert to a valid date, become
        // null.
        o.insert(QStringLiteral("Datum"), z.Datum > 0 && date.isValid() ? QJsonValue(date.toString(Qt::ISODate))
                                                                         : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("Bezeichnung"), z.Bezeichnung);
        o.insert(QStringLiteral("Menge"), cli::jsonNumber(z.Menge));
        o.insert(QStringLiteral("/ha"), z.Einheit.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(z.Einheit));
        for (int k = 0; k < kNaehrstoffCount; ++k)
            if (kNames[k])
                o.insert(QString::fromLatin1(kNames[k]),
                         k == 0 && !z.NText.isEmpty() ? QJsonValue(z.NText) : cli::jsonNumber(z.Werte[std::size_t(k)]));
        rows.append(o);
    }
    json.insert(QStringLiteral("Zeilen"), rows);
    json.insert(QStringLiteral("Nährstoffbilanz"), nutrients(r.Summe));
    json.insert(QStringLiteral("aus WD jährlich"), nutrients(r.OrganischJaehrlich()));
    json.insert(QStringLiteral("Meldungen"), cli::jsonMessages(r.Meldungen));
    // cli::finish receives the JSON and the titled balance table, and its result becomes the exit
    // code.
    return cli::finish(opt, args, json, {TitledTable{r.Caption, FieldBalanceTable(r)}});
}

cli::CliRegistration reg("bilanz", "Nährstoffbilanz eines Schlages (--data ORDNER --field NR/TEIL --years VON-BIS)", run);

} // namespace
