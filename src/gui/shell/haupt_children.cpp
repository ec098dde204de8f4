// THaupt: the child windows, the commands routed to the active child, the application-wide keys and the
// program close.

#include "gui/shell/haupt.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/version.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/mdi_child.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace kw {

namespace {
QString handleText(const QWidget* w) { return w ? QString::number(quintptr(w->winId())) : QStringLiteral("0"); }

constexpr int kRowsShown = 20;           // rows a grid shows at most when its window opens
const QSize kChartSize(640, 440);        // a chart below this cuts its titles and labels

// How much larger the child must be so that each of its visible grids shows every column (and up to
// kRowsShown rows) and each chart has room for its titles; (0, 0) when it is large enough.
QSize contentsShortfall(QWidget* child, int roomToGrow)
{
    int dw = 0, dh = 0;
    for (QTableView* t : child->findChildren<QTableView*>()) {
        if (!t->isVisibleTo(child) || !t->model() || t->width() <= 0)
            continue;
        const int frame = 2 * t->frameWidth();
        const int vhead = t->verticalHeader()->isVisible() ? t->verticalHeader()->sizeHint().width() : 0;
        const int rows = std::min(t->model()->rowCount(), kRowsShown);
        const int rowHeight = t->verticalHeader()->defaultSectionSize();
        const bool scrollsVertically = t->model()->rowCount() > kRowsShown;
        const int needW = t->horizontalHeader()->length() + vhead + frame
                          + (scrollsVertically ? t->verticalScrollBar()->sizeHint().width() : 0);
        const int hhead = t->horizontalHeader()->isVisible() ? t->horizontalHeader()->sizeHint().height() : 0;
        // Columns that will not fit even in the widest window leave a horizontal scroll bar.
        const int hscroll = needW - t->width() > roomToGrow ? t->horizontalScrollBar()->sizeHint().height() : 0;
        const int needH = hhead + rows * rowHeight + frame + hscroll;
        dw = std::max(dw, needW - t->width());
        // Grids of one window stand one above the other: their missing heights add up.
        if (needH > t->height())
            dh += needH - t->height();
    }
    for (QWidget* w : child->findChildren<QWidget*>()) {
        if (!w->inherits("QChartView") || !w->isVisibleTo(child))
            continue;
        dw = std::max(dw, kChartSize.width() - w->width());
        dh = std::max(dh, kChartSize.height() - w->height());
    }
    return {std::max(0, dw), std::max(0, dh)};
}
} // namespace

