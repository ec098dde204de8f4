// krumenwart-cli flaechenverzeichnis: the area register of a year in one of its three views.

#include "cli/cli_command.h"
#include "cli/land_cli.h"
#include "core/land/flaechenverzeichnis_daten.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QJsonArray>

namespace {

using namespace kw;
using V = TFlaechenverzeichnisDaten;

// Builds one JSON object per register entry. Text fields go through cli::textOrNull, numeric and
// flag fields are copied as they are, and an unset TeilBuchstabe becomes JSON null instead of a
// one-character string.
QJsonObject entryJson(const toFlVerzItem& e)
{
    QJsonObject o;
    o.insert(QStringLiteral("Teil"), e.Teil);
    o.insert(QStringLiteral("Gemarkung"), cli::textOrNull(e.Gemarkung));
    o.insert(QStringLiteral("Flur"), cli::textOrNull(e.Flur));
    o.insert(QStringLiteral("Flurstueck"), cli::textOrNull(e.Flurstueck));
    o.insert(QStringLiteral("Feldblock"), cli::textOrNull(e.Feldblock));
    o.insert(QStringLiteral("GesamtM2"), e.GesamtM2);
    o.insert(QStringLiteral("GenutztM2"), e.GenutztM2);
    o.insert(QStringLiteral("TeilBuchstabe"), e.TeilBuchstabe.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString(e.TeilBuchstabe)));
    o.insert(QStringLiteral("Nummer"), e.Nummer);
    o.insert(QStringLiteral("SchlagName"), cli::textOrNull(e.SchlagName));
    o.insert(QStringLiteral("Code"), e.Code);
    o.insert(QStringLiteral("Frucht"), cli::textOrNull(e.Frucht));
    o.insert(QStringLiteral("Antrag"), e.Antrag);
    o.insert(QStringLiteral("Still"), e.Still);
    o.insert(QStringLiteral("Futter"), e.Futter);
    o.insert(QStringLiteral("Sonstige"), e.Sonstige);
    o.insert(QStringLiteral("LEArt"), int(e.LEArt));
    o.insert(QStringLiteral("LEM2"), e.LEM2);
    return o;
}

// Returns a process exit code. Options are parsed first, then the year is loaded, then the
// register is built for one view and emitted with its entries and warnings.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("flaechenverzeichnis"), QStringLiteral("Flächenverzeichnis eines Erntejahres."));
    cli::addLandOptions(opt, true);
    opt.value(QStringLiteral("ansicht"), QStringLiteral("0|1|2"),
              QStringLiteral("0 Flurstücke, 1 Feldblöcke Schlag, 2 Feldblöcke (Vorgabe wie im Fenster)"));
    opt.value(QStringLiteral("nachkomma"), QStringLiteral("4|2"), QStringLiteral("Nachkommastellen der Flächen (Vorgabe 4)"));
    // A non-negative result from parse means stop now, for example after help or a bad option, and
    // is passed on as the exit code. A negative result means go on.
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    QString ansicht, nachkomma;
    if (!cli::choiceOption(opt, QStringLiteral("ansicht"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QString()},
                           QString(), &ansicht)
        || !cli::choiceOption(opt, QStringLiteral("nachkomma"), {QStringLiteral("4"), QStringLiteral("2")}, QStringLiteral("4"),
                              &nachkomma))
        return cli::ExitArgs;
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    cli::LandRun lr;
    if (const int rc = cli::prepareLandRun(opt, args, store, &lr, true); rc >= 0)
        return rc;
    // Without --ansicht, the view comes from V::StartView for the year and the stored setting
    // Flaechenverzeichnis/Feldblock, which defaults to 1 and is limited to 0, 1 or 2. With
    // --ansicht 2 the view is simply 2.
    const int view = ansicht.isEmpty()
        ? V::StartView(lr.year, cli::landSetting(opt, QStringLiteral("Flaechenverzeichnis"), QStringLiteral("Feldblock"), 1, {0, 1, 2}))
        : ansicht.toInt();
    const int decimals = nachkomma.toInt();
    V daten;
    // Fills daten from the loaded year, using a crop lookup built from FruchtListe(). Table and
    // Liste below read from daten, so this step comes first.
    daten.SortierteKopie(*lr.jahr, CropLookupFrom(FruchtListe()));
    const std::vector<int> builtIn = DefaultColumnMap(V::kColumnCount, V::kShownByDefault);
    // The stored column text "FV" is read against the built-in map, which also serves as the
    // fallback. ShownColumns then reduces the result to the columns that are displayed.
    const std::vector<int> shown = ShownColumns(
        ColumnMapFromText(cli::landSettingText(opt, QStringLiteral("Flaechenverzeichnis"), QStringLiteral("FV")), V::kColumnCount, builtIn),
        builtIn);
    const LandTable t = daten.Table(view, decimals, shown);

    QJsonObject json;
    json.insert(QStringLiteral("Erntejahr"), lr.year);
    json.insert(QStringLiteral("Ansicht"), view);
    QJsonArray entries;
    // Entries are taken from the list of the same view that the table was built for.
    const tFlurVerzeichnis& l = daten.Liste(view);
    for (int i = 0; i < l.Count(); ++i)
        entries.append(entryJson(*l[i]));
    json.insert(QStringLiteral("Eintraege"), entries);
    // Each warning is stored in the JSON and also written to stderr, one per line.
    json.insert(QStringLiteral("Warnungen"), QJsonArray::fromStringList(daten.Warnings()));
    cli::addTableJson(json, t);
    for (const QString& w : daten.Warnings())
        cli::err(w + QLatin1Char('\n'));
    // emitLand receives the JSON, the table as plain data, and a list holding one titled table.
    return cli::emitLand(lr, json, cli::toTableData(t), {TitledTable{t.title, cli::toTableData(t)}});
}

// Namespace-scope object that binds the command name and its usage text to run.
cli::CliRegistration reg("flaechenverzeichnis",
                         "Flächenverzeichnis eines Erntejahres (--data ORDNER [--lists ORDNER] --year JAHR [--ansicht 0|1|2] "
                         "[--nachkomma 4|2])",
                         run);

} // namespace
