#pragma once
// The program's composition root: the one place that knows every window family and hands each to the
// main window's registry. The shell (src/gui/shell) includes none of them.

namespace kw {

// Registers every window of the program under its menu id, with its handbook anchor. Idempotent; called
// by main before the main window exists, and by tests that need the real windows.
void registerProgramWindows();

} // namespace kw
