#pragma once
// A synthetic large farm for the benchmarks: many harvest years of many fields, each with a full season
// of operation lines and parcel shares, written straight into year files.

#include <QString>
#include <QStringList>

namespace kw::bench {

struct LargeFarmSize {
    int firstYear = 1995;
    int years = 30;
    int fields = 400;
    int operationsPerField = 30;
    int parcelsPerField = 2;
};

// The size, with "KW_LARGE_FARM_YEARS" and "KW_LARGE_FARM_FIELDS" from the environment when set (for
// quick runs on small machines).
LargeFarmSize largeFarmSizeFromEnvironment();

// Writes the farm into dir; returns the number of bytes written (0 on failure).
qint64 writeLargeFarm(const QString& dir, const LargeFarmSize& size);

// Paths of the year files in dir.
QStringList yearFiles(const QString& dir);

} // namespace kw::bench
