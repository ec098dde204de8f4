#pragma once

namespace kw {

// Registers the tool windows with the main window's menus: calculator ("rechner"), notes ("notiz"),
// settings ("einstellungen"), backup ("datensicherung"), the check list ("checkliste", Ctrl+F5) and the
// start-up hook "werkzeugfenster" that creates the calculator and the notes hidden.
void registerToolWindows();

class THaupt;
// The backup dialog over the main window (menu "&Datensicherung").
void openDatensicherung(THaupt& h);
// The settings dialog; after OK the values are taken over and "Stickstoff" is read again.
void openEinstellungen(THaupt& h);
// The check list (Ctrl+F5): child windows closed first; the year re-read when it closes.
void openCheckArbeitsliste(THaupt& h);

} // namespace kw
