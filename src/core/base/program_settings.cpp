/*
 * Holds the single settings instance and an optional fixed date, which today() returns until it is
 * cleared with an invalid date.
 */
#include "core/base/program_settings.h"

namespace kw {

namespace {
ProgramSettings g_settings;
QDate g_today;
} // namespace

ProgramSettings& programSettings() { return g_settings; }
// Restores the field defaults; a date set by setToday stays in place.
void resetProgramSettings() { g_settings = ProgramSettings{}; }

QDate today() { return g_today.isValid() ? g_today : QDate::currentDate(); }
void setToday(const QDate& d) { g_today = d; }

} // namespace kw
