#include "report/farm_header.h"

#include <QStringList>

#include "core/base/program_settings.h"

namespace kw {

QString BetriebHeaderText()
{
    const ProgramSettings& s = programSettings();
    if (!s.BetriebReport)
        return QString();
    QStringList parts;
    for (const QString& p : {s.BetriebName, s.BetriebStrasse, s.BetriebOrt})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    if (!s.BetriebNummer.trimmed().isEmpty())
        parts << QStringLiteral("Betriebsnr.: ") + s.BetriebNummer.trimmed();
    return parts.join(QStringLiteral(", "));
}

} // namespace kw
