#pragma once
// The tests that run the programs find them in KW_CLI and KW_APP; when those are not set (ctest, or a test
// binary started by hand) they are the programs built beside the test binary.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kw::test {

inline void setProgramPathsBesideTests()
{
    const QDir here(QCoreApplication::applicationDirPath());
    const struct {
        const char* variable;
        const char* program;
    } programs[] = {{"KW_CLI", "krumenwart-cli"}, {"KW_APP", "krumenwart"}};
    for (const auto& p : programs) {
        const QString path = here.filePath(QString::fromLatin1(p.program));
        if (qEnvironmentVariableIsEmpty(p.variable) && QFileInfo(path).isExecutable())
            qputenv(p.variable, QFile::encodeName(path));
    }
}

// What the programs and the code under test log before a data folder is known goes to the user's state
// folder; for a test run (and the programs it starts) that is a temporary folder removed at the end.
inline void useTemporaryStateFolder(QTemporaryDir& dir)
{
    if (dir.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
}

} // namespace kw::test
