#pragma once
// The master-data editors the operation dialogs open: the machine data of one pass ("M-Daten"), the
// contents of a fertiliser line ("Inhalt") and the new-entry routine of a selection box. Each can be
// replaced for tests; an empty function restores the real dialog.

#include "gui/lists/neues_element.h"

#include <functional>

class QWidget;

namespace kw {

class toDNG;
class toMAS;

using MachineDataEditor = std::function<bool(QWidget* parent, toMAS& entry, bool withTractor)>;
using FertiliserEditor = std::function<bool(QWidget* parent, toDNG& entry)>;
using NewEntryRoutine = std::function<bool(HilfslistenArt art, tOBaseListe& entry, const QString& text, QWidget* parent)>;

void setMachineDataEditor(MachineDataEditor editor);
void setFertiliserEditor(FertiliserEditor editor);
void setNewEntryRoutine(NewEntryRoutine routine);

// Opens the machine dialog on the entry (with the tractor part when withTractor); true on OK.
bool EditMachineData(QWidget* parent, toMAS& entry, bool withTractor);
// Opens the fertiliser dialog on the entry; true on OK (the list entry is not touched).
bool EditFertiliserContents(QWidget* parent, toDNG& entry);
// NeuesElement of the master data (gui/lists/neues_element.h).
bool NewEntry(HilfslistenArt art, tOBaseListe& entry, const QString& text, QWidget* parent);

} // namespace kw
