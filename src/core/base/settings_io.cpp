/*
 * Moves the core settings between a SettingsStore and the shared programSettings() object. When an
 * old Windows settings file exists, ReadSettings takes it over first: readCoreKeys fills
 * programSettings() from it, WriteSettings copies the result into the store, and the old file is
 * deleted. After that, readCoreKeys runs against the store itself. Folder values relative to the
 * program's folder are completed to full paths and written back while reading. g_storedDaten and
 * g_storedHilfslisten hold the folder values last seen in the store, and WriteSettings compares
 * against them, so ReadSettings must run before the first WriteSettings.
 */
#include "core/base/settings_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"

namespace kw {

namespace {
// The store matches section names without regard to case, so kEinst and the "Einstellungen" used
// below name one section, as do kSetup and "Setup".
const QString kEinst = QStringLiteral("EINSTELLUNGEN");
const QString kSetup = QStringLiteral("SETUP");
const QString kBetrieb = QStringLiteral("Betrieb");
const QString kStickstoff = QStringLiteral("Stickstoff");
const QString kUsers = QStringLiteral("Pflanzenschutzanwender");

// The folder values as the store held them after reading, to write back only real changes.
QString g_storedDaten;
QString g_storedHilfslisten;

// Fixed width of ten with six decimals: 1.95583 becomes "  1.955830" with two leading blanks,
// which readFactor trims when reading back.
QString factorText(double v) { return QString::asprintf("%10.6f", v); }

// A factor written with a decimal point; the default when the text is no number.
double readFactor(const QString& text, double def, const char* key)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) {
        LogError(QStringLiteral("Ini lesen ") + QLatin1String(key) + QStringLiteral(": '") + text
                 + QStringLiteral("' ist keine Zahl"));
        return def;
    }
    return v;
}

// Only the first letter counts, in any case: "Euro" or "E" gives 0, "DM" 1, "S" 2, "Fr" 3, "X" 4;
// empty or unknown text gives 0. These are the letters WriteSettings stores, so a written value
// reads back to the same index.
int currencyIndex(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    switch (t.at(0).unicode()) {
    case u'E': return 0;
    case u'D': return 1;
    case u'S': return 2;
    case u'F': return 3;
    case u'X': return 4;
    default: return 0;
    }
}

bool sameFolder(const QString& a, const QString& b)
{
    // Both sides get forward slashes and one trailing separator, so "C:\Daten" and "C:/Daten/"
    // count as equal; letter case still matters.
    return withTrailingSeparator(QDir::fromNativeSeparators(a)) == withTrailingSeparator(QDir::fromNativeSeparators(b));
}

// "\Daten" (the old form) or a relative path such as "Daten" is relative to the program's folder.
bool isProgramRelative(const QString& v)
{
    if (v.isEmpty())
        return false;
    // Two leading separators name a network share (\\server\daten), which is no part of the program's folder.
    if (v.startsWith(QStringLiteral("\\\\")) || v.startsWith(QStringLiteral("//")))
        return false;
    if (v.startsWith(QLatin1Char('\\')))
        return true;
    // Without this check, QDir::isRelativePath would call "C:\x" relative on systems that do not
    // know drive letters.
    if (v.size() >= 2 && v.at(1) == QLatin1Char(':'))
        return false; // a drive path of an old Windows file
    // Otherwise Qt decides: "Daten" is relative, "/home/kw/Daten" is not.
    return QDir::isRelativePath(v);
}

// Drops one leading backslash and turns the rest into forward slashes: "\Daten\Alt" with
// programDir "/opt/kw" becomes "/opt/kw/Daten/Alt".
QString completeRelative(const QString& v, const QString& programDir)
{
    QString rest = v;
    if (rest.startsWith(QLatin1Char('\\')))
        rest.remove(0, 1);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return withTrailingSeparator(programDir) + rest;
}

