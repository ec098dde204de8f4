#pragma once
// The farm lines ("BetriebHeader") at the top of printouts, from the "Betrieb" settings. Each printout
// family words them a little differently; all print nothing while "Betrieb"/"Report" is off.

#include <QStringList>

namespace kw {

enum class FarmHeaderStyle {
    GridReport,  // "Betrieb   : " name "           Betriebsnummer  " number
    NameOnly,    // "Betrieb   : " name (contribution margin, cost distribution)
    FieldRecord, // "Betrieb   : " name "  /  BetriebsNummer: " number (field record printouts)
};

// The lines, empty when the setting is off or there is nothing to print.
QStringList BetriebHeaderLines(FarmHeaderStyle style = FarmHeaderStyle::GridReport);
// The same lines joined by line breaks, as one memo holds them.
QString BetriebHeaderText(FarmHeaderStyle style = FarmHeaderStyle::GridReport);

} // namespace kw
