// The handbook inside the program: every registered window finds its chapter, F1 opens the chapter of the
// window in front, contents, index and search lead to sections, the about box names the libraries, and the
// picture maker paints every window at a usable size.

#include "../shell/haupt_test_support.h"

#include "app/composition_root.h"
#include "app/screenshots.h"
#include "gui/help/about_dialog.h"
#include "gui/help/handbook.h"
#include "gui/help/help_window.h"
#include "gui/shell/haupt.h"

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

namespace kw::testing {
namespace {

HelpWindow* shownHelpWindow()
{
    HelpWindow* found = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible())
            found = h;
    return found;
}

void closeHelpWindows()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w))
            h->close();
    QApplication::processEvents();
}

TEST(Handbook, EveryRegisteredWindowHasItsChapter)
{
    registerProgramWindows();
    const Handbook book;
    ASSERT_TRUE(book.isAvailable());
    const QStringList ids = THaupt::registeredIds();
    ASSERT_FALSE(ids.isEmpty());
    for (const QString& id : ids) {
        const QString anchor = THaupt::helpAnchor(id);
        EXPECT_FALSE(book.targetOf(anchor).isEmpty()) << id.toStdString() << " -> " << anchor.toStdString();
    }
    // Chapters of areas whose windows come with their own registrations.
    for (const char* anchor : {"aufzeichnungen", "schlagkarte", "terminal", "erste-schritte", "kommandozeile"})
        EXPECT_FALSE(book.targetOf(QString::fromLatin1(anchor)).isEmpty()) << anchor;
    EXPECT_EQ(book.pages().first().file, QStringLiteral("index.html"));
    EXPECT_TRUE(book.targetOf(QStringLiteral("kein-anker")).isEmpty());
}

class HelpInWindows : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        registerProgramWindows();
    }
    void TearDown() override
    {
        closeHelpWindows();
        HauptFixture::TearDown();
    }
    void backToMainWindow()
    {
        QApplication::setActiveWindow(haupt.get());
        QApplication::processEvents();
    }
    // F1 pressed in the widget that has the focus of the window in front (the user's click on it brings its
    // main window forward first).
    static void pressF1(QWidget* w)
    {
        QApplication::setActiveWindow(w->window());
        QApplication::processEvents();
        QWidget* target = w->focusWidget() ? w->focusWidget() : w;
        // Each press its own time, as the keyboard gives it: the main window acts once per key event.
        static ulong time = 1000;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        press.setTimestamp(time += 100);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    }
};

TEST_F(HelpInWindows, F1OpensTheChapterOfTheWindowInFront)
{
    addYear(2024, {{1, 1, "Kirchacker", "Winterweizen", "Akteur", 12.5}, {2, 1, "Bruchwiese", "Wintergerste", "", 8.0}});
    openWindow(2024);

    // The main window with its field list.
    pressF1(haupt.get());
    HelpWindow* help = shownHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->currentPage(), QStringLiteral("schlaege.html"));
    EXPECT_EQ(help->currentAnchor(), QStringLiteral("schlaege"));
    EXPECT_FALSE(help->browser()->toPlainText().isEmpty());

    // A master data list, opened from the main window's menu once the user is back there.
    backToMainWindow();
    haupt->runMenuId(QStringLiteral("liste.fruechte"));
    QApplication::processEvents();
    ASSERT_NE(haupt->mdiArea()->activeSubWindow(), nullptr);
    pressF1(haupt->mdiArea()->activeSubWindow()->widget());
    EXPECT_EQ(shownHelpWindow(), help) << "one help window serves the program";
    EXPECT_EQ(help->currentPage(), QStringLiteral("hilfslisten.html"));

    // A field card.
    backToMainWindow();
    haupt->openFieldCard(*store->GetYear(2024)->at(0));
    QApplication::processEvents();
    pressF1(haupt->mdiArea()->activeSubWindow()->widget());
    EXPECT_EQ(help->currentPage(), QStringLiteral("massnahmen.html"));
    EXPECT_EQ(help->currentAnchor(), QStringLiteral("massnahmen"));
    answers.assign(4, MessageResult::No);
    haupt->closeAllChildren();
    QApplication::processEvents();

    // A modal dialog: its chapter opens in a window that takes input above the dialog.
    QString pageInDialog;
    bool aboveDialog = false;
    QTimer::singleShot(50, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        pressF1(modal);
        for (QWidget* w : QApplication::allWidgets())
            if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible() && h->parentWidget() == modal) {
                pageInDialog = h->currentPage();
                aboveDialog = !QApplication::activeModalWidget() || h->window() != modal->window();
            }
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    });
    haupt->runMenuId(QStringLiteral("naehrstoffklassen"));
    QApplication::processEvents();
    EXPECT_EQ(pageInDialog, QStringLiteral("duengung.html"));
    EXPECT_TRUE(aboveDialog);

    // "&Hilfe" opens the contents.
    backToMainWindow();
    haupt->runMenuId(QStringLiteral("hilfe"));
    EXPECT_EQ(help->currentPage(), QStringLiteral("index.html"));
    EXPECT_TRUE(help->currentAnchor().isEmpty() || help->currentAnchor() == QStringLiteral("inhalt"));

    // F1 in the handbook itself explains the handbook.
    help->showAnchor(QStringLiteral("bilanzen"));
    pressF1(help);
    EXPECT_EQ(shownHelpWindow(), help);
    EXPECT_EQ(help->currentAnchor(), QStringLiteral("hilfe-benutzen"));
}

