#pragma once
// The program's own icon (data/icons/krumenwart.svg, rendered to PNG at build time and built in), so that
// every window, MDI children included, shows it instead of the toolkit's logo.

#include <QIcon>

namespace kw {

QIcon programIcon();

} // namespace kw
