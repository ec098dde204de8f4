/*
 * Runs the update check as a chain of three asynchronous downloads. fetch() requests a file, and
 * its finished handler dispatches by Stage to handleVersion, handlePackage or handleSignature,
 * each of which either starts the next fetch or ends the run through finish(), which records the
 * outcome once and emits finished(). Between the package and signature stages the package bytes
 * wait in m_packageData. They are verified with libsodium and only then written to a private
 * temporary folder and inflated with zlib into Setup.exe, which the openInstaller callback starts.
 * The folder is removed on failure and on destruction, unless the installer was started.
 */
#include "core/base/update_check.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <memory>
#include <sodium.h>
#include <zlib.h>

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/version.h"

namespace kw {

namespace {
// Shared by the download and signature failures after the user agreed, so the same text appears
// whatever went wrong.
const QString kDownloadFailed = QStringLiteral(
    "Die Updatedatei konnte nicht herunter geladen werden.\nDas Update wird abgebrochen.");

QString versionKey(const QString& v, bool* ok)
{
    QString key;
    for (int i = 0; i < 7; i += 2) {
        if (i >= v.size()) {
            *ok = false;
            return key;
        }
        key += v.at(i);
    }
    *ok = true;
    return key;
}

// Inflates a zlib stream into a file; false with a reason on a broken stream, a write error or too much output.
bool inflateToFile(const QByteArray& in, const QString& outPath, qint64 maxOut, QString* why)
{
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = out.errorString();
        return false;
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *why = QStringLiteral("zlib");
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    char buf[1024];
    qint64 total = 0;
    int rc = Z_OK;
    // Inflates in 1 KB pieces and counts the output before writing it, so the cap stops the file
    // before it grows past maxOut.
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            *why = QStringLiteral("Datenstrom fehlerhaft (%1)").arg(rc);
            break;
        }
        const qint64 n = qint64(sizeof buf - zs.avail_out);
        total += n;
        if (total > maxOut) {
            *why = QStringLiteral("entpackte Datei zu gro\u00DF");
            rc = Z_DATA_ERROR;
            break;
        }
        if (n > 0 && out.write(buf, n) != n) {
            *why = out.errorString();
            rc = Z_ERRNO;
            break;
        }
        // Z_OK with all input consumed and output space left means zlib is waiting for input that
        // does not exist: the stream ends early.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            *why = QStringLiteral("Datenstrom unvollst\u00E4ndig");
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    out.close();
    // A partial output file is deleted on every failure, so a broken Setup.exe never stays behind.
    if (rc != Z_STREAM_END) {
        QFile::remove(outPath);
        return false;
    }
    return true;
}
} // namespace

bool isNewerVersion(const QString& newVersion, const QString& oldVersion)
{
    bool okNew = false, okOld = false;
    const QString keyNew = versionKey(newVersion, &okNew);
    const QString keyOld = versionKey(oldVersion, &okOld);
    if (!okNew || !okOld)
        return true;
    if (keyNew.at(0) != keyOld.at(0))
        return false;
    return keyOld.toLatin1() < keyNew.toLatin1();
}

// openInstaller stays empty here, so the caller must set it, or a verified package ends as Failed.
UpdateCheck::Options UpdateCheck::optionsFromSettings()
{
    Options o;
    const ProgramSettings& s = programSettings();
    o.server = s.UpdateServer;
    o.publicKey = s.UpdatePublicKey;
    o.tempDir = QDir::tempPath();
    o.currentVersion = ProgramVersion();
    return o;
}

bool UpdateCheck::isAllowedServer(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme == QStringLiteral("http")) {
        const QString host = url.host().toLower();
        return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost") || host == QStringLiteral("::1");
    }
    return false;
}

UpdateCheck::UpdateCheck(Options options, QObject* parent) : QObject(parent), m_opt(std::move(options)) {}

// The unpacked installer is kept when it was started, because it was started from that folder.
UpdateCheck::~UpdateCheck()
{
    if (m_outcome != UpdateOutcome::InstallerStarted)
        dropFolder();
}

void UpdateCheck::start()
{
    // Resetting m_done lets the same object run again; each early return below reaches finish()
    // before start() returns.
    m_done = false;
    m_outcome = UpdateOutcome::NotChecked;
    const QString server = m_opt.server.trimmed();
    if (server.isEmpty()) {
        finish(UpdateOutcome::NotChecked);
        return;
    }
    LogCall(QStringLiteral("[Updatecheck] Start"));
    if (!isAllowedServer(QUrl(server))) {
        LogError(QStringLiteral("Update Serveradresse nicht zul\u00E4ssig (nur https): ") + server);
        finish(UpdateOutcome::NotChecked);
        return;
    }
    // One manager per object is reused by every fetch; same-origin redirects keep a redirect from
    // leaving the https server.
    if (!m_net) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        m_net = new QNetworkAccessManager(this);
        m_net->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    fetch(QStringLiteral("/Update/KQVersion.txt"), m_opt.maxVersionBytes, Stage::Version);
}

