#pragma once
// "Start" of the bulk entry: opens the operation dialog of the bulk code the main window keeps, prepared
// for the marked fields, and books the pass through the core routine RunBulk. The list goes back to
// mode 0 in every case.

namespace kw {

class THaupt;

void runSammeleingabe(THaupt& haupt);
// Registers "sammeleingabe" with the main window.
void registerSammeleingabe();

} // namespace kw
