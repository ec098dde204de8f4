#pragma once
// Backup and restore of the data files (the model behind TDatensicherung and "krumenwart-cli sicherung").
//
// Every copy goes through CopyVerified: the file is written to a temporary file in the target folder,
// compared byte by byte with the source, and only then renamed over the target. A copy that differs is
// thrown away (result -1), so neither the target nor an older copy is ever left half written. A restore
// keeps the file it replaces under its "~" name (Schlaege2005.dat -> Schlaege2005.~at).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kw {

class SettingsStore;

// One listed file.
struct SicherungsDatei {
    QString Name;       // file name
    QString Ordner;     // folder it was listed from, with trailing "/"
    QDateTime Geaendert;
    bool Markiert = false;
    // Filled by a transfer.
    QString Status;     // "kopiert", "übersprungen", "fehlgeschlagen", "abgebrochen"; empty: not touched
    qint64 Bytes = -1;
    QString Ziel;       // target path
    QString AlteKopie;  // the "~" copy a restore left behind
    QString path() const { return Ordner + Name; }
};

enum class ReplaceAnswer { Yes, No, Cancel, All };
enum class FailureAnswer { Retry, Skip, Stop };

// Questions and messages of a transfer. The dialog answers with message boxes, the CLI from its options.
class SicherungsFragen {
public:
    virtual ~SicherungsFragen() = default;
    // "Die Datei %s  existiert bereits. ..." with Yes, No, Cancel and All.
    virtual ReplaceAnswer askReplace(const QString& text) = 0;
    // A file could not be written (OK: copy again, Cancel: stop).
    virtual FailureAnswer copyFailed(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
};

// Copies source to target; returns the bytes copied or -1 (see the file comment). verify compares the
// copy with the source before it replaces the target; saveOld keeps the replaced target under its "~"
// name. Messages go to ui when given.
qint64 CopyVerified(const QString& source, const QString& target, bool verify, bool saveOld,
                    SicherungsFragen* ui = nullptr);
// Schlaege2005.dat -> Schlaege2005.~at (the third-last character replaced by "~").
QString OldCopyName(const QString& path);
// Tests: called with the temporary copy before it is verified (to spoil it).
void setCopyVerifiedTestHook(std::function<void(const QString& tempPath)> hook);

// "dd.MM.yy hh:mm:ss" as stored in "LASTBACKUP"; older texts such as "1.1.80" (no time) are read as well.
QString LastBackupText(const QDateTime& t);
QDateTime ParseLastBackup(const QString& text);

// Two folder texts naming the same folder (after resolving links, "..", a missing "/").
bool SameFolder(const QString& a, const QString& b);

class Datensicherung {
public:
    enum Direction { Sicherung = 0, Ruecksicherung = 1 };

    Datensicherung(const QString& datenDir, const QString& hilfslistenDir);

    int Richtung = Sicherung;
    QString LetzteSicherung;           // text of "LASTBACKUP"
    std::vector<SicherungsDatei> Dateien;
    int Uebertragen = 0;               // files copied by the last Start
    QString Meldung;                   // the closing message of the last Start (empty when stopped)
    bool Abgebrochen = false;          // the last Start was stopped (identical folders or Cancel)

    QString datenDir() const { return m_daten; }
    QString hilfslistenDir() const { return m_hilfslisten; }
    // The backup folder, always ending in "/".
    QString Sicherungspfad() const { return m_pfad; }
    void setSicherungspfad(const QString& dir);
    // "Einstellungen"/"SicherungsPfad" (no default on this platform: an empty folder must be chosen).
    void readSettings(const SettingsStore& store);
    void writeSettings(SettingsStore& store) const;

    QString source() const { return Richtung == Sicherung ? m_daten : m_pfad; }
    QString target() const { return Richtung == Sicherung ? m_pfad : m_daten; }

    // Lists the files of the source folder (and for a backup the master-data folder) and marks, for a
    // backup, those changed after LetzteSicherung.
    void BuildFileList();
    void markAll(bool on);
    // Where a listed file goes.
    QString targetFolderFor(const SicherungsDatei& f) const;
    // A master-data file name (current or old) that a restore puts into the master-data folder.
    static bool IsMasterFileName(const QString& name);

    // Copies every marked file. For a backup LetzteSicherung becomes now (in memory; the caller stores it).
    // Returns false when the transfer was stopped before its end.
    // A restore writes the files of each target folder in one commit: a kill or a fault leaves them all old
    // or all new. Both directions first finish or undo a save cut off in the folders they read or write,
    // exactly as loading the store does, and refuse when that is not possible.
    bool Start(SicherungsFragen& ui, const QDateTime& now = QDateTime::currentDateTime());

    // Finishes or undoes a cut-off save in the data, master-data and (for a restore) backup folder. Returns
    // the German message why a transfer is refused, empty when every folder is consistent; hadPending tells
    // whether anything was left of a save.
    QString RecoverPending(bool* hadPending = nullptr);
    // The refusal found by the last BuildFileList (empty: none).
    QString Ausstehend() const { return m_pending; }

private:
    struct RestoreItem {
        std::size_t index; // into Dateien
        QString folder;
        QByteArray data;
        QDateTime modified;
    };
    QStringList involvedFolders() const;
    bool readForRestore(SicherungsDatei& d, QString* why);
    FailureAnswer restoreFailed(SicherungsFragen& ui, SicherungsDatei& d, const QString& why);
    bool commitRestore(SicherungsFragen& ui);
    bool commitFolder(const QString& folder, const std::vector<RestoreItem*>& items, SicherungsFragen& ui, QString* why);

    QString m_daten;
    QString m_hilfslisten;
    QString m_pfad;
    QString m_pending;
    std::vector<RestoreItem> m_restore;
};

} // namespace kw
