#pragma once

namespace kw {

// Registers the requirement window ("bedarfsermittlung"), the fertiliser plan of a picked field
// ("duengeplanung") and the spreading list ("ausbringeliste") with the main window.
void registerDuengungWindows();

} // namespace kw
