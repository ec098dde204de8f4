#pragma once
// Versions of the libraries core links, for the about box.

#include <QString>

namespace kw {

QString zlibVersionText();
QString sodiumVersionText();

} // namespace kw
