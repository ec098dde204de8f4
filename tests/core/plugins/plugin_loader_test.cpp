// The plug-in loader with the test modules: every export called in order, entries with and without
// handler, a module sharing another's top-level item, a garbage library skipped, release order.

#include "core/plugins/plugin_loader.h"
#include "plugin_test_support.h"

#include <gtest/gtest.h>

using namespace kw;

TEST(PluginLoader, LoadsExportsInOrderAndDispatches)
{
    // Skips unless both the a and b test plug-ins sit beside the test binary.
    if (!kw::test::haveTestPlugins())
        GTEST_SKIP() << "test plug-ins not built";
    QTemporaryDir tmp;
    // Only the two real modules load; kaputt.so lands in notLoaded, and the text file appears in
    // neither list.
    const QString ext = kw::test::makeExternFolder(tmp);
    const QString trace = tmp.filePath(QStringLiteral("trace.txt"));
    // The test plug-ins append each call they receive to the file named in KW_PLUGIN_TRACE.
    kw::test::traceTo(trace);

    int app = 0, main = 0;
    QStringList paths;
    PluginLoader loader;
    PluginLoader::Environment env;
    env.app = &app;
    env.mainWindow = &main;
    env.dataDir = QStringLiteral("/daten/");
    env.logDir = QStringLiteral("/daten/Log/");
    // Collects every menu path the modules report, with its group number appended, so order and
    // grouping can be compared.
    env.addMenuPath = [&](const QString& raw, int group) { paths << raw + QStringLiteral(" #%1").arg(group); };
    EXPECT_EQ(loader.LoadAll(ext, env), 2);
    EXPECT_EQ(loader.notLoaded().size(), 1);
    EXPECT_TRUE(loader.notLoaded().value(0).contains(QStringLiteral("kaputt.so")));

    // Modules come out as a then b, although b was copied into the folder first.
    ASSERT_EQ(loader.modules().size(), 2u);
    const PluginModule& a = loader.modules()[0];
    EXPECT_TRUE(a.file.endsWith(QStringLiteral("/a_testmodul.so")));
    EXPECT_EQ(a.name, QStringLiteral("Testmodul \u00C4"));
    EXPECT_EQ(a.version, 10203);
    // 10203 splits into 1, 02 and 03, and the text starts with a space.
    EXPECT_EQ(PluginLoader::VersionText(a.version), QStringLiteral(" 1.02.03"));
    EXPECT_EQ(paths, (QStringList{"Optionen1/&Optionen,TestA1/Testeintrag A #9", "Extra1/Extra,Ohne1/Ohne Handler #3",
                                  "Optionen1/&Optionen,TestB1/Testeintrag B #9", "Extra1/Extra,TestB2/Zweiter B #3"}));
    // The entry without handler gets its menu item but no entry.
    QStringList entries;
    for (const PluginEntry& e : loader.entries())
        entries << e.path;
    // Entry keys keep only the part before the slash at each level, the same reduction NamesOf
    // performs.
    EXPECT_EQ(entries, (QStringList{"Optionen1,TestA1", "Optionen1,TestB1", "Extra1,TestB2"}));

    // A receives the init calls, with the data and log folders joined by |; B gets only ModulInfo
    // and menu queries. Each module is asked three times for its two menu items.
    EXPECT_EQ(kw::test::traceLines(trace),
              (QStringList{"A ModulInfo ", "A InitKQExtern mit Objekten", "A SetPathDir /daten/|/daten/Log/",
                           "A InitExternalFunction Rueckruf", "A GetMenuItem ", "A GetMenuItem ", "A GetMenuItem ",
                           "B ModulInfo ", "B GetMenuItem ", "B GetMenuItem ", "B GetMenuItem "}));

    // Emptying the trace so only the handler calls below are seen.
    QFile::remove(trace);
    EXPECT_TRUE(loader.Dispatch(QStringLiteral("Optionen1,TestA1"), &main));
    // An item without a handler has nothing to call, so Dispatch returns false.
    EXPECT_FALSE(loader.Dispatch(QStringLiteral("Extra1,Ohne1"), &main));
    EXPECT_TRUE(loader.Dispatch(QStringLiteral("Extra1,TestB2"), &main));
    EXPECT_EQ(kw::test::traceLines(trace), (QStringList{"A handler eigenes Fenster", "B handler B"}));

    QFile::remove(trace);
    // ReleaseAll unloads in load order and clears the entries.
    loader.ReleaseAll();
    EXPECT_EQ(kw::test::traceLines(trace), (QStringList{"A entladen ", "B entladen "}));
    EXPECT_TRUE(loader.entries().empty());
    // Unset so that plug-ins in later tests stop tracing.
    qunsetenv("KW_PLUGIN_TRACE");
}

TEST(PluginLoader, MissingOrEmptyFolderLoadsNothing)
{
    QTemporaryDir tmp;
    PluginLoader loader;
    // A missing folder and an empty one both load nothing with a default environment, and neither
    // counts as a failure.
    EXPECT_EQ(loader.LoadAll(tmp.filePath(QStringLiteral("Extern")), {}), 0);
    QDir().mkpath(tmp.filePath(QStringLiteral("Extern")));
    EXPECT_EQ(loader.LoadAll(tmp.filePath(QStringLiteral("Extern")), {}), 0);
    EXPECT_TRUE(loader.notLoaded().isEmpty());
    EXPECT_EQ(PluginLoader::NamesOf(QStringLiteral("A/x,B/y,C")), QStringLiteral("A,B,C"));
}

TEST(PluginLoader, ModuleWithoutEntriesStaysLoadedUntilReleased)
{
    const QString c = kw::test::testPluginPath("c");
    if (!QFile::exists(c))
        GTEST_SKIP() << "test plug-ins not built";
    QTemporaryDir tmp;
    const QString ext = tmp.filePath(QStringLiteral("Extern"));
    QDir().mkpath(ext);
    ASSERT_TRUE(QFile::copy(c, ext + QStringLiteral("/c_testmodul.so")));
    const QString trace = tmp.filePath(QStringLiteral("trace.txt"));
    kw::test::traceTo(trace);
    int menuCalls = 0;
    PluginLoader loader;
    PluginLoader::Environment env;
    env.addMenuPath = [&](const QString&, int) { ++menuCalls; };
    // C reports no menu items, so addMenuPath is never called and no entry exists, yet it counts
    // as loaded and stays so until ReleaseAll.
    EXPECT_EQ(loader.LoadAll(ext, env), 1);
    EXPECT_EQ(menuCalls, 0);
    EXPECT_TRUE(loader.entries().empty());
    ASSERT_EQ(loader.modules().size(), 1u);
    EXPECT_EQ(loader.modules()[0].version, -1); // no ModulInfo
    EXPECT_EQ(kw::test::traceLines(trace), QStringList{"C GetMenuItem "});
    loader.ReleaseAll();
    EXPECT_EQ(kw::test::traceLines(trace), (QStringList{"C GetMenuItem ", "C entladen "}));
    qunsetenv("KW_PLUGIN_TRACE");
}