// Tries the exact name first, then scans the folder's files without regard to case, so
// "ANWENDER.DAT" is found when "Anwender.dat" is asked for on a case-sensitive file system; an
// empty folder never matches.
bool fileExistsNoCase(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return false;
    if (QFileInfo::exists(withTrailingSeparator(dir) + name))
        return true;
    const QStringList entries = QDir(dir).entryList(QDir::Files);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void readCurrencyKeys(const SettingsStore& in)
{
    ProgramSettings& s = programSettings();
    s.StandardWaehrung = currencyIndex(in.readString(kEinst, QStringLiteral("STANDARDWAEHRUNG"), QStringLiteral("Euro")));
    // Slot 0 is the euro itself and is fixed at 1.0; slots 1 to 3 take their factors from text
    // with built-in defaults, and slot 4 is the free currency.
    s.Umrechnungskurs[0] = 1.0;
    s.Umrechnungskurs[1] = readFactor(in.readString(kEinst, QStringLiteral("DM/EURO"), QStringLiteral("1.95583")), 1.95583, "DM/EURO");
    s.Umrechnungskurs[2] = readFactor(in.readString(kEinst, QStringLiteral("OS/EURO"), QStringLiteral("13.7603")), 13.7603, "OS/EURO");
    s.Umrechnungskurs[3] = readFactor(in.readString(kEinst, QStringLiteral("FR/EURO"), QStringLiteral("1.601")), 1.601, "FR/EURO");
    {
        // The free currency is stored as "factor/symbol": "  1.500000/Kr" gives factor 1.5 and
        // symbol "Kr". Text without a slash gives only a factor and an empty symbol, and the
        // symbol is cut to two characters.
        const QString x = in.readString(kEinst, QStringLiteral("X/EURO"), QStringLiteral("1"));
        const qsizetype slash = x.indexOf(QLatin1Char('/'));
        s.Umrechnungskurs[4] = readFactor(slash >= 0 ? x.left(slash) : x, 1.0, "X/EURO");
        s.XSymbol = slash >= 0 ? x.mid(slash + 1).left(2) : QString();
    }
}

// Steps shared by the store and the old file: the keys of the main table and the folders.
// folderOut receives completed relative folder values; legacy marks the old file's differences.
void readCoreKeys(const SettingsStore& in, SettingsStore& folderOut, const SettingsStore& farmIn, bool legacy,
                  const SettingsEnvironment& env)
{
    ProgramSettings& s = programSettings();
    // readInteger returns the default for missing or non-numeric text, so a fresh store starts at
    // the current year.
    s.Erntejahr = in.readInteger(kEinst, QStringLiteral("ERNTEJAHR"), today().year());
    s.Schnellhilfe = in.readBool(kEinst, QStringLiteral("SCHNELLHILFE"), true);
    s.Vorfruchtanzeige = in.readBool(kEinst, QStringLiteral("VORFRUCHTANZEIGE"), true);
    s.Naehrstoffanzeige = in.readBool(kEinst, QStringLiteral("NAEHRSTOFFANZEIGE"), true);
    s.Naehrstoffsumme = in.readBool(kEinst, QStringLiteral("NAEHRSTOFFSUMME"), true);
    // Only the one word compared after upper-casing counts; any other text, including the
    // "ARBEITSSORTIERT" that WriteSettings stores, gives false.
    s.ZeitDezimal = in.readString(kEinst, QStringLiteral("ZEITAUSGABE"), QStringLiteral("STD:MIN")).toUpper()
        == QStringLiteral("DEZIMAL");
    s.Chronologisch = in.readString(kEinst, QStringLiteral("BLAETTERNAUSGABE"), QStringLiteral("SORTIERT")).toUpper()
        == QStringLiteral("CHRONOLOGISCH");
    readCurrencyKeys(in);
    s.EuroZeichen = in.readString(kEinst, QStringLiteral("EUROZEICHEN"), QStringLiteral("\u20AC")).left(2);
    s.NMinKorrektur = in.readString(kEinst, QStringLiteral("NMINKORREKTUR"), QStringLiteral("1"));
    s.Flurpruefung = in.readBool(kEinst, QStringLiteral("FLURPRUEFUNG"), true);
    // "GETRENNT" gives 2 and any other text 1; WriteSettings maps 2 back to "GETRENNT" and the
    // rest to "EINFACH".
    s.DBAnzeige = in.readString(kEinst, QStringLiteral("DB-ANZEIGE"), QStringLiteral("GETRENNT")).toUpper()
            == QStringLiteral("GETRENNT")
        ? 2
        : 1;
    s.LastBackup = in.readString(kEinst, QStringLiteral("LASTBACKUP"), QStringLiteral("1.1.80"));
    s.Vollbild = in.readBool(kEinst, QStringLiteral("VOLLBILD"), false);
    // "ALPHA" gives 0 and anything else, also the "NUMERISCH" that WriteSettings stores, gives 1.
    s.Flursortierung = in.readString(kEinst, QStringLiteral("FLURSORTIERUNG"), QStringLiteral("NUMMER")).toUpper()
            == QStringLiteral("ALPHA")
        ? 0
        : 1;
    s.PrinterFont = in.readString(kEinst, QStringLiteral("PRINTERFONT"), QStringLiteral("Arial"));
    s.PrinterDialog = in.readBool(kEinst, QStringLiteral("PRINTERDIALOG"), false);
    s.PrintGeld = in.readBool(kEinst, QStringLiteral("PRINTGELD"), true);
    s.Update = in.readBool(kEinst, QStringLiteral("UPDATE"), true);
    s.QuickMode = in.readBool(kEinst, QStringLiteral("QUICKMODE"), false);

    // Serves both as the default for missing folder keys and as the base for relative ones.
    const QString progDir = withTrailingSeparator(env.programDir);
    // Folders given on the command line for this run are not replaced by stored ones.
    if (!s.FoldersFromCommandLine) {
        s.DatenDir = in.readString(kSetup, QStringLiteral("Daten"), progDir);
        s.HilfslistenDir = in.readString(kSetup, QStringLiteral("Hilfslisten"), progDir);
    }
    // The old file has no picture folder key, so there BilderDir keeps its present value.
    if (!legacy)
        s.BilderDir = in.readString(kSetup, QStringLiteral("Bilderauswahl"), progDir);
    s.Bak = in.readBool(kSetup, QStringLiteral("BAK"), true);

    // For the old file, the farm section comes from the new store passed as farmIn, not from the
    // old file.
    const SettingsStore& farm = legacy ? farmIn : in;
    s.BetriebName = farm.readString(kBetrieb, QStringLiteral("Name"));
    s.BetriebStrasse = farm.readString(kBetrieb, QStringLiteral("Strasse"));
    s.BetriebOrt = farm.readString(kBetrieb, QStringLiteral("Ort"));
    s.BetriebNummer = farm.readString(kBetrieb, QStringLiteral("Nummer"));
    // From the old file, the report flag is read only when its SCHLAGWAHL key holds text;
    // otherwise BetriebReport keeps its value.
    if (!legacy || !in.readString(kEinst, QStringLiteral("SCHLAGWAHL")).isEmpty())
        s.BetriebReport = in.readBool(kBetrieb, QStringLiteral("Report"), false);

    // Both stored flags mean the opposite: SchlagEffektiv 1 gives SchlagNEffektiv false, and
    // PlanEffektiv 0 or missing gives PlanNAbsolut true.
    s.SchlagNEffektiv = !in.readBool(kStickstoff, QStringLiteral("SchlagEffektiv"), false);
    s.PlanNAbsolut = in.readInteger(kStickstoff, QStringLiteral("PlanEffektiv"), 0) == 0;
    s.NProzent[0] = in.readInteger(kStickstoff, QStringLiteral("N_Mineral"), 100);
    s.NProzent[1] = in.readInteger(kStickstoff, QStringLiteral("N_Festmist"), 100);
    s.NProzent[2] = in.readInteger(kStickstoff, QStringLiteral("N_Guelle"), 100);
    s.NProzent[3] = in.readInteger(kStickstoff, QStringLiteral("N_Sekundaer"), 100);
    s.Hoftor = in.readBool(QStringLiteral("Einstellungen"), QStringLiteral("Hoftor"), false);
    s.Abfrage = in.readBool(QStringLiteral("Setup"), QStringLiteral("Abfrage"), false);
    s.HLEigen = in.readBool(QStringLiteral("Setup"), QStringLiteral("HLEigen"), false);

    // Folders relative to the program's folder become full paths, written back at once.
    if (!s.FoldersFromCommandLine) {
        // Runs before trailing separators are added and before BilderDir is derived, so a derived
        // picture folder lies under the completed Hilfslisten path.
        if (isProgramRelative(s.DatenDir)) {
            s.DatenDir = completeRelative(s.DatenDir, progDir);
            folderOut.writeString(kSetup, QStringLiteral("Daten"), s.DatenDir);
        }
        if (isProgramRelative(s.HilfslistenDir)) {
            s.HilfslistenDir = completeRelative(s.HilfslistenDir, progDir);
            folderOut.writeString(kSetup, QStringLiteral("Hilfslisten"), s.HilfslistenDir);
        }
    }
    // A missing key already took progDir, so BilderDir is empty only when stored empty; it then
    // becomes "Bilder" under the help-list folder, e.g. "/opt/kw/Hilfe/Bilder".
    if (!legacy && s.BilderDir.isEmpty()) {
        s.BilderDir = withTrailingSeparator(s.HilfslistenDir) + QStringLiteral("Bilder");
        folderOut.writeString(kSetup, QStringLiteral("Bilderauswahl"), s.BilderDir);
    }
    // Non-empty folders end in a separator from here on; empty ones stay empty.
    if (!s.DatenDir.isEmpty())
        s.DatenDir = withTrailingSeparator(s.DatenDir);
    if (!s.HilfslistenDir.isEmpty())
        s.HilfslistenDir = withTrailingSeparator(s.HilfslistenDir);
    if (!s.BilderDir.isEmpty())
        s.BilderDir = withTrailingSeparator(s.BilderDir);
}

// The old users section: taken over when the users file is missing; erased only once it was taken.
void importUsers(SettingsStore& in, const SettingsEnvironment& env, const QString& usersFile, bool erase)
{
    // Uses HilfslistenDir, so it must run after readCoreKeys. Nothing happens when there is no
    // users section or the users file already lies in that folder.
    if (!in.sectionExists(kUsers) || fileExistsNoCase(programSettings().HilfslistenDir, usersFile))
        return;
    QStringList names;
    // Values keep their stored order, and each is cut to 25 characters.
    for (const QString& v : in.values(kUsers))
        names << v.left(25);
    // Without a callback, the users count as not taken, so the section is never erased.
    const bool taken = env.importPlantProtectionUsers && env.importPlantProtectionUsers(names);
    if (erase && taken)
        in.eraseSection(kUsers);
}
} // namespace

