#pragma once

namespace kw {

// Registers the openers of every child window with the main window's menus. Called once at start,
// before the main window exists; each window family keeps its own registration function.
void registerProgramWindows();

} // namespace kw
