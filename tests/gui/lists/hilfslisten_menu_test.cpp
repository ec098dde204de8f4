// The list windows inside the real main window: opened from the menu "&Hilfslisten", found again by
// caption, saved, closed and asked through the main window's commands and the program's message hook.

#include "core/lists/hilfslisten.h"
#include "gui/lists/hilfsliste_base.h"
#include "gui/lists/hilfslisten_fenster.h"
#include "app/composition_root.h"
#include "../shell/haupt_test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kw::testing {
namespace {

class HilfslistenMenu : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        clearLists();
        auto kas = std::make_unique<toDNG>();
        kas->setName(QStringLiteral("KAS"));
        kas->setAktiv(true);
        DuengerListe().Add(std::move(kas));
        DuengerListe().SetChanged(false);
        registerProgramWindows();
        openWindow(2024);
        haupt->refreshMenuOpeners();
    }
    void TearDown() override
    {
        answers.assign(8, MessageResult::No);
        if (haupt)
            haupt->closeAllChildren();
        QApplication::processEvents();
        HauptFixture::TearDown();
        clearLists();
    }
    static void clearLists()
    {
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
    }
    THilfslisteBase* trigger(const char* id)
    {
        QAction* a = haupt->menuAction(QString::fromLatin1(id));
        EXPECT_NE(a, nullptr) << id;
        if (!a)
            return nullptr;
        EXPECT_TRUE(a->isEnabled()) << id;
        a->trigger();
        QApplication::processEvents();
        return qobject_cast<THilfslisteBase*>(haupt->activeChild());
    }
    QString fileOf(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

TEST_F(HilfslistenMenu, EveryEntryOpensItsWindowOnceAndFindsItByCaption)
{
    const struct {
        const char* id;
        const char16_t* caption;
    } cases[] = {
        {"liste.duengemittel", u"Liste D\u00FCngemittel"}, {"liste.pflanzenschutz", u"Pflanzenschutzmittel"},
        {"liste.schlepper", u"Liste Schlepper"},          {"liste.maschinen", u"Liste Maschinen"},
        {"liste.sonstiges", u"Sonstiges"},                {"liste.fruechte", u"Liste Anbaufr\u00FCchte"},
    };
    int opened = 0;
    for (const auto& c : cases) {
        THilfslisteBase* w = trigger(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        ++opened;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(haupt->childCount(), opened);
    }
    // A second time: the open window comes forward, no new one.
    for (const auto& c : cases) {
        THilfslisteBase* w = trigger(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(c.caption));
    }
    EXPECT_EQ(haupt->childCount(), opened);
    EXPECT_TRUE(messages.isEmpty()); // nothing changed: closing asks nothing
}

TEST_F(HilfslistenMenu, SaveAndCloseThroughTheMainWindow)
{
    THilfslisteBase* w = trigger("liste.duengemittel");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(haupt->saveAction()->isEnabled());
    w->ToggleAktiv(1);
    EXPECT_TRUE(haupt->saveAction()->isEnabled());

    // "Speichern" writes the list file at once; the window stays open.
    haupt->routeSave(false);
    EXPECT_FALSE(haupt->saveAction()->isEnabled());
    toDuengerListe reread;
    ASSERT_TRUE(reread.Load(dir.path()));
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_FALSE(reread.at(0)->Aktiv());
    EXPECT_EQ(haupt->childCount(), 1);

    // Another change; "Schließen" asks: Cancel keeps the window, No closes it and keeps the file.
    w->ToggleAktiv(1);
    const QByteArray saved = [&] {
        QFile f(fileOf("Duengemittel.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    answers = {MessageResult::Cancel};
    haupt->routeClose();
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0), QStringLiteral("\u00C4nderungen in die D\u00FCngemittelliste \u00FCbernehmen?"));
    EXPECT_EQ(haupt->childCount(), 1);
    answers = {MessageResult::No};
    haupt->routeClose();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    QFile f(fileOf("Duengemittel.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
    EXPECT_FALSE(DuengerListe().at(0)->Aktiv()); // the saved state stays in the list
}

TEST_F(HilfslistenMenu, EntryAddedByAnOperationDialogMeanwhileIsKept)
{
    THilfslisteBase* w = trigger("liste.duengemittel");
    ASSERT_NE(w, nullptr);
    w->Grid()->SetRow(1);
    w->Zeile_entfernen();
    // An operation dialog takes a new fertiliser into the master list while the window is open.
    auto neu = std::make_unique<toDNG>();
    neu->setName(QStringLiteral("Gülle neu"));
    neu->setAktiv(true);
    DuengerListe().Add(std::move(neu));
    answers = {MessageResult::Yes};
    haupt->closeAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    ASSERT_EQ(DuengerListe().Count(), 1);
    EXPECT_EQ(DuengerListe().at(0)->Name(), QStringLiteral("Gülle neu"));
    toDuengerListe reread;
    ASSERT_TRUE(reread.Load(dir.path()));
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.at(0)->Name(), QStringLiteral("Gülle neu"));
}

TEST_F(HilfslistenMenu, FailedSaveIsReportedThroughTheProgramsMessages)
{
    THilfslisteBase* w = trigger("liste.duengemittel");
    ASSERT_NE(w, nullptr);
    w->ToggleAktiv(1);
    // A directory where the list file should be: the file cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Duengemittel.dat")));
    haupt->routeSave(false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("konnte nicht gespeichert werden"))) << messages.at(0).toStdString();
    EXPECT_TRUE(haupt->saveAction()->isEnabled());
    EXPECT_TRUE(w->Modified());
    QDir(dir.path()).rmdir(QStringLiteral("Duengemittel.dat"));
}

} // namespace
} // namespace kw::testing
