#pragma once
// A small zip reader and writer for exchange files (task data for tractor terminals). Only what such files
// need: stored and deflated entries, no encryption, no zip64. The reader trusts nothing: every offset and
// length is checked against the archive, sizes are capped, and each entry's CRC must match.

#include <QByteArray>
#include <QString>
#include <vector>

namespace kw {

struct ZipEntry {
    QString name;      // path inside the archive, "/" separated
    QByteArray data;
};

// The archive of the entries (deflated where that is shorter), names in UTF-8.
QByteArray ZipBytes(const std::vector<ZipEntry>& entries);

struct ZipContents {
    bool ok = false;
    QString error;     // German, when not ok
    std::vector<ZipEntry> entries;   // files only; folder entries are left out
};
// Reads every file of the archive. maxTotal caps the unpacked bytes of all entries together.
ZipContents ReadZip(const QByteArray& zip, qint64 maxTotal = qint64(1) << 30);

} // namespace kw
