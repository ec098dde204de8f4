#pragma once
// Little-endian byte access for the fixed records of the data files. The record bytes are the truth:
// every accessor reads or writes in place and leaves every other byte alone, so reserved bytes and the
// bytes behind a short string's length travel unchanged through a load and save.

#include <QString>
#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace kw {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

inline std::uint8_t  getU8(ConstBytes b, std::size_t off) { return b[off]; }
inline std::int8_t   getI8(ConstBytes b, std::size_t off) { return static_cast<std::int8_t>(b[off]); }
inline std::uint16_t getU16(ConstBytes b, std::size_t off) { return std::uint16_t(b[off] | (b[off + 1] << 8)); }
inline std::int16_t  getI16(ConstBytes b, std::size_t off) { return static_cast<std::int16_t>(getU16(b, off)); }
inline std::uint32_t getU32(ConstBytes b, std::size_t off)
{
    return std::uint32_t(b[off]) | (std::uint32_t(b[off + 1]) << 8) | (std::uint32_t(b[off + 2]) << 16)
        | (std::uint32_t(b[off + 3]) << 24);
}
inline std::int32_t getI32(ConstBytes b, std::size_t off) { return static_cast<std::int32_t>(getU32(b, off)); }
inline std::uint64_t getU64(ConstBytes b, std::size_t off)
{
    return std::uint64_t(getU32(b, off)) | (std::uint64_t(getU32(b, off + 4)) << 32);
}
inline std::int64_t getI64(ConstBytes b, std::size_t off) { return static_cast<std::int64_t>(getU64(b, off)); }
double getF64(ConstBytes b, std::size_t off);
float getF32(ConstBytes b, std::size_t off);
inline bool getBool(ConstBytes b, std::size_t off) { return b[off] != 0; }

inline void setU8(Bytes b, std::size_t off, std::uint8_t v) { b[off] = v; }
inline void setI8(Bytes b, std::size_t off, std::int8_t v) { b[off] = static_cast<std::uint8_t>(v); }
inline void setU16(Bytes b, std::size_t off, std::uint16_t v)
{
    b[off] = std::uint8_t(v);
    b[off + 1] = std::uint8_t(v >> 8);
}
inline void setI16(Bytes b, std::size_t off, std::int16_t v) { setU16(b, off, static_cast<std::uint16_t>(v)); }
inline void setU32(Bytes b, std::size_t off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = std::uint8_t(v >> (8 * i));
}
inline void setI32(Bytes b, std::size_t off, std::int32_t v) { setU32(b, off, static_cast<std::uint32_t>(v)); }
inline void setU64(Bytes b, std::size_t off, std::uint64_t v)
{
    setU32(b, off, std::uint32_t(v));
    setU32(b, off + 4, std::uint32_t(v >> 32));
}
inline void setI64(Bytes b, std::size_t off, std::int64_t v) { setU64(b, off, static_cast<std::uint64_t>(v)); }
void setF64(Bytes b, std::size_t off, double v);
void setF32(Bytes b, std::size_t off, float v);
// A Boolean is one byte; true is written as 1, but any non-zero byte reads as true.
inline void setBool(Bytes b, std::size_t off, bool v) { b[off] = v ? 1 : 0; }

// Real48: the 6-byte real of the old-format records. Byte 0 exponent (bias 129, 0 means 0), bytes 1..5 the
// 39 mantissa bits below an implicit 1 (least significant first), top bit of byte 5 the sign.
double real48ToDouble(const std::uint8_t* p);
// Rounds to the nearest Real48 (half to even); values too large saturate, too small become 0.
void doubleToReal48(double v, std::uint8_t* p);
inline double getReal48(ConstBytes b, std::size_t off) { return real48ToDouble(b.data() + off); }
inline void setReal48(Bytes b, std::size_t off, double v) { doubleToReal48(v, b.data() + off); }
// The value after a trip through a 6-byte real (about 11 significant digits).
double throughReal48(double v);

// Code page 1252 (the full Windows table, not Latin-1). Bytes without a character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same number so that a round trip keeps them.
QString fromCp1252(const char* data, qsizetype len);
inline QString fromCp1252(const QByteArray& a) { return fromCp1252(a.constData(), a.size()); }
QByteArray toCp1252(const QString& s);      // characters outside the table become '?'
char toCp1252Char(QChar c);                  // '?' when not in the table
QChar fromCp1252Char(std::uint8_t c);

// string[N] at off: one length byte and N bytes. Reading clamps a length above N to N.
QString getShortString(ConstBytes b, std::size_t off, int n);
// Writes the text cut to N bytes; the bytes behind the new length keep their old contents.
void setShortString(Bytes b, std::size_t off, int n, const QString& text);
// The raw bytes of a string[N] (length clamped), for comparisons without decoding.
QByteArray getShortStringRaw(ConstBytes b, std::size_t off, int n);

// A fixed record of N bytes with the typed accessors above. Records derive from or hold one of these.
template <std::size_t N>
struct FixedRecord {
    static constexpr std::size_t Size = N;
    std::array<std::uint8_t, N> raw{};

    Bytes bytes() { return Bytes(raw.data(), N); }
    ConstBytes bytes() const { return ConstBytes(raw.data(), N); }
    void clear() { raw.fill(0); }
    void assign(const char* data) { std::memcpy(raw.data(), data, N); }
    QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(raw.data()), qsizetype(N)); }
    bool operator==(const FixedRecord&) const = default;
};

} // namespace kw
