/*
 * Returns the version texts reported at run time by the linked zlib and libsodium.
 */
#include "core/base/library_versions.h"

#include <sodium.h>
#include <zlib.h>

namespace kw {

QString zlibVersionText() { return QString::fromLatin1(zlibVersion()); }
QString sodiumVersionText() { return QString::fromLatin1(sodium_version_string()); }

} // namespace kw
