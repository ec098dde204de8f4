#pragma once
// Reading and writing the core settings (section "EINSTELLUNGEN" and friends) between the settings store
// and programSettings(), including the one-time import of the old KRUMWART.INI next to the program.

#include <QString>
#include <QStringList>
#include <functional>

namespace kw {

class SettingsStore;

struct SettingsEnvironment {
    QString programDir;    // folder of the program file, with trailing separator
    QString legacyIniPath; // the old settings file, normally programDir + "KRUMWART.INI"
    // Takes plant-protection users found in the old settings section (user i + 1 is entry i, at most 25
    // characters). Returns true when they were taken over, which lets the section be removed.
    std::function<bool(const QStringList&)> importPlantProtectionUsers;

    // The running program's folder and its legacy file.
    static SettingsEnvironment forProgram();
};

// The built-in key that update packages are checked against (base64 of a 32-byte Ed25519 public key).
QString defaultUpdatePublicKey();

// Imports the legacy file when present (then deletes it), reads every core key into programSettings()
// and completes the working folders.
void ReadSettings(SettingsStore& store, const SettingsEnvironment& env);
// Only the display currency, the exchange factors and the free currency's symbol (for tools that read a
// settings file without taking over the rest).
void ReadCurrencySettings(const SettingsStore& store);
// Writes the core keys back; the folders only when they changed and were not given for this run only.
void WriteSettings(SettingsStore& store);
// Reads the old settings file into programSettings() (farm data comes from store).
void ReadLegacySettings(SettingsStore& legacy, SettingsStore& store, const SettingsEnvironment& env);

// Folder helpers: a trailing "/" added when missing.
QString withTrailingSeparator(const QString& dir);

} // namespace kw
