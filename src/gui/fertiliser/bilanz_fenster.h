#pragma once

namespace kw {

// Registers the windows of the nutrient and humus balances and of the soil analyses: "einzelschlagbilanz",
// "bu_uebersicht", "bu_sammeleingabe", "bu_verlauf", "betriebsbilanz", "hoftor", "tierausscheidungen",
// "humusbilanz".
void registerBalanceWindows();

} // namespace kw
