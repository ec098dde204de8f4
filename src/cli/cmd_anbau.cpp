// krumenwart-cli anbau: the parcels that carry chosen crops in a year, with their rents.

#include "cli/cli_command.h"
#include "cli/land_cli.h"
#include "core/base/utils.h"
#include "core/land/flur_anbau_daten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QJsonArray>

namespace {

using namespace kw;
using A = TFlurAnbauFruchtDaten;

// Parses the options, builds the crop list for the chosen year and hands it to emitLand as JSON
// plus table. Any non-negative code from parse, choiceOption or prepareLandRun is returned at
// once, before any output.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("anbau"), QStringLiteral("Anbauliste der Flurstücke eines Erntejahres."));
    cli::addLandOptions(opt, false);
    // Repeatable. With no --frucht the crop list stays empty, and Execute then receives true as
    // its third argument.
    opt.value(QStringLiteral("frucht"), QStringLiteral("NAME"), QStringLiteral("Frucht (ohne Angabe alle)"), true);
    opt.value(QStringLiteral("ansicht"), QStringLiteral("0|1|2"),
              QStringLiteral("0 Flurstücke (Vorgabe), 1 Feldblock Schlag, 2 Nur Feldblöcke"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    QString ansicht;
    // Only "0", "1" or "2" are accepted, with "0" as the fallback. A refused value ends the run
    // with ExitArgs.
    if (!cli::choiceOption(opt, QStringLiteral("ansicht"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                           QStringLiteral("0"), &ansicht))
        return cli::ExitArgs;
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    cli::LandRun lr;
    // Fills lr, which includes the year that Execute uses. A non-negative result is an exit code
    // and is returned as is.
    if (const int rc = cli::prepareLandRun(opt, args, store, &lr, false); rc >= 0)
        return rc;
    const QStringList crops = opt.getAll(QStringLiteral("frucht"));
    // ansicht was limited to "0", "1" or "2" above, so view is 0, 1 or 2.
    const int view = ansicht.toInt();
    const int decimals = cli::landSetting(opt, QStringLiteral("AnbauFlaechen"), QStringLiteral("Nachkomma"), 4, {2, 4});
    A daten;
    daten.Execute(*lr.jahr, crops, crops.isEmpty());
    const std::vector<int> builtIn = DefaultColumnMap(A::kColumnCount, A::kColumnCount);
    // The saved AnbauFlaechen/AL layout is read into a map of kColumnCount columns, with the
    // built-in map as fallback. ShownColumns reduces it to the columns that Table prints.
    const std::vector<int> shown = ShownColumns(
        ColumnMapFromText(cli::landSettingText(opt, QStringLiteral("AnbauFlaechen"), QStringLiteral("AL")), A::kColumnCount, builtIn),
        builtIn);
    const LandTable t = daten.Table(view, decimals, shown);

    QJsonObject json;
    json.insert(QStringLiteral("Erntejahr"), lr.year);
    json.insert(QStringLiteral("Ansicht"), view);
    QJsonArray entries;
    // One object per row of the chosen view. Texts go through textOrNull, and only the rent is
    // rounded, to two places.
    for (const AnbauZeile& z : daten.Liste(view)) {
        QJsonObject o;
        o.insert(QStringLiteral("SchlagNr"), z.SchlagNr);
        o.insert(QStringLiteral("Teil"), z.Teil);
        o.insert(QStringLiteral("Gemarkung"), cli::textOrNull(z.Gemarkung));
        o.insert(QStringLiteral("Flur"), cli::textOrNull(z.Flur));
        o.insert(QStringLiteral("Flurstueck"), cli::textOrNull(z.Flurstueck));
        o.insert(QStringLiteral("Feldblock"), cli::textOrNull(z.Feldblock));
        o.insert(QStringLiteral("GesamtFlaeche"), z.GesamtFlaeche);
        o.insert(QStringLiteral("Flaeche"), z.Flaeche);
        o.insert(QStringLiteral("SchlagName"), cli::textOrNull(z.SchlagName));
        o.insert(QStringLiteral("Frucht"), cli::textOrNull(z.Frucht));
        o.insert(QStringLiteral("Pacht"), RoundTo(z.Pacht, 2));
        entries.append(o);
    }
    json.insert(QStringLiteral("Eintraege"), entries);
    json.insert(QStringLiteral("PachtVorhanden"), daten.PachtVorhanden());
    // The JSON holds both the raw rows above and the formatted table t.
    cli::addTableJson(json, t);
    return cli::emitLand(lr, json, cli::toTableData(t), {TitledTable{t.title, cli::toTableData(t)}});
}

// A namespace-scope object, so the command is registered during static initialisation under
// "anbau" with this usage line.
cli::CliRegistration reg("anbau",
                         "Anbauliste der Flurstücke (--data ORDNER --year JAHR [--frucht NAME ...] [--ansicht 0|1|2])", run);

} // namespace
