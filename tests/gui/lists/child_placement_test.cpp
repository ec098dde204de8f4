// Every child window opens inside the visible part of the main window and active, also over a
// maximised field card.

#include "core/lists/hilfslisten.h"
#include "gui/lists/hilfsliste_base.h"
#include "gui/fieldcard/schlageingabe.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/mdi_child.h"
#include "app/composition_root.h"
#include "../shell/haupt_test_support.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace kw::testing {
namespace {

// Every helper list is emptied and marked unchanged, so each list window opens without leftover
// entries. The main window is then activated and waited for, because MDI sub-windows only become
// active inside an active window.
class ChildPlacement : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
        registerProgramWindows();
        addYear(2024, {{1, 1, "Kirchacker", "Winterweizen", "Akteur", 12.5}});
        openWindow(2024);
        QApplication::setActiveWindow(haupt.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(haupt.get()));
    }
    void TearDown() override
    {
        // Sixteen "No" answers cover any save questions the closing children may ask, so teardown
        // never waits on a question.
        answers.assign(16, MessageResult::No);
        if (haupt)
            haupt->closeAllChildren();
        QApplication::processEvents();
        HauptFixture::TearDown();
    }
    static void settle()
    {
        // Five rounds of event processing with short waits let deferred placement and activation
        // steps finish before the test looks at the geometry.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
};

TEST_F(ChildPlacement, ListWindowsOverAMaximisedFieldCardAreActiveAndVisible)
{
    haupt->openFieldCard(*store->GetYear(2024)->at(0));
    settle();
    QMdiArea* mdi = haupt->mdiArea();
    ASSERT_NE(mdi->activeSubWindow(), nullptr);
    // The field card is maximised first, so each list has to open over it and not behind it.
    mdi->activeSubWindow()->showMaximized();
    settle();
    // Sub-windows are children of the viewport, so their geometry and this rectangle use the same
    // coordinates.
    const QRect visible = mdi->viewport()->rect();
    for (const char* id : {"liste.duengemittel", "liste.pflanzenschutz", "liste.schlepper", "liste.maschinen",
                           "liste.sonstiges", "liste.fruechte", "liste.verpaechter"}) {
        SCOPED_TRACE(id);
        QAction* a = haupt->menuAction(QString::fromLatin1(id));
        ASSERT_NE(a, nullptr);
        a->trigger();
        settle();
        QMdiSubWindow* sub = mdi->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_NE(qobject_cast<THilfslisteBase*>(sub->widget()), nullptr) << "the new list is the active window";
        EXPECT_TRUE(visible.contains(sub->geometry()))
            << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->geometry().width() << "x"
            << sub->geometry().height() << " in " << visible.width() << "x" << visible.height();
        // The fixture's idea of the active child must agree with the MDI area's active sub-window.
        EXPECT_EQ(sub->widget(), static_cast<QWidget*>(haupt->activeChild()));
        EXPECT_FALSE(sub->windowIcon().isNull()); // the program's icon, not Qt's logo
    }
}

// At the size it opens with, the field card shows every column up to the sums at the right.
TEST_F(ChildPlacement, FieldCardAtItsOpeningSizeShowsTheSums)
{
    // Checked at two main-window sizes, as the opening size of the card depends on the main
    // window.
    for (const QSize mainSize : {QSize(1100, 750), QSize(1280, 800)}) {
        SCOPED_TRACE(mainSize.width());
        haupt->resize(mainSize);
        settle();
        haupt->openFieldCard(*store->GetYear(2024)->at(0));
        settle();
        auto* card = qobject_cast<TSchlageingabe*>(haupt->activeChild());
        ASSERT_NE(card, nullptr);
        TExStringgrid* g = card->grid();
        const int last = g->ColCount() - 1;
        ASSERT_GE(last, 1);
        // The last two columns must start at or after the left edge and end within the viewport
        // width, so no horizontal scrolling is needed to see the sums.
        for (int c : {last - 1, last}) {
            EXPECT_GE(g->columnViewportPosition(c), 0) << c;
            EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width())
                << g->Cells(c, 0).toStdString();
        }
        EXPECT_EQ(g->Cells(last, 0).trimmed(), QStringLiteral("GesamtSumme"));
        // The answers cover any question asked while the card closes. The next size then starts
        // with no children.
        answers.assign(4, MessageResult::No);
        haupt->closeAllChildren();
        settle();
    }
}

} // namespace
} // namespace kw::testing
