/*
 * Builds the main window: a field list panel on the left and an MDI area for the child windows.
 * Other windows register openers under menu ids in a process-wide registry; menus, tool buttons
 * and the field menu are enabled only for ids with an opener, and refreshMenuOpeners is re-run on
 * every change of the registry. runMenuId routes a menu id either straight to its opener or, for
 * field windows, into pick mode, where the next clicked row calls openFieldWindow. YearChange
 * keeps the year box, m_erntejahr and the store in step, creating a missing year on demand.
 * OpeningAnchor keeps the help anchor of the opener that runs for dialogs it shows.
 */
#include "gui/shell/haupt.h"

#include "gui/shell/program_icon.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/version.h"
#include "core/geo/field_boundaries.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/field_list_panel.h"
#include "core/lists/hilfsliste.h"
#include "gui/shell/mdi_child.h"
#include "gui/shell/message_box_handler.h"
#include "gui/shell/spalten_cfg.h"
#include "core/base/settings_store.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace kw {

namespace {

// A function-local static, so the registry exists before any window and can be filled before the
// application object does.
std::map<QString, THaupt::WindowRegistration>& registry()
{
    static std::map<QString, THaupt::WindowRegistration> m;
    return m;
}

// The pointer refers into the map and is invalid once unregisterWindow erases the id.
const THaupt::WindowRegistration* registration(const QString& id)
{
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : &it->second;
}

// Null also when the id is registered only as a field window or field dialog.
const THaupt::WindowOpener* windowOpener(const QString& id)
{
    const THaupt::WindowRegistration* r = registration(id);
    return r && r->open ? &r->open : nullptr;
}

const THaupt::FieldWindowOpener* fieldOpener(const QString& id)
{
    const THaupt::WindowRegistration* r = registration(id);
    return r && r->openForField ? &r->openForField : nullptr;
}

// The anchor of the opener that runs, for the windows and dialogs it shows; restored afterwards, since
// one opener may call another.
class OpeningAnchor {
public:
    // An id without registration leaves the slot as it was; the destructor puts back the value
    // from before, so a nested opener's anchor ends with it.
    OpeningAnchor(QString& slot, const QString& id) : m_slot(slot), m_before(slot)
    {
        if (const THaupt::WindowRegistration* r = registration(id))
            m_slot = r->helpAnchor;
    }
    ~OpeningAnchor() { m_slot = m_before; }
    // Copying is forbidden: a copy would restore the same reference a second time.
    OpeningAnchor(const OpeningAnchor&) = delete;
    OpeningAnchor& operator=(const OpeningAnchor&) = delete;

private:
    QString& m_slot;
    QString m_before;
};

// Name of the dynamic property read from MDI subwindows in currentHelpAnchor.
const char* const kHelpAnchorProperty = "kwHelpAnchor";

// Windows that are brought forward instead of opened twice: menu id -> caption looked for. The list
// windows are not here: their opener finds its window by the whole caption, and a part of it ("Sonstiges")
// would also match a price-supplement window.
const std::map<QString, QString>& findCaptions()
{
    static const std::map<QString, QString> m{
        {QStringLiteral("psm_verwaltung"), QStringLiteral("Pflanzenschutzmittelverwaltung")},
        {QStringLiteral("tierausscheidungen"), QStringLiteral("Tierausscheidungen")},
    };
    return m;
}

// Price supplements: menu id -> caption of the window that must not be open yet.
const std::map<QString, QString>& supplementCaptions()
{
    static const std::map<QString, QString> m{
        {QStringLiteral("preisnachtrag.duengemittel"), QStringLiteral("Preisnachtrag  Düngemittel")},
        {QStringLiteral("preisnachtrag.pflanzenschutz"), QStringLiteral("Preisnachtrag Pflanzenschutzmittel")},
        {QStringLiteral("preisnachtrag.saatgut"), QStringLiteral("Preisnachtrag Saatgut")},
        {QStringLiteral("preisnachtrag.sonstiges"), QStringLiteral("Preisnachtrag Sonstiges")},
        {QStringLiteral("preisnachtrag.maschinen"), QStringLiteral("Preisnachtrag Maschinen")},
        {QStringLiteral("ernteabrechnung"), QStringLiteral("Preisnachtrag Ernte")},
    };
    return m;
}

// Ids whose window collapses the list before it opens.
bool collapsesList(const QString& id)
{
    return id.startsWith(QLatin1String("liste.")) || id.startsWith(QLatin1String("preisnachtrag."))
        || id.startsWith(QLatin1String("betriebsmittel.")) || id == QLatin1String("ernteabrechnung")
        || id == QLatin1String("bu_uebersicht") || id == QLatin1String("bu_sammeleingabe") || id == QLatin1String("anbauplan")
        || id == QLatin1String("lagerverwaltung") || id == QLatin1String("psm_verwaltung");
}

// Entries that pick a field from the list first.
bool picksField(const QString& id)
{
    return id == QLatin1String("db.einzelschlag") || id == QLatin1String("kosten.einzelschlag")
        || id == QLatin1String("duengeplanung") || id == QLatin1String("einzelschlagbilanz")
        || id == QLatin1String("bu_verlauf");
}

// Thin wrapper, so the dialogs below read as questions.
MessageResult ask(MessageKind kind, const QString& text, MessageButtons buttons)
{
    return showUserMessage(kind, text, buttons);
}

} // namespace