void THaupt::sizeToContents(QMdiSubWindow* sub)
{
    if (!sub || !sub->widget() || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize area = m_mdi->viewport()->size();
    if (area.isEmpty())
        return;
    QWidget* child = sub->widget();
    if (QLayout* lay = child->layout())
        lay->activate();
    const QSize frame = sub->size() - child->size();
    QSize want = sub->size() + contentsShortfall(child, area.width() - sub->width());
    want = want.expandedTo(child->minimumSizeHint() + frame);
    want = want.boundedTo(area).expandedTo(sub->size().boundedTo(area));
    if (want != sub->size())
        sub->resize(want);
    // Where the area placed the small window there may be no room for the grown one: start at the top left,
    // one step below and right of the windows already open.
    const QRect g = sub->geometry();
    if (g.right() >= area.width() || g.bottom() >= area.height()) {
        int open = 0;
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            open += (w != sub && w->isVisible() && !w->isMinimized()) ? 1 : 0;
        const int step = 24 * (open % 8);
        sub->move(std::min(step, std::max(0, area.width() - g.width())), std::min(step, std::max(0, area.height() - g.height())));
    }
}

QMdiSubWindow* THaupt::addChild(MdiChild* child)
{
    child->setAttribute(Qt::WA_DeleteOnClose);
    // The list usually collapsed just before: let the MDI area take its new width first, so the new
    // window is placed in the space the user will see.
    if (QLayout* lay = centralWidget() ? centralWidget()->layout() : nullptr)
        lay->activate();
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // F1 in the window opens the chapter of the entry that opened it.
    if (!m_openingAnchor.isEmpty())
        sub->setProperty("kwHelpAnchor", m_openingAnchor);
    // Follow the child's caption so that FindChildWindow sees what the user sees.
    sub->setWindowTitle(child->windowTitle());
    connect(child, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    QPointer<MdiChild> guard(child);
    connect(child, &MdiChild::unsavedChangesChanged, this, [this, guard](bool on) {
        if (guard && guard == activeChild()) {
            m_actSpeichern->setEnabled(on);
            m_tbSpeichern->setEnabled(on);
        }
    });
    connect(child, &MdiChild::copyPossibleChanged, this, [this, guard](bool on) {
        if (guard && guard == activeChild()) {
            m_actKopieren->setEnabled(on);
            m_actAusschneiden->setEnabled(on);
        }
    });
    connect(child, &MdiChild::pastePossibleChanged, this, [this, guard](bool on) {
        if (guard && guard == activeChild())
            m_actEinfuegen->setEnabled(on);
    });
    connect(child, &MdiChild::fieldCardClosed, this, &THaupt::onChildClosed, Qt::QueuedConnection);
    connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &THaupt::updateChildCommands); });
    // A child that closes itself leaves its sub window frame behind: close empty frames as well.
    connect(child, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            for (QMdiSubWindow* w : m_mdi->subWindowList())
                if (!w->widget())
                    w->close();
        });
    });
    // The area sizes a new window after its size hint, which knows nothing of its grids' columns nor of the
    // size the window gave itself: start from the latter and grow to what the columns need.
    if (child->testAttribute(Qt::WA_Resized))
        sub->resize(child->size() + (sub->sizeHint() - child->sizeHint()).expandedTo(QSize(0, 0)));
    sub->show();
    sizeToContents(sub);
    // A window larger than the area is placed partly above or left of it, where no scroll bar reaches
    // its title bar: keep its top left corner inside.
    if (sub->x() < 0 || sub->y() < 0)
        sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
    m_mdi->setActiveSubWindow(sub);
    updateChildCommands();
    // The opener sizes and places its window after this returns: once it has, the window is pulled into
    // the visible part of the area and made the active one.
    QPointer<QMdiSubWindow> placed(sub);
    QTimer::singleShot(0, this, [this, placed] {
        if (!placed)
            return;
        sizeToContents(placed);
        fitIntoArea(placed);
        // Unless the user or a later opener has brought another window forward meanwhile.
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        if (!active || active == placed) {
            m_mdi->setActiveSubWindow(placed);
            placed->raise();
        }
        updateChildCommands();
    });
    return sub;
}

void THaupt::fitIntoArea(QMdiSubWindow* sub)
{
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect area = m_mdi->viewport()->rect();
    if (area.isEmpty())
        return;
    QRect g = sub->geometry();
    g.setWidth(std::min(g.width(), area.width()));
    g.setHeight(std::min(g.height(), area.height()));
    g.moveLeft(std::clamp(g.left(), 0, area.width() - g.width()));
    g.moveTop(std::clamp(g.top(), 0, area.height() - g.height()));
    if (g != sub->geometry())
        sub->setGeometry(g);
}

MdiChild* THaupt::activeChild() const
{
    QMdiSubWindow* w = m_mdi->activeSubWindow();
    if (!w) {
        // Offscreen or while the frame is not active the MDI area has no active window: the last one counts.
        const auto list = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (!(*it)->isHidden()) {
                w = *it;
                break;
            }
    }
    return w ? qobject_cast<MdiChild*>(w->widget()) : nullptr;
}

int THaupt::childCount() const
{
    int n = 0;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        n += !w->isHidden() && w->widget() != nullptr;
    return n;
}

int THaupt::FindChildWindow(const QString& text)
{
    const auto list = m_mdi->subWindowList();
    for (int i = 0; i < list.size(); ++i) {
        QMdiSubWindow* w = list[i];
        if (w->isHidden() || !w->windowTitle().contains(text))
            continue;
        m_mdi->setActiveSubWindow(w);
        if (w->isMinimized())
            w->showMaximized();
        w->raise();
        return i;
    }
    return -1;
}

int THaupt::CheckSchlageingabefenster()
{
    int n = 0;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        n += !w->isHidden() && w->windowTitle().startsWith(QLatin1String("Eingabe"));
    if (n == 0)
        return 0;
    if (showUserMessage(MessageKind::Warning,
                        QStringLiteral("Es sind noch Eingabefenster geöffnet.\rEs empfiehlt sich diese zunächst zu schließen um Datenüberschneidungen zu vermeiden"),
                        MessageButtons::YesNo) == MessageResult::Yes)
        return 0;
    return n;
}

