#pragma once
// Openers of the boundary and map windows: "grenzen_import" (import dialog), "grenzen_export" (export
// dialog) and "schlagkarte" (the map of the shown year; an open one comes to the front).

namespace kw {

class THaupt;
class TSchlagkarte;

void registerMapWindows();
TSchlagkarte* openSchlagkarte(THaupt& haupt);

} // namespace kw