// ---- construction ----------------------------------------------------------------------------------------

THaupt::THaupt(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Krumenwart"));
    setObjectName(QStringLiteral("Haupt"));
    // Child windows and dialogs take the application's icon; without one they would show Qt's logo.
    if (QApplication::windowIcon().isNull() || QApplication::windowIcon().cacheKey() != programIcon().cacheKey())
        QApplication::setWindowIcon(programIcon());
    setWindowIcon(programIcon());
    installMessageBoxHandler(this);
    auto* central = new QWidget(this);
    auto* lay = new QHBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_panel = new FieldListPanel(central);
    m_mdi = new QMdiArea(central);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lay->addWidget(m_panel);
    lay->addWidget(m_mdi, 1);
    setCentralWidget(central);
    // Menus and tool bar must exist before the handler below, which uses m_actSpeichern and
    // m_tbSpeichern.
    buildMenus();
    buildToolBar();
    // A list changed outside its window (a new entry from an operation dialog) must offer saving too.
    setHilfslisteChangedHandler([this](bool changed) {
        if (changed) {
            m_actSpeichern->setEnabled(true);
            m_tbSpeichern->setEnabled(true);
        } else {
            updateChildCommands();
        }
    });
    // buildFieldMenus creates m_actParkedShown, which YearChange reads through showParked.
    buildFieldMenus();
    setHoftorVisible(programSettings().Hoftor);
    m_chronologisch = programSettings().Chronologisch;

    // A stored year of 0 or less means none was kept, and the current year is used.
    const int year = programSettings().Erntejahr > 0 ? programSettings().Erntejahr : today().year();
    m_panel->NE_Jahr()->setValue(year);
    m_erntejahr = year;

    connect(m_panel, &FieldListPanel::toggleClicked, this, [this] {
        // Mode 0 goes to 1 and any other mode, selection mode 2 included, goes back to 0.
        SetListMode(m_panel->listMode() == 0 ? 1 : 0);
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            w->update();
    });
    connect(m_panel, &FieldListPanel::plusClicked, this, [this] { showListMenu(QCursor::pos()); });
    connect(m_panel, &FieldListPanel::yearStep, this, [this](int d) {
        m_panel->NE_Jahr()->setValue(m_panel->NE_Jahr()->value() + d);
        YearChange();
    });
    connect(m_panel, &FieldListPanel::yearEntered, this, [this] {
        // Pressing Enter on the year already shown does not rebuild the list.
        if (m_panel->NE_Jahr()->value() != m_erntejahr)
            YearChange();
    });
    connect(m_panel, &FieldListPanel::rowActivated, this, &THaupt::rowActivated);
    connect(m_panel, &FieldListPanel::fieldMenuRequested, this, &THaupt::showFieldMenu);
    connect(m_panel, &FieldListPanel::rowClicked, this, [this](int) { EnableFieldCommands(true); });
    connect(m_panel, &FieldListPanel::abbrechenClicked, this, [this] { SetListMode(0); });
    connect(m_panel, &FieldListPanel::startClicked, this, [this] {
        // Bulk kind 3 starts bulk printing; every other kind starts bulk entry.
        runMenuId(m_bulkKind == 3 ? QStringLiteral("sammeldruck") : QStringLiteral("sammeleingabe"));
    });
    m_panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_panel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showListMenu(m_panel->mapToGlobal(p)); });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &THaupt::onSubWindowActivated);

    // The whole application's events pass through this window's filter; the destructor removes it
    // again.
    qApp->installEventFilter(this);
    // Enables the menu entries for whatever was registered before this window existed.
    refreshMenuOpeners();
    resize(1100, 750);
}

THaupt::~THaupt()
{
    // The handler captures this, so it is cleared before the window goes away.
    setHilfslisteChangedHandler({});
    qApp->removeEventFilter(this);
}

void THaupt::setStore(tGesamt_Schlagdaten* store) { m_store = store; }

void THaupt::setHoftorVisible(bool visible)
{
    for (QAction* a : m_hoftorActions)
        a->setVisible(visible);
}

