#pragma once
// New-entry routine of the master data, called by the selection boxes of the operation dialogs when the
// user types a name that is not one of the box's items (TDroppedComboBox::OnNeuesElement).
//
// The text is looked up in the master list of the given kind (fertilisers and products and crops and
// other items by Name, machines by Maschine, tractors by Schlepper; exact comparison). A match is copied
// into `entry` (fertilisers and products also get Quelle set to it). Otherwise the entry dialog of the
// kind opens with a new entry named `text`; on OK the dialog's values go into `entry` and the user is
// asked whether the new entry joins the master list. On Cancel the name of `entry` is cleared for
// fertilisers (Name), machines (Maschine) and tractors (Schlepper); other kinds keep `entry` unchanged.

#include <QString>

#include <functional>

class QWidget;
class QDialog;

namespace kw {

class tOBaseListe;

enum class HilfslistenArt {
    Duenger,        // toDNG, toDuengerListe
    Pflanzenschutz, // tOPSM, toPflanzenschutzListe
    Frucht,         // toFRT, toFruchtListe
    Maschine,       // toMAS (Art 7), toMaschinenliste
    Schlepper,      // toMAS (Art 10), toSchlepperliste
    Sonstiges,      // toSOL, toSonstigesListe
};

// Returns true when `entry` now holds an element (found in the list, or the dialog was confirmed),
// false when the user cancelled. `entry` must be of the class that belongs to `art`.
bool NeuesElement(HilfslistenArt art, tOBaseListe& entry, const QString& text, QWidget* parent = nullptr);

// Test hooks: how the entry dialog is run (default QDialog::exec) and how the take-over question is
// answered (default the program's Yes/No message box). Pass empty functions to restore the defaults.
using DialogRunner = std::function<int(QDialog&)>;
using QuestionAsker = std::function<bool(QWidget* parent, const QString& question)>;
void setNeuesElementHooks(DialogRunner runDialog, QuestionAsker ask);

} // namespace kw
