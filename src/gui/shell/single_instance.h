#pragma once
// Keeps the program to one running instance per user. The first instance holds a lock file and listens on
// a local socket; a second launch finds the lock, tells the first to bring its window forward and ends.

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kw {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key separates independent runs (tests); empty: one per user.
    explicit SingleInstance(const QString& key = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance (it now listens); false when another one runs and was asked to
    // come forward.
    bool claim();
    QString serverName() const { return m_name; }

Q_SIGNALS:
    void raiseRequested();

private:
    bool notifyRunning() const;
    QString m_name;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace kw