UpdateOutcome UpdateCheck::runBlocking()
{
    QEventLoop loop;
    connect(this, &UpdateCheck::finished, &loop, &QEventLoop::quit);
    start();
    // start() can finish synchronously (no server, address not allowed); exec() would then wait
    // for a finished() that has already been emitted.
    if (!m_done)
        loop.exec();
    return m_outcome;
}

void UpdateCheck::fetch(const QString& path, qint64 maxBytes, Stage stage)
{
    QString base = m_opt.server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest req{QUrl(base + path)};
    // The cache is bypassed in both directions so an old version file or package is never served
    // again.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setTransferTimeout(m_opt.timeoutMs);
    QNetworkReply* reply = m_net->get(req);
    auto buffer = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, this, [reply, buffer, tooLarge, maxBytes] {
        if (*tooLarge)
            return;
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the cap stops the transfer before any body is kept; otherwise the
        // running size is checked on each chunk.
        if ((len.isValid() && len.toLongLong() > maxBytes) || buffer->size() + reply->bytesAvailable() > maxBytes) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        buffer->append(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, buffer, tooLarge, maxBytes, stage] {
        reply->deleteLater();
        if (!*tooLarge && reply->bytesAvailable() > 0) {
            if (buffer->size() + reply->bytesAvailable() > maxBytes)
                *tooLarge = true;
            else
                buffer->append(reply->readAll());
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        QString why;
        // Too large is tested first because abort() also sets a reply error, whose text would hide
        // the real reason.
        if (*tooLarge)
            why = QStringLiteral("Datei zu gro\u00DF");
        else if (reply->error() != QNetworkReply::NoError)
            why = reply->errorString();
        else if (status < 200 || status > 299)
            why = QStringLiteral("HTTP %1").arg(status);
        else if (len.isValid() && len.toLongLong() != buffer->size())
            why = QStringLiteral("Datei unvollst\u00E4ndig");
        else if (buffer->isEmpty())
            why = QStringLiteral("leere Datei");
        if (!why.isEmpty()) {
            // A failed version download ends quietly as NotChecked; failures of the package or
            // signature are shown to the user.
            if (stage == Stage::Version) {
                LogCall(QStringLiteral("Updateinfo nicht geladen: ") + why);
                finish(UpdateOutcome::NotChecked);
            } else {
                downloadFailed(why);
            }
            return;
        }
        switch (stage) {
        case Stage::Version: handleVersion(*buffer); break;
        case Stage::Package: handlePackage(*buffer); break;
        case Stage::Signature: handleSignature(*buffer); break;
        }
    });
}

void UpdateCheck::handleVersion(const QByteArray& data)
{
    LogCall(QStringLiteral("Updateinfo gelesen"));
    // Only the first line counts, and a trailing carriage return from a CRLF file is removed.
    QString newVersion = QString::fromLatin1(data.left(data.indexOf('\n') >= 0 ? data.indexOf('\n') : data.size()));
    if (newVersion.endsWith(QLatin1Char('\r')))
        newVersion.chop(1);
    const QString oldVersion = m_opt.currentVersion.trimmed();
    LogCall(QStringLiteral("Updateinfo: neu ") + newVersion + QStringLiteral(" alt: ") + oldVersion);
    if (newVersion.trimmed().isEmpty() || !isNewerVersion(newVersion, oldVersion)) {
        finish(UpdateOutcome::NoUpdate);
        return;
    }
    // Without an installed message handler this answer is No, so an unattended run ends as
    // Declined.
    const MessageResult answer = showUserMessage(
        MessageKind::Information,
        QStringLiteral("Es gibt die aktualisierte Version ") + newVersion
            + QStringLiteral(" des Krumenwart. Soll diese\njetzt automatisch installiert werden?"),
        MessageButtons::YesNo);
    if (answer != MessageResult::Yes) {
        finish(UpdateOutcome::Declined);
        return;
    }
    fetch(QStringLiteral("/update/KQ5/Setup.cmp"), m_opt.maxPackageBytes, Stage::Package);
}

void UpdateCheck::handlePackage(const QByteArray& data)
{
    // The package stays only in memory until its signature is checked; the signature download is
    // capped at 1024 bytes.
    m_packageData = data;
    fetch(QStringLiteral("/update/KQ5/Setup.cmp.sig"), 1024, Stage::Signature);
}

void UpdateCheck::handleSignature(const QByteArray& data)
{
    QByteArray sig = data;
    // A body of exactly 64 bytes is taken as the raw signature; anything else is decoded as base64
    // after trimming whitespace.
    if (sig.size() != crypto_sign_BYTES)
        sig = QByteArray::fromBase64(data.trimmed());
    const QByteArray key = QByteArray::fromBase64(m_opt.publicKey.trimmed().toLatin1());
    bool valid = false;
    if (sodium_init() < 0) {
        LogError(QStringLiteral("Update Signaturpr\u00FCfung nicht verf\u00FCgbar"));
    } else if (key.size() != crypto_sign_PUBLICKEYBYTES) {
        LogError(QStringLiteral("Update Schl\u00FCssel f\u00FCr die Signaturpr\u00FCfung ung\u00FCltig"));
    } else if (sig.size() != crypto_sign_BYTES) {
        LogError(QStringLiteral("Update Signatur fehlt oder ist besch\u00E4digt"));
    } else {
        // The signature covers the exact downloaded bytes and is checked before anything is
        // written to disk.
        valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                            reinterpret_cast<const unsigned char*>(m_packageData.constData()),
                                            static_cast<unsigned long long>(m_packageData.size()),
                                            reinterpret_cast<const unsigned char*>(key.constData()))
            == 0;
        if (!valid)
            LogError(QStringLiteral("Update Signatur ung\u00FCltig"));
    }
    if (!valid) {
        m_packageData.clear();
        dropFolder();
        showUserMessage(MessageKind::Error, kDownloadFailed);
        finish(UpdateOutcome::Failed);
        return;
    }

    try {
        if (!prepareFolder()) {
            downloadFailed(QStringLiteral("kein tempor\u00E4rer Ordner"));
            return;
        }
        m_package = m_folder + QStringLiteral("Setup.cmp");
        QString err;
        if (!writeFileAtomic(m_package, m_packageData, &err)) {
            downloadFailed(err);
            return;
        }
        if (!QFile::exists(m_package)) {
            LogError(QStringLiteral("Updatefile nicht gefunden"));
            finish(UpdateOutcome::Failed);
            return;
        }
        LogError(QStringLiteral("Update file vorhanden"));
        const QString exe = m_folder + QStringLiteral("Setup.exe");
        // A Setup.exe left from an earlier run is removed so that only the freshly inflated one
        // can be opened.
        if (QFile::exists(exe))
            QFile::remove(exe);
        LogError(QStringLiteral("Update Start entpacken"));
        QString why;
        // Inflates from the verified bytes in memory, not from the file just written; the
        // compressed copy is deleted afterwards whatever the result.
        const bool unpacked = inflateToFile(m_packageData, exe, m_opt.maxUnpackedBytes, &why);
        m_packageData.clear();
        QFile::remove(m_package);
        if (!unpacked) {
            LogError(QStringLiteral("Update ") + why);
            dropFolder();
            showUserMessage(MessageKind::Error, QStringLiteral("Fehler beim entpacken des Updates ") + why);
            finish(UpdateOutcome::Failed);
            return;
        }
        // A missing callback counts the same as one that reports failure.
        if (!m_opt.openInstaller || !m_opt.openInstaller(exe)) {
            LogError(QStringLiteral("Update Installer konnte nicht gestartet werden: ") + exe);
            dropFolder();
            finish(UpdateOutcome::Failed);
            return;
        }
        m_installer = exe;
        finish(UpdateOutcome::InstallerStarted);
    } catch (const std::exception& e) {
        // Exceptions from the file helpers or the callback end the run as Failed without a message
        // box.
        LogError(QStringLiteral("Update ") + QString::fromLocal8Bit(e.what()));
        dropFolder();
        finish(UpdateOutcome::Failed);
    }
}

