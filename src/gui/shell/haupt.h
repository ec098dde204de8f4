#pragma once
// The main window: MDI frame, main menu, tool bar and, on the left, the collapsible list of the fields of
// the harvest year shown.
//
// Start-up (startup.cpp) drives it through the public API below, in this order:
//   THaupt w;                        // window created collapsed, menus built
//   w.setStore(&store);              // the one multi-year store, owned by the caller, outlives the window
//   w.setCloseHandler(...);          // saves master data and settings when the window closes
//   w.ApplyColumnMap();              // column widths; shows the list (list mode 1)
//   store.LoadAll() ...
//   w.showYear(year) or, without any year: w.setListToggleEnabled(false); w.enableFieldMenus(false);
//                                          w.openNewFieldDialog();
//
// Windows of other areas are opened through a registry of openers keyed by a menu id (see
// registerWindow/registerFieldWindow/registerFieldDialog and the list of ids in haupt_menus.cpp). A menu entry whose id
// has no opener is shown disabled, in the menus and on the tool bar; registering an opener enables its
// entries at once in every main window that exists.
//
// Commands to children: the active MDI child must derive from kw::MdiChild; its signals enable "Speichern"
// (unsavedChangesChanged), "Kopieren"/"Ausschneiden" (copyPossibleChanged) and "Einfügen"
// (pastePossibleChanged). A field card emits fieldCardClosed when it goes away.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <QList>
#include <QStringList>
#include <map>

class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;
class QToolBar;

namespace kw {

class tGesamt_Schlagdaten;
class TOSchlaege;
class TSchlag5;
class MdiChild;
class FieldListPanel;

class THaupt : public QMainWindow {
    Q_OBJECT
public:
    explicit THaupt(QWidget* parent = nullptr);
    ~THaupt() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    // Moves and, where needed, shrinks a child window so that it lies wholly in the visible area.
    void fitIntoArea(QMdiSubWindow* sub);
    // Grows a child window (within the visible area) until its grids show every column and its charts
    // their titles; moves it to the top left when it no longer fits where it was placed.
    void sizeToContents(QMdiSubWindow* sub);

    // ---- start-up and close -------------------------------------------------------------------------
    void setStore(tGesamt_Schlagdaten* store);       // not owned
    tGesamt_Schlagdaten* store() const { return m_store; }
    // Called once from closeEvent after every child window was closed (master data, settings, plug-ins).
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    void showYear(int year);                          // puts the year into NE_Jahr and runs YearChange
    void YearChange();
    int Erntejahr() const { return m_erntejahr; }
    void ApplyColumnMap();
    void SetListMode(int mode);                       // 0 collapsed, 1 list, 2 selection for bulk entry
    int listMode() const;
    void EnableFieldCommands(bool on);                // "&Eingabe", "&Sammeleingaben", "Schlag öffnen", "Blättern"
    void enableFieldMenus(bool on) { EnableFieldCommands(on); }
    void setListToggleEnabled(bool on);
    void setBrowseEnabled(bool on);                   // tool button "Blättern"
    void openNewFieldDialog();                        // menu "&Neu"
    void closeAllChildren();                          // last first; each child may ask about unsaved changes
    void setHoftorVisible(bool visible);              // "Hoftor", "Tiererzeugnisse", "Futtermittel"

    // ---- shared display state -----------------------------------------------------------------------
    bool Chronologisch() const { return m_chronologisch; }
    void setChronologisch(bool on) { m_chronologisch = on; }
    FieldListPanel* fieldList() const { return m_panel; }

    // ---- child windows ------------------------------------------------------------------------------
    // Adds a child window to the MDI area, wires its signals and shows it. Returns its sub window.
    QMdiSubWindow* addChild(MdiChild* child);
    MdiChild* activeChild() const;
    int childCount() const;
    int FindChildWindow(const QString& text);         // index of the first child whose caption contains text
    int CheckSchlageingabefenster();                  // 0: go on; otherwise the number of open field cards

    // ---- openers of other windows -------------------------------------------------------------------
    // The shell knows no window family: the program's composition root (src/app) registers each window
    // under its menu id, with the handbook anchor of the window's chapter (F1 in the window opens it).
    using WindowOpener = std::function<void(THaupt&)>;
    using FieldWindowOpener = std::function<void(THaupt&, TSchlag5&)>;
    // A modal dialog on one field; true when the user confirmed it (its values are then in the field).
    using FieldDialogOpener = std::function<bool(THaupt&, TSchlag5&, const QString& caption)>;
    struct WindowRegistration {
        QString menuId;
        QString helpAnchor;                // e.g. "schlaege", "massnahmen"; never empty
        WindowOpener open;                 // entries that open a window
        FieldWindowOpener openForField;    // entries that open a window of one field
        FieldDialogOpener editField;       // "basisdaten": the basic data dialog of a field
    };
    static void registerWindow(WindowRegistration registration);
    static void registerWindow(const QString& menuId, const QString& helpAnchor, WindowOpener opener);
    static void registerFieldWindow(const QString& menuId, const QString& helpAnchor, FieldWindowOpener opener);
    static void registerFieldDialog(const QString& menuId, const QString& helpAnchor, FieldDialogOpener opener);
    static void unregisterWindow(const QString& menuId); // takes an opener back (tests)
    static bool hasOpener(const QString& menuId);
    static QStringList registeredIds();
    static QString helpAnchor(const QString& menuId); // empty for an id nobody registered
    // The chapter F1 should open: the one of the active child window (or of the dialog being shown by a
    // registered opener), "schlaege" (the main window with its field list) when no registered window is in front.
    QString currentHelpAnchor() const;
    // F1 shows the handbook at this anchor; the composition root sets what shows it.
    using HelpOpener = std::function<void(THaupt&, const QString& anchor)>;
    static void setHelpOpener(HelpOpener opener);
    void openHelp(const QString& anchor);
    QAction* menuAction(const QString& menuId) const; // the entry of a menu id (tests, plug-ins)
    void refreshMenuOpeners();                        // enables entries whose opener exists
    void runMenuId(const QString& menuId);            // what the entry of that id does

