/*
 * Helpers for the evaluation commands. They read currency, exchange-rate and display settings into
 * the shared program settings, load the store with the requested years, turn the selection options
 * into a DBSelection, and write JSON numbers, CSV lines and output files. addDBSelectionOptions
 * must register the options before readDBSelection can read them, and resolveDBField needs both a
 * filled selection and a loaded store. Functions returning int use -1 for "go on" and any value
 * from 0 up as the exit code to return at once.
 */
#include "cli/evaluation_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/report_settings.h"
#include "cli/store_access.h"
#include "core/base/log.h"
#include "core/base/number_text.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <cstdio>

namespace kw::cli {

namespace {

// Returns an empty string when the platform reports no config location, and callers treat that as
// "no settings file".
QString programSettingsPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Krumenwart/KRUMWART.ini");
}

double factor(const SettingsStore& s, const char* key, double def)
{
    bool ok = false;
    const double v = s.readString(QStringLiteral("EINSTELLUNGEN"), QLatin1String(key)).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : def;
}

// Only the first letter counts, and the result is the slot of Umrechnungskurs that
// loadEvaluationSettings fills for that key. For example, "  dm" gives 1, "Euro" gives 0, and any
// unknown or empty text also gives 0.
int currencyIndex(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    switch (t.at(0).unicode()) {
    case u'D': return 1;
    case u'S': return 2;
    case u'F': return 3;
    case u'X': return 4;
    default: return 0;
    }
}

} // namespace

bool loadEvaluationSettings(const QStringList& args, QString* error)
{
    // Report settings come first, and their failure ends the run with the error they set. The
    // currency settings below are skipped quietly when no usable file exists.
    if (!loadReportSettings(args, error))
        return false;
    QString path = optionValue(args, QStringLiteral("--settings"));
    if (path.isEmpty())
        path = programSettingsPath();
    // A missing file is not an error here: the program settings simply keep the values they
    // already had.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    const SettingsStore store(path);
    ProgramSettings& s = programSettings();
    const QString e = QStringLiteral("EINSTELLUNGEN");
    s.StandardWaehrung = currencyIndex(store.readString(e, QStringLiteral("STANDARDWAEHRUNG"), QStringLiteral("Euro")));
    s.Umrechnungskurs[1] = factor(store, "DM/EURO", 1.95583);
    s.Umrechnungskurs[2] = factor(store, "OS/EURO", 13.7603);
    s.Umrechnungskurs[3] = factor(store, "FR/EURO", 1.601);
    // X/EURO holds a factor and an optional symbol separated by a slash. For example, "2.5/ABC"
    // gives factor 2.5 and symbol "AB" (at most two characters). "3" gives factor 3 and no symbol.
    // An unparsable factor gives 1.0.
    const QString x = store.readString(e, QStringLiteral("X/EURO"), QStringLiteral("1"));
    const qsizetype slash = x.indexOf(QLatin1Char('/'));
    bool ok = false;
    const double xf = (slash >= 0 ? x.left(slash) : x).trimmed().toDouble(&ok);
    s.Umrechnungskurs[4] = ok && std::isfinite(xf) && xf > 0 ? xf : 1.0;
    s.XSymbol = slash >= 0 ? x.mid(slash + 1).left(2) : QString();
    // Only "EINFACH" (case and surrounding spaces ignored) selects 1. Every other text, including
    // the default "GETRENNT", selects 2.
    s.DBAnzeige = store.readString(e, QStringLiteral("DB-ANZEIGE"), QStringLiteral("GETRENNT")).trimmed().toUpper()
            == QStringLiteral("EINFACH")
        ? 1
        : 2;
    return true;
}

int loadStore(const Options& opt, const QStringList& years, std::unique_ptr<tGesamt_Schlagdaten>* store)
{
    // The callbacks are static because the store keeps a pointer to them, so they must outlive
    // every store this function creates. All calls share the same object.
    static ConsoleStoreCallbacks callbacks;
    *store = std::make_unique<tGesamt_Schlagdaten>(&callbacks);
    if (const int rc = openDataFolder(opt, opt.get(QStringLiteral("data")), **store); rc >= 0)
        return rc;
    // Years are checked in the order given, and the first one the store does not hold ends the
    // load with its exit code.
    for (const QString& y : years)
        if (const int rc = requireYear(**store, y.toInt()); rc >= 0)
            return rc;
    return -1;
}

int resolveDBField(const Options& opt, const tGesamt_Schlagdaten& store, DBSelection& sel, const TSchlag5** field)
{
    // Only the first year of the selection is used. The field number and part found there are
    // written back into sel.nr and sel.teil.
    const TOSchlaege* y = store.GetYear(sel.years.value(0).toInt());
    if (!y)
        return requireYear(store, sel.years.value(0).toInt());
    if (const int rc = resolveField(opt, *y, sel.fieldKey, &sel.nr, &sel.teil); rc >= 0)
        return rc;
    *field = y->at(y->FindIndex(sel.nr, sel.teil));
    return -1;
}

