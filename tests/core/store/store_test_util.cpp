/*
 * Routes ERROR-category log lines into one process-wide list while an ErrorLog lives: construction
 * clears the list and installs the sink, destruction removes it.
 */
#include "store_test_util.h"

namespace kw::test {

namespace {
void sink(const QString& category, const QString& text)
{
    if (category == QLatin1String("ERROR"))
        ErrorLog::lines() << text;
}
} // namespace

QStringList& ErrorLog::lines()
{
    static QStringList l;
    return l;
}

ErrorLog::ErrorLog()
{
    lines().clear();
    setLogSink(&sink);
}

ErrorLog::~ErrorLog() { setLogSink(nullptr); }

bool ErrorLog::contains(const QString& part) const
{
    for (const QString& l : lines())
        if (l.contains(part))
            return true;
    return false;
}

} // namespace kw::test
