/*
 * Opening a data folder, checking that a harvest year exists and turning field keys into fields,
 * all with one convention: -1 means go on, any other value is the exit code after the message has
 * been printed. openDataFolder points the global data directory, the log and the store at the
 * folder before loading every year, and openYear chains it with requireYear. Keys are parsed by
 * parseFieldKey without looking at any data, then resolved either against one year (resolveField,
 * findField, findFields) or across several years (resolveFieldInYears).
 */
#include "cli/store_access.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>

namespace kw::cli {

int openDataFolder(const Options& opt, const QString& data, tGesamt_Schlagdaten& store)
{
    // A folder name of only whitespace counts as missing and goes through opt.fail.
    if (data.trimmed().isEmpty())
        return opt.fail(QStringLiteral("Bitte den Datenordner mit --data ORDNER angeben."));
    if (!QFileInfo(data).isDir()) {
        err(QStringLiteral("Datenordner %1 nicht gefunden\n").arg(QDir::toNativeSeparators(data)));
        return ExitData;
    }
    // The absolute path with a trailing slash is stored once and then used for both the log and
    // the store, so all three point at the same folder before LoadAll runs.
    programSettings().DatenDir = QDir(data).absolutePath() + QLatin1Char('/');
    setLogBaseDir(programSettings().DatenDir);
    store.setDataDir(programSettings().DatenDir);
    store.LoadAll();
    return -1;
}

int requireYear(const tGesamt_Schlagdaten& store, int year)
{
    if (store.HasYear(year))
        return -1;
    err(QStringLiteral("Erntejahr %1 ist im Datenordner nicht vorhanden\n").arg(year));
    return ExitData;
}

int openYear(const Options& opt, const QString& data, tGesamt_Schlagdaten& store, int year, TOSchlaege** jahr)
{
    if (const int rc = openDataFolder(opt, data, store); rc >= 0)
        return rc;
    if (const int rc = requireYear(store, year); rc >= 0)
        return rc;
    *jahr = store.GetYear(year);
    return -1;
}

QString FieldKey::text() const
{
    // "12" for a bare number, "12/1" when a part was given.
    return teil < 0 ? QString::number(nr) : QStringLiteral("%1/%2").arg(nr).arg(teil);
}

bool parseFieldKey(const QString& text, FieldKey* key, QString* error)
{
    // One to five digits, then optionally a slash and one to three digits, with whitespace allowed
    // around each piece; " 12 / 1 " matches.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\s*(?:/\\s*(\\d{1,3})\\s*)?$"));
    const QRegularExpressionMatch m = re.match(text);
    // The number must be 1..65535 and the part at most 255, so "0", "70000" and "12/256" are
    // refused, even though they match the pattern.
    if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(1).toInt() > 65535
        || (m.hasCaptured(2) && m.captured(2).toInt() > 255)) {
        if (error)
            *error = QStringLiteral("Ungültige Schlagangabe: \"%1\" (erwartet NR/TEIL, z. B. 12/1, oder NR)").arg(text);
        return false;
    }
    key->nr = m.captured(1).toInt();
    // The second group captured nothing for a bare number, so teil is -1.
    key->teil = m.hasCaptured(2) ? m.captured(2).toInt() : -1;
    return true;
}

int resolveField(const Options& opt, const TOSchlaege& year, const QString& text, int* nr, int* teil)
{
    FieldKey key;
    QString error;
    if (!parseFieldKey(text, &key, &error))
        return opt.fail(error);
    if (key.teil >= 0) {
        // A part that does not exist falls through to the "does not exist" message with exit code
        // 1, not 2.
        if (year.FindIndex(key.nr, key.teil) >= 0) {
            *nr = key.nr;
            *teil = key.teil;
            return -1;
        }
    } else {
        QStringList parts;
        int only = -1;
        // Every part with this number is collected; only ends up holding the part of the last
        // match.
        for (const auto& f : year)
            if (f->SchlagNr() == key.nr) {
                parts << QStringLiteral("%1/%2").arg(key.nr).arg(f->Teil());
                only = f->Teil();
            }
        // For example, parts 1 and 2 of field 12 refuse "12" with the list "12/1, 12/2" and the
        // usage exit code.
        if (parts.size() > 1)
            return opt.fail(QStringLiteral("Schlag %1 hat im Erntejahr %2 mehrere Teile: %3 – bitte NR/TEIL angeben")
                                .arg(key.nr)
                                .arg(year.Jahr)
                                .arg(parts.join(QStringLiteral(", "))));
        // Reached with exactly one match, whose part is then used.
        if (only >= 0) {
            *nr = key.nr;
            *teil = only;
            return -1;
        }
    }
    err(QStringLiteral("Schlag %1 gibt es im Erntejahr %2 nicht\n").arg(key.text()).arg(year.Jahr));
    return ExitData;
}

