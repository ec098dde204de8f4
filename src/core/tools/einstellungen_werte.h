#pragma once
// The values of the settings dialog (TEinstellungen) apart from its controls: filled from the in-memory
// settings and the settings store, taken back on OK. The dialog only shows and edits this struct, so what
// OK and Cancel do can be tested without windows.

#include <QString>
#include <array>

namespace kw {

struct ProgramSettings;
class SettingsStore;

struct EinstellungenWerte {
    // "&Grund"
    bool zeitDezimal = false;
    bool chronologisch = false;
    bool vorfrucht = true;
    bool naehrstoffanzeige = true;
    bool naehrstoffsumme = true;
    bool bak = true;
    bool flurpruefung = true;
    bool vollbild = false;
    bool update = true;
    // "&Anschrift"
    QString betrieb, strasse, ort, betriebsNr;
    bool betriebReport = false;
    // "&Auswertung": 1 "Ein DB mit Prämie", 2 "DB I / DB II  ohne/ mit Prämie"
    int dbAnzeige = 2;
    // "&Datenverzeichnisse" (as stored; new folders count from the next start)
    QString daten, hilfslisten;
    bool abfrage = false;
    bool hlEigen = false;
    // Not shown, loaded and stored unchanged.
    bool schnellhilfe = true;
    bool quickMode = false;
    bool schlagEffektiv = false;   // "Stickstoff"/"SchlagEffektiv" as stored
    int planEffektiv = 0;
    int nSekundaer = 100;
    int nMineral = 100;
    int standardWaehrung = 0;
    std::array<double, 5> kurse{1.0, 1.95583, 13.7603, 1.601, 1.0};
    QString xSymbol;
    bool euroZeichen = true;       // the Euro sign "€" is used (else "E")

    // The folder texts as they were read on opening: only a changed folder is written.
    QString datenGelesen, hilfslistenGelesen;

    bool operator==(const EinstellungenWerte&) const = default;
};

// Fill: every value from memory, the folders, folder options and nitrogen values from the store
// (folders default to the program's folder).
EinstellungenWerte FillEinstellungen(const ProgramSettings& s, const SettingsStore& store);
// OK: the keys written at once ("Setup" folders when changed, "Abfrage", "HLEigen", the four nitrogen
// keys, "EINSTELLUNGEN"/"UPDATE"). A run on folders from the command line writes no folder key.
void WriteEinstellungenKeys(const EinstellungenWerte& w, const ProgramSettings& s, SettingsStore& store);
// TakeOver: the values into memory, with the fixed extras (parcels sorted alphanumerically, printer font
// "Times New Roman", the Euro symbol by the Euro option). Tool tips are the caller's (application-wide).
void TakeOverEinstellungen(const EinstellungenWerte& w, ProgramSettings& s);
// Reads the section "Stickstoff" into memory (the main window does this after OK).
void ReadStickstoff(const SettingsStore& store, ProgramSettings& s);

} // namespace kw
