// The main menu and the tool bar of THaupt. Every entry that opens a window of another area carries a menu
// id; the window registers an opener under that id (THaupt::registerWindow / registerFieldWindow).
//
// Menu ids (W: WindowOpener, F: FieldWindowOpener, called with the field picked from the list):
//   fieldcard F, flurstuecke F, teilen F, blaettern W, sammeleingabe W (reads bulkKind() and the marked
//   fields), sammeldruck W, bu_uebersicht W, bu_sammeleingabe W (soil analyses of the year, editable), bu_verlauf F,
//   preisnachtrag.duengemittel / .pflanzenschutz / .saatgut / .sonstiges / .maschinen W, ernteabrechnung W,
//   liste.duengemittel / .pflanzenschutz / .schlepper / .maschinen / .sonstiges / .fruechte W, anwender W,
//   db.einzelschlag F, db.frucht / db.sorte / db.betrieb W, kosten.einzelschlag F, kosten.frucht /
//   kosten.sorte / kosten.betrieb W, vergleich.schlag / .frucht / .sorte W, betriebsmittel.duenger /
//   .pflanzenschutz / .maschinen / .saatgut W, nachbau W, ernteliste W, pfs_uebersicht W, psm_aufzeichnung W,
//   duenge_doku W, duev_jahr W, anbauplan W,
//   lagerverwaltung W, psm_verwaltung W, bedarfsermittlung W, duengeplanung F, ausbringeliste W, hoftor W,
//   betriebsbilanz W, einzelschlagbilanz F, humusbilanz W, tierausscheidungen W, liste.verpaechter W,
//   anbauliste W, flaechenverz W, pachtvertraege W, rechner W, notiz W, einstellungen W, datensicherung W,
//   hilfe W (the handbook's contents; F1 goes through setHelpOpener), info W (about box), checkliste W (Ctrl+F5), naehrstoffklassen W (modal), basisdaten D (the basic
//   data dialog of "&Neu", the tool button "Neuer Schlag" and the field menu's "Basisdaten"), terminal_export W,
//   terminal_export.schlag F (the field menu's "An Terminal übergeben…"), terminal_import W.

#include "gui/shell/haupt.h"

#include "gui/shell/field_list_panel.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <tuple>