void THaupt::setListToggleEnabled(bool on) { m_panel->toggleButton()->setEnabled(on); }
// The browse button is only offered once the browse window exists in this program.
void THaupt::setBrowseEnabled(bool on) { m_tbBlaettern->setEnabled(on && hasOpener(QStringLiteral("blaettern"))); }

// ---- openers ---------------------------------------------------------------------------------------------

namespace {
// A main window that already exists shows a command's new state at once, tool bar included.
void refreshOpenMainWindows()
{
    // Without an application object there are no windows yet, and a registration only fills the
    // registry.
    if (!qApp)
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<THaupt*>(w))
            h->refreshMenuOpeners();
}
} // namespace

void THaupt::registerWindow(WindowRegistration reg)
{
    // Merged with what the id has already, so that a window and a field window may share one id.
    WindowRegistration& r = registry()[reg.menuId];
    r.menuId = reg.menuId;
    if (!reg.helpAnchor.isEmpty())
        r.helpAnchor = reg.helpAnchor;
    if (reg.open)
        r.open = std::move(reg.open);
    if (reg.openForField)
        r.openForField = std::move(reg.openForField);
    if (reg.editField)
        r.editField = std::move(reg.editField);
    refreshOpenMainWindows();
}

void THaupt::registerWindow(const QString& menuId, const QString& helpAnchor, WindowOpener opener)
{
    registerWindow(WindowRegistration{menuId, helpAnchor, std::move(opener), {}, {}});
}

void THaupt::registerFieldWindow(const QString& menuId, const QString& helpAnchor, FieldWindowOpener opener)
{
    registerWindow(WindowRegistration{menuId, helpAnchor, {}, std::move(opener), {}});
}

void THaupt::registerFieldDialog(const QString& menuId, const QString& helpAnchor, FieldDialogOpener opener)
{
    registerWindow(WindowRegistration{menuId, helpAnchor, {}, {}, std::move(opener)});
}

void THaupt::unregisterWindow(const QString& menuId)
{
    // Removes all three openers and the anchor of the id at once.
    registry().erase(menuId);
    refreshOpenMainWindows();
}

bool THaupt::hasOpener(const QString& menuId)
{
    const WindowRegistration* r = registration(menuId);
    // An entry counts only when one of its three functions is set.
    return r && (r->open || r->openForField || r->editField);
}

QStringList THaupt::registeredIds()
{
    QStringList ids;
    // The map is ordered, so the ids come sorted by string.
    for (const auto& [id, r] : registry())
        if (r.open || r.openForField || r.editField)
            ids << id;
    return ids;
}

QString THaupt::helpAnchor(const QString& menuId)
{
    const WindowRegistration* r = registration(menuId);
    return r ? r->helpAnchor : QString();
}

QString THaupt::currentHelpAnchor() const
{
    // A dialog shown by a registered opener is in front of every child window.
    if (!m_openingAnchor.isEmpty() && QApplication::activeModalWidget())
        return m_openingAnchor;
    if (QMdiSubWindow* w = m_mdi->activeSubWindow()) {
        if (const QString a = w->property(kHelpAnchorProperty).toString(); !a.isEmpty())
            return a;
    } else if (MdiChild* c = activeChild()) {
        if (QWidget* sub = c->parentWidget())
            if (const QString a = sub->property(kHelpAnchorProperty).toString(); !a.isEmpty())
                return a;
    }
    return QStringLiteral("schlaege"); // the main window with its field list
}

QAction* THaupt::menuAction(const QString& menuId) const
{
    auto it = m_actions.find(menuId);
    return it == m_actions.end() ? nullptr : it->second;
}

void THaupt::refreshMenuOpeners()
{
    // Menu actions are keyed by their menu id, so each is enabled exactly when its id has an
    // opener.
    for (auto& [id, action] : m_actions)
        action->setEnabled(hasOpener(id));
    // Bulk actions carry their menu id as action data.
    for (QAction* a : m_bulkActions)
        a->setEnabled(hasOpener(a->data().toString()));
    if (m_fmFlur)
        m_fmFlur->setEnabled(hasOpener(QStringLiteral("flurstuecke")));
    if (m_fmTeilen)
        m_fmTeilen->setEnabled(hasOpener(QStringLiteral("teilen")));
    // A new field is entered in the basic data dialog.
    for (QAction* a : {m_actNeu, m_tbNeu})
        if (a)
            a->setEnabled(hasOpener(QStringLiteral("basisdaten")));
    // Browsing is offered together with opening a field, once its window exists.
    if (m_tbBlaettern && m_tbOeffnen)
        setBrowseEnabled(m_tbOeffnen->isEnabled());
    // Tool buttons that only open a window ("Rechner", "Notizblock").
    if (m_toolBar)
        for (QAction* a : m_toolBar->actions())
            if (const QString id = a->data().toString(); !id.isEmpty())
                a->setEnabled(hasOpener(id));
}

