// Every registered window opened from the main window on the demo farm, as a new user meets them: no
// error or warning box, no empty evaluation, and each window opens inside the visible MDI area at the size
// its columns need (bounded by that area). Selection dialogs on the way are answered with everything
// chosen. With KW_SHOT_DIR set every window is saved there as a PNG.

#include "haupt_test_support.h"

#include "app/composition_root.h"
#include "core/lists/demo_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/store/demo_farm.h"
#include "gui/evaluation/evaluation_windows.h"

#include <QAbstractButton>
#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QPieSeries>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace kw::testing {
namespace {

// Windows that are no MDI child, or that need more than a menu click (a field, a marked selection, a
// question answered): they have tests of their own.
const QStringList kNotOpenedHere{
    QStringLiteral("hilfe"),         QStringLiteral("einstellungen"), QStringLiteral("datensicherung"),
    QStringLiteral("checkliste"),    QStringLiteral("naehrstoffklassen"), QStringLiteral("rechner"),
    QStringLiteral("notiz"),         QStringLiteral("werkzeugfenster"), QStringLiteral("sammeleingabe"),
    QStringLiteral("sammeldruck"),   QStringLiteral("blaettern"),     QStringLiteral("anwender"),
    QStringLiteral("bu_sammeleingabe"), QStringLiteral("info"), QStringLiteral("terminal_export"),
    QStringLiteral("terminal_import")};

// The evaluations: on the demo farm each must show something.
const QStringList kEvaluations{
    QStringLiteral("db.frucht"), QStringLiteral("db.sorte"), QStringLiteral("db.betrieb"), QStringLiteral("kosten.frucht"),
    QStringLiteral("kosten.sorte"), QStringLiteral("kosten.betrieb"), QStringLiteral("vergleich.schlag"),
    QStringLiteral("vergleich.frucht"), QStringLiteral("vergleich.sorte"), QStringLiteral("betriebsmittel.duenger"),
    QStringLiteral("betriebsmittel.pflanzenschutz"), QStringLiteral("betriebsmittel.maschinen"),
    QStringLiteral("betriebsmittel.saatgut"), QStringLiteral("nachbau"), QStringLiteral("ernteliste"),
    QStringLiteral("pfs_uebersicht"), QStringLiteral("psm_aufzeichnung"), QStringLiteral("duenge_doku"),
    QStringLiteral("duev_jahr"), QStringLiteral("bedarfsermittlung"), QStringLiteral("betriebsbilanz"),
    QStringLiteral("humusbilanz"), QStringLiteral("tierausscheidungen"), QStringLiteral("bu_uebersicht"),
    QStringLiteral("anbauliste"), QStringLiteral("flaechenverz"), QStringLiteral("pachtvertraege"),
    QStringLiteral("anbauplan")};

// The dialogs that choose what a window shows; any other dialog met on the way is cancelled, so the test
// never writes or imports anything.
bool isSelectionDialog(const QDialog& d)
{
    static const QStringList kinds{QStringLiteral("kw::TKombiAuswahl"), QStringLiteral("kw::TKombiAuswahl2"),
                                   QStringLiteral("kw::TAuswertungszeitraum"), QStringLiteral("kw::TAuswertungszeitraum2"),
                                   QStringLiteral("kw::TAuswahlfenster")};
    return kinds.contains(QString::fromLatin1(d.metaObject()->className()));
}

// Chooses everything a selection dialog offers and confirms it.
void answerWithEverything(QDialog& d)
{
    if (!isSelectionDialog(d)) {
        d.reject();
        return;
    }
    for (QListWidget* l : d.findChildren<QListWidget*>()) {
        if (!l->isVisibleTo(&d) || l->count() == 0)
            continue;
        if (l->selectionMode() == QAbstractItemView::ExtendedSelection || l->selectionMode() == QAbstractItemView::MultiSelection)
            l->selectAll();
        else if (l->currentRow() < 0)
            l->setCurrentRow(l->count() - 1);
    }
    // Lists of check boxes: everything ticked ("Alle" ticks all when none is).
    bool noneTicked = true, checkable = false;
    for (QListWidget* l : d.findChildren<QListWidget*>())
        for (int i = 0; i < l->count(); ++i)
            if (l->isVisibleTo(&d) && l->item(i)->data(Qt::CheckStateRole).isValid()) {
                checkable = true;
                noneTicked = noneTicked && l->item(i)->checkState() != Qt::Checked;
            }
    if (checkable && noneTicked) {
        bool all = false;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Alle") && b->isVisibleTo(&d) && b->isEnabled()) {
                b->click();
                all = true;
                break;
            }
        // A list of one choice: its first entry, clicked as the user does.
        if (!all)
            for (QListWidget* l : d.findChildren<QListWidget*>())
                if (l->isVisibleTo(&d) && l->count() > 0 && l->item(0)->data(Qt::CheckStateRole).isValid()) {
                    Q_EMIT l->itemClicked(l->item(0));
                    break;
                }
    }
    // A dialog that refuses the answer three times is given up (the refusal is reported by the test).
    const int tries = d.property("kwTries").toInt() + 1;
    d.setProperty("kwTries", tries);
    if (tries > 3) {
        d.reject();
        return;
    }
    for (QDialogButtonBox* box : d.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok); ok && ok->isEnabled()) {
            ok->click();
            return;
        }
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        const QString t = b->text().remove(QLatin1Char('&'));
        if (b->isVisibleTo(&d) && b->isEnabled() && (t == QLatin1String("OK") || t == QLatin1String("Ok"))) {
            b->click();
            return;
        }
    }
    d.accept();
}

