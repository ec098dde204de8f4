/*
 * Runs the command-line tool named by KW_CLI and collects its exit code, standard output and
 * standard error; haveCli lets tests skip when the variable is unset or names no existing file.
 */
#pragma once
// Running krumenwart-cli from the tool tests.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace kw::test {

struct CliRun {
    int code = -1;
    QByteArray out, err;
    // An unreadable output gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

inline bool haveCli()
{
    const QString p = qEnvironmentVariable("KW_CLI");
    return !p.isEmpty() && QFile::exists(p);
}

inline CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    // Waits up to two minutes; any exit other than a normal one gives code -1.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace kw::test
