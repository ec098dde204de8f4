/*
 * Runs all tests under a QCoreApplication, with the program paths and a temporary state folder set
 * first.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "test_programs.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kw::test::setProgramPathsBesideTests();
    // The folder is removed when main returns, after all tests have run.
    QTemporaryDir stateFolder;
    kw::test::useTemporaryStateFolder(stateFolder);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