// A grid or chart that shows data.
bool showsSomething(QWidget* w)
{
    for (QTableView* t : w->findChildren<QTableView*>()) {
        if (!t->isVisibleTo(w) || !t->model())
            continue;
        for (int r = 0; r < t->model()->rowCount(); ++r)
            for (int c = 0; c < t->model()->columnCount(); ++c)
                if (!t->model()->index(r, c).data().toString().trimmed().isEmpty())
                    return true;
    }
    // A chart with a bar or a slice that is not 0.
    for (QChartView* c : w->findChildren<QChartView*>()) {
        if (!c->isVisibleTo(w) || !c->chart())
            continue;
        for (QAbstractSeries* s : c->chart()->series()) {
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
                for (QBarSet* set : bars->barSets())
                    for (int i = 0; i < set->count(); ++i)
                        if (set->at(i) != 0)
                            return true;
            if (auto* pie = qobject_cast<QPieSeries*>(s); pie && pie->sum() != 0)
                return true;
        }
    }
    return false;
}

class WindowOpening : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
        QString error;
        ASSERT_TRUE(WriteDemoHilfslisten(dir.path(), &error)) << error.toStdString();
        Hilfslisten().Load(dir.path());
        ASSERT_TRUE(WriteDemoFarm(dir.path(), &error)) << error.toStdString();
        store->LoadAll();
        setUserMessageHandler([this](MessageKind kind, const QString& text, MessageButtons) {
            if (kind == MessageKind::Error || kind == MessageKind::Warning)
                problems << text;
            return MessageResult::No;
        });
        registerProgramWindows();
        setEvaluationDialogRunner([](QDialog& d) {
            answerWithEverything(d);
            return d.result();
        });
        haupt = std::make_unique<THaupt>();
        haupt->setStore(store.get());
        haupt->ApplyColumnMap();
        haupt->resize(1280, 800);
        haupt->show();
        haupt->showYear(kDemoLastYear - 1);
        settle();
    }
    void TearDown() override
    {
        setEvaluationDialogRunner({});
        setUserMessageHandler([](MessageKind, const QString&, MessageButtons) { return MessageResult::No; });
        if (haupt)
            haupt->closeAllChildren();
        settle();
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
        HauptFixture::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    QStringList problems;
};

TEST_F(WindowOpening, EveryWindowOpensInsideTheAreaAtItsColumnsSizeWithoutErrors)
{
    QMdiArea* mdi = haupt->mdiArea();
    int opened = 0;
    for (const QString& id : THaupt::registeredIds()) {
        if (kNotOpenedHere.contains(id) || haupt->menuAction(id) == nullptr || !haupt->menuAction(id)->isVisible())
            continue;
        SCOPED_TRACE(id.toStdString());
        problems.clear();
        const int before = int(mdi->subWindowList().size());
        // A modal dialog shown on the way (period, year, choice) is answered as well.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                answerWithEverything(*d);
        });
        driver.start(30);
        haupt->runMenuId(id);
        if (haupt->pickingField()) {
            // A window of one field: the first field of the list.
            haupt->openFieldWindow(id, *store->GetYear(haupt->Erntejahr())->at(0));
            haupt->SetListMode(0);
        }
        settle();
        driver.stop();
        if (kEvaluations.contains(id)) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral(" | ")).toStdString();
        }
        const QList<QMdiSubWindow*> subs = mdi->subWindowList();
        if (int(subs.size()) <= before) {
            EXPECT_FALSE(kEvaluations.contains(id)) << "no window opened";
            continue;
        }
        ++opened;
        QMdiSubWindow* sub = subs.last();
        const QRect area = mdi->viewport()->rect();
        if (sub->isMaximized()) {
            // Restored, a window opened maximised takes the size it opened with, not a bare size hint.
            sub->showNormal();
            settle();
        }
        const QRect g = sub->geometry();
        {
            EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << " in "
                                          << area.width() << "x" << area.height();
            // Never the bare 260 x 250 of a size hint that knows nothing of the window's grids.
            EXPECT_GE(g.width(), std::min(320, area.width())) << "opened at " << g.width() << "x" << g.height();
            EXPECT_GE(g.height(), std::min(280, area.height())) << "opened at " << g.width() << "x" << g.height();
            // Every column of every grid is in view, unless the window already fills the area's width.
            if (g.width() < area.width())
                for (QTableView* t : sub->widget()->findChildren<QTableView*>()) {
                    if (!t->isVisible() || !t->model() || t->model()->columnCount() == 0)
                        continue;
                    EXPECT_LE(t->horizontalHeader()->length(), t->viewport()->width())
                        << t->objectName().toStdString() << " needs " << t->horizontalHeader()->length() << " of "
                        << t->viewport()->width();
                }
        }
        if (kEvaluations.contains(id)) {
            EXPECT_TRUE(showsSomething(sub->widget())) << "empty window";
        }
        if (const QString shots = qEnvironmentVariable("KW_SHOT_DIR"); !shots.isEmpty())
            haupt->grab().save(shots + QStringLiteral("/open_") + QString(id).replace(QLatin1Char('.'), QLatin1Char('_'))
                               + QStringLiteral(".png"));
        // Close it without saving anything.
        setUserMessageHandler([](MessageKind, const QString&, MessageButtons) { return MessageResult::No; });
        haupt->closeAllChildren();
        settle();
        setUserMessageHandler([this](MessageKind kind, const QString& text, MessageButtons) {
            if (kind == MessageKind::Error || kind == MessageKind::Warning)
                problems << text;
            return MessageResult::No;
        });
    }
    EXPECT_GE(opened, kEvaluations.size());
}

} // namespace
} // namespace kw::testing
