/*
 * Converts between the records' stored forms and in-memory values: floating-point fields as the
 * bit patterns of the integer accessors, the 6-byte Real48 in both directions, code page 1252
 * text, and length-prefixed short strings. The two Real48 routines mirror each other, so
 * throughReal48 shows what a value becomes once saved. The short-string routines read or write a
 * length byte and go through the code page helpers, which map each byte to one QChar and back.
 */
#include "core/base/bytes.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kw {

// These four reinterpret the little-endian integer pattern as the IEEE value and back, so the
// bytes keep the value bit for bit.
double getF64(ConstBytes b, std::size_t off) { return std::bit_cast<double>(getU64(b, off)); }
float getF32(ConstBytes b, std::size_t off) { return std::bit_cast<float>(getU32(b, off)); }
void setF64(Bytes b, std::size_t off, double v) { setU64(b, off, std::bit_cast<std::uint64_t>(v)); }
void setF32(Bytes b, std::size_t off, float v) { setU32(b, off, std::bit_cast<std::uint32_t>(v)); }

double real48ToDouble(const std::uint8_t* p)
{
    const int exp = p[0];
    if (exp == 0)
        return 0.0;
    std::uint64_t mant = 0;
    // Bytes 5 down to 1 are shifted in, so byte 5 ends up as bits 32..39 and its top bit, bit 39,
    // is the sign.
    for (int i = 5; i >= 1; --i)
        mant = (mant << 8) | p[i];
    const bool neg = (mant >> 39) & 1;
    mant &= (std::uint64_t(1) << 39) - 1;
    // value = (1 + mant / 2^39) * 2^(exp - 129)
    const double m = 1.0 + std::ldexp(double(mant), -39);
    const double v = std::ldexp(m, exp - 129);
    return neg ? -v : v;
}

void doubleToReal48(double v, std::uint8_t* p)
{
    // The buffer starts zeroed, so every early return leaves a Real48 zero with exponent byte 0.
    std::memset(p, 0, 6);
    if (v == 0.0 || std::isnan(v))
        return;
    const bool neg = v < 0;
    double a = std::fabs(v);
    if (std::isinf(a))
        a = std::numeric_limits<double>::max(); // saturates below like any value too large
    int e = 0;
    double frac = std::frexp(a, &e); // a = frac * 2^e, frac in [0.5, 1)
    // a = (2*frac) * 2^(e-1); mantissa field = (2*frac - 1) * 2^39
    int exp = (e - 1) + 129;
    // 2*frac*2^39 exactly representable in a double (53 bits); round half to even
    double scaled = std::ldexp(frac * 2.0, 39);
    double r = std::nearbyint(scaled); // default rounding mode is to nearest even
    // full holds the implicit 1 in bit 39 and the mantissa below it; for 1.0, frexp gives 0.5 and
    // e 1, so exp is 129 and full is exactly 2^39 with mantissa 0.
    std::uint64_t full = static_cast<std::uint64_t>(r);
    // A frac just under 1 can round to 2^40; shifting back gives 2^39 with the exponent one
    // higher.
    if (full >= (std::uint64_t(1) << 40)) { // rounding carried into a new bit
        full >>= 1;
        ++exp;
    }
    if (exp <= 0)
        return; // too small: 0
    if (exp > 255) { // too large: largest magnitude
        exp = 255;
        // All 40 bits set leave the largest mantissa once the implicit bit is masked off below.
        full = (std::uint64_t(1) << 40) - 1;
    }
    std::uint64_t mant = full & ((std::uint64_t(1) << 39) - 1);
    if (neg)
        mant |= std::uint64_t(1) << 39;
    p[0] = std::uint8_t(exp);
    // The least significant byte comes first, so byte 5 receives bits 32..39, sign included.
    for (int i = 1; i <= 5; ++i) {
        p[i] = std::uint8_t(mant & 0xFF);
        mant >>= 8;
    }
}

double throughReal48(double v)
{
    std::uint8_t buf[6];
    doubleToReal48(v, buf);
    return real48ToDouble(buf);
}

namespace {
// 0x80..0x9F of code page 1252; 0 marks a byte without a character.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
} // namespace

QChar fromCp1252Char(std::uint8_t c)
{
    // Only 0x80..0x9F differ from the identity; a zero table entry falls back to the byte's own
    // code point.
    if (c >= 0x80 && c < 0xA0) {
        const char16_t u = kHigh[c - 0x80];
        return QChar(u ? u : char16_t(c));
    }
    return QChar(char16_t(c));
}

char toCp1252Char(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    // A linear search over the 32 table entries finds the byte for a character outside the
    // identity ranges.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u)
            return char(0x80 + i);
    }
    if (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] == 0)
        return char(u); // the unassigned bytes travel as their C1 control
    return '?';
}

QString fromCp1252(const char* data, qsizetype len)
{
    QString s;
    // Each byte gives one QChar, so the string is sized up front and filled in place.
    s.resize(len);
    QChar* out = s.data();
    for (qsizetype i = 0; i < len; ++i)
        out[i] = fromCp1252Char(static_cast<std::uint8_t>(data[i]));
    return s;
}

QByteArray toCp1252(const QString& s)
{
    QByteArray a;
    // Each QChar becomes exactly one byte, so a surrogate pair outside the table yields two '?'.
    a.resize(s.size());
    for (qsizetype i = 0; i < s.size(); ++i)
        a[i] = toCp1252Char(s[i]);
    return a;
}

QString getShortString(ConstBytes b, std::size_t off, int n)
{
    int len = b[off];
    // A length byte above the field size, for example 200 in a string[30], reads only the 30 bytes
    // that belong to the field.
    if (len > n)
        len = n;
    return fromCp1252(reinterpret_cast<const char*>(b.data() + off + 1), len);
}

QByteArray getShortStringRaw(ConstBytes b, std::size_t off, int n)
{
    int len = b[off];
    if (len > n)
        len = n;
    return QByteArray(reinterpret_cast<const char*>(b.data() + off + 1), len);
}

void setShortString(Bytes b, std::size_t off, int n, const QString& text)
{
    // Cutting to n characters first already bounds the encoding, because each character takes one
    // byte.
    QByteArray enc = toCp1252(text.left(n));
    if (enc.size() > n)
        enc.truncate(n);
    b[off] = std::uint8_t(enc.size());
    std::memcpy(b.data() + off + 1, enc.constData(), std::size_t(enc.size()));
}

} // namespace kw