void THaupt::runMenuId(const QString& id)
{
    try {
        // Field windows do not open here: the id waits in m_pickId until a row is clicked.
        if (picksField(id)) {
            pickField(id);
            return;
        }
        if (collapsesList(id))
            SetListMode(0);
        // A price supplement is refused while CheckSchlageingabefenster reports a nonzero value,
        // or when a window with exactly that caption is already open.
        if (auto it = supplementCaptions().find(id); it != supplementCaptions().end()) {
            if (CheckSchlageingabefenster() != 0)
                return;
            for (QMdiSubWindow* w : m_mdi->subWindowList())
                if (w->windowTitle() == it->second)
                    return;
        }
        if (auto it = findCaptions().find(id); it != findCaptions().end() && FindChildWindow(it->second) >= 0)
            return;
        // Browsing has a single window: an open one is kept, and otherwise pick mode ends and the
        // list collapses first.
        if (id == QLatin1String("blaettern")) {
            if (FindChildWindow(QStringLiteral("Blättern")) >= 0)
                return;
            m_pickId.clear();
            SetListMode(0);
        }
        // An id without an opener does nothing beyond the list collapse above.
        if (const WindowOpener* open = windowOpener(id)) {
            const OpeningAnchor anchor(m_openingAnchor, id);
            (*open)(*this);
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Haupt] ") + id + QStringLiteral(" ") + QString::fromLocal8Bit(e.what()));
    }
}

void THaupt::pickField(const QString& menuId)
{
    // Mode 1 shows the list, and rowActivated then opens the window stored here for the field that
    // is clicked.
    m_pickId = menuId;
    SetListMode(1);
}

void THaupt::startBulkSelection(int kind)
{
    // Bulk entry is refused while field entry windows are still open.
    if (FindChildWindow(QStringLiteral("Eingabe")) >= 0) {
        ask(MessageKind::Warning,
            QStringLiteral("Es sind noch Schlageingabefenster offen.\n\rBitte schließen Sie diese vor einer Sammeleingabe"),
            MessageButtons::Ok);
        return;
    }
    m_bulkKind = kind;
    // Starts from no marks, so the sum in the panel covers only fields marked from now on.
    m_panel->SchlagGrid()->ClearMarks();
    SetListMode(2);
    m_panel->recomputeSum();
}

void THaupt::openFieldCard(TSchlag5& field)
{
    SetListMode(0);
    // The whole caption must match: the caption of field 1 is a part of the one of field 12.
    const QString caption = QStringLiteral("Eingabe ") + field.Caption();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        // Hidden subwindows are skipped and a new card window is opened instead.
        if (w->isHidden() || w->windowTitle() != caption)
            continue;
        m_mdi->setActiveSubWindow(w);
        if (w->isMinimized())
            w->showMaximized();
        w->raise();
        return;
    }
    openFieldWindow(QStringLiteral("fieldcard"), field);
}

void THaupt::rowActivated(int row, bool byEnter)
{
    // Activation is ignored while rows are being marked.
    if (m_panel->selectionMode())
        return;
    TSchlag5* f = m_panel->fieldAt(row);
    // Only a click completes a pick; Enter in pick mode opens the field card as usual. The id is
    // cleared before the opener runs, so the pick ends even if it fails.
    if (!byEnter && !m_pickId.isEmpty()) {
        // In pick mode a click on a row without a field is silently ignored.
        if (!f)
            return;
        const QString id = m_pickId;
        m_pickId.clear();
        SetListMode(0);
        openFieldWindow(id, *f);
        return;
    }
    if (!f) {
        ask(MessageKind::Error, QStringLiteral("Zu Schlaggrid.row sind keine Daten vorhanden."), MessageButtons::Ok);
        return;
    }
    // A parked field must be activated before its card can open.
    if (f->Geparkt()) {
        ask(MessageKind::Information, QStringLiteral("Der Schlag ist geparkt. Sie müssen ihn zunächst wieder aktivieren."),
            MessageButtons::Ok);
        return;
    }
    openFieldCard(*f);
}

// ---- list modes and columns ------------------------------------------------------------------------------

void THaupt::SetListMode(int mode)
{
    m_panel->SetListMode(mode);
}

int THaupt::listMode() const { return m_panel->listMode(); }

void THaupt::ApplyColumnMap()
{
    m_panel->ApplyColumnWidths();
    // The list is shown in mode 1 after the new widths are set.
    SetListMode(1);
}

void THaupt::EnableFieldCommands(bool on)
{
    m_actEingabe->setEnabled(on);
    m_menuSammel->menuAction()->setEnabled(on);
    m_tbOeffnen->setEnabled(on);
    // Turning field commands off leaves the browse button as it is.
    if (on)
        setBrowseEnabled(true);
}