int findField(const Options& opt, const TOSchlaege& year, const QString& key, TSchlag5** field)
{
    int nr = 0;
    int teil = 0;
    if (const int rc = resolveField(opt, year, key, &nr, &teil); rc >= 0)
        return rc;
    *field = year.at(year.FindIndex(nr, teil));
    return -1;
}

int findFields(const Options& opt, const TOSchlaege& year, const QString& list, std::vector<TSchlag5*>* fields)
{
    QString error;
    // Empty pieces are kept, so "1,,2" or a trailing comma gives an empty key that parseFieldKey
    // refuses.
    const QStringList keys = list.split(QLatin1Char(','));
    // Every key is read before any is looked up, so a typing error is reported as such.
    for (const QString& k : keys) {
        FieldKey key;
        if (!parseFieldKey(k, &key, &error))
            return opt.fail(error);
    }
    for (const QString& k : keys) {
        TSchlag5* f = nullptr;
        if (const int rc = findField(opt, year, k, &f); rc >= 0)
            return rc;
        // Duplicates are compared by field pointer, so "12" and "12/1" naming the same field are
        // refused. Fields already in *fields before the call count too.
        if (std::find(fields->begin(), fields->end(), f) != fields->end())
            return opt.fail(QStringLiteral("Schlag %1/%2 ist doppelt angegeben").arg(f->SchlagNr()).arg(f->Teil()));
        fields->push_back(f);
    }
    return -1;
}

int resolveFieldInYears(const Options& opt, const tGesamt_Schlagdaten& store, const QList<int>& years,
                        const QString& text, int* nr, int* teil)
{
    FieldKey key;
    QString error;
    if (!parseFieldKey(text, &key, &error))
        return opt.fail(error);
    // Maps each part to the years it occurs in; both are sorted, so the message lists parts and
    // years in ascending order.
    std::map<int, std::set<int>> partYears;
    for (int i = 0; i < store.YearCount(); ++i) {
        const TOSchlaege* y = store.yearAt(i);
        // An empty years list means every year of the store.
        if (!years.isEmpty() && !years.contains(y->Jahr))
            continue;
        for (const auto& f : *y)
            if (f->SchlagNr() == key.nr && (key.teil < 0 || f->Teil() == key.teil))
                partYears[f->Teil()].insert(y->Jahr);
    }
    if (partYears.empty()) {
        err(QStringLiteral("Schlag %1 ist in keinem der Erntejahre vorhanden\n").arg(key.text()));
        return ExitData;
    }
    // For example, part 1 in two years and part 2 in another gives "12/1 (…); 12/2 (…)" with each
    // part's years, and exit code 2.
    if (partYears.size() > 1) {
        QStringList parts;
        for (const auto& [t, ys] : partYears) {
            QStringList yl;
            for (int y : ys)
                yl << QString::number(y);
            parts << QStringLiteral("%1/%2 (%3)").arg(key.nr).arg(t).arg(yl.join(QStringLiteral(", ")));
        }
        return opt.fail(QStringLiteral("Schlag %1 hat in den Erntejahren mehrere Teile: %2 – bitte NR/TEIL angeben")
                            .arg(key.nr)
                            .arg(parts.join(QStringLiteral("; "))));
    }
    *nr = key.nr;
    *teil = partYears.begin()->first;
    return -1;
}

} // namespace kw::cli
