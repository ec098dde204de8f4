#pragma once
#include <QString>

namespace kw {
// "%2d.%d.%d.%d" of the program version (major right-aligned in two places).
QString ProgramVersion();
} // namespace kw
