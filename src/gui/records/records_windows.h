#pragma once
// The windows of the records for the authorities, opened from the menu "Auswertung".

namespace kw {

// Registers "psm_aufzeichnung", "duenge_doku" and "duev_jahr" (handbook chapter "aufzeichnungen"); each
// opens on the harvest year shown in the main window.
void registerRecordWindows();

} // namespace kw
