#pragma once
// Helpers of the old-format import shared by the record readers and the year conversion.

#include "core/base/bytes.h"

namespace kw {

// The 4-byte date of an old record as a day number; 0 for no date or a date that does not exist (logged).
double OldDateToDouble(ConstBytes b, std::size_t off);

} // namespace kw
