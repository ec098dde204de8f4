#pragma once
// Opening the master-data list windows from the main window's menu "&Hilfslisten". An open window of a
// list is found by its caption and brought to the front instead of opening a second one.

#include <QString>

namespace kw {

class THaupt;
class THilfslisteBase;

enum class HilfslistenFenster { Duenger, Pflanzenschutz, Fruechte, Maschinen, Schlepper, Sonstiges, Verpaechter };

// The caption of a list window.
QString hilfslistenCaption(HilfslistenFenster kind);
// Brings the open window of the list forward, or opens it. Returns the window.
THilfslisteBase* openHilfsliste(THaupt& haupt, HilfslistenFenster kind);
// Runs the dialog of the plant protection users over the main window.
void openAnwenderDialog(THaupt& haupt);

// Registers the openers under the main window's menu ids ("liste.duengemittel", "liste.pflanzenschutz",
// "liste.fruechte", "liste.maschinen", "liste.schlepper", "liste.sonstiges", "liste.verpaechter",
// "anwender"). Call once at start, before or after the main window is created.
void registerHilfslistenWindows();

} // namespace kw
