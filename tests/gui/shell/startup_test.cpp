/*
 * Tests the start-up pieces: parsing command-line arguments into StartOptions, the login dialog's
 * folder tree, and two real processes of the built program sharing one instance. The process test
 * learns of readiness and of the hand-over only through the program's log file, which it polls
 * with waitFor; both processes get the same private home, config and runtime folders, so they find
 * each other without touching the user's own settings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <functional>
#include <QPushButton>

#include "gui/shell/login_dialog.h"
#include "gui/shell/startup.h"

using namespace kw;

namespace {
// A file that cannot be opened gives an empty array, so polling before the log exists simply fails
// the check.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks cond, then processes events for up to 50 ms and sleeps 50 ms, until ms have passed; one
// last check after the deadline counts a condition met during the final sleep.
bool waitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (cond())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return cond();
}
} // namespace

TEST(StartOptionsTest, CommandLine)
{
    QTemporaryDir dir;
    StartOptions o;
    QString err;
    // --data needs an existing folder; --lists is optional.
    EXPECT_TRUE(parseStartOptions({QStringLiteral("--data"), dir.path()}, o, &err));
    EXPECT_EQ(o.dataDir, dir.path());
    EXPECT_TRUE(o.listsDir.isEmpty());

    StartOptions both;
    EXPECT_TRUE(parseStartOptions({QStringLiteral("--data"), dir.path(), QStringLiteral("--lists"), dir.path()}, both, &err));
    EXPECT_EQ(both.listsDir, dir.path());

    StartOptions bad;
    EXPECT_FALSE(parseStartOptions({QStringLiteral("--data")}, bad, &err));
    EXPECT_EQ(err, QStringLiteral("Zu --data fehlt der Ordner."));
    // A folder that does not exist is refused with a message naming it.
    EXPECT_FALSE(parseStartOptions({QStringLiteral("--data"), dir.filePath(QStringLiteral("fehlt"))}, bad, &err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Der Ordner "))) << err.toStdString();
    // --lists without --data is refused.
    EXPECT_FALSE(parseStartOptions({QStringLiteral("--lists"), dir.path()}, bad, &err));
    EXPECT_FALSE(parseStartOptions({QStringLiteral("--bunt")}, bad, &err));
    EXPECT_EQ(err, QStringLiteral("Unbekannte Angabe: --bunt"));

    StartOptions g;
    // --gallery is a switch that takes no value.
    EXPECT_TRUE(parseStartOptions({QStringLiteral("--gallery")}, g, &err));
    EXPECT_TRUE(g.gallery);
}

TEST(LoginDialogTest, ChoosesTheFolderInTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Hof/Daten")));
    TLoginDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Krumenwart Login"));
    bool labelFound = false;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        labelFound = labelFound || l->text() == QStringLiteral("Datenordner:");
    EXPECT_TRUE(labelFound);
    const QString target = dir.filePath(QStringLiteral("Hof/Daten"));
    // A trailing slash is accepted, and the selection comes back without it.
    EXPECT_TRUE(dlg.setStartFolder(target + QLatin1Char('/')));
    EXPECT_EQ(dlg.selectedFolder(), target);
    // An unknown folder returns false and keeps the previous selection.
    EXPECT_FALSE(dlg.setStartFolder(dir.filePath(QStringLiteral("gibtsnicht"))));
    EXPECT_EQ(dlg.selectedFolder(), target);
    // The dialog is sized and shown so the OK button is clicked as a visible widget.
    dlg.resize(420, 460);
    dlg.show();
    QCoreApplication::processEvents();
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Two real processes: the second launch hands over to the first and ends.
TEST(SingleInstanceTest, SecondLaunchRaisesTheFirstAndEnds)
{
    // KW_APP gives the path of the built program; without it the test is skipped.
    const QString app = qEnvironmentVariable("KW_APP");
    if (app.isEmpty())
        GTEST_SKIP() << "KW_APP not set";
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("Daten"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The runtime folder is made readable, writable and searchable by the owner only, as a runtime
    // directory is expected to be.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders point into the temporary folder for both processes.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList args{QStringLiteral("--data"), data};
    const QString log = data + QStringLiteral("/Log/KRUMWART.log");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(home.path());
    first.start(app, args);
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first instance counts as ready once its log mentions the data folder; it is killed on
    // failure so no process is left behind.
    const bool ready = waitFor([&] { return readAll(log).contains("Datenverzeichnis"); }, 30000);
    if (!ready) {
        first.kill();
        first.waitForFinished(5000);
        FAIL() << "first instance did not start: " << readAll(log).constData();
    }

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(home.path());
    second.start(app, args);
    ASSERT_TRUE(second.waitForStarted(10000));
    // The second launch must end by itself, normally and with exit code 0.
    EXPECT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first instance logs that a second start brought its window forward.
    EXPECT_TRUE(waitFor([&] { return readAll(log).contains("Zweiter Programmstart: Fenster nach vorn geholt"); }, 10000))
        << readAll(log).constData();
    EXPECT_EQ(first.state(), QProcess::Running);
    // The second launch neither started a new log file nor wrote to it.
    EXPECT_EQ(readAll(log).count("Start Krumenwart"), 1);
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/Log/KRUMWART_1.log")));

    // The first instance is asked to end and is killed if it has not ended after five seconds.
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
    // --data leaves the stored settings without a data folder.
    const QByteArray ini = readAll(home.filePath(QStringLiteral("config/Krumenwart/KRUMWART.ini")));
    EXPECT_FALSE(ini.contains(data.toUtf8())) << ini.constData();
}
