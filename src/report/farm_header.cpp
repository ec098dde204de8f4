/*
 * Builds the farm heading lines of printouts from the program settings. It returns nothing while
 * the farm report setting is off; otherwise it gives a name line worded by the style (only when a
 * name is set) and an address line. The text variant joins the same lines with line breaks.
 */
#include "report/farm_header.h"

#include "core/base/program_settings.h"

namespace kw {

QStringList BetriebHeaderLines(FarmHeaderStyle style)
{
    const ProgramSettings& s = programSettings();
    QStringList lines;
    if (!s.BetriebReport)
        return lines;
    if (!s.BetriebName.isEmpty()) {
        switch (style) {
        case FarmHeaderStyle::GridReport:
            lines << QStringLiteral("Betrieb   : ") + s.BetriebName + QStringLiteral("           Betriebsnummer  ") +
                         s.BetriebNummer;
            break;
        case FarmHeaderStyle::NameOnly:
            lines << QStringLiteral("Betrieb   : ") + s.BetriebName;
            break;
        case FarmHeaderStyle::FieldRecord:
            lines << QStringLiteral("Betrieb   : ") + s.BetriebName + QStringLiteral("  /  BetriebsNummer: ") +
                         s.BetriebNummer;
            break;
        }
    }
    // The sum is empty only when both street and town are empty; with one of them set the line
    // still prints, with an empty side around the ", ".
    if (!(s.BetriebStrasse + s.BetriebOrt).isEmpty())
        lines << QStringLiteral("Anschrift: ") + s.BetriebStrasse + QStringLiteral(", ") + s.BetriebOrt;
    return lines;
}

QString BetriebHeaderText(FarmHeaderStyle style)
{
    return BetriebHeaderLines(style).join(QLatin1Char('\n'));
}

} // namespace kw
