/*
 * Copies the farm lines and the printer font from an INI file into programSettings() so that
 * printouts can show them. An explicitly named file must exist. Otherwise the program's own file
 * under the generic config location is used, and if that is missing the settings simply stay as
 * they were. The file is only read.
 */
#include "cli/report_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "cli/cli_command.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"

namespace kw::cli {

namespace {
// The program keeps its settings under its own name; the CLI runs under another one.
QString programSettingsPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/Krumenwart/KRUMWART.ini");
}
} // namespace

bool loadReportSettings(const QStringList& args, QString* error)
{
    // "--settings" as the last argument has no value and is an error. A following option, as in
    // "--settings --pdf", is taken as the file name and then fails the existence check below.
    if (hasOption(args, QStringLiteral("--settings")) && optionValue(args, QStringLiteral("--settings")).isEmpty()) {
        if (error)
            *error = QStringLiteral("--settings erwartet einen Dateinamen.");
        return false;
    }
    return loadReportSettingsFile(optionValue(args, QStringLiteral("--settings")), error);
}

bool loadReportSettingsFile(const QString& settingsFile, QString* error)
{
    QString path = settingsFile;
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("Die Einstellungsdatei %1 existiert nicht.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (path.isEmpty())
        path = programSettingsPath();
    // Having no settings file at all is not an error; the report keys keep their current values.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    const SettingsStore store(path);
    ProgramSettings& s = programSettings();
    const QString betrieb = QStringLiteral("Betrieb");
    s.BetriebName = store.readString(betrieb, QStringLiteral("Name"));
    s.BetriebStrasse = store.readString(betrieb, QStringLiteral("Strasse"));
    s.BetriebOrt = store.readString(betrieb, QStringLiteral("Ort"));
    s.BetriebNummer = store.readString(betrieb, QStringLiteral("Nummer"));
    s.BetriebReport = store.readBool(betrieb, QStringLiteral("Report"), false);
    // Only the printer font falls back to its current value when the key is missing; the Betrieb
    // keys are overwritten with whatever readString returns.
    s.PrinterFont = store.readString(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("PRINTERFONT"), s.PrinterFont);
    return true;
}

} // namespace kw::cli
