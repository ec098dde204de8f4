#pragma once

namespace kw {

// "&Hilfe" (contents), F1 (the chapter of the window in front) and "&Info" (about box).
void registerHelpWindows();

} // namespace kw