bool THaupt::showParked() const { return m_actParkedShown->isChecked(); }

void THaupt::setShowParked(bool on)
{
    m_actParkedShown->setChecked(on);
    // The list is refilled so parked fields appear or disappear.
    YearChange();
}

// ---- year change -----------------------------------------------------------------------------------------

void THaupt::showYear(int year)
{
    m_panel->NE_Jahr()->setValue(year);
    YearChange();
}

void THaupt::YearChange()
{
    const int previous = m_erntejahr;
    m_erntejahr = m_panel->NE_Jahr()->value();
    // Without a store the list is emptied and the year is not kept in the settings.
    if (!m_store) {
        m_panel->Clear();
        return;
    }
    if (m_store->HasYear(m_erntejahr)) {
        EnableFieldCommands(true);
    } else {
        m_panel->Clear();
        auto makeYear = [this] {
            auto y = std::make_unique<TOSchlaege>(&m_store->callbacks());
            y->Jahr = m_erntejahr;
            return y;
        };
        // A copied year is written out at once through SaveAll; an empty new year is only kept in
        // memory.
        auto copyFrom = [&](int source) {
            auto y = makeYear();
            m_store->CopyYear(*m_store->GetYear(source), *y);
            m_store->AddYear(std::move(y));
            EnableFieldCommands(true);
            m_store->SaveAll();
        };
        // The previous year takes priority: with both neighbours present, only copying from the
        // previous year is offered.
        if (m_store->HasYear(m_erntejahr - 1)) {
            const MessageResult r = ask(MessageKind::Information,
                QStringLiteral("Zu diesem Erntejahr bestehen noch keine Einträge. \n\rMöchten Sie die Basisdaten aus dem Vorjahr kopiert werden?"),
                MessageButtons::YesNoCancel);
            if (r == MessageResult::Cancel) {
                // The year box and the shown year stay in step: back to the year shown before.
                m_erntejahr = previous;
                // The blocker keeps the reset of the year box from emitting signals.
                const QSignalBlocker block(m_panel->NE_Jahr());
                m_panel->NE_Jahr()->setValue(previous);
                return;
            }
            if (r == MessageResult::Yes)
                copyFrom(m_erntejahr - 1);
            else
                m_store->AddYear(makeYear());
        } else if (m_store->HasYear(m_erntejahr + 1)) {
            const MessageResult r = ask(MessageKind::Information,
                QStringLiteral("Zu diesem Erntejahr bestehen noch keine Einträge. \n\rMöchten Sie die Basisdaten aus dem Folgejahr kopiert werden?"),
                MessageButtons::YesNo);
            if (r == MessageResult::Yes)
                copyFrom(m_erntejahr + 1);
            else
                m_store->AddYear(makeYear());
        } else {
            m_store->AddYear(makeYear());
        }
        const TOSchlaege* y = m_store->GetYear(m_erntejahr);
        // Open is enabled only when the year has at least one field; browse follows either button.
        m_tbOeffnen->setEnabled(y && y->Count() > 0);
        setBrowseEnabled(m_tbBlaettern->isEnabled() || m_tbOeffnen->isEnabled());
    }
    // Every path that reaches here stores the year in the settings and announces it.
    m_panel->Fill(m_store->GetYear(m_erntejahr), showParked());
    programSettings().Erntejahr = m_erntejahr;
    Q_EMIT yearShown(m_erntejahr);
}

// ---- fields ----------------------------------------------------------------------------------------------

bool THaupt::openFieldWindow(const QString& menuId, TSchlag5& field)
{
    const FieldWindowOpener* open = fieldOpener(menuId);
    if (!open)
        return false;
    const OpeningAnchor anchor(m_openingAnchor, menuId);
    (*open)(*this, field);
    // True means an opener ran, whatever that opener did.
    return true;
}

bool THaupt::editField(const QString& menuId, TSchlag5& field, const QString& caption)
{
    const WindowRegistration* r = registration(menuId);
    if (!r || !r->editField)
        return false;
    const FieldDialogOpener edit = r->editField; // the registry may change while the dialog is open
    const OpeningAnchor anchor(m_openingAnchor, menuId);
    // Returns the dialog's own answer, so callers act only on an accepted edit.
    return edit(*this, field, caption);
}