void THaupt::onSubWindowActivated(QMdiSubWindow*) { updateChildCommands(); }

void THaupt::updateChildCommands()
{
    MdiChild* c = activeChild();
    m_actSpeichern->setEnabled(c && c->hasUnsavedChanges());
    m_tbSpeichern->setEnabled(c && c->hasUnsavedChanges());
    m_actKopieren->setEnabled(c && c->canCopy());
    m_actAusschneiden->setEnabled(c && c->canCopy());
    m_actEinfuegen->setEnabled(c && c->canPaste());
}

void THaupt::onChildClosed()
{
    // Runs after the closing window went away.
    QTimer::singleShot(0, this, [this] {
        if (childCount() == 0 && !m_closing)
            SetListMode(1);
    });
}

void THaupt::closeAllChildren()
{
    const auto list = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        try {
            (*it)->close();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("[Basis] CloseQuery] ") + QString::fromLocal8Bit(e.what()));
        }
    }
}

void THaupt::updateSchlagMenu()
{
    const bool any = childCount() > 0;
    m_actSchliessen->setEnabled(true);
    m_actAlleSchliessen->setEnabled(any);
    m_actDrucken->setEnabled(any);
    m_actSeitenansicht->setEnabled(any);
}

void THaupt::updateFensterMenu()
{
    const bool two = childCount() >= 2;
    for (QAction* a : m_menuFenster->actions())
        a->setEnabled(two);
}

void THaupt::arrangeIcons()
{
    // Minimised children in a row along the bottom edge.
    int x = 0;
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (w->isMinimized()) {
            w->move(x, bottom - w->height());
            x += w->width();
        }
}

// ---- routing ---------------------------------------------------------------------------------------------

namespace {
void logTarget(QMdiArea* mdi)
{
    QMdiSubWindow* w = mdi->activeSubWindow();
    QWidget* active = QApplication::activeWindow();
    LogDetail(QStringLiteral("EB Handle = ") + (active ? active->windowTitle() : QString()) + QStringLiteral("  ")
              + (w ? QString::number(quintptr(w->winId())) : QString::number(active ? quintptr(active->winId()) : 0)));
}
} // namespace

void THaupt::routePrint(bool preview)
{
    MdiChild* c = activeChild();
    QWidget* active = QApplication::activeWindow();
    try {
        LogDetail(QStringLiteral(" AMDI ") + (c ? c->windowTitle() : QString()) + QStringLiteral("   ")
                  + (c ? handleText(c) : QStringLiteral("0")));
        LogDetail(QStringLiteral("EA ") + handleText(active));
        LogDetail(QStringLiteral("GetFocus = ") + handleText(QApplication::focusWidget()));
        LogDetail(QStringLiteral("GetActiveWindow = ") + handleText(active));
        if (!c)
            return;
        QPointer<MdiChild> guard(c);
        QTimer::singleShot(0, c, [guard, preview] {
            try {
                if (guard)
                    guard->printDocument(preview);
            } catch (const std::exception& e) {
                LogError(QStringLiteral("Drucken ") + QString::fromLocal8Bit(e.what()));
            }
        });
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Drucken ") + QString::fromLocal8Bit(e.what()));
    }
}

void THaupt::menuPrint(bool preview)
{
    try {
        if (!preview && programSettings().PrinterDialog) {
            QPrinter printer;
            QPrintDialog dlg(&printer, this);
            if (dlg.exec() != QDialog::Accepted)
                return;
        }
        logTarget(m_mdi);
        if (MdiChild* c = activeChild()) {
            QPointer<MdiChild> guard(c);
            QTimer::singleShot(0, c, [guard, preview] {
                try {
                    if (guard)
                        guard->printDocument(preview);
                } catch (const std::exception& e) {
                    if (preview)
                        LogError(QStringLiteral("Seitenansicht ") + QString::fromLocal8Bit(e.what()));
                }
            });
        }
    } catch (const std::exception& e) {
        if (preview)
            LogError(QStringLiteral("Seitenansicht ") + QString::fromLocal8Bit(e.what()));
    }
}

