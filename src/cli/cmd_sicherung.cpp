// krumenwart-cli sicherung: backup of the data files into a folder, or restore from it, with the file list,
// marks and verified copies of the backup dialog. Without --ersetzen existing targets are left alone.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/tools/datensicherung.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

using namespace kw;

// Questions answered from the options; messages go to stderr.
class CliFragen final : public SicherungsFragen {
public:
    CliFragen(bool replace, bool restore) : m_replace(replace), m_restore(restore) {}
    // --ersetzen answers All to every replace question; without it every existing target is
    // skipped.
    ReplaceAnswer askReplace(const QString&) override { return m_replace ? ReplaceAnswer::All : ReplaceAnswer::No; }
    // A backup goes on with the next file; a restore stops whole, so no year is restored without the others.
    FailureAnswer copyFailed(const QString& text) override
    {
        // The first line of the message is printed as the headline and any further lines, trimmed,
        // as the reason.
        cli::err(text.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n'));
        const QString why = text.section(QLatin1Char('\n'), 1).trimmed();
        if (!why.isEmpty())
            cli::err(why + QLatin1Char('\n'));
        // failed is set so the run ends with ExitData even when Start itself reports success.
        failed = true;
        return m_restore ? FailureAnswer::Stop : FailureAnswer::Skip;
    }
    void error(const QString& text) override
    {
        cli::err(text + QLatin1Char('\n'));
        // Errors are kept so that the last one can stand in as Meldung when the backup gives none.
        errors << text;
    }
    void information(const QString&) override {}
    bool failed = false;
    QStringList errors;

private:
    bool m_replace;
    bool m_restore;
};

// Returns an empty path when the platform has no writable config location; the caller then skips
// the settings file.
QString programSettingsPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Krumenwart/KRUMWART.ini");
}

