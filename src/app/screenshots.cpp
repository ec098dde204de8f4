/*
 * Photographs the program's windows from a copy of a farm. writeScreenshots swaps in its own
 * settings and a message handler that answers every question itself, loads the farm and shows the
 * main window. It then opens each registered menu id in turn, followed by one operation dialog per
 * kind. Shooter saves each picture and records it in the run. Its timer deals with modal dialogs,
 * because those block the caller until closed. Afterwards the settings and the handler are
 * restored, and the auxiliary lists are reset.
 */
#include "app/screenshots.h"

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/fieldcard/field_card_model.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"
#include "core/store/operation.h"
#include "gui/fieldcard/schlageingabe.h"
#include "gui/shell/haupt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace kw {

namespace {

// Runs a local event loop for ms milliseconds, so layouts, paints and timers get to run; Shooter's
// 60 ms timer fires inside it.
void settle(int ms = 120)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Samples every third pixel in each direction and calls the image blank when all samples equal the
// top-left one. A 1280 x 860 grab takes 427 x 287 samples. A null image also counts as blank.
bool isBlank(const QImage& img)
{
    if (img.isNull())
        return true;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

// A selection dialog confirmed as it opens may choose nothing (no crop ticked): tick the item named like the
// preferred text (the first field's crop) in each list that has none ticked, else the list's first item.
void chooseSomething(QWidget* dialog, const QString& preferred)
{
    // Skips hidden, disabled and empty lists, and lists whose first item has no check box.
    for (QListWidget* l : dialog->findChildren<QListWidget*>()) {
        if (!l->isVisible() || !l->isEnabled() || l->count() == 0)
            continue;
        if (!(l->item(0)->flags() & Qt::ItemIsUserCheckable))
            continue;
        bool ticked = false;
        for (int i = 0; i < l->count(); ++i)
            ticked = ticked || l->item(i)->checkState() == Qt::Checked;
        if (ticked)
            continue;
        // MatchFixedString compares the whole text, ignoring case.
        const QList<QListWidgetItem*> named = l->findItems(preferred, Qt::MatchFixedString);
        (named.isEmpty() ? l->item(0) : named.first())->setCheckState(Qt::Checked);
    }
}

// Saves grabs of widgets into the output folder and records them in the run. While current names
// an id, its timer also photographs and closes any modal dialog that opens.
class Shooter {
public:
    Shooter(const QString& outDir, ScreenshotRun& run) : m_out(outDir), m_run(run)
    {
        // Dialogs run their own loop: they are photographed and closed from a timer.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { handleModal(); });
        // A dialog's exec loop still processes timers, so this 60 ms timer reaches dialogs while
        // the code that opened them is blocked.
        m_timer.start(60);
    }

    // Processes events first so pending paints land in the grab. When the file cannot be written,
    // only a note is added. Otherwise any earlier shot with the same id is removed, so each id
    // appears once and the latest picture wins.
    void save(const QString& id, QWidget* w)
    {
        QApplication::processEvents();
        const QImage img = w->grab().toImage();
        const QString file = QDir(m_out).filePath(id + QStringLiteral(".png"));
        if (!img.save(file)) {
            m_run.notes << id + QStringLiteral(": ") + file + QStringLiteral(" nicht schreibbar");
            return;
        }
        m_run.shots.erase(std::remove_if(m_run.shots.begin(), m_run.shots.end(),
                                         [&](const Screenshot& s) { return s.id == id; }),
                          m_run.shots.end());
        m_run.shots.append({id, file, img.size(), isBlank(img)});
    }

    QString current;     // id being opened
    QString preferred;   // item a selection dialog is given
    // Reset by the caller before each id; a value above 0 tells the caller a dialog appeared.
    int modalsSeen = 0;  // dialogs met while opening it
    // Number of selection dialogs photographed for the current id, used to name the picture files.
    int selections = 0;

private:
    // Does nothing unless an id is being opened, so dialogs appearing at other times are left
    // alone.
    void handleModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || current.isEmpty())
            return;
        ++modalsSeen;
        auto* dlg = qobject_cast<QDialog*>(modal);
        // Message boxes are not photographed: their text goes into the notes, and they are
        // dismissed with their escape button, or rejected when they have none.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_run.notes << current + QStringLiteral(": Meldung \"") + box->text() + QLatin1Char('"');
            if (QAbstractButton* b = box->escapeButton())
                b->click();
            else
                box->reject();
            return;
        }
        // Selection dialogs asked before a window are confirmed as offered; any other dialog is the window.
        static const QRegularExpression selection(QStringLiteral("Auswahl|Auswertungszeitraum"));
        const bool isSelection = selection.match(QString::fromLatin1(modal->metaObject()->className())).hasMatch();
        // Only the first three dialogs met for an id count as selections; a later dialog with a
        // matching class name is photographed as the window itself. Picture names run
        // "<id>-auswahl", then "<id>-auswahl2", and so on.
        if (isSelection && modalsSeen <= 3) {
            ++selections;
            save(current + (selections == 1 ? QStringLiteral("-auswahl") : QStringLiteral("-auswahl%1").arg(selections)), modal);
            if (dlg) {
                chooseSomething(modal, preferred);
                // Clicks the enabled default button so the dialog's own confirm path runs, and
                // falls back to accept() when there is none.
                for (QPushButton* b : modal->findChildren<QPushButton*>())
                    if (b->isDefault() && b->isEnabled()) {
                        b->click();
                        return;
                    }
                dlg->accept();
            }
            return;
        }
        save(current, modal);
        // done() rather than reject(): a dialog's own reject may ask first.
        if (dlg)
            dlg->done(QDialog::Rejected);
        else
            modal->close();
    }

    QString m_out;
    ScreenshotRun& m_run;
    QTimer m_timer;
};

