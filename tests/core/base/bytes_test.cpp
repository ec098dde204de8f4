/*
 * Checks the byte helpers of core/base/bytes.h in both directions: six-byte Real48 floats, the
 * Windows-1252 character table, length-prefixed short strings, and little-endian integers and
 * doubles. Each set call writes into a raw std::array seen through a Bytes view, so the test can
 * read the expected bytes straight from the array. The Real48 tests cover exact patterns, round
 * trips, and values outside the Real48 range.
 */
#include <gtest/gtest.h>

#include "core/base/bytes.h"

#include <limits>

using namespace kw;

TEST(Real48, DecodesKnownPatterns)
{
    // Each case pairs six stored bytes with the double they must decode to, and the same pair is
    // then checked in the encoding direction.
    struct Case {
        std::array<std::uint8_t, 6> b;
        double v;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0.0},
        {{0x81, 0, 0, 0, 0, 0}, 1.0},
        {{0x81, 0, 0, 0, 0, 0x80}, -1.0},
        {{0x82, 0, 0, 0, 0, 0}, 2.0},
        {{0x80, 0, 0, 0, 0, 0}, 0.5},
        {{0x82, 0, 0, 0, 0, 0x40}, 3.0},
        {{0x87, 0, 0, 0, 0, 0x48}, 100.0},
        // exponent byte 0 means 0 whatever the mantissa says
        {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(real48ToDouble(c.b.data()), c.v);
        std::array<std::uint8_t, 6> enc{};
        doubleToReal48(c.v, enc.data());
        // Zero has more than one stored form, so encoding is compared only for a nonzero value or
        // a zero whose first two bytes are 0. The last case (0x00 followed by five 0xFF) fails
        // both tests and is checked for decoding only.
        if (c.v != 0.0 || (c.b[0] == 0 && c.b[1] == 0)) {
            EXPECT_EQ(enc, c.b) << c.v;
        }
    }
}

TEST(Real48, RoundTripsExactlyForValuesThatFit)
{
    // The first trip may round, so it is compared with a tolerance of 1e-11 of the value, about
    // 1.2e-7 for 12345.678. 1e-30 and 1e30 reach toward both ends of the exponent.
    for (double v : {1.95583, 13.7603, -0.001, 12345.678, 1e-30, 1e30, 0.1, 86.0, 1.0 / 3.0}) {
        const double r = throughReal48(v);
        EXPECT_NEAR(r, v, std::abs(v) * 1e-11) << v;
        // a value that came from a Real48 survives the next trip unchanged
        EXPECT_EQ(throughReal48(r), r);
    }
}

// Values outside the Real48 range (a damaged record may hold infinity or NaN) have a defined result.
TEST(Real48, OutOfRangeValuesSaturateOrVanish)
{
    // 1e300 is beyond the Real48 range, so its result serves as the saturation value. It is
    // bounded only from below, then reused for both infinities.
    const double largest = throughReal48(1e300);
    EXPECT_GT(largest, 1.7e38);
    EXPECT_EQ(throughReal48(std::numeric_limits<double>::infinity()), largest);
    EXPECT_EQ(throughReal48(-std::numeric_limits<double>::infinity()), -largest);
    // NaN, and a magnitude too small to store (1e-300), both come back as 0.0.
    EXPECT_EQ(throughReal48(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(throughReal48(1e-300), 0.0);
}

TEST(Cp1252, FullTableRoundTrip)
{
    // Each of the 256 bytes must map to a character that maps back to the same byte, so no two
    // bytes share a character.
    for (int c = 0; c < 256; ++c) {
        const QChar ch = fromCp1252Char(std::uint8_t(c));
        EXPECT_EQ(std::uint8_t(toCp1252Char(ch)), c) << c;
    }
    // 0x80 and 0x8A map outside Latin-1, while 0xFC keeps the same code point.
    EXPECT_EQ(fromCp1252Char(0x80), QChar(0x20AC));
    EXPECT_EQ(fromCp1252Char(0x8A), QChar(0x0160));
    EXPECT_EQ(fromCp1252Char(0xFC), QChar(0x00FC));
    EXPECT_EQ(toCp1252(QStringLiteral("D\u00FCnger \u20AC")), QByteArray("D\xFCnger \x80"));
    // A character with no byte in the table becomes '?'.
    EXPECT_EQ(toCp1252Char(QChar(0x4E00)), '?');
}

TEST(ShortString, KeepsBytesBehindLengthAndClampsLength)
{
    // The length byte says 5 and the other bytes are filler, so the test can see which bytes a
    // write touches.
    std::array<std::uint8_t, 8> raw{5, 'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    Bytes b(raw.data(), raw.size());
    // Offset 0 with capacity 7: byte 0 holds the length, and up to 7 Windows-1252 bytes follow it.
    setShortString(b, 0, 7, QStringLiteral("\u00C4x"));
    EXPECT_EQ(raw[0], 2);
    EXPECT_EQ(raw[1], 0xC4);
    EXPECT_EQ(raw[2], 'x');
    EXPECT_EQ(raw[3], 'C'); // untouched
    EXPECT_EQ(getShortString(b, 0, 7), QStringLiteral("\u00C4x"));
    // A length byte above the capacity is read as the capacity, so 200 yields 7 characters and the
    // read stays inside the field.
    raw[0] = 200; // garbage length
    EXPECT_EQ(getShortString(b, 0, 7).size(), 7);
    // A longer text is cut to the capacity, so "Weizen" with capacity 3 is stored as "Wei".
    setShortString(b, 0, 3, QStringLiteral("Weizen"));
    EXPECT_EQ(getShortString(b, 0, 3), QStringLiteral("Wei"));
}

TEST(Bytes, LittleEndianIntegersAndDoubles)
{
    std::array<std::uint8_t, 16> raw{};
    Bytes b(raw.data(), raw.size());
    // Three values are packed back to back: 2 bytes at 0, 4 at 2 and 8 at 6, filling bytes 0 to
    // 13.
    setI16(b, 0, -2);
    setU32(b, 2, 0x01020304u);
    setF64(b, 6, 1.5);
    // -2 is the two's complement 0xFFFE, stored low byte first.
    EXPECT_EQ(raw[0], 0xFE);
    EXPECT_EQ(raw[1], 0xFF);
    // The least significant byte 0x04 sits at the lowest address 2, and 0x01 sits at 5.
    EXPECT_EQ(raw[2], 0x04);
    EXPECT_EQ(raw[5], 0x01);
    EXPECT_EQ(getI16(b, 0), -2);
    EXPECT_EQ(getU32(b, 2), 0x01020304u);
    EXPECT_EQ(getF64(b, 6), 1.5);
    EXPECT_EQ(raw[13], 0x3F); // 1.5 = 0x3FF8000000000000
    EXPECT_EQ(raw[12], 0xF8);
}
