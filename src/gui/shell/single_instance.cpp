#include "gui/shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include "core/base/log.h"

namespace kw {

namespace {
QString userTag()
{
    // The home folder tells users apart on every platform.
    const QByteArray h = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(h.left(12));
}
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent)
{
    const QString tag = key.isEmpty() ? userTag() : key;
    m_name = QStringLiteral("krumenwart-") + tag;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_lockPath = dir + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_lock->tryLock(200)) {
            QLocalServer::removeServer(m_name);
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!m_server->listen(m_name))
                LogError(QStringLiteral("Einzelinstanz: ") + m_server->errorString());
            connect(m_server, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket* s = m_server->nextPendingConnection()) {
                    connect(s, &QLocalSocket::readyRead, s, [this, s] {
                        if (s->readAll().contains("raise"))
                            Q_EMIT raiseRequested();
                        s->disconnectFromServer();
                    });
                    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                }
            });
            return true;
        }
        // Someone holds the lock: tell it. It may still be starting, so try a few times.
        if (notifyRunning())
            return false;
        QThread::msleep(300);
    }
    // The holder did not answer; it still owns the lock, so this launch ends.
    return false;
}

bool SingleInstance::notifyRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("raise\n");
    socket.flush();
    const bool ok = socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
    return ok;
}

} // namespace kw
