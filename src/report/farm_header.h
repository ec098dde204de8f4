#pragma once
#include <QString>

namespace kw {
// The farm lines printed at the top of reports when "Betrieb"/"Report" is on; empty otherwise.
QString BetriebHeaderText();
} // namespace kw
