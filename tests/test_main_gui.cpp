/*
 * Runs all tests under a QApplication, with the program paths and a temporary state folder set
 * first.
 */
#include <gtest/gtest.h>
#include <QApplication>

#include "test_programs.h"

int main(int argc, char** argv)
{
    // This must come before QApplication is built, and a platform that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kw::test::setProgramPathsBesideTests();
    QTemporaryDir stateFolder;
    kw::test::useTemporaryStateFolder(stateFolder);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
