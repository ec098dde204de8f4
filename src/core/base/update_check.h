#pragma once
// The check for a program update at start. The server address is a setting (empty: no check). Only
// https is used (plain http only to this machine, for tests). From the server come
//   <server>/Update/KQVersion.txt        first line: the offered version, e.g. 5.0.4.0
//   <server>/update/KQ5/Setup.cmp        the installer as one zlib stream
//   <server>/update/KQ5/Setup.cmp.sig    the Ed25519 detached signature of Setup.cmp (64 bytes, raw or base64)
// The package is checked against the signature before it is unpacked; a package that is unsigned,
// wrongly signed, truncated or too large is deleted and never opened. Every download has a time-out,
// and the check runs in the event loop so the start does not freeze while it waits.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kw {

enum class UpdateOutcome {
    NotChecked,     // no server, a server address that is not allowed, or a download of the version failed
    NoUpdate,       // the version file offers nothing newer
    Declined,       // the user said No
    Failed,         // download, signature or unpacking failed; the user was told
    InstallerStarted,
};

// The comparison of the version texts: keys from their 1st, 3rd, 5th and 7th characters; an update only
// when both keys start alike and the old key is smaller. A text too short to compare counts as newer.
bool isNewerVersion(const QString& newVersion, const QString& oldVersion);

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString server;            // base address, e.g. https://updates.example.org
        QString publicKey;         // base64 of the 32-byte Ed25519 public key
        QString tempDir;           // where the downloads go (a private folder is made inside)
        QString currentVersion;    // the program's version text
        int timeoutMs = 10000;     // without data for this long a download is given up
        qint64 maxVersionBytes = 4096;
        qint64 maxPackageBytes = qint64(256) << 20;
        qint64 maxUnpackedBytes = qint64(1) << 30;
        // Opens the unpacked installer (the program's shell "open"); true when it started.
        std::function<bool(const QString& path)> openInstaller;
    };
    // Options from programSettings() and the program version.
    static Options optionsFromSettings();
    // Whether an address may be used: https, or http to 127.0.0.1/localhost only.
    static bool isAllowedServer(const QUrl& url);

    explicit UpdateCheck(Options options, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts the check; finished() follows once it is over.
    void start();
    // Starts and waits in a local event loop (tests, command line).
    UpdateOutcome runBlocking();
    UpdateOutcome outcome() const { return m_outcome; }
    // Where the installer was unpacked (set once it was started).
    QString installerPath() const { return m_installer; }

Q_SIGNALS:
    void finished(kw::UpdateOutcome outcome);

private:
    enum class Stage { Version, Package, Signature };
    void fetch(const QString& path, qint64 maxBytes, Stage stage);
    void onReply(QNetworkReply* reply, Stage stage, qint64 maxBytes);
    void handleVersion(const QByteArray& data);
    void handlePackage(const QByteArray& data);
    void handleSignature(const QByteArray& data);
    void downloadFailed(const QString& why);
    void finish(UpdateOutcome outcome);
    bool prepareFolder();
    void dropFolder();

    Options m_opt;
    QNetworkAccessManager* m_net = nullptr;
    QString m_folder;
    QString m_package;
    QString m_installer;
    QByteArray m_packageData;
    UpdateOutcome m_outcome = UpdateOutcome::NotChecked;
    bool m_done = false;
};

} // namespace kw
