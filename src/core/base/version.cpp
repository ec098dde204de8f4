/*
 * Splits the dotted version text into four numbers, with missing or non-numeric parts as 0, and
 * formats them.
 */
#include "core/base/version.h"

#include <QStringList>

namespace kw {

QString ProgramVersion()
{
    const QStringList parts = QStringLiteral(KW_VERSION_TEXT).split(QLatin1Char('.'));
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        v[i] = parts[i].toInt();
    return QString::asprintf("%2d.%d.%d.%d", v[0], v[1], v[2], v[3]);
}

} // namespace kw
