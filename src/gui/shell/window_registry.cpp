#include "gui/shell/window_registry.h"

#include "gui/lists/hilfslisten_fenster.h"

namespace kw {

void registerProgramWindows()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerHilfslistenWindows();
}

} // namespace kw