namespace kw {

// Builds a menu entry that, when it has a menu id, is routed through runMenuId. The id is stored
// on the action as data and in m_actions under that id, and it is captured by value in the lambda
// so each entry runs its own id. The action is returned so callers can keep it, as the Blättern
// entry and the Hoftor entry do.
QAction* THaupt::addEntry(QMenu* menu, const QString& text, const QString& menuId, const QKeySequence& shortcut)
{
    auto* a = menu->addAction(text);
    // An empty key sequence means the entry gets no shortcut, which is the default for most calls
    // below.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // With an empty id the action is neither tagged, recorded nor connected, so the caller must
    // connect it itself.
    if (!menuId.isEmpty()) {
        a->setData(menuId);
        m_actions.emplace(menuId, a);
        connect(a, &QAction::triggered, this, [this, menuId] { runMenuId(menuId); });
    }
    return a;
}

// Fills the menu bar one menu at a time, in the order they appear. m_mdi must already exist,
// because the Fenster entries and the Schließen entry use it. The aboutToShow hookups for
// refreshMenuOpeners have to come last, so that every menu and submenu created above is found.
void THaupt::buildMenus()
{
    QMenuBar* mb = menuBar();
    // ---- Schlag
    m_menuSchlag = mb->addMenu(QStringLiteral("&Schlag"));
    // Neu is not made through addEntry, so it has no menu id and is not in m_actions; it calls
    // openNewFieldDialog directly, the same slot as the tool button Neuer Schlag.
    m_actNeu = m_menuSchlag->addAction(QStringLiteral("&Neu"));
    connect(m_actNeu, &QAction::triggered, this, &THaupt::openNewFieldDialog);
    // Eingabe (F2) does not open a window; it switches the field list to mode 1, as the tool
    // button Schlag öffnen does.
    m_actEingabe = m_menuSchlag->addAction(QStringLiteral("&Eingabe"));
    m_actEingabe->setShortcut(Qt::Key_F2);
    connect(m_actEingabe, &QAction::triggered, this, [this] { SetListMode(1); });
    m_actBlaettern = addEntry(m_menuSchlag, QStringLiteral("B&lättern"), QStringLiteral("blaettern"), Qt::Key_F3);
    m_menuSammel = m_menuSchlag->addMenu(QStringLiteral("&Sammeleingaben"));
    // Each bulk entry passes its own code to startBulkSelection. The codes are not consecutive: 3
    // is used by Ausdrucke below, and Ernte passes 11. Example: choosing Pflanzenschutz calls
    // startBulkSelection(4).
    const struct { const char* text; int code; } bulk[] = {{"&Bodenbearbeitung", 0}, {"&Düngung", 1}, {"&Saat", 2},
        {"&Pflanzenschutz", 4}, {"S&onstiges", 5}, {"&Ernte", 11}, {"Prämie", 6}};
    for (const auto& b : bulk) {
        QAction* a = m_menuSammel->addAction(QString::fromUtf8(b.text));
        // All these entries carry the same data, sammeleingabe, but they are not put in m_actions
        // and do not go through runMenuId.
        a->setData(QStringLiteral("sammeleingabe"));
        // The code is copied to a local int so the lambda captures a plain value; capturing b by
        // reference would point into the array, which is gone once buildMenus returns.
        const int code = b.code;
        connect(a, &QAction::triggered, this, [this, code] { startBulkSelection(code); });
        // m_bulkActions collects every entry that starts a bulk selection, including Ausdrucke
        // below.
        m_bulkActions.append(a);
    }
    m_menuSammel->addSeparator();
    // Bodenuntersuchungen sits in the Sammeleingaben menu but is an ordinary menu id entry, not a
    // bulk selection.
    addEntry(m_menuSammel, QStringLiteral("Boden&untersuchungen"), QStringLiteral("bu_sammeleingabe"));
    {
        // Ausdrucke is tagged sammeldruck and also goes through startBulkSelection, with code 3.
        QAction* a = m_menuSammel->addAction(QStringLiteral("Ausdrucke"));
        a->setData(QStringLiteral("sammeldruck"));
        connect(a, &QAction::triggered, this, [this] { startBulkSelection(3); });
        m_bulkActions.append(a);
    }
    QMenu* abr = m_menuSchlag->addMenu(QStringLiteral("&Abrechnungen "));
    addEntry(abr, QStringLiteral("&Düngemittel"), QStringLiteral("preisnachtrag.duengemittel"));
    addEntry(abr, QStringLiteral("&Pflanzenschutzm."), QStringLiteral("preisnachtrag.pflanzenschutz"));
    addEntry(abr, QStringLiteral("&Saatgut"), QStringLiteral("preisnachtrag.saatgut"));
    addEntry(abr, QStringLiteral("S&onstiges"), QStringLiteral("preisnachtrag.sonstiges"));
    addEntry(abr, QStringLiteral("&Maschinen"), QStringLiteral("preisnachtrag.maschinen"));
    addEntry(abr, QStringLiteral("&Ernte"), QStringLiteral("ernteabrechnung"));
    m_menuSchlag->addSeparator();
    addEntry(m_menuSchlag, QStringLiteral("Schlaggrenzen &importieren…"), QStringLiteral("grenzen_import"));
    addEntry(m_menuSchlag, QStringLiteral("Schlaggrenzen e&xportieren…"), QStringLiteral("grenzen_export"));
    addEntry(m_menuSchlag, QStringLiteral("Schlag&karte"), QStringLiteral("schlagkarte"));
    m_menuSchlag->addSeparator();
    m_actSpeichern = m_menuSchlag->addAction(QStringLiteral("Speichern"));
    // Speichern starts disabled. Here it calls routeSave(false), while the tool button Abspeichern
    // calls routeSave(true).
    m_actSpeichern->setEnabled(false);
    connect(m_actSpeichern, &QAction::triggered, this, [this] { routeSave(false); });
    m_actSchliessen = m_menuSchlag->addAction(QStringLiteral("S&chließen"));
    // Only the active MDI child is closed; when no child is active, the entry does nothing.
    connect(m_actSchliessen, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* w = m_mdi->activeSubWindow())
            w->close();
    });
    m_actAlleSchliessen = m_menuSchlag->addAction(QStringLiteral("&Alle schließen"));
    connect(m_actAlleSchliessen, &QAction::triggered, this, [this] { closeAllChildren(); });
    m_menuSchlag->addSeparator();
    m_actDrucken = m_menuSchlag->addAction(QStringLiteral("&Drucken"));
    // Drucken and Seitenansicht share menuPrint; false prints, true shows the page view.
    connect(m_actDrucken, &QAction::triggered, this, [this] { menuPrint(false); });
    m_actSeitenansicht = m_menuSchlag->addAction(QStringLiteral("Seitenansicht"));
    connect(m_actSeitenansicht, &QAction::triggered, this, [this] { menuPrint(true); });
    connect(m_menuSchlag->addAction(QStringLiteral("Drucker einrichten")), &QAction::triggered, this,
            &THaupt::printerSetup);
    m_menuSchlag->addSeparator();
    // Beenden closes the main window itself through QWidget::close.
    connect(m_menuSchlag->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);
    // updateSchlagMenu runs each time the menu opens, before the refreshMenuOpeners hookup added
    // at the end, because Qt calls slots in the order they were connected.
    connect(m_menuSchlag, &QMenu::aboutToShow, this, &THaupt::updateSchlagMenu);

    // ---- Bearbeiten
    QMenu* edit = mb->addMenu(QStringLiteral("Bearbeiten"));
    // Zurück is added disabled and has no connection.
    edit->addAction(QStringLiteral("Zurück"))->setEnabled(false);
    m_actKopieren = edit->addAction(QStringLiteral("Kopieren"));
    m_actAusschneiden = edit->addAction(QStringLiteral("Ausschneiden"));
    m_actEinfuegen = edit->addAction(QStringLiteral("Einfügen"));
    // Copy, cut and paste start disabled; nothing in this function enables them.
    for (QAction* a : {m_actKopieren, m_actAusschneiden, m_actEinfuegen})
        a->setEnabled(false);
    connect(m_actKopieren, &QAction::triggered, this, &THaupt::routeCopy);
    connect(m_actAusschneiden, &QAction::triggered, this, &THaupt::routeCut);
    connect(m_actEinfuegen, &QAction::triggered, this, &THaupt::routePaste);

    // ---- Hilfslisten
    QMenu* hl = mb->addMenu(QStringLiteral("&Hilfslisten"));
    addEntry(hl, QStringLiteral("&Düngemittel"), QStringLiteral("liste.duengemittel"));
    addEntry(hl, QStringLiteral("&Pflanzenschutz"), QStringLiteral("liste.pflanzenschutz"));
    addEntry(hl, QStringLiteral("&Schlepper"), QStringLiteral("liste.schlepper"));
    addEntry(hl, QStringLiteral("&Maschinen"), QStringLiteral("liste.maschinen"));
    addEntry(hl, QStringLiteral("S&onstiges"), QStringLiteral("liste.sonstiges"));
    addEntry(hl, QStringLiteral("&Früchte"), QStringLiteral("liste.fruechte"));
    hl->addSeparator();
    addEntry(hl, QStringLiteral("Anwender"), QStringLiteral("anwender"));

    // ---- Auswertung
    QMenu* ausw = mb->addMenu(QStringLiteral("Auswertung"));
    QMenu* db = ausw->addMenu(QStringLiteral("DB-&Rechnung"));
    addEntry(db, QStringLiteral("&Einzelschlag"), QStringLiteral("db.einzelschlag"));
    addEntry(db, QStringLiteral("&Frucht"), QStringLiteral("db.frucht"));
    addEntry(db, QStringLiteral("&Sorte"), QStringLiteral("db.sorte"));
    addEntry(db, QStringLiteral("&Betrieb"), QStringLiteral("db.betrieb"));
    QMenu* kv = ausw->addMenu(QStringLiteral("&Kostenverteilung"));
    addEntry(kv, QStringLiteral("&Einzelschlag"), QStringLiteral("kosten.einzelschlag"));
    addEntry(kv, QStringLiteral("&Frucht"), QStringLiteral("kosten.frucht"));
    addEntry(kv, QStringLiteral("&Sorte"), QStringLiteral("kosten.sorte"));
    addEntry(kv, QStringLiteral("&Betrieb"), QStringLiteral("kosten.betrieb"));
    QMenu* vg = ausw->addMenu(QStringLiteral("&Vergleich"));
    addEntry(vg, QStringLiteral("Schlag"), QStringLiteral("vergleich.schlag"));
    addEntry(vg, QStringLiteral("&Frucht"), QStringLiteral("vergleich.frucht"));
    addEntry(vg, QStringLiteral("&Sorte"), QStringLiteral("vergleich.sorte"));
    QMenu* bm = ausw->addMenu(QStringLiteral("&Betriebsmittel"));
    addEntry(bm, QStringLiteral("&Dünger"), QStringLiteral("betriebsmittel.duenger"));
    addEntry(bm, QStringLiteral("&Pflanzenschutz"), QStringLiteral("betriebsmittel.pflanzenschutz"));
    addEntry(bm, QStringLiteral("&Maschinen"), QStringLiteral("betriebsmittel.maschinen"));
    addEntry(bm, QStringLiteral("&Saatgut"), QStringLiteral("betriebsmittel.saatgut"));
    addEntry(ausw, QStringLiteral("&Nachbau"), QStringLiteral("nachbau"));
    addEntry(ausw, QStringLiteral("Ernteliste"), QStringLiteral("ernteliste"));
    addEntry(ausw, QStringLiteral("Pflanzenschutz Übersicht"), QStringLiteral("pfs_uebersicht"));
    addEntry(ausw, QStringLiteral("Pflanzenschutz-Aufzeichnung"), QStringLiteral("psm_aufzeichnung"));
    addEntry(ausw, QStringLiteral("Düngedokumentation"), QStringLiteral("duenge_doku"));
    addEntry(ausw, QStringLiteral("Jährliche Aufzeichnung nach DüV"), QStringLiteral("duev_jahr"));

    // ---- Verwaltung
    QMenu* verw = mb->addMenu(QStringLiteral("Verwaltung"));
    addEntry(verw, QStringLiteral("&Planung Anbau"), QStringLiteral("anbauplan"));
    addEntry(verw, QStringLiteral("Lagerverwaltung"), QStringLiteral("lagerverwaltung"));
    addEntry(verw, QStringLiteral("PSM Verwaltung"), QStringLiteral("psm_verwaltung"));

    // ---- Düngung
    QMenu* dng = mb->addMenu(QStringLiteral("&Düngung"));
    addEntry(dng, QStringLiteral("Bedarfsermittlung"), QStringLiteral("bedarfsermittlung"));
    addEntry(dng, QStringLiteral("Planung"), QStringLiteral("duengeplanung"), Qt::Key_F4);
    addEntry(dng, QStringLiteral("AusbringeListe"), QStringLiteral("ausbringeliste"));
    QMenu* bil = dng->addMenu(QStringLiteral("Düngebilanzen"));
    // Hoftor is kept in m_hoftorActions, together with the two disabled entries added below.
    m_hoftorActions.append(addEntry(bil, QStringLiteral("Hoftor"), QStringLiteral("hoftor")));
    addEntry(bil, QStringLiteral("Betriebsbilanz"), QStringLiteral("betriebsbilanz"));
    addEntry(bil, QStringLiteral("Einzelschlagbilanz"), QStringLiteral("einzelschlagbilanz"));
    addEntry(bil, QStringLiteral("Humusbilanz"), QStringLiteral("humusbilanz"));
    addEntry(bil, QStringLiteral("Tierausscheidungen"), QStringLiteral("tierausscheidungen"));
    // Present for the farm-gate balance; they have no action of their own.
    for (const char* t : {"Tiererzeugnisse", "Futtermittel"}) {
        // Both labels are plain ASCII, so Latin-1 decoding is enough.
        QAction* a = bil->addAction(QString::fromLatin1(t));
        a->setEnabled(false);
        m_hoftorActions.append(a);
    }
    addEntry(dng, QStringLiteral("BU-Übersicht"), QStringLiteral("bu_uebersicht"));
    addEntry(dng, QStringLiteral("BU Verlauf"), QStringLiteral("bu_verlauf"));
    addEntry(dng, QStringLiteral("Nährstoff&klassen"), QStringLiteral("naehrstoffklassen"));
    dng->addSeparator();
    addEntry(dng, QStringLiteral("An &Terminal übergeben…"), QStringLiteral("terminal_export"));
    addEntry(dng, QStringLiteral("Vom Terminal &einlesen…"), QStringLiteral("terminal_import"));

    // ---- Flurverwaltung
    QMenu* flur = mb->addMenu(QStringLiteral("&Flurverwaltung"));
    addEntry(flur, QStringLiteral("&Verpächter"), QStringLiteral("liste.verpaechter"));
    addEntry(flur, QStringLiteral("&Anbauliste"), QStringLiteral("anbauliste"));
    addEntry(flur, QStringLiteral("&Flächenverz."), QStringLiteral("flaechenverz"));
    addEntry(flur, QStringLiteral("&Pachtverträge"), QStringLiteral("pachtvertraege"));

    // ---- Fenster
    m_menuFenster = mb->addMenu(QStringLiteral("Fenster"));
    // Tiling and cascading go straight to the QMdiArea slots, with no THaupt code in between.
    connect(m_menuFenster->addAction(QStringLiteral("Übereinander")), &QAction::triggered, m_mdi,
            &QMdiArea::tileSubWindows);
    connect(m_menuFenster->addAction(QStringLiteral("Überlappend")), &QAction::triggered, m_mdi,
            &QMdiArea::cascadeSubWindows);
    connect(m_menuFenster->addAction(QStringLiteral("Symbole anordnen")), &QAction::triggered, this,
            &THaupt::arrangeIcons);
    // updateFensterMenu runs each time the Fenster menu opens, before refreshMenuOpeners.
    connect(m_menuFenster, &QMenu::aboutToShow, this, &THaupt::updateFensterMenu);

    // ---- Optionen (F1, F7 and F8 are watched application-wide, so the entries only show the key)
    QMenu* opt = mb->addMenu(QStringLiteral("&Optionen"));
    // The text after the tab only fills the shortcut column. No QKeySequence is passed, so the
    // action does not claim the key itself.
    addEntry(opt, QStringLiteral("&Rechner\tF7"), QStringLiteral("rechner"));
    addEntry(opt, QStringLiteral("&Notiz\tF8"), QStringLiteral("notiz"));
    addEntry(opt, QStringLiteral("&Einstellungen"), QStringLiteral("einstellungen"));
    addEntry(opt, QStringLiteral("&Datensicherung"), QStringLiteral("datensicherung"));
    addEntry(opt, QStringLiteral("&Hilfe"), QStringLiteral("hilfe"));
    addEntry(opt, QStringLiteral("&Info"), QStringLiteral("info"));

    // Opening any of these four menus first switches the field list to mode 0.
    for (QMenu* m : {hl, ausw, dng, flur})
        connect(m, &QMenu::aboutToShow, this, [this] { SetListMode(0); });
    // findChildren searches recursively, so submenus such as Sammeleingaben, Abrechnungen,
    // DB-Rechnung and Düngebilanzen also get refreshMenuOpeners, not just the top-level menus.
    for (QMenu* m : mb->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &THaupt::refreshMenuOpeners);
}

