/*
 * Tests UpdateCheck against a local HTTP server: it reads a version file, compares it with the
 * current version, asks the user, downloads a zlib package and its libsodium signature, checks the
 * signature against the configured public key, unpacks the installer into a temporary folder and
 * passes its path to openInstaller. Each test gets a fresh key pair and a package signed with it;
 * yes/no questions are answered with answer (Yes unless a test changes it), Ok-only messages with
 * Ok, and opened keeps the bytes openInstaller found. Refused packages must leave the temporary
 * folder empty.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <sodium.h>
#include <zlib.h>

#include "core/base/update_check.h"
#include "core/base/user_message.h"

using namespace kw;

namespace {
// A tiny HTTP server on 127.0.0.1: one canned answer per path, connection closed after each answer.
class TinyServer : public QObject {
public:
    // One canned reply; the server looks it up by the exact request path.
    struct Answer {
        int status = 200;
        QByteArray body;
        qint64 announcedLength = -1; // a larger value than the body simulates a cut connection
    };
    TinyServer()
    {
        server.listen(QHostAddress::LocalHost);
        // Each connection gets its own request buffer, freed together with the socket when the
        // connection closes.
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // The request counts as complete at the blank line that ends the headers; no
                    // body is read.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // The path is the second space-separated word of the request line, e.g. "GET
                    // /Update/KQVersion.txt HTTP/1.1".
                    const QByteArray path = buffer->split(' ').value(1);
                    requested << QString::fromLatin1(path);
                    // Every path is recorded, also unknown ones, which get 404 with a short body.
                    const Answer a = answers.value(QString::fromLatin1(path), Answer{404, "nicht da", -1});
                    // Example: a 500-byte body announced as 1000 bytes makes the client wait for
                    // bytes that never come before the connection closes.
                    const qint64 len = a.announcedLength >= 0 ? a.announcedLength : a.body.size();
                    s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
                             + QByteArray::number(len) + "\r\nConnection: close\r\n\r\n" + a.body);
                    s->flush();
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
    // listen was called without a port, so the system picked one and the URL uses it.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    QTcpServer server;
    QMap<QString, Answer> answers;
    QStringList requested;
};

// Each instance makes a new key pair; publicBase64 is the form Options.publicKey takes.
struct KeyPair {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    KeyPair() { crypto_sign_keypair(pk, sk); }
    QString publicBase64() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64());
    }
    // Returns the raw detached signature of msg, crypto_sign_BYTES long.
    QByteArray sign(const QByteArray& msg) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(msg.constData()),
                             static_cast<unsigned long long>(msg.size()), sk);
        return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig);
    }
};

// compressBound gives a buffer large enough for the worst case; compress2 at level 9 stores the
// length it used in len, and the buffer is cut to that.
QByteArray zlibCompress(const QByteArray& in)
{
    uLongf len = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(in.constData()),
              uLong(in.size()), 9);
    out.resize(qsizetype(len));
    return out;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        // A small shell script repeated 50 times is the installer; the package is its zlib form.
        installer = QByteArray("#!/bin/sh\necho Krumenwart Setup\n").repeated(50);
        package = zlibCompress(installer);
        // The version file lies below /Update and the package below /update; the server matches
        // paths with their case.
        server.answers[QStringLiteral("/Update/KQVersion.txt")] = {200, "5.0.4.0\r\nHinweise\r\n", -1};
        server.answers[QStringLiteral("/update/KQ5/Setup.cmp")] = {200, package, -1};
        server.answers[QStringLiteral("/update/KQ5/Setup.cmp.sig")] = {200, key.sign(package), -1};
        answer = MessageResult::Yes;
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons buttons) {
            messages << text;
            // Plain Ok messages get Ok, so only yes/no questions read answer.
            return buttons == MessageButtons::Ok ? MessageResult::Ok : answer;
        });
    }
    void TearDown() override { setUserMessageHandler({}); }

    UpdateCheck::Options options()
    {
        UpdateCheck::Options o;
        o.server = server.base();
        o.publicKey = key.publicBase64();
        o.tempDir = temp.path();
        o.currentVersion = QStringLiteral(" 5.0.3.1");
        o.timeoutMs = 5000;
        // Reads the installer at the moment it is opened, so opened shows what was unpacked.
        o.openInstaller = [this](const QString& path) {
            QFile f(path);
            opened = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unlesbar");
            return true;
        };
        return o;
    }
    // Nothing of a refused package may remain in the temporary folder.
    bool tempFolderEmpty() const { return QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }

    TinyServer server;
    KeyPair key;
    QTemporaryDir temp;
    QByteArray installer, package, opened;
    QStringList messages;
    MessageResult answer = MessageResult::Yes;
};

const QString kDownloadFailed =
    QStringLiteral("Die Updatedatei konnte nicht herunter geladen werden.\nDas Update wird abgebrochen.");
} // namespace

TEST(UpdateVersionTest, ComparesTheKeyCharacters)
{
    // Only versions with the same major number are offered, and only when newer.
    EXPECT_TRUE(isNewerVersion(QStringLiteral("5.0.4.0"), QStringLiteral("5.0.3.1")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("6.0.0.0"), QStringLiteral("5.0.3.1")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("5.0.3.1"), QStringLiteral("5.0.3.1")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("5.0.2.9"), QStringLiteral("5.0.3.1")));
    // A version text that cannot be compared is offered.
    EXPECT_TRUE(isNewerVersion(QStringLiteral("5.0"), QStringLiteral("5.0.3.1"))); // unreadable: offered
}

TEST(UpdateServerTest, OnlyHttpsOrThisMachine)
{
    EXPECT_TRUE(UpdateCheck::isAllowedServer(QUrl(QStringLiteral("https://updates.example.org"))));
    EXPECT_TRUE(UpdateCheck::isAllowedServer(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    EXPECT_TRUE(UpdateCheck::isAllowedServer(QUrl(QStringLiteral("http://localhost"))));
    EXPECT_FALSE(UpdateCheck::isAllowedServer(QUrl(QStringLiteral("http://updates.example.org"))));
    EXPECT_FALSE(UpdateCheck::isAllowedServer(QUrl(QStringLiteral("ftp://127.0.0.1"))));
    // A text without a scheme is refused.
    EXPECT_FALSE(UpdateCheck::isAllowedServer(QUrl(QStringLiteral("updates.example.org"))));
}

TEST_F(UpdateCheckTest, NoServerNoCheck)
{
    UpdateCheck::Options o = options();
    o.server.clear();
    UpdateCheck check(o);
    // Neither an empty server nor a plain-http remote one is contacted; no request reaches the
    // local server.
    EXPECT_EQ(check.runBlocking(), UpdateOutcome::NotChecked);
    o.server = QStringLiteral("http://updates.example.org");
    UpdateCheck plain(o);
    EXPECT_EQ(plain.runBlocking(), UpdateOutcome::NotChecked);
    EXPECT_TRUE(server.requested.isEmpty());
}

TEST_F(UpdateCheckTest, SignedPackageIsUnpackedAndOpened)
{
    UpdateCheck check(options());
    EXPECT_EQ(check.runBlocking(), UpdateOutcome::InstallerStarted);
    // The only message is the question; success shows nothing more.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Es gibt die aktualisierte Version 5.0.4.0 des Krumenwart. Soll diese\n"
                                          "jetzt automatisch installiert werden?"));
    EXPECT_EQ(opened, installer);
    // The installer is unpacked as Setup.exe, and the downloaded package is removed from that
    // folder.
    EXPECT_TRUE(check.installerPath().endsWith(QStringLiteral("/Setup.exe")));
    EXPECT_FALSE(QFile::exists(QFileInfo(check.installerPath()).dir().filePath(QStringLiteral("Setup.cmp"))));
}

TEST_F(UpdateCheckTest, BadSignatureIsRefused)
{
    KeyPair other;
    // A signature from another key does not match the configured public key.
    server.answers[QStringLiteral("/update/KQ5/Setup.cmp.sig")] = {200, other.sign(package), -1};
    UpdateCheck check(options());
    EXPECT_EQ(check.runBlocking(), UpdateOutcome::Failed);
    EXPECT_TRUE(opened.isEmpty());
    // Message 0 is the question; the refusal follows as message 1.
    EXPECT_EQ(messages.value(1), kDownloadFailed);
    EXPECT_TRUE(tempFolderEmpty());

    // A signature in base64 text is read as well, and a package changed after signing is refused.
    QByteArray changed = package;
    // Flipping one bit of byte 10 changes the package after signing.
    changed[10] = char(changed[10] ^ 1);
    server.answers[QStringLiteral("/update/KQ5/Setup.cmp")] = {200, changed, -1};
    // The original signature is sent as base64 text with a newline; it is read, but it no longer
    // fits the changed package.
    server.answers[QStringLiteral("/update/KQ5/Setup.cmp.sig")] = {200, key.sign(package).toBase64() + "\n", -1};
    UpdateCheck again(options());
    EXPECT_EQ(again.runBlocking(), UpdateOutcome::Failed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(UpdateCheckTest, MissingSignatureIsRefused)
{
    // Without the signature the server answers 404, and the package is not used.
    server.answers.remove(QStringLiteral("/update/KQ5/Setup.cmp.sig"));
    UpdateCheck check(options());
    EXPECT_EQ(check.runBlocking(), UpdateOutcome::Failed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.value(1), kDownloadFailed);
}

TEST_F(UpdateCheckTest, TruncatedOrOversizedPackageIsRefused)
{
    // The server announces the full size but sends only half and closes, so the download ends
    // short.
    server.answers[QStringLiteral("/update/KQ5/Setup.cmp")] = {200, package.left(package.size() / 2), package.size()};
    UpdateCheck cut(options());
    EXPECT_EQ(cut.runBlocking(), UpdateOutcome::Failed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.value(1), kDownloadFailed);
    EXPECT_TRUE(tempFolderEmpty());

    server.answers[QStringLiteral("/update/KQ5/Setup.cmp")] = {200, package, -1};
    UpdateCheck::Options o = options();
    // A limit one byte below the package size refuses an otherwise valid package.
    o.maxPackageBytes = package.size() - 1;
    UpdateCheck big(o);
    EXPECT_EQ(big.runBlocking(), UpdateOutcome::Failed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(UpdateCheckTest, SignedButBrokenStreamIsReported)
{
    // Dropping the last 8 bytes breaks the zlib stream, yet the signature covers exactly these
    // bytes, so the check passes and only unpacking fails.
    const QByteArray broken = package.left(package.size() - 8);
    server.answers[QStringLiteral("/update/KQ5/Setup.cmp")] = {200, broken, -1};
    server.answers[QStringLiteral("/update/KQ5/Setup.cmp.sig")] = {200, key.sign(broken), -1};
    UpdateCheck check(options());
    EXPECT_EQ(check.runBlocking(), UpdateOutcome::Failed);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Fehler beim entpacken des Updates "))) << messages[1].toStdString();
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(UpdateCheckTest, NoOfferForSameOrOtherMajorVersionAndNoDownloadOnNo)
{
    server.answers[QStringLiteral("/Update/KQVersion.txt")] = {200, "6.0.0.0\n", -1};
    UpdateCheck major(options());
    // A different major version gives NoUpdate without any question.
    EXPECT_EQ(major.runBlocking(), UpdateOutcome::NoUpdate);
    EXPECT_TRUE(messages.isEmpty());

    server.answers[QStringLiteral("/Update/KQVersion.txt")] = {200, "5.0.4.0\n", -1};
    answer = MessageResult::No;
    server.requested.clear();
    UpdateCheck declined(options());
    EXPECT_EQ(declined.runBlocking(), UpdateOutcome::Declined);
    // After No only the version file has been requested.
    EXPECT_EQ(server.requested, QStringList{QStringLiteral("/Update/KQVersion.txt")});

    server.answers.remove(QStringLiteral("/Update/KQVersion.txt"));
    UpdateCheck missing(options());
    // Without a version file the check counts as not done.
    EXPECT_EQ(missing.runBlocking(), UpdateOutcome::NotChecked);
}
