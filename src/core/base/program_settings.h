#pragma once
// The in-memory values of the core settings, read at start and written back at close. One instance lives
// for the whole run (programSettings()); tests set the fields they need and call resetProgramSettings().

#include <QDate>
#include <QString>
#include <array>

namespace kw {

struct ProgramSettings {
    int Erntejahr = 0;                 // harvest year shown at start
    bool Schnellhilfe = true;
    bool Vorfruchtanzeige = true;
    bool Naehrstoffanzeige = true;
    bool Naehrstoffsumme = true;
    bool ZeitDezimal = false;          // "ZEITAUSGABE" = "DEZIMAL"
    bool Chronologisch = false;        // "BLAETTERNAUSGABE" = "CHRONOLOGISCH"
    int StandardWaehrung = 0;          // 0 Euro, 1 DM, 2 S, 3 Fr, 4 free currency
    std::array<double, 5> Umrechnungskurs{1.0, 1.95583, 13.7603, 1.601, 1.0};
    QString XSymbol;                   // symbol of the free currency (at most 2 characters)
    QString EuroZeichen = QStringLiteral("\u20AC");
    QString NMinKorrektur = QStringLiteral("1");
    bool Flurpruefung = true;
    int DBAnzeige = 2;                 // 2 "GETRENNT", 1 "EINFACH"
    QString LastBackup = QStringLiteral("1.1.80");
    bool Vollbild = false;
    int Flursortierung = 1;            // 0 alphanumeric, 1 numeric
    QString PrinterFont = QStringLiteral("Arial");
    bool PrinterDialog = false;
    bool PrintGeld = true;
    bool Update = true;
    bool QuickMode = false;
    int Printerindex = -1;
    QString DatenDir;                  // with trailing separator once start-up has run
    QString HilfslistenDir;
    QString BilderDir;
    QString ProgramDir;                // folder of the program file, with trailing separator
    bool FoldersFromCommandLine = false; // folders given for this run only: never written back
    bool Bak = true;                   // ".bak" copies before overwriting data files
    QString BetriebName, BetriebStrasse, BetriebOrt, BetriebNummer;
    bool BetriebReport = false;
    bool SchlagNEffektiv = true;       // in memory: negation of "Stickstoff"/"SchlagEffektiv"
    bool PlanNAbsolut = true;          // "Stickstoff"/"PlanEffektiv" = 0
    std::array<int, 4> NProzent{100, 100, 100, 100}; // N_Mineral, N_Festmist, N_Guelle, N_Sekundaer
    bool Hoftor = false;
    bool Abfrage = false;
    bool HLEigen = false;
    // Update check (section "Update"): an empty address means no check; the key verifies the package.
    QString UpdateServer;
    QString UpdatePublicKey;
};

ProgramSettings& programSettings();
void resetProgramSettings();

// Today's date, injectable so the date routines can be tested. An invalid date means the real today.
QDate today();
void setToday(const QDate& d);

} // namespace kw
