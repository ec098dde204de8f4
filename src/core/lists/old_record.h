#pragma once
// Read access to a record of the previous program generation. The input may be shorter than the record
// (a damaged file): the missing bytes read as zero. Strings are cut to the target's length and to the end
// of the record, whatever their length byte claims.

#include "core/base/bytes.h"

#include <QString>
#include <vector>

namespace kw {

class OldRecord {
public:
    OldRecord(ConstBytes data, std::size_t size);

    std::uint8_t u8(std::size_t off) const { return getU8(b(), off); }
    std::uint16_t u16(std::size_t off) const { return getU16(b(), off); }
    std::int16_t i16(std::size_t off) const { return getI16(b(), off); }
    double real48(std::size_t off) const { return getReal48(b(), off); }
    QString str(std::size_t off, int maxLen) const;
    ConstBytes b() const { return ConstBytes(buf_.data(), buf_.size()); }

private:
    std::vector<std::uint8_t> buf_;
};

} // namespace kw