void THaupt::openNewFieldDialog()
{
    if (!m_store || !hasOpener(QStringLiteral("basisdaten")))
        return;
    const int jahr = m_panel->NE_Jahr()->value();
    TOSchlaege* year = m_store->GetYear(jahr);
    std::unique_ptr<TOSchlaege> newYear;
    // A year that does not exist yet is built aside and only handed to the store after the dialog
    // is accepted; on refusal it is dropped with the field.
    if (!year) {
        newYear = std::make_unique<TOSchlaege>(&m_store->callbacks());
        newYear->Jahr = jahr;
        year = newYear.get();
    }
    // The new field takes the next number after the year's highest, as part 1.
    auto field = std::make_unique<TSchlag5>(int(year->MaxSchlagNr()) + 1, jahr, 1);
    if (!editField(QStringLiteral("basisdaten"), *field, QStringLiteral("Neuer Schlag")))
        return;
    // added stays owned by the year, also after the year moves into the store.
    TSchlag5* added = year->Add(std::move(field));
    EnableFieldCommands(true);
    // The question only makes sense once there is a parcel list to open.
    bool parcelsOpened = false;
    if (hasOpener(QStringLiteral("flurstuecke"))
        && ask(MessageKind::Confirmation, QStringLiteral("Sollen jetzt die Flurstücke eingegeben werden?"),
               MessageButtons::YesNo) == MessageResult::Yes)
        parcelsOpened = openFieldWindow(QStringLiteral("flurstuecke"), *added);
    // Marking the year changed means saveChangedYears saves it as well.
    year->Geaendert = true;
    if (newYear)
        m_store->AddYear(std::move(newYear));
    YearChange();
    // The list makes room for the parcel window; otherwise it stays open on the new field.
    SetListMode(parcelsOpened ? 0 : 1);
    setListToggleEnabled(true);
    YearChange();
    // Row 0 is the heading row, so only rows from 1 are selected.
    if (const int row = m_panel->rowOf(added); row > 0)
        m_panel->SchlagGrid()->SetRow(row);
    // The new field's year is written at once.
    m_store->SaveYear(jahr);
}

void THaupt::fieldBasisdaten(TSchlag5& field)
{
    LogAblauf(QStringLiteral("[Haupt Basisdaten"));
    // The area before the dialog decides whether parcel sizes must be corrected.
    const double before = field.Flaeche();
    if (editField(QStringLiteral("basisdaten"), field, QStringLiteral("Basisdaten "))) {
        if (field.Flaeche() != before && field.Fluren.Count() > 0
            && ask(MessageKind::Information,
                   QStringLiteral("Die Schlagfläche wurde geändert, daher ist eine Korrektur der \n\r Flurstücksgrößen erforderlich. Wollen Sie diese jetzt durchführen?"),
                   MessageButtons::YesNo) == MessageResult::Yes)
            openFieldWindow(QStringLiteral("flurstuecke"), field);
        // Only an accepted dialog saves, and it saves the year shown in the list.
        if (m_store)
            m_store->SaveYear(m_erntejahr);
    }
    m_panel->SchlagGrid()->viewport()->update();
}

void THaupt::fieldPark(TSchlag5& field)
{
    // Park and the red mark only set the year's changed flag; they are written by
    // saveChangedYears.
    field.setGeparkt(!field.Geparkt());
    if (m_store)
        if (TOSchlaege* y = m_store->GetYear(field.Erntejahr()))
            y->Geaendert = true;
    m_panel->SchlagGrid()->viewport()->update();
}

void THaupt::fieldRed(TSchlag5& field)
{
    field.SetRed(!field.IsRed());
    // The menu tick follows the new state even when the menu is opened from a different row.
    m_fmRed->setChecked(field.IsRed());
    if (m_store)
        if (TOSchlaege* y = m_store->GetYear(field.Erntejahr()))
            y->Geaendert = true;
    m_panel->SchlagGrid()->viewport()->update();
}

