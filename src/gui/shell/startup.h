#pragma once
// Program start and close: one instance per user, German Qt dialogs, settings and folders, update check,
// master data, the field store, the first year shown; on close master data and settings are saved.

#include <QString>
#include <QStringList>

class QApplication;

namespace kw {

class THaupt;
class tGesamt_Schlagdaten;

struct StartOptions {
    QString dataDir;       // --data DIR: this run's data folder, not stored
    QString listsDir;      // --lists DIR: this run's master-data folder (default: the data folder)
    bool gallery = false;  // --gallery: the window of the input controls
    bool handbook = false; // --handbuch [ANKER]: the handbook alone, at that chapter
    QString handbookAnchor;
    bool checkHandbook = false; // --handbuch-pruefen: opens every chapter, reports and ends
    bool help = false;
    bool version = false;  // --version: print the version and end
};

// Reads the program's arguments (without the program name). False with a German message on bad input.
bool parseStartOptions(const QStringList& args, StartOptions& options, QString* error);
QString startOptionsUsage();

// Tool tips (hints) on or off application-wide.
void setToolTipsEnabled(bool on);

// Loads Qt's German translations into the application.
void loadGermanTranslations(QApplication& app);

// The start-up sequence between creating the main window and the message loop.
void StartProgram(THaupt& haupt, tGesamt_Schlagdaten& store, const StartOptions& options);
// What the main window does when it closes: master data and settings saved.
void CloseProgram(THaupt& haupt);

// The whole program: single instance, windows, message loop, close. Returns the exit code.
int runKrumenwart(QApplication& app, const StartOptions& options);

} // namespace kw