    // Bulk entry: the menu switches the list to selection mode; "Start" calls the opener "sammeleingabe"
    // (kind 3: "sammeldruck"), which reads bulkKind() and fieldList()->markedFields().
    void startBulkSelection(int kind);
    int bulkKind() const { return m_bulkKind; }
    // "Picking a field": the next double click on a row opens the field window of menuId for that field.
    void pickField(const QString& menuId);
    bool pickingField() const { return !m_pickId.isEmpty(); }

    // Runs the registered window of one field; false when the id has none.
    bool openFieldWindow(const QString& menuId, TSchlag5& field);
    // Runs the registered dialog of one field ("basisdaten"); true when the user confirmed it.
    bool editField(const QString& menuId, TSchlag5& field, const QString& caption);
    // Opening a field card (double click or Enter on a row): brings an open one to the front.
    void openFieldCard(TSchlag5& field);
    // Routed commands (also the tool bar): print/preview, save, close, copy, cut, paste.
    void routePrint(bool preview);
    void routeSave(bool posted = true);               // tool button posts, the menu entry waits
    void routeClose();
    void routeCopy();
    void routeCut();
    void routePaste();

Q_SIGNALS:
    void yearShown(int year);

protected:
    void closeEvent(QCloseEvent* ev) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    friend class FieldListPanel;
    void buildMenus();
    void buildToolBar();
    QAction* addEntry(QMenu* menu, const QString& text, const QString& menuId = {},
                      const QKeySequence& shortcut = {});
    void onSubWindowActivated(QMdiSubWindow* w);
    void onChildClosed();
    void updateSchlagMenu();
    void updateFensterMenu();
public:
    // Commands of the field menu and the list menu (public for tests and the field card).
    void fieldBasisdaten(TSchlag5& field);
    void fieldDelete(TSchlag5& field);
    void fieldPark(TSchlag5& field);
    void fieldRed(TSchlag5& field);
    void deleteYear();
    void setShowParked(bool on);
    bool showParked() const;
    QAction* saveAction() const { return m_actSpeichern; }
    QAction* saveToolAction() const { return m_tbSpeichern; }
    QAction* copyAction() const { return m_actKopieren; }
    QAction* cutAction() const { return m_actAusschneiden; }
    QAction* pasteAction() const { return m_actEinfuegen; }
    QAction* openFieldToolAction() const { return m_tbOeffnen; }
    QAction* browseToolAction() const { return m_tbBlaettern; }
    QMenu* fieldMenu() const { return m_fieldMenu; }

private:
    void menuPrint(bool preview);
    void printerSetup();
    void arrangeIcons();
    void rowActivated(int row, bool byEnter);
    void showFieldMenu(int row, const QPoint& pos);
    void showListMenu(const QPoint& pos);
    void buildFieldMenus();
    void updateChildCommands();
    void saveChangedYears();

    QMdiArea* m_mdi = nullptr;
    FieldListPanel* m_panel = nullptr;
    tGesamt_Schlagdaten* m_store = nullptr;
    std::function<void()> m_closeHandler;
    int m_erntejahr = 0;
    bool m_chronologisch = false;
    bool m_closing = false;

    std::multimap<QString, QAction*> m_actions;  // by menu id
    QList<QAction*> m_bulkActions;
    QString m_pickId;
    int m_bulkKind = -1;
    const QEvent* m_lastKeyEvent = nullptr;
    ulong m_lastKeyTime = 0;
    QMenu* m_fieldMenu = nullptr;
    QMenu* m_listMenu = nullptr;
    QAction* m_actParkedShown = nullptr;
    QAction* m_actSortiert = nullptr;
    QAction* m_actChronologisch = nullptr;
    QAction* m_fmBasis = nullptr;
    QAction* m_fmFlur = nullptr;
    QAction* m_fmTeilen = nullptr;
    QAction* m_fmTerminal = nullptr;
    QAction* m_fmParken = nullptr;
    QAction* m_fmLoeschen = nullptr;
    QAction* m_fmRed = nullptr;
    QString m_openingAnchor;   // anchor of the registered opener running now
    QMenu* m_menuSchlag = nullptr;
    QMenu* m_menuFenster = nullptr;
    QMenu* m_menuSammel = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_actNeu = nullptr;
    QAction* m_actEingabe = nullptr;
    QAction* m_actBlaettern = nullptr;
    QAction* m_actSpeichern = nullptr;
    QAction* m_actSchliessen = nullptr;
    QAction* m_actAlleSchliessen = nullptr;
    QAction* m_actDrucken = nullptr;
    QAction* m_actSeitenansicht = nullptr;
    QAction* m_actKopieren = nullptr;
    QAction* m_actAusschneiden = nullptr;
    QAction* m_actEinfuegen = nullptr;
    QAction* m_tbNeu = nullptr;
    QAction* m_tbOeffnen = nullptr;
    QAction* m_tbBlaettern = nullptr;
    QAction* m_tbSpeichern = nullptr;
    QList<QAction*> m_hoftorActions;
};

} // namespace kw