TEST(HelpWindowTest, ContentsIndexSearchAndLinksLeadToSections)
{
    HelpWindow w;
    w.show();
    ASSERT_TRUE(w.handbook().isAvailable());
    // Contents: every chapter, with its sections below.
    EXPECT_EQ(w.contentsTree()->topLevelItemCount(), w.handbook().pages().size());
    w.contentsTree()->itemClicked(w.contentsTree()->topLevelItem(2), 0);
    EXPECT_EQ(w.currentPage(), w.handbook().pages().at(2).file);

    // Index: typing narrows the list; Enter opens the first word left.
    QTest::keyClicks(w.indexFilter(), "Hoftor");
    int visible = 0;
    for (int i = 0; i < w.indexList()->count(); ++i)
        visible += w.indexList()->item(i)->isHidden() ? 0 : 1;
    EXPECT_GE(visible, 1);
    EXPECT_LT(visible, w.indexList()->count());
    QTest::keyClick(w.indexFilter(), Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), QStringLiteral("bilanzen.html"));

    // Search: umlauts typed as "ae", every word must occur.
    w.searchEdit()->setText(QStringLiteral("Duengebedarf Stickstoff"));
    w.runSearch();
    ASSERT_GT(w.searchResults()->count(), 0);
    w.searchResults()->itemClicked(w.searchResults()->item(0));
    EXPECT_FALSE(w.currentPage().isEmpty());
    w.searchEdit()->setText(QStringLiteral("xyzzy Krumenwart"));
    w.runSearch();
    EXPECT_EQ(w.searchResults()->count(), 0);

    // A link between chapters leads to the other page and its anchor.
    w.showAnchor(QStringLiteral("inhalt"));
    w.browser()->setSource(w.browser()->source().resolved(QUrl(QStringLiteral("schlag-teilen.html#schlag-teilen"))));
    EXPECT_EQ(w.currentPage(), QStringLiteral("schlag-teilen.html"));
    EXPECT_EQ(w.currentAnchor(), QStringLiteral("schlag-teilen"));
    // An unknown anchor shows the contents rather than nothing.
    w.showAnchor(QStringLiteral("gibt-es-nicht"));
    EXPECT_EQ(w.currentPage(), QStringLiteral("index.html"));
}

TEST(HelpWindowTest, SelfCheckFindsEveryPageAndPicture)
{
    HelpWindow w;
    QString summary;
    EXPECT_EQ(w.selfCheck(&summary), QStringList());
    EXPECT_TRUE(summary.contains(QStringLiteral("Bilder"))) << summary.toStdString();
    // Without the handbook the window says so and the check fails.
    HelpWindow missing(nullptr, QStringLiteral(":/gibt-es-nicht"));
    EXPECT_FALSE(missing.handbook().isAvailable());
    EXPECT_TRUE(missing.browser()->toPlainText().contains(QStringLiteral("nicht enthalten")));
    EXPECT_FALSE(missing.selfCheck(nullptr).isEmpty());
}

TEST(HandbookSearch, FoldsCaseUmlautsAndSharpS)
{
    EXPECT_EQ(Handbook::fold(QStringLiteral("Düngemaßnahme ÖL")), QStringLiteral("duengemassnahme oel"));
    const Handbook book;
    const auto a = book.search(QStringLiteral("düngebedarf"));
    const auto b = book.search(QStringLiteral("DUENGEBEDARF"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].target, b[i].target);
    EXPECT_TRUE(book.search(QStringLiteral("   ")).isEmpty());
}

TEST(AboutBox, NamesProgramVersionAndLibrariesWithLicences)
{
    const QString libs = AboutDialog::librariesHtml();
    for (const char* part : {"Qt", "LGPL", "zlib", "libsodium", "ISC"})
        EXPECT_TRUE(libs.contains(QString::fromLatin1(part))) << part;
    AboutDialog dlg;
    dlg.show();
    QApplication::processEvents();
    bool version = false;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        version = version || l->text().contains(QStringLiteral("Version"));
    EXPECT_TRUE(version);
    EXPECT_GE(dlg.width(), 400);
}

// The handbook's pictures: every registered window and every operation dialog opens on the demo farm and
// paints at a usable size.
TEST(HandbookPictures, EveryWindowPaintsAtAUsableSize)
{
    const QString cli = qEnvironmentVariable("KW_CLI");
    ASSERT_FALSE(cli.isEmpty()) << "krumenwart-cli not found beside the tests";
    QTemporaryDir dir;
    const QString farm = dir.filePath(QStringLiteral("hof"));
    QProcess p;
    p.start(cli, {QStringLiteral("demo"), farm});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    registerProgramWindows();
    const QString out = dir.filePath(QStringLiteral("bilder"));
    const ScreenshotRun run = writeScreenshots(farm, out, {QStringLiteral("hilfe")});
    QStringList ids;
    for (const Screenshot& s : run.shots) {
        ids << s.id;
        EXPECT_FALSE(s.blank) << s.id.toStdString();
        EXPECT_GE(s.size.width(), 200) << s.id.toStdString();
        EXPECT_GE(s.size.height(), 100) << s.id.toStdString();
        EXPECT_EQ(QImage(s.file).size(), s.size) << s.id.toStdString();
    }
    for (const char* id : {"hauptfenster", "fieldcard", "einstellungen", "info", "db.frucht", "liste.fruechte",
                           "massnahme-duengung", "massnahme-pflanzenschutz", "massnahme-aussaat", "massnahme-ernte",
                           "massnahme-bodenbearbeitung"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(id))) << id << "\n" << run.notes.join(QLatin1Char('\n')).toStdString();
    // Nothing of the farm was changed by opening its windows.
    QProcess check;
    check.start(cli, {QStringLiteral("check"), QStringLiteral("--data"), farm});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0);
}

} // namespace
} // namespace kw::testing
