#pragma once
// The plant protection users: a fixed table of 9 records of 30 bytes (a 32-bit number, index + 1, and the
// name as string[25]), stored in "PFSAnwender.dat" in the master-data folder and, by the users dialog, also
// in "Anwender.dat".

#include "core/base/bytes.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kw {

class TPSMAnwender {
public:
    static constexpr int Count = 9;
    static constexpr int RecordSize = 30;
    static constexpr int NameLength = 25;
    static constexpr const char* FileName = "PFSAnwender.dat";
    static constexpr const char* DialogFileName = "Anwender.dat";

    int Nummer(int i) const { return getI32(recs_[std::size_t(i)].bytes(), 0); }
    QString Name(int i) const { return getShortString(recs_[std::size_t(i)].bytes(), 4, NameLength); }
    // Sets the name (cut to 25 characters) and the number i + 1. An index outside 0..8 is ignored.
    void SetName(int i, const QString& name);
    QStringList Names() const;
    void Clear();

    // Reads records from index 0 until the file ends; at most 9 are taken, a cut-off record is ignored.
    // A missing file changes nothing and is not an error.
    bool Load(const QString& path);
    bool LoadFromBytes(const QByteArray& data);
    // Writes the 9 records through a temporary file; false (with a German message) when that failed.
    bool Save(const QString& path, QString* error = nullptr) const;
    QByteArray ToBytes() const;

    // Users from the settings section "Pflanzenschutzanwender": the i-th value becomes user i + 1.
    void ImportLegacy(const QStringList& names);

private:
    std::array<FixedRecord<RecordSize>, Count> recs_{};
};

} // namespace kw