QString withTrailingSeparator(const QString& dir)
{
    // An empty folder stays empty rather than becoming "/"; "/opt/kw" becomes "/opt/kw/", and
    // "C:\kw\" stays as it is.
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

SettingsEnvironment SettingsEnvironment::forProgram()
{
    SettingsEnvironment env;
    env.programDir = withTrailingSeparator(QCoreApplication::applicationDirPath());
    env.legacyIniPath = env.programDir + QStringLiteral("KRUMWART.INI");
    return env;
}

// The maker's release key; its secret half signs "Setup.cmp" and never enters this repository.
QString defaultUpdatePublicKey() { return QStringLiteral("VJqYVdxsQ4/Kad42od+V/ZU8Khu4wo0x4cYSPO9/Uds="); }

void ReadLegacySettings(SettingsStore& legacy, SettingsStore& store, const SettingsEnvironment& env)
{
    LogCall(QStringLiteral("Read old Inifile"));
    try {
        // folderOut is the old store itself, so the completed folders land in the old file while
        // the farm data is read from store.
        readCoreKeys(legacy, legacy, store, true, env);
        legacy.sync();
        // erase is false: the old section stays, since the whole file is deleted afterwards.
        importUsers(legacy, env, QStringLiteral("Anwender.dat"), false);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Ini lesen ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(QStringLiteral("Ini lesen"));
    }
}

void ReadCurrencySettings(const SettingsStore& store)
{
    readCurrencyKeys(store);
}

void ReadSettings(SettingsStore& store, const SettingsEnvironment& env)
{
    LogCall(QStringLiteral("ReadIni"));
    ProgramSettings& s = programSettings();
    // Reset before reading, so if reading throws before the currency keys are reached, the euro
    // stays selected.
    s.StandardWaehrung = 0;
    s.ProgramDir = withTrailingSeparator(env.programDir);

    if (!env.legacyIniPath.isEmpty() && QFileInfo::exists(env.legacyIniPath)) {
        {
            // The inner block destroys the old store, whose destructor syncs it, before the file's
            // permissions change and it is removed.
            SettingsStore legacy(env.legacyIniPath, SettingsStore::Values::Windows);
            ReadLegacySettings(legacy, store, env);
        }
        // Owner write permission is added before removal, so a read-only mark does not keep the
        // file.
        QFile::setPermissions(env.legacyIniPath, QFile::permissions(env.legacyIniPath) | QFile::WriteOwner
                                                     | QFile::WriteUser);
        if (!QFile::remove(env.legacyIniPath))
            LogError(QStringLiteral("Die Datei ") + env.legacyIniPath + QStringLiteral(" konnte nicht gel\u00F6scht werden."));
        // Taken from the store before WriteSettings, so folders read from the old file differ from
        // them and get copied into the store.
        g_storedDaten = store.readString(kSetup, QStringLiteral("Daten"));
        g_storedHilfslisten = store.readString(kSetup, QStringLiteral("Hilfslisten"));
        WriteSettings(store);
    }

    try {
        // The store serves as source, folder target and farm source.
        readCoreKeys(store, store, store, false, env);
        // erase is true: the section leaves the store only once the callback has taken the users.
        importUsers(store, env, QStringLiteral("PFSAnwender.dat"), true);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Ini lesen ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(QStringLiteral("Ini lesen"));
    }
    // Refreshed after completion, so a later WriteSettings writes a folder only when it changed
    // after this point.
    g_storedDaten = store.readString(kSetup, QStringLiteral("Daten"));
    g_storedHilfslisten = store.readString(kSetup, QStringLiteral("Hilfslisten"));
    s.Printerindex = store.readInteger(QStringLiteral("Einstellungen"), QStringLiteral("Printerindex"), -1);
    s.UpdateServer = store.readString(QStringLiteral("Update"), QStringLiteral("Server")).trimmed();
    // The built-in key applies only when the store has no PublicKey entry; a stored empty value
    // stays empty.
    s.UpdatePublicKey = store.readString(QStringLiteral("Update"), QStringLiteral("PublicKey"), defaultUpdatePublicKey()).trimmed();
    // Persists the folders completed while reading and any erased users section.
    store.sync();
}

void WriteSettings(SettingsStore& store)
{
    LogCall(QStringLiteral("WriteIni"));
    try {
        const ProgramSettings& s = programSettings();
        store.writeInteger(QStringLiteral("Einstellungen"), QStringLiteral("ERNTEJAHR"), s.Erntejahr);
        store.writeBool(kEinst, QStringLiteral("SCHNELLHILFE"), s.Schnellhilfe);
        store.writeBool(kEinst, QStringLiteral("VORFRUCHTANZEIGE"), s.Vorfruchtanzeige);
        store.writeBool(kEinst, QStringLiteral("NAEHRSTOFFANZEIGE"), s.Naehrstoffanzeige);
        store.writeBool(kEinst, QStringLiteral("NAEHRSTOFFSUMME"), s.Naehrstoffsumme);
        store.writeString(kEinst, QStringLiteral("ZEITAUSGABE"), s.ZeitDezimal ? QStringLiteral("DEZIMAL") : QStringLiteral("STD:MIN"));
        store.writeString(kEinst, QStringLiteral("BLAETTERNAUSGABE"),
                          s.Chronologisch ? QStringLiteral("CHRONOLOGISCH") : QStringLiteral("ARBEITSSORTIERT"));
        static const char* const kCurrency[5] = {"E", "DM", "S", "Fr", "X"};
        // An index outside 0 to 4 is written as the euro.
        const int w = (s.StandardWaehrung >= 0 && s.StandardWaehrung < 5) ? s.StandardWaehrung : 0;
        store.writeString(kEinst, QStringLiteral("STANDARDWAEHRUNG"), QLatin1String(kCurrency[w]));
        store.writeString(kEinst, QStringLiteral("DM/EURO"), factorText(s.Umrechnungskurs[1]));
        store.writeString(kEinst, QStringLiteral("OS/EURO"), factorText(s.Umrechnungskurs[2]));
        store.writeString(kEinst, QStringLiteral("FR/EURO"), factorText(s.Umrechnungskurs[3]));
        // 1.5 with symbol "Kr" becomes "  1.500000/Kr", which readCurrencyKeys splits again.
        store.writeString(kEinst, QStringLiteral("X/EURO"), factorText(s.Umrechnungskurs[4]) + QLatin1Char('/') + s.XSymbol);
        store.writeString(kEinst, QStringLiteral("EUROZEICHEN"), s.EuroZeichen);
        store.writeString(kEinst, QStringLiteral("NMINKORREKTUR"), s.NMinKorrektur);
        store.writeBool(kEinst, QStringLiteral("FLURPRUEFUNG"), s.Flurpruefung);
        store.writeString(kEinst, QStringLiteral("DB-ANZEIGE"), s.DBAnzeige == 2 ? QStringLiteral("GETRENNT") : QStringLiteral("EINFACH"));
        store.writeString(kEinst, QStringLiteral("LASTBACKUP"), s.LastBackup);
        store.writeBool(kEinst, QStringLiteral("VOLLBILD"), s.Vollbild);
        store.writeString(kEinst, QStringLiteral("FLURSORTIERUNG"), s.Flursortierung == 0 ? QStringLiteral("ALPHA") : QStringLiteral("NUMERISCH"));
        store.writeString(kEinst, QStringLiteral("PRINTERFONT"), s.PrinterFont);
        store.writeBool(kEinst, QStringLiteral("PRINTERDIALOG"), s.PrinterDialog);
        store.writeBool(kEinst, QStringLiteral("PRINTGELD"), s.PrintGeld);
        store.writeBool(kEinst, QStringLiteral("UPDATE"), s.Update);
        store.writeBool(kEinst, QStringLiteral("QUICKMODE"), s.QuickMode);
        store.writeInteger(QStringLiteral("Einstellungen"), QStringLiteral("Printerindex"), s.Printerindex);
        // For folders given on the command line, none of the three folder keys is written.
        if (!s.FoldersFromCommandLine) {
            // An empty folder is never written, and one equal by sameFolder is skipped, so a
            // stored path in another spelling stays. The updated g_stored value makes a repeated
            // write skip it too.
            if (!s.DatenDir.isEmpty() && !sameFolder(s.DatenDir, g_storedDaten)) {
                store.writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), s.DatenDir);
                g_storedDaten = s.DatenDir;
            }
            if (!s.HilfslistenDir.isEmpty() && !sameFolder(s.HilfslistenDir, g_storedHilfslisten)) {
                store.writeString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten"), s.HilfslistenDir);
                g_storedHilfslisten = s.HilfslistenDir;
            }
            store.writeString(kSetup, QStringLiteral("Bilderauswahl"), s.BilderDir);
        }
        store.writeBool(QStringLiteral("Setup"), QStringLiteral("Bak"), true);
        store.writeString(kBetrieb, QStringLiteral("Name"), s.BetriebName);
        store.writeString(kBetrieb, QStringLiteral("Strasse"), s.BetriebStrasse);
        store.writeString(kBetrieb, QStringLiteral("Ort"), s.BetriebOrt);
        store.writeString(kBetrieb, QStringLiteral("Nummer"), s.BetriebNummer);
        store.writeBool(kBetrieb, QStringLiteral("Report"), s.BetriebReport);
        // Writes the file only when some value actually changed.
        store.sync();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Ini schreiben ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(QStringLiteral("Ini schreiben"));
    }
}

} // namespace kw