// Builds the tool bar. Some tool buttons reach the same slots as menu entries; others use separate
// route functions with their own flags.
void THaupt::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Werkzeuge"));
    // An object name lets QMainWindow::saveState and restoreState identify the tool bar.
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    QStyle* st = style();
    // The hint is used as both the action text and the tooltip.
    auto add = [this](const QIcon& icon, const QString& hint) {
        QAction* a = m_toolBar->addAction(icon, hint);
        a->setToolTip(hint);
        return a;
    };
    m_tbNeu = add(st->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Neuer Schlag"));
    connect(m_tbNeu, &QAction::triggered, this, &THaupt::openNewFieldDialog);
    m_tbOeffnen = add(st->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Schlag öffnen"));
    // Schlag öffnen and Blättern start disabled and are enabled elsewhere; Öffnen switches the
    // list to mode 1, like Eingabe.
    m_tbOeffnen->setEnabled(false);
    connect(m_tbOeffnen, &QAction::triggered, this, [this] { SetListMode(1); });
    m_tbBlaettern = add(st->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Blättern"));
    m_tbBlaettern->setEnabled(false);
    // Blättern goes through runMenuId, so it reaches the same opener as the menu entry B&lättern.
    connect(m_tbBlaettern, &QAction::triggered, this, [this] { runMenuId(QStringLiteral("blaettern")); });
    m_toolBar->addSeparator();
    // Schließen goes through routeClose, unlike the menu entry, which closes the active child
    // directly.
    connect(add(st->standardIcon(QStyle::SP_TitleBarCloseButton), QStringLiteral("Schließen")), &QAction::triggered,
            this, &THaupt::routeClose);
    m_tbSpeichern = add(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Abspeichern"));
    m_tbSpeichern->setEnabled(false);
    connect(m_tbSpeichern, &QAction::triggered, this, [this] { routeSave(true); });
    connect(add(st->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Drucken")), &QAction::triggered,
            this, [this] { routePrint(false); });
    m_toolBar->addSeparator();
    // Each tuple holds an icon, a hint and a menu id. The ids match menu entries, so these buttons
    // open the same windows, but they are tagged and connected by hand and are not added to
    // m_actions.
    for (const auto& [icon, hint, id] : {std::tuple{QStyle::SP_ComputerIcon, "Rechner", "rechner"},
                                         std::tuple{QStyle::SP_FileDialogInfoView, "Notizblock", "notiz"},
                                         std::tuple{QStyle::SP_DirHomeIcon, "Schlagkarte", "schlagkarte"}}) {
        QAction* a = add(st->standardIcon(icon), QString::fromLatin1(hint));
        // The id is built once per button and captured by value, so each button keeps its own id
        // after the loop ends.
        const QString menuId = QString::fromLatin1(id);
        a->setData(menuId);
        connect(a, &QAction::triggered, this, [this, menuId] { runMenuId(menuId); });
    }
}

} // namespace kw
