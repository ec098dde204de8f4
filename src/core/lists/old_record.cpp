/*
 * Copies the record into a zero-filled buffer of the record's size and reads length-prefixed
 * strings from it.
 */
#include "core/lists/old_record.h"

#include <algorithm>

namespace kw {

OldRecord::OldRecord(ConstBytes data, std::size_t size)
    : buf_(size, 0)
{
    std::copy_n(data.begin(), std::min(size, data.size()), buf_.begin());
}

QString OldRecord::str(std::size_t off, int maxLen) const
{
    if (off >= buf_.size())
        return QString();
    std::size_t len = std::min<std::size_t>(buf_[off], std::size_t(maxLen));
    // A length byte of 200 at offset 170 of 175 bytes yields only 4 characters.
    len = std::min(len, buf_.size() - off - 1);
    return fromCp1252(reinterpret_cast<const char*>(buf_.data() + off + 1), qsizetype(len));
}

} // namespace kw