void THaupt::fieldDelete(TSchlag5& field)
{
    if (!m_store)
        return;
    TOSchlaege* year = m_store->GetYear(field.Erntejahr());
    if (!year)
        return;
    const int index = year->FindIndex(field.SchlagNr(), field.Teil());
    if (index < 0)
        return;
    // p becomes the part number of the first later part of the same field number, or the field's
    // own part when none follows. Parts 1, 2, 3: deleting part 1 gives p = 2; deleting part 3
    // gives p = 3; a single part 1 gives p = 1.
    int p = field.Teil();
    for (int i = 0; i < year->Count(); ++i) {
        const TSchlag5* f = year->at(i);
        if (f->SchlagNr() == field.SchlagNr() && f->Teil() > field.Teil()) {
            p = f->Teil();
            break;
        }
    }
    bool changed = false;
    // The field object is gone after RemoveAt; its boundary goes with it.
    const int jahr = field.Erntejahr(), nr = field.SchlagNr(), ownTeil = field.Teil();
    auto dropBoundary = [&](int teil) {
        QString why;
        if (!removeBoundary(m_store->dataDir(), jahr, nr, teil, &why))
            showUserMessage(MessageKind::Warning, why, MessageButtons::Ok);
    };
    auto confirm = [](const QString& text) {
        return ask(MessageKind::Confirmation, text, MessageButtons::YesCancel) == MessageResult::Yes;
    };
    // p below 2 means an unsplit part 1, which can only be deleted.
    if (p < 2) {
        if (confirm(QStringLiteral("Wollen Sie den Schlag ") + field.Name() + QStringLiteral(" löschen?"))) {
            year->RemoveAt(index);
            dropBoundary(ownTeil);
            changed = true;
        }
    } else if (field.Teil() == 1) {
        if (confirm(QStringLiteral("Es handelt sich hier um den Teil 1 des Schlages. Sie können diesen nur löschen. Wenn Sie eine Teilung\n\raufheben möchten so wählen Sie den Schlagteil mit der höheren Nummer.\n\r Wollen Sie den Teil 1 löschen?"))) {
            year->RemoveAt(index);
            dropBoundary(ownTeil);
            changed = true;
        }
    } else {
        // A later part can merge back into part 1 (Yes), be deleted after a second question (No),
        // or stay (Cancel).
        const int teil = field.Teil();
        const MessageResult r = ask(MessageKind::Confirmation,
            QStringLiteral("Wollen Sie eine Teilung aufheben und den Teil %1 zu Teil 1 zufügen?").arg(teil),
            MessageButtons::YesNoCancel);
        if (r == MessageResult::Yes) {
            const int first = year->FindIndex(field.SchlagNr(), 1);
            if (first >= 0) {
                // Merging drops the part's own boundary file; part 1 keeps its own.
                year->UndoSplit(first, 1, teil);
                dropBoundary(teil);
                changed = true;
            }
        } else if (r == MessageResult::No
                   && confirm(QStringLiteral("Wollen Sie den Teil %1 löschen?").arg(teil))) {
            year->RemoveAt(index);
            // A boundary file that cannot be removed gives a warning, but the list is still
            // refreshed.
            dropBoundary(teil);
            changed = true;
        }
    }
    if (changed)
        YearChange();
}

void THaupt::deleteYear()
{
    if (!m_store)
        return;
    if (ask(MessageKind::Confirmation,
            QStringLiteral("Wollen Sie das Erntejahr %1 komplett löschen?").arg(m_erntejahr),
            MessageButtons::YesNo) == MessageResult::Yes) {
        // DeleteYear may change y; the code below reads it afterwards.
        int y = m_erntejahr;
        m_store->DeleteYear(y);
        // Without any year left the store answers -1: stay on the number of the deleted year (an empty
        // year in memory) instead of showing a year 1 or -1.
        if (y < 1)
            y = m_erntejahr;
        int show = y;
        // The previous year is shown when it exists, else the following one, else the deleted
        // year's number, which YearChange then creates again empty.
        if (m_store->HasYear(y - 1))
            show = y - 1;
        else if (m_store->HasYear(y + 1))
            show = y + 1;
        const QSignalBlocker block(m_panel->NE_Jahr());
        m_panel->NE_Jahr()->setValue(show);
    }
    // Runs also after No, refilling the list for the year shown.
    YearChange();
}

void THaupt::saveChangedYears()
{
    if (!m_store)
        return;
    for (int i = 0; i < m_store->YearCount(); ++i)
        // A year whose last field was deleted is saved as well, or the field would come back.
        if (TOSchlaege* y = m_store->yearAt(i); y->Geaendert)
            m_store->SaveYear(y->Jahr);
}

// ---- menus of the list -----------------------------------------------------------------------------------