// Empty texts become JSON null so the output does not carry empty strings.
QJsonValue textOrNull(const QString& t) { return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t); }

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("sicherung"),
                     QStringLiteral("Datendateien in einen Sicherungsordner kopieren oder von dort zur\u00FCckspielen"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("lists"), QStringLiteral("ORDNER"), QStringLiteral("Ordner der Hilfslisten (sonst der Datenordner)"))
        .value(QStringLiteral("to"), QStringLiteral("ORDNER"), QStringLiteral("Sicherungsordner"))
        .flag(QStringLiteral("restore"), QStringLiteral("R\u00FCcksicherung aus dem Sicherungsordner"))
        .flag(QStringLiteral("alle"), QStringLiteral("alle aufgelisteten Dateien markieren"))
        .value(QStringLiteral("datei"), QStringLiteral("NAME"), QStringLiteral("nur diese Datei markieren (mehrfach m\u00F6glich)"), true)
        .value(QStringLiteral("seit"), QStringLiteral("TEXT"),
               QStringLiteral("letzte Sicherung \"TT.MM.JJ hh:mm:ss\" (sonst LASTBACKUP der Einstellungen)"))
        .flag(QStringLiteral("ersetzen"), QStringLiteral("vorhandene Zieldateien ersetzen (sonst \u00FCbersprungen)"))
        .flag(QStringLiteral("nur-liste"), QStringLiteral("nur die Dateiliste mit Markierungen ausgeben"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungsdatei (wird nur gelesen)"))
        .note(QStringLiteral("Ausgabe (JSON): Richtung, Quelle, Ziel, Dateien [Name, Ordner, Geaendert, Markiert, Status, "
                             "Bytes, Ziel, AlteKopie], Uebertragen, Meldung, LetzteSicherung."))
        .exitCodes(QStringLiteral("R\u00FCckgabewerte: 0 Erfolg, 1 Ordner nicht lesbar, Datei nicht kopiert oder Vorgang "
                                  "abgelehnt, 2 ung\u00FCltige Aufrufparameter."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString data = opt.get(QStringLiteral("data"));
    const QString to = opt.get(QStringLiteral("to"));
    if (data.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Datenordner mit --data angeben."));
    if (to.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Sicherungsordner mit --to angeben."));
    // --alle marks everything while --datei clears all marks first, so the two would contradict
    // each other.
    if (opt.isSet(QStringLiteral("alle")) && opt.isSet(QStringLiteral("datei")))
        return opt.fail(QStringLiteral("--alle und --datei schlie\u00DFen sich aus."));
    const QString settingsPath = opt.get(QStringLiteral("settings"));
    if (opt.isSet(QStringLiteral("settings")) && !QFileInfo(settingsPath).isFile())
        return opt.fail(QStringLiteral("Die Einstellungsdatei %1 existiert nicht.").arg(QDir::toNativeSeparators(settingsPath)));
    // --seit is validated up front with the same parser the backup uses, so a bad time never
    // reaches the file list.
    if (opt.isSet(QStringLiteral("seit")) && !ParseLastBackup(opt.get(QStringLiteral("seit"))).isValid())
        return opt.fail(QStringLiteral("Ung\u00FCltige Zeitangabe f\u00FCr --seit: %1 (erwartet TT.MM.JJ hh:mm:ss)")
                            .arg(opt.get(QStringLiteral("seit"))));

    const bool restore = opt.isSet(QStringLiteral("restore"));
    // The lists default to the data folder, and both must exist. For a backup the target folder is
    // not checked here; only a restore needs it to exist already.
    const QString lists = opt.get(QStringLiteral("lists"), data);
    for (const QString& dir : {data, lists}) {
        if (!QFileInfo(dir).isDir()) {
            cli::err(QStringLiteral("Der Ordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(dir)));
            return cli::ExitData;
        }
    }
    if (restore && !QFileInfo(to).isDir()) {
        cli::err(QStringLiteral("Der Sicherungsordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(to)));
        return cli::ExitData;
    }
    // The log goes into the data folder; the trailing slash is part of the base path.
    setLogBaseDir(QDir(data).absolutePath() + QLatin1Char('/'));

    Datensicherung ds(QDir(data).absolutePath(), QDir(lists).absolutePath());
    ds.Richtung = restore ? Datensicherung::Ruecksicherung : Datensicherung::Sicherung;
    ds.setSicherungspfad(QDir(to).absolutePath());
    if (opt.isSet(QStringLiteral("seit"))) {
        ds.LetzteSicherung = opt.get(QStringLiteral("seit"));
    } else {
        const QString path = settingsPath.isEmpty() ? programSettingsPath() : settingsPath;
        // "1.1.80" is the fallback last backup time when neither --seit nor a LASTBACKUP entry is
        // there; the settings file is only read.
        ds.LetzteSicherung = QStringLiteral("1.1.80");
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            const SettingsStore store(path);
            ds.LetzteSicherung = store.readString(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("LASTBACKUP"),
                                                  QStringLiteral("1.1.80"));
        }
    }
    // The list is built only after direction, target and last backup time are set; --alle and
    // --datei then override its marks.
    ds.BuildFileList();
    if (opt.isSet(QStringLiteral("alle")))
        ds.markAll(true);
    if (opt.isSet(QStringLiteral("datei"))) {
        // --datei starts from nothing marked. Each name is compared case-insensitively and marks
        // every listed file with that name.
        ds.markAll(false);
        for (const QString& name : opt.getAll(QStringLiteral("datei"))) {
            bool found = false;
            for (SicherungsDatei& d : ds.Dateien)
                if (d.Name.compare(name, Qt::CaseInsensitive) == 0) {
                    d.Markiert = true;
                    found = true;
                }
            // A name that is not in the list ends the run before any file is copied.
            if (!found) {
                cli::err(QStringLiteral("Die Datei %1 ist nicht in der Liste.\n").arg(name));
                return cli::ExitData;
            }
        }
    }

    CliFragen fragen(opt.isSet(QStringLiteral("ersetzen")), restore);
    bool ok = true;
    // --nur-liste skips copying, so ok stays true and only the list with its marks is printed.
    if (!opt.isSet(QStringLiteral("nur-liste")))
        ok = ds.Start(fragen) && !fragen.failed;

    QJsonObject o;
    o.insert(QStringLiteral("Richtung"), restore ? QStringLiteral("R\u00FCcksicherung") : QStringLiteral("Sicherung"));
    o.insert(QStringLiteral("Quelle"), ds.source());
    o.insert(QStringLiteral("Ziel"), ds.target());
    QJsonArray files;
    for (const SicherungsDatei& d : ds.Dateien) {
        QJsonObject f;
        f.insert(QStringLiteral("Name"), d.Name);
        f.insert(QStringLiteral("Ordner"), d.Ordner);
        f.insert(QStringLiteral("Geaendert"), d.Geaendert.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        f.insert(QStringLiteral("Markiert"), d.Markiert);
        f.insert(QStringLiteral("Status"), textOrNull(d.Status));
        // A negative byte count is written as null.
        f.insert(QStringLiteral("Bytes"), d.Bytes >= 0 ? QJsonValue(double(d.Bytes)) : QJsonValue(QJsonValue::Null));
        f.insert(QStringLiteral("Ziel"), textOrNull(d.Ziel));
        f.insert(QStringLiteral("AlteKopie"), textOrNull(d.AlteKopie));
        files.append(f);
    }
    o.insert(QStringLiteral("Dateien"), files);
    o.insert(QStringLiteral("Uebertragen"), ds.Uebertragen);
    // Meldung falls back to the last error reported through CliFragen when the backup itself left
    // none.
    o.insert(QStringLiteral("Meldung"), textOrNull(ds.Meldung.isEmpty() && !fragen.errors.isEmpty() ? fragen.errors.last()
                                                                                                  : ds.Meldung));
    o.insert(QStringLiteral("LetzteSicherung"), ds.LetzteSicherung);
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    // Any failed copy, refused step or error result from Start gives ExitData, even though the
    // JSON is printed in every case.
    return ok ? cli::ExitOk : cli::ExitData;
}

cli::CliRegistration reg("sicherung", "Datensicherung und R\u00FCcksicherung (--data ORDNER --to ORDNER [--restore])", run);

} // namespace