void addDBSelectionOptions(Options& opt)
{
    // "crop" is the one option read with getAll in readDBSelection, so it can carry several fruit
    // names into sel.crops.
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Erntejahren"))
        .value(QStringLiteral("years"), QStringLiteral("JAHRE"), QStringLiteral("Erntejahre, z. B. 2025 oder 2024,2025"))
        .value(QStringLiteral("field"), QStringLiteral("NR/TEIL"), QStringLiteral("ein Schlag (im ersten Erntejahr)"))
        .value(QStringLiteral("crop"), QStringLiteral("NAME"), QStringLiteral("Frucht"), true)
        .value(QStringLiteral("variety"), QStringLiteral("SORTE"), QStringLiteral("Sorte der einen Frucht"))
        .flag(QStringLiteral("farm"), QStringLiteral("ganzer Betrieb"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"),
               QStringLiteral("Einstellungen (Währung, Kurse, DB-ANZEIGE, Betrieb), nur gelesen"));
}

int readDBSelection(const Options& opt, DBSelection& sel)
{
    if (!opt.isSet(QStringLiteral("data")))
        return opt.fail(QStringLiteral("--data ORDNER fehlt."));
    if (!opt.isSet(QStringLiteral("years")))
        return opt.fail(QStringLiteral("--years JAHRE fehlt."));
    QList<int> years;
    QString error;
    if (!parseYearList(opt.get(QStringLiteral("years")), &years, &error))
        return opt.fail(error);
    for (int y : years)
        sel.years << QString::number(y);
    // Exactly one of the three selection modes must be set. For example, "--field 3/1 --farm"
    // counts 2 and fails, and giving none counts 0 and also fails.
    const int modes = int(opt.isSet(QStringLiteral("field"))) + int(opt.isSet(QStringLiteral("crop")))
        + int(opt.isSet(QStringLiteral("farm")));
    if (modes != 1)
        return opt.fail(QStringLiteral("Genau eine Auswahl angeben: --field NR/TEIL, --crop NAME oder --farm."));
    if (opt.isSet(QStringLiteral("variety")) && !opt.isSet(QStringLiteral("crop")))
        return opt.fail(QStringLiteral("--variety gilt nur zusammen mit --crop."));
    if (opt.isSet(QStringLiteral("field"))) {
        sel.kind = 0;
        sel.fieldKey = opt.get(QStringLiteral("field"));
        // The key is parsed here only to reject bad syntax early. The parsed value is thrown away,
        // and the text is resolved later against the first year by resolveDBField.
        FieldKey key;
        if (!parseFieldKey(sel.fieldKey, &key, &error))
            return opt.fail(error);
    } else if (opt.isSet(QStringLiteral("farm"))) {
        sel.kind = 4;
    } else {
        sel.crops = opt.getAll(QStringLiteral("crop"));
        // Every repeated --crop is checked, so a single blank value rejects the whole call.
        for (const QString& c : sel.crops)
            if (c.trimmed().isEmpty())
                return opt.fail(QStringLiteral("--crop erwartet einen Fruchtnamen."));
        if (opt.isSet(QStringLiteral("variety"))) {
            sel.kind = 3;
            sel.variety = opt.get(QStringLiteral("variety"));
            if (sel.crops.size() != 1)
                return opt.fail(QStringLiteral("Mit --variety genau eine Frucht angeben."));
            if (sel.variety.trimmed().isEmpty())
                return opt.fail(QStringLiteral("--variety erwartet einen Sortennamen."));
        } else {
            sel.kind = 2;
        }
    }
    // -1 tells the caller to go on. Every failure above has already printed its message through
    // opt.fail.
    return -1;
}

QJsonValue jsonNumber(double v)
{
    // JSON has no NaN or infinity, so non-finite values become null instead of producing invalid
    // output.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonNumber(const std::optional<double>& v)
{
    return v ? jsonNumber(*v) : QJsonValue(QJsonValue::Null);
}

bool writeText(const QString& file, const QByteArray& utf8, bool bom, QString* error)
{
    const QByteArray data = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + utf8;
    // Both an empty name and "-" mean standard output. Writing there always reports success.
    if (file.isEmpty() || file == QLatin1String("-")) {
        // Raw bytes: a round trip through QString would drop the byte order mark.
        std::fwrite(data.constData(), 1, std::size_t(data.size()), stdout);
        std::fflush(stdout);
        return true;
    }
    QSaveFile f(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or failed commit leaves any existing file unchanged.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

QString csvLine(const QStringList& cells)
{
    // Each cell is converted from its displayed form before CsvZeile joins and quotes the row.
    QStringList c;
    for (const QString& s : cells)
        c << CsvAusAnzeige(s);
    return CsvZeile(c);
}

} // namespace kw::cli