// The common end of a failed download after the version stage: the held data and the folder are
// dropped and the user is told.
void UpdateCheck::downloadFailed(const QString& why)
{
    LogError(QStringLiteral("Update downloadfehler: ") + why);
    m_packageData.clear();
    dropFolder();
    showUserMessage(MessageKind::Error, kDownloadFailed);
    finish(UpdateOutcome::Failed);
}

void UpdateCheck::finish(UpdateOutcome outcome)
{
    // Only the first outcome of a run is kept, so finished() is emitted once per start().
    if (m_done)
        return;
    m_outcome = outcome;
    m_done = true;
    if (!m_opt.server.trimmed().isEmpty())
        LogCall(QStringLiteral("[Updatecheck] Ende"));
    Q_EMIT finished(outcome);
}

bool UpdateCheck::prepareFolder()
{
    // One folder per run: a second call keeps the existing one.
    if (!m_folder.isEmpty())
        return true;
    QDir().mkpath(m_opt.tempDir);
    // QTemporaryDir replaces XXXXXX with random characters; autoRemove is switched off below so
    // the folder outlives this local object.
    QTemporaryDir dir(m_opt.tempDir + QStringLiteral("/krumenwart-update-XXXXXX"));
    if (!dir.isValid())
        return false;
    dir.setAutoRemove(false);
    m_folder = dir.path() + QLatin1Char('/');
    return true;
}

void UpdateCheck::dropFolder()
{
    if (m_folder.isEmpty())
        return;
    QDir(m_folder).removeRecursively();
    m_folder.clear();
}

} // namespace kw
