// Plug-in menus in the main window: the test modules' items below a shared top-level menu and a new one,
// choosing an item with and without handler, the libraries released after the window is gone.

#include "../../core/plugins/plugin_test_support.h"
#include "core/plugins/plugin_loader.h"
#include "gui/shell/haupt.h"
#include "gui/shell/plugin_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace kw;

namespace {
QAction* child(QWidget* container, const QString& name)
{
    for (QAction* a : container->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}
} // namespace

TEST(PluginMenus, ItemsSharedMenusAndReleaseAfterTheWindow)
{
    if (!kw::test::haveTestPlugins())
        GTEST_SKIP() << "test plug-ins not built";
    QTemporaryDir tmp;
    const QString ext = kw::test::makeExternFolder(tmp);
    const QString trace = tmp.filePath(QStringLiteral("trace.txt"));
    kw::test::traceTo(trace);
    auto loader = std::make_unique<PluginLoader>();
    auto haupt = std::make_unique<THaupt>();
    const int topBefore = int(haupt->menuBar()->actions().size());
    EXPECT_EQ(LinkExterne(*haupt, *loader, ext), 2);

    QAction* optionen = child(haupt->menuBar(), QStringLiteral("Optionen1"));
    ASSERT_NE(optionen, nullptr);
    ASSERT_NE(optionen->menu(), nullptr);
    QAction* a = child(optionen->menu(), QStringLiteral("TestA1"));
    QAction* b = child(optionen->menu(), QStringLiteral("TestB1"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text(), QStringLiteral("Testeintrag A"));
    EXPECT_EQ(optionen->menu()->actions().indexOf(a) + 1, optionen->menu()->actions().indexOf(b));
    // One new top-level menu "Extra", shared by both modules, behind the program's menus.
    EXPECT_EQ(int(haupt->menuBar()->actions().size()), topBefore + 1);
    QAction* extra = haupt->menuBar()->actions().last();
    EXPECT_EQ(extra->objectName(), QStringLiteral("Extra1"));
    EXPECT_EQ(extra->text(), QStringLiteral("Extra"));
    ASSERT_NE(extra->menu(), nullptr);
    QAction* ohne = child(extra->menu(), QStringLiteral("Ohne1"));
    QAction* b2 = child(extra->menu(), QStringLiteral("TestB2"));
    ASSERT_TRUE(ohne && b2);
    EXPECT_EQ(pluginPathOf(b2), QStringLiteral("Extra1,TestB2"));

    QFile::remove(trace);
    a->trigger();
    ohne->trigger(); // no handler: nothing happens
    b2->trigger();
    EXPECT_EQ(kw::test::traceLines(trace), (QStringList{"A handler eigenes Fenster", "B handler B"}));

    QFile::remove(trace);
    haupt.reset();
    EXPECT_TRUE(kw::test::traceLines(trace).isEmpty()); // still loaded while the window goes
    loader.reset();
    EXPECT_EQ(kw::test::traceLines(trace), (QStringList{"A entladen ", "B entladen "}));
    qunsetenv("KW_PLUGIN_TRACE");
}