void THaupt::printerSetup()
{
    try {
        QPrinter printer;
        const QStringList names = QPrinterInfo::availablePrinterNames();
        const int index = programSettings().Printerindex;
        if (index >= 0 && index < names.size())
            printer.setPrinterName(names[index]);
        QPrintDialog dlg(&printer, this);
        dlg.setWindowTitle(QStringLiteral("Drucker einrichten"));
        // Setting up prints nothing: the dialog's button confirms the choice.
        for (QDialogButtonBox* box : dlg.findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    b->setText(QStringLiteral("OK"));
        if (dlg.exec() == QDialog::Accepted)
            programSettings().Printerindex = int(names.indexOf(printer.printerName()));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Drucker einrichten ") + QString::fromLocal8Bit(e.what()));
    }
}

namespace {
template <class F> void post(MdiChild* c, F f)
{
    if (!c)
        return;
    QPointer<MdiChild> guard(c);
    QTimer::singleShot(0, c, [guard, f] {
        try {
            if (guard)
                f(*guard);
        } catch (...) {
            // A failing child command is swallowed; the child reports its own errors.
        }
    });
}
} // namespace

void THaupt::routeSave(bool posted)
{
    logTarget(m_mdi);
    MdiChild* c = activeChild();
    if (!c)
        return;
    if (posted) {
        post(c, [](MdiChild& m) { m.saveDocument(); });
        return;
    }
    try {
        c->saveDocument();
    } catch (...) {
        // swallowed like a failed message
    }
}

void THaupt::routeClose()
{
    logTarget(m_mdi);
    post(activeChild(), [](MdiChild& m) { m.closeDocument(); });
}

void THaupt::routeCopy()
{
    logTarget(m_mdi);
    post(activeChild(), [](MdiChild& m) { m.copySelection(); });
}

void THaupt::routeCut()
{
    logTarget(m_mdi);
    post(activeChild(), [](MdiChild& m) { m.cutSelection(); });
}

void THaupt::routePaste()
{
    logTarget(m_mdi);
    post(activeChild(), [](MdiChild& m) { m.pasteClipboard(); });
}

// ---- keys, windows of the main menu ----------------------------------------------------------------------

bool THaupt::eventFilter(QObject* watched, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        try {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // A key event travels up the parent chain; act on it once.
            if (ev == m_lastKeyEvent && ke->timestamp() == m_lastKeyTime)
                return QMainWindow::eventFilter(watched, ev);
            m_lastKeyEvent = ev;
            m_lastKeyTime = ke->timestamp();
            const auto mods = ke->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
            if (ke->key() == Qt::Key_F1 && mods == Qt::NoModifier)
                openHelp(currentHelpAnchor());
            else if (ke->key() == Qt::Key_F5 && mods == Qt::ControlModifier)
                runMenuId(QStringLiteral("checkliste"));
            else if (ke->key() == Qt::Key_F7 && mods == Qt::NoModifier)
                runMenuId(QStringLiteral("rechner"));
            else if (ke->key() == Qt::Key_F8 && mods == Qt::NoModifier)
                runMenuId(QStringLiteral("notiz"));
        } catch (...) {
            LogError(QStringLiteral("[Tastenabfange] Fehler"));
        }
    }
    return QMainWindow::eventFilter(watched, ev);
}

namespace {
THaupt::HelpOpener& helpOpener()
{
    static THaupt::HelpOpener opener;
    return opener;
}
} // namespace

void THaupt::setHelpOpener(HelpOpener opener) { helpOpener() = std::move(opener); }

void THaupt::openHelp(const QString& anchor)
{
    if (helpOpener())
        helpOpener()(*this, anchor);
}

// ---- close -----------------------------------------------------------------------------------------------

void THaupt::closeEvent(QCloseEvent* ev)
{
    m_closing = true;
    closeAllChildren();
    // A child whose user chose Cancel keeps the program open: nothing of it is lost.
    if (childCount() > 0) {
        m_closing = false;
        ev->ignore();
        return;
    }
    saveChangedYears();
    try {
        if (m_closeHandler)
            m_closeHandler();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Mainform] CloseQuery ") + QString::fromLocal8Bit(e.what()));
    }
    ev->accept();
}

} // namespace kw
