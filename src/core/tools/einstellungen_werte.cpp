/*
 * Moves the settings dialog's values between memory, the settings store and the edited struct.
 * FillEinstellungen copies the in-memory ProgramSettings and a few store keys into an
 * EinstellungenWerte, which the dialog edits. On OK, WriteEinstellungenKeys writes the
 * store-backed keys and TakeOverEinstellungen copies the values back into memory. ReadStickstoff
 * then reloads the nitrogen section from the store into memory. Fill keeps the folder texts as
 * read, so Write can tell which folders the user changed.
 */
#include "core/tools/einstellungen_werte.h"

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"

namespace kw {

namespace {
// The section names are shared by the reads and the writes, so both always address the same keys.
const QString kSetup = QStringLiteral("Setup");
const QString kStickstoff = QStringLiteral("Stickstoff");
// EuroZeichen holds either this sign or "E"; the dialog's option is true only for this sign.
const QString kEuro = QStringLiteral("\u20AC");
} // namespace

EinstellungenWerte FillEinstellungen(const ProgramSettings& s, const SettingsStore& store)
{
    EinstellungenWerte w;
    w.zeitDezimal = s.ZeitDezimal;
    w.chronologisch = s.Chronologisch;
    w.vorfrucht = s.Vorfruchtanzeige;
    w.naehrstoffanzeige = s.Naehrstoffanzeige;
    // The sum can only be on while the nutrient display is on: with Naehrstoffanzeige false this
    // reads false whatever Naehrstoffsumme holds. TakeOverEinstellungen applies the same rule on
    // the way back.
    w.naehrstoffsumme = s.Naehrstoffanzeige && s.Naehrstoffsumme;
    w.bak = s.Bak;
    w.flurpruefung = s.Flurpruefung;
    w.vollbild = s.Vollbild;
    w.update = s.Update;
    w.betrieb = s.BetriebName;
    w.strasse = s.BetriebStrasse;
    w.ort = s.BetriebOrt;
    w.betriebsNr = s.BetriebNummer;
    w.betriebReport = s.BetriebReport;
    // Any value other than 1 becomes 2 (stored 0 or 3 both show as 2), so the dialog only ever
    // sees its two choices.
    w.dbAnzeige = s.DBAnzeige == 1 ? 1 : 2;
    w.schnellhilfe = s.Schnellhilfe;
    w.quickMode = s.QuickMode;
    w.standardWaehrung = s.StandardWaehrung;
    w.kurse = s.Umrechnungskurs;
    // Only the first two characters are kept, e.g. "EUR" becomes "EU"; TakeOverEinstellungen
    // truncates again.
    w.xSymbol = s.XSymbol.left(2);
    w.euroZeichen = s.EuroZeichen == kEuro;
    // A missing folder key falls back to the program's folder.
    w.daten = store.readString(QStringLiteral("SETUP"), QStringLiteral("DATEN"), s.ProgramDir);
    w.hilfslisten = store.readString(kSetup, QStringLiteral("Hilfslisten"), s.ProgramDir);
    // Snapshot of the folder texts as read; WriteEinstellungenKeys compares against it, so an
    // untouched folder is not rewritten.
    w.datenGelesen = w.daten;
    w.hilfslistenGelesen = w.hilfslisten;
    w.hlEigen = store.readBool(kSetup, QStringLiteral("HLEigen"), false);
    w.abfrage = store.readBool(kSetup, QStringLiteral("Abfrage"), false);
    w.schlagEffektiv = store.readBool(kStickstoff, QStringLiteral("SchlagEffektiv"), false);
    w.planEffektiv = store.readInteger(kStickstoff, QStringLiteral("PlanEffektiv"), 0);
    w.nSekundaer = store.readInteger(kStickstoff, QStringLiteral("N_Sekundaer"), 100);
    w.nMineral = store.readInteger(kStickstoff, QStringLiteral("N_Mineral"), 100);
    return w;
}

void WriteEinstellungenKeys(const EinstellungenWerte& w, const ProgramSettings& s, SettingsStore& store)
{
    store.writeBool(kSetup, QStringLiteral("Abfrage"), w.abfrage);
    // With folders given on the command line, the dialog's folder texts are never written, so the
    // stored folders stay as they were.
    if (!s.FoldersFromCommandLine) {
        if (w.daten != w.datenGelesen)
            store.writeString(kSetup, QStringLiteral("Daten"), w.daten);
        if (w.hilfslisten != w.hilfslistenGelesen)
            store.writeString(kSetup, QStringLiteral("Hilfslisten"), w.hilfslisten);
    }
    store.writeBool(kSetup, QStringLiteral("HLEigen"), w.hlEigen);
    store.writeBool(kStickstoff, QStringLiteral("SchlagEffektiv"), w.schlagEffektiv);
    store.writeInteger(kStickstoff, QStringLiteral("PlanEffektiv"), w.planEffektiv);
    store.writeInteger(kStickstoff, QStringLiteral("N_Sekundaer"), w.nSekundaer);
    store.writeInteger(kStickstoff, QStringLiteral("N_Mineral"), w.nMineral);
    store.writeBool(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("UPDATE"), w.update);
    // Flushes all the writes above to the store before returning.
    store.sync();
}

void TakeOverEinstellungen(const EinstellungenWerte& w, ProgramSettings& s)
{
    s.ZeitDezimal = w.zeitDezimal;
    s.Chronologisch = w.chronologisch;
    s.Vorfruchtanzeige = w.vorfrucht;
    s.Naehrstoffanzeige = w.naehrstoffanzeige;
    s.Naehrstoffsumme = w.naehrstoffanzeige && w.naehrstoffsumme;
    s.Bak = w.bak;
    s.Flurpruefung = w.flurpruefung;
    s.Vollbild = w.vollbild;
    s.Update = w.update;
    s.BetriebName = w.betrieb;
    s.BetriebStrasse = w.strasse;
    s.BetriebOrt = w.ort;
    s.BetriebNummer = w.betriebsNr;
    s.BetriebReport = w.betriebReport;
    s.DBAnzeige = w.dbAnzeige == 1 ? 1 : 2;
    s.Schnellhilfe = w.schnellhilfe;
    s.QuickMode = w.quickMode;
    s.StandardWaehrung = w.standardWaehrung;
    s.Umrechnungskurs = w.kurse;
    s.XSymbol = w.xSymbol.left(2);
    s.Abfrage = w.abfrage;
    s.HLEigen = w.hlEigen;
    // Fixed by every OK.
    s.Flursortierung = 0;
    s.PrinterFont = QStringLiteral("Times New Roman");
    // With the Euro option off, the plain letter "E" is stored instead of the sign.
    s.EuroZeichen = w.euroZeichen ? kEuro : QStringLiteral("E");
}

void ReadStickstoff(const SettingsStore& store, ProgramSettings& s)
{
    // The stored flag is inverted: "SchlagEffektiv" true gives SchlagNEffektiv false, and a
    // missing key gives true.
    s.SchlagNEffektiv = !store.readBool(kStickstoff, QStringLiteral("SchlagEffektiv"), false);
    // True only when "PlanEffektiv" is 0 (also when it is missing); any other number gives false.
    s.PlanNAbsolut = store.readInteger(kStickstoff, QStringLiteral("PlanEffektiv"), 0) == 0;
    // Index order here is Mineral, Festmist, Guelle, Sekundaer; Festmist and Guelle come only from
    // the store, since the dialog carries just the Mineral and Sekundaer values.
    s.NProzent[0] = store.readInteger(kStickstoff, QStringLiteral("N_Mineral"), 100);
    s.NProzent[1] = store.readInteger(kStickstoff, QStringLiteral("N_Festmist"), 100);
    s.NProzent[2] = store.readInteger(kStickstoff, QStringLiteral("N_Guelle"), 100);
    s.NProzent[3] = store.readInteger(kStickstoff, QStringLiteral("N_Sekundaer"), 100);
}

} // namespace kw
