#pragma once
// The program's own icon (a field with furrows under a green crop row), drawn in code so that every
// window, MDI children included, shows it instead of the toolkit's logo.

#include <QIcon>

namespace kw {

QIcon programIcon();

} // namespace kw
