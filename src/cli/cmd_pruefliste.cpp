// krumenwart-cli pruefliste: the operation check list of one harvest year as cell texts, with key
// corrections, deleted operations and, with --speichern, the year stored with numbered copies of its files.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "core/tools/check_arbeitsliste.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using namespace kw;

// One key correction from the command line: the row of the list as printed before any change, and
// the number, part and year to set there.
struct KeyEdit {
    int row = 0;
    CheckArbeitsliste::Keys keys;
};

// Accepts ZEILE=NR/TEIL/JAHR with digits only, after trimming the outer spaces; e.g. "3=12/1/2024"
// gives row 3, number 12, part 1 and year 2024, while signs or inner spaces are refused.
bool parseEdit(const QString& text, KeyEdit* edit, QString* error)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)=(\\d+)/(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("Ung\u00FCltige Angabe \"%1\" (erwartet ZEILE=NR/TEIL/JAHR)").arg(text);
        return false;
    }
    edit->row = m.captured(1).toInt();
    edit->keys.nr = m.captured(2).toInt();
    edit->keys.teil = m.captured(3).toInt();
    edit->keys.jahr = m.captured(4).toInt();
    return true;
}

// Turns each row into an array of its cell texts, blank rows included, so output positions match
// the row numbers used by the options.
QJsonArray cellsOf(const std::vector<CheckArbeitsliste::Row>& rows)
{
    QJsonArray a;
    for (const auto& r : rows)
        a.append(QJsonArray::fromStringList(r.cells));
    return a;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("pruefliste"), QStringLiteral("Pr\u00FCfliste der Arbeiten eines Erntejahres (Schl\u00FCssel pr\u00FCfen und korrigieren)"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"))
        .value(QStringLiteral("ansicht"), QStringLiteral("jahr|arbeiten|schlaege"), QStringLiteral("Ansicht (Vorgabe jahr)"))
        .value(QStringLiteral("arbeit"), QStringLiteral("ZEILE=NR/TEIL/JAHR"),
               QStringLiteral("Schl\u00FCssel eines Schlages oder einer Arbeit der linken Liste setzen"), true)
        .value(QStringLiteral("flur"), QStringLiteral("ZEILE=NR/TEIL/JAHR"),
               QStringLiteral("Schl\u00FCssel eines Flurst\u00FCcks der rechten Liste setzen"), true)
        .value(QStringLiteral("loesche-arbeit"), QStringLiteral("ZEILE"), QStringLiteral("Arbeit der linken Liste l\u00F6schen"), true)
        .flag(QStringLiteral("speichern"), QStringLiteral("das Jahr mit nummerierten Sicherungskopien speichern"))
        .note(QStringLiteral("ZEILE z\u00E4hlt die Zeilen der Liste ab 0 (Leerzeilen mitgez\u00E4hlt), wie sie ohne \u00C4nderungen ausgegeben wird."))
        .note(QStringLiteral("Ausgabe (JSON): Links, Rechts (Zelltexte), Sicherungen."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString data = opt.get(QStringLiteral("data"));
    if (data.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Datenordner mit --data angeben."));
    int year = 0;
    QString error;
    if (!opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("Bitte das Erntejahr mit --year angeben."));
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    // The view name is matched case-insensitively, and "schläge" is accepted as well as
    // "schlaege".
    const QString ansichtText = opt.get(QStringLiteral("ansicht"), QStringLiteral("jahr")).toLower();
    CheckArbeitsliste::Ansicht ansicht = CheckArbeitsliste::Ansicht::Jahr;
    if (ansichtText == QLatin1String("arbeiten"))
        ansicht = CheckArbeitsliste::Ansicht::Arbeiten;
    else if (ansichtText == QLatin1String("schlaege") || ansichtText == QStringLiteral("schl\u00E4ge"))
        ansicht = CheckArbeitsliste::Ansicht::Schlaege;
    else if (ansichtText != QLatin1String("jahr"))
        return opt.fail(QStringLiteral("Unbekannte Ansicht: %1 (erlaubt: jahr, arbeiten, schlaege)").arg(ansichtText));
    // All edits and deletions are parsed before the store is opened, so a malformed value fails
    // without loading any data.
    std::vector<KeyEdit> left, right;
    for (const QString& t : opt.getAll(QStringLiteral("arbeit"))) {
        KeyEdit e;
        if (!parseEdit(t, &e, &error))
            return opt.fail(error);
        left.push_back(e);
    }
    for (const QString& t : opt.getAll(QStringLiteral("flur"))) {
        KeyEdit e;
        if (!parseEdit(t, &e, &error))
            return opt.fail(error);
        right.push_back(e);
    }
    std::vector<int> deletions;
    for (const QString& t : opt.getAll(QStringLiteral("loesche-arbeit"))) {
        bool ok = false;
        // A row must be a non-negative integer; whether it holds an operation is only checked once
        // the list exists.
        const int row = t.toInt(&ok);
        if (!ok || row < 0)
            return opt.fail(QStringLiteral("Ung\u00FCltige Zeile f\u00FCr --loesche-arbeit: %1").arg(t));
        deletions.push_back(row);
    }
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    if (const int rc = cli::openYear(opt, data, store, year, &jahr); rc >= 0)
        return rc;
    CheckArbeitsliste liste(store, year);
    // The list must be built before any edit, because the row numbers refer to it.
    liste.Start(ansicht);
    for (const KeyEdit& e : left) {
        CheckArbeitsliste::Keys k;
        // The row's current keys are read first: a row with neither field nor operation gives
        // false, and any part of Keys not set from the command line keeps its value.
        if (!liste.LeftKeys(e.row, &k)) {
            cli::err(QStringLiteral("Zeile %1 der linken Liste enth\u00E4lt keinen Schlag und keine Arbeit.\n").arg(e.row));
            return cli::ExitData;
        }
        k.nr = e.keys.nr;
        k.teil = e.keys.teil;
        k.jahr = e.keys.jahr;
        if (!liste.SetLeftKeys(e.row, k, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    // Right-hand rows take the parsed keys as they stand; SetRightKeys reports a row it cannot
    // change.
    for (const KeyEdit& e : right) {
        if (!liste.SetRightKeys(e.row, e.keys, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    // Deletions run after all key edits and in the order given; a row past the end, a row that is
    // not an operation or a refused delete all give the same message.
    for (int row : deletions) {
        if (row >= int(liste.Links().size()) || liste.Links()[std::size_t(row)].kind != CheckArbeitsliste::RowKind::Operation
            || !liste.DeleteLeft(row, [](const QString&) { return CheckArbeitsliste::Answer::Cancel; })) {
            cli::err(QStringLiteral("Zeile %1 der linken Liste enth\u00E4lt keine Arbeit.\n").arg(row));
            return cli::ExitData;
        }
    }
    QStringList copies;
    // The year is stored only with --speichern, and the names of the numbered copies made are
    // collected for "Sicherungen".
    if (opt.isSet(QStringLiteral("speichern")) && !liste.Store(&copies, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return cli::ExitData;
    }
    QJsonObject o;
    o.insert(QStringLiteral("Links"), cellsOf(liste.Links()));
    o.insert(QStringLiteral("Rechts"), cellsOf(liste.Rechts()));
    o.insert(QStringLiteral("Sicherungen"), QJsonArray::fromStringList(copies));
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

cli::CliRegistration reg("pruefliste", "Pr\u00FCfliste der Arbeiten eines Erntejahres (--data ORDNER --year JAHR)", run);

} // namespace