// Snapshot of the visible top-level windows, compared before and after an id is opened to find the
// windows it added.
QSet<QWidget*> visibleTopLevels()
{
    QSet<QWidget*> s;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            s.insert(w);
    return s;
}

} // namespace

ScreenshotRun writeScreenshots(const QString& dataDir, const QString& outDir, const QStringList& skip)
{
    ScreenshotRun run;
    QDir().mkpath(outDir);
    ProgramSettings& s = programSettings();
    // A copy of the current settings, restored at the end after resetProgramSettings and the
    // changes below.
    const ProgramSettings settingsBefore = s;
    resetProgramSettings();
    s.DatenDir = QDir(dataDir).absolutePath() + QLatin1Char('/');
    s.HilfslistenDir = s.DatenDir;
    s.Bak = false;
    s.Update = false;
    QStringList messages;
    // Collects every message text, so an id that shows no window can be reported along with what
    // it said.
    const UserMessageHandler before = setUserMessageHandler([&](MessageKind, const QString& text, MessageButtons b) {
        messages << text;
        // A window goes on where it may ("Trotzdem fortfahren?") and never saves on closing; the farm is a copy
        // made for the pictures anyway.
        switch (b) {
        case MessageButtons::Ok: return MessageResult::Ok;
        case MessageButtons::OkCancel: return MessageResult::Ok;
        case MessageButtons::YesCancel: return MessageResult::Yes;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageResult::No;
        }
        return MessageResult::No;
    });
    createNaehrstoffklassen(s.HilfslistenDir); // the program's own table, kept by core
    for (const QString& p : LoadHilfslisten(s.HilfslistenDir))
        run.notes << QStringLiteral("Hilfslisten: ") + p;

    // The store is loaded from the copied data folder, which writeScreenshots set as DatenDir
    // above.
    tGesamt_Schlagdaten store;
    store.setDataDir(s.DatenDir);
    store.LoadAll();
    {
        THaupt haupt;
        haupt.setStore(&store);
        haupt.ApplyColumnMap();
        haupt.resize(1280, 860);
        haupt.show();
        // With at least one year, the main window shows the latest year; the first field of that
        // year is used for field windows below.
        if (store.YearCount() > 0)
            haupt.showYear(store.MaxYear());
        settle();
        // Created only after the main window is shown. Its timer stays idle until current is set.
        Shooter shooter(outDir, run);
        shooter.save(QStringLiteral("hauptfenster"), &haupt);

        TOSchlaege* year = store.YearCount() > 0 ? store.GetYear(store.MaxYear()) : nullptr;
        TSchlag5* field = year && year->Count() > 0 ? year->at(0) : nullptr;
        if (field)
            shooter.preferred = field->AnbauFrucht();
        // Sorted, so pictures and notes come out in the same order on every run.
        QStringList ids = THaupt::registeredIds();
        ids.sort();
        for (const QString& id : std::as_const(ids)) {
            if (skip.contains(id))
                continue;
            messages.clear();
            shooter.current = id;
            shooter.modalsSeen = 0;
            shooter.selections = 0;
            const QSet<QWidget*> tops = visibleTopLevels();
            const int children = haupt.mdiArea()->subWindowList().size();
            // Tries a field window for the first field first. Otherwise the id runs as a menu
            // command, and when that opened neither a dialog nor a sub-window, the field's edit
            // dialog is tried with this id.
            if (!(field && haupt.openFieldWindow(id, *field))) {
                haupt.runMenuId(id);
                if (field && shooter.modalsSeen == 0 && haupt.mdiArea()->subWindowList().size() == children)
                    haupt.editField(id, *field, QStringLiteral("Basisdaten"));
            }
            settle();
            const auto hasShot = [&run](const QString& name) {
                return std::any_of(run.shots.begin(), run.shots.end(), [&](const Screenshot& x) { return x.id == name; });
            };
            // A dialog already photographed by the timer counts as shown.
            bool shown = hasShot(id);
            // A new MDI sub-window takes priority: the active one is photographed under the id.
            if (haupt.mdiArea()->subWindowList().size() > children) {
                if (QMdiSubWindow* sub = haupt.mdiArea()->activeSubWindow()) {
                    shooter.save(id, sub);
                    shown = true;
                }
            }
            // Every new top-level window is closed. The first one that is not a menu is
            // photographed only when nothing was shown yet.
            for (QWidget* w : visibleTopLevels())
                if (!tops.contains(w)) {
                    if (!shown && !qobject_cast<QMenu*>(w)) {
                        shooter.save(id, w);
                        shown = true;
                    }
                    w->close();
                }
            // Ids that showed nothing are noted, together with any messages they produced.
            if (!shown)
                run.notes << id + QStringLiteral(": kein Fenster") +
                                 (messages.isEmpty() ? QString() : QStringLiteral(" (") + messages.join(QStringLiteral("; ")) + QLatin1Char(')'));
            shooter.current.clear();
            // Resets the main window between ids by closing all children and setting list mode 1,
            // so the next id starts from the same state.
            haupt.closeAllChildren();
            haupt.SetListMode(1);
            settle(30);
        }
        // The dialogs of the operation kinds, each on the first operation of its kind the farm has.
        const struct {
            int art;
            const char* name;
        } kinds[] = {{aGRD, "massnahme-duengung"},  {aPFS, "massnahme-pflanzenschutz"}, {aSAT, "massnahme-aussaat"},
                     {aERN, "massnahme-ernte"},     {aBBA, "massnahme-bodenbearbeitung"}, {aSON, "massnahme-sonstiges"}};
        for (const auto& k : kinds) {
            const QString id = QString::fromLatin1(k.name);
            if (skip.contains(id) || !year)
                continue;
            bool done = false;
            // Walks the fields of the latest year until one yields the dialog. The walk stops
            // early when a field window fails to open.
            for (int i = 0; i < year->Count() && !done; ++i) {
                TSchlag5* f = year->at(i);
                if (!f || !haupt.openFieldWindow(QStringLiteral("fieldcard"), *f))
                    break;
                settle(30);
                auto* card = haupt.mdiArea()->activeSubWindow()
                                 ? qobject_cast<TSchlageingabe*>(haupt.mdiArea()->activeSubWindow()->widget())
                                 : nullptr;
                if (card) {
                    FieldCardModel& m = card->model();
                    for (int r = 0; r < m.Count() && !done; ++r)
                        // A pass's first line, and a real fertilisation rather than a soil sample.
                        if (m.isOperation(r) && m.at(r)->Art() == k.art && m.at(r)->Zeilentyp() == 0 && !m.at(r)->NMin()) {
                            shooter.current = id;
                            shooter.modalsSeen = 0;
                            shooter.selections = 0;
                            card->openPass(r, k.art);
                            // Counts as done only when a modal dialog appeared while the pass was
                            // opened, which means the timer photographed it.
                            done = shooter.modalsSeen > 0;
                            shooter.current.clear();
                        }
                }
                haupt.closeAllChildren();
                settle(30);
            }
            if (!done)
                run.notes << id + QStringLiteral(": keine solche Maßnahme im Betrieb");
        }
    }
    // Puts back the message handler that was active before this run.
    setUserMessageHandler(before);
    // The farm's master data go with its folder; whoever runs next starts from empty lists.
    DestroyHilfslisten();
    CreateHilfslisten();
    // Restores the settings copied at the start, undoing the data folders and switches changed for
    // the run.
    s = settingsBefore;
    return run;
}

} // namespace kw
