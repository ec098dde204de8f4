#pragma once
// Quiet set-up shared by the store fuzz targets: no log files, questions answered No.

#include "core/base/log.h"
#include "core/store/store_callbacks.h"

#include <QDir>
#include <QTemporaryDir>

namespace kw::fuzz {

class QuietCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

inline void quietLog(const QString&, const QString&) {}

// A scratch folder that lives for the whole run; the log goes there too.
inline const QString& scratchDir()
{
    static QTemporaryDir dir;
    static const bool once = [] {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        setLogSink(&quietLog);
        return true;
    }();
    (void)once;
    static const QString path = dir.path();
    return path;
}

} // namespace kw::fuzz