void THaupt::buildFieldMenus()
{
    m_listMenu = new QMenu(this);
    m_actParkedShown = m_listMenu->addAction(QStringLiteral("geparkte Anzeigen"));
    m_actParkedShown->setCheckable(true);
    m_actParkedShown->setChecked(true);
    // Switching parked display refills the list at once.
    connect(m_actParkedShown, &QAction::triggered, this, [this] { YearChange(); });
    connect(m_listMenu->addAction(QStringLiteral("Anzeigespalten")), &QAction::triggered, this, [this] {
        auto& cm = m_panel->ColumnMap();
        std::vector<int> map(cm.begin(), cm.end());
        const QStringList names{"Sys", "Num", "Name", "Teil", "Frucht", "Sorte", "ha"};
        // The map is edited as a copy and written back only on OK, and only for as many entries as
        // both sides have; the column widths are applied again in either case.
        if (TSpaltenCfg::Execute(this, settingsStore(), QStringLiteral("Schlagselect"), map, names))
            for (std::size_t k = 0; k < cm.size() && k < map.size(); ++k)
                cm[k] = map[k];
        ApplyColumnMap();
    });
    m_listMenu->addSeparator();
    auto* group = new QActionGroup(this);
    m_actSortiert = m_listMenu->addAction(QStringLiteral("Sortiert"));
    m_actChronologisch = m_listMenu->addAction(QStringLiteral("Chronologisch"));
    for (QAction* a : {m_actSortiert, m_actChronologisch}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // Both entries only set the flag; the list keeps its order until it is filled again.
    connect(m_actSortiert, &QAction::triggered, this, [this] { m_chronologisch = false; });
    connect(m_actChronologisch, &QAction::triggered, this, [this] { m_chronologisch = true; });
    m_listMenu->addSeparator();
    connect(m_listMenu->addAction(QStringLiteral("Erntejahr löschen")), &QAction::triggered, this, &THaupt::deleteYear);

    m_fieldMenu = new QMenu(this);
    // The row is read at trigger time from AnchorRow, which showFieldMenu sets before the menu
    // pops up.
    auto current = [this]() { return m_panel->fieldAt(m_panel->AnchorRow); };
    m_fmBasis = m_fieldMenu->addAction(QStringLiteral("Basisdaten"));
    connect(m_fmBasis, &QAction::triggered, this, [this, current] {
        if (TSchlag5* f = current())
            fieldBasisdaten(*f);
    });
    m_fmFlur = m_fieldMenu->addAction(QStringLiteral("Flurstücke"));
    connect(m_fmFlur, &QAction::triggered, this, [this, current] {
        TSchlag5* f = current();
        if (!f)
            return;
        SetListMode(0);
        openFieldWindow(QStringLiteral("flurstuecke"), *f);
    });
    m_fmTeilen = m_fieldMenu->addAction(QStringLiteral("Teilen"));
    connect(m_fmTeilen, &QAction::triggered, this, [this, current] {
        LogAblauf(QStringLiteral("[Schlagauswahl] Teilen"));
        TSchlag5* f = current();
        if (!f)
            return;
        const int row = m_panel->AnchorRow;
        if (openFieldWindow(QStringLiteral("teilen"), *f)) {
            YearChange();
            // After a split, the list is refilled and the same row selected again, at most the
            // last row.
            m_panel->SchlagGrid()->SetRow(std::min(row, m_panel->SchlagGrid()->RowCount() - 1));
        }
    });
    m_fmTerminal = m_fieldMenu->addAction(QStringLiteral("An Terminal übergeben…"));
    connect(m_fmTerminal, &QAction::triggered, this, [this, current] {
        if (TSchlag5* f = current())
            openFieldWindow(QStringLiteral("terminal_export.schlag"), *f);
    });
    m_fmParken = m_fieldMenu->addAction(QStringLiteral("Parken"));
    connect(m_fmParken, &QAction::triggered, this, [this, current] {
        if (TSchlag5* f = current())
            fieldPark(*f);
    });
    m_fmLoeschen = m_fieldMenu->addAction(QStringLiteral("Löschen"));
    connect(m_fmLoeschen, &QAction::triggered, this, [this, current] {
        if (TSchlag5* f = current())
            fieldDelete(*f);
    });
    m_fieldMenu->addSeparator();
    // One checkable entry: ticked while the field lies in a red area; a click switches it.
    m_fmRed = m_fieldMenu->addAction(QStringLiteral("Rotes Gebiet"));
    m_fmRed->setCheckable(true);
    connect(m_fmRed, &QAction::triggered, this, [this, current] {
        if (TSchlag5* f = current())
            fieldRed(*f);
    });
}

void THaupt::showFieldMenu(int row, const QPoint& pos)
{
    const TSchlag5* f = m_panel->fieldAt(row);
    if (!f)
        return;
    m_panel->AnchorRow = row;
    // For a parked field only the terminal export, parking and the red mark stay available.
    const bool active = !f->Geparkt();
    m_fmBasis->setEnabled(active && hasOpener(QStringLiteral("basisdaten")));
    m_fmFlur->setEnabled(active && hasOpener(QStringLiteral("flurstuecke")));
    m_fmTeilen->setEnabled(active && hasOpener(QStringLiteral("teilen")));
    m_fmTerminal->setEnabled(hasOpener(QStringLiteral("terminal_export.schlag")));
    m_fmLoeschen->setEnabled(active);
    m_fmRed->setChecked(f->IsRed());
    m_fieldMenu->popup(pos);
}

void THaupt::showListMenu(const QPoint& pos)
{
    // The radio entries are set from the flag, which can differ from the last check mark because
    // it is also read from the settings.
    m_actSortiert->setChecked(!m_chronologisch);
    m_actChronologisch->setChecked(m_chronologisch);
    // The list menu's entries are refreshed so an opener registered since the last popup appears.
    refreshMenuOpeners();
    m_listMenu->popup(pos);
}

} // namespace kw
