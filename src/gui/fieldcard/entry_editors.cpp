/*
 * Opens the master-data editors for the operation dialogs, each through a replaceable function.
 * Every hook is a function-local static, created on first use and kept for the program's lifetime.
 * A public call runs the hook when one is set and the real dialog or NeuesElement otherwise.
 * Setting an empty function makes the hook test false again.
 */
#include "gui/fieldcard/entry_editors.h"

#include "core/lists/fertiliser_entry.h"
#include "core/lists/machine_entry.h"
#include "gui/lists/duenger_item.h"
#include "gui/lists/maschinen_item.h"

namespace kw {

namespace {
MachineDataEditor& machineEditor()
{
    static MachineDataEditor e;
    return e;
}
FertiliserEditor& fertiliserEditor()
{
    static FertiliserEditor e;
    return e;
}
NewEntryRoutine& newEntryRoutine()
{
    static NewEntryRoutine r;
    return r;
}
} // namespace

void setMachineDataEditor(MachineDataEditor editor) { machineEditor() = std::move(editor); }
void setFertiliserEditor(FertiliserEditor editor) { fertiliserEditor() = std::move(editor); }
void setNewEntryRoutine(NewEntryRoutine routine) { newEntryRoutine() = std::move(routine); }

bool EditMachineData(QWidget* parent, toMAS& entry, bool withTractor)
{
    if (machineEditor())
        return machineEditor()(parent, entry, withTractor);
    // The dialog loads the entry and stores back only on OK, so Cancel leaves the entry unchanged.
    THilfMaschinenItem dlg(parent);
    dlg.Load(entry);
    dlg.Schlepperabfrage(withTractor);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.Store(entry);
    return true;
}

bool EditFertiliserContents(QWidget* parent, toDNG& entry)
{
    if (fertiliserEditor())
        return fertiliserEditor()(parent, entry);
    THilfDuengerItem dlg(parent);
    dlg.Load(entry);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.Store(entry);
    return true;
}

bool NewEntry(HilfslistenArt art, tOBaseListe& entry, const QString& text, QWidget* parent)
{
    if (newEntryRoutine())
        return newEntryRoutine()(art, entry, text, parent);
    // Without a hook the master data's own NeuesElement handles the new entry.
    return NeuesElement(art, entry, text, parent);
}

} // namespace kw
