#pragma once
// One list per record names every field with its type and offset. From that list the record classes get
// their typed accessors (Name() / setName()) and a table of descriptors that exporters and tests walk.
// Keeping both in one place means an offset is written down exactly once.

#include "core/base/bytes.h"

#include <cstdint>
#include <span>

namespace kw {

enum class FieldType : std::uint8_t { U8, I16, U16, I32, F64, Bool, Date, String };

struct FieldDesc {
    const char* name;
    FieldType type;
    std::uint16_t offset;
    std::uint16_t count;   // elements of an array (1 for a single value)
    std::uint16_t strLen;  // N of a string[N], 0 otherwise
};

namespace rf {
struct U8 {
    using T = std::uint8_t;
    static constexpr FieldType kind = FieldType::U8;
    static constexpr std::size_t width = 1;
    static T get(ConstBytes b, std::size_t o) { return getU8(b, o); }
    static void set(Bytes b, std::size_t o, T v) { setU8(b, o, v); }
};
struct I16 {
    using T = std::int16_t;
    static constexpr FieldType kind = FieldType::I16;
    static constexpr std::size_t width = 2;
    static T get(ConstBytes b, std::size_t o) { return getI16(b, o); }
    static void set(Bytes b, std::size_t o, T v) { setI16(b, o, v); }
};
struct U16 {
    using T = std::uint16_t;
    static constexpr FieldType kind = FieldType::U16;
    static constexpr std::size_t width = 2;
    static T get(ConstBytes b, std::size_t o) { return getU16(b, o); }
    static void set(Bytes b, std::size_t o, T v) { setU16(b, o, v); }
};
struct I32 {
    using T = std::int32_t;
    static constexpr FieldType kind = FieldType::I32;
    static constexpr std::size_t width = 4;
    static T get(ConstBytes b, std::size_t o) { return getI32(b, o); }
    static void set(Bytes b, std::size_t o, T v) { setI32(b, o, v); }
};
struct F64 {
    using T = double;
    static constexpr FieldType kind = FieldType::F64;
    static constexpr std::size_t width = 8;
    static T get(ConstBytes b, std::size_t o) { return getF64(b, o); }
    static void set(Bytes b, std::size_t o, T v) { setF64(b, o, v); }
};
// A day number since 1899-12-30 held as a Double; only the exporters treat it differently.
struct Date : F64 {
    static constexpr FieldType kind = FieldType::Date;
};
struct Bool {
    using T = bool;
    static constexpr FieldType kind = FieldType::Bool;
    static constexpr std::size_t width = 1;
    static T get(ConstBytes b, std::size_t o) { return getBool(b, o); }
    static void set(Bytes b, std::size_t o, T v) { setBool(b, o, v); }
};
} // namespace rf

} // namespace kw

// Accessor generators, used inside a class that has bytes() (a FixedRecord).
#define KW_REC_VALUE(Name, Type, Off)                                                   \
    ::kw::rf::Type::T Name() const { return ::kw::rf::Type::get(bytes(), Off); }         \
    void set##Name(::kw::rf::Type::T v) { ::kw::rf::Type::set(bytes(), Off, v); }
#define KW_REC_STRING(Name, Off, N)                                                     \
    QString Name() const { return ::kw::getShortString(bytes(), Off, N); }               \
    void set##Name(const QString& v) { ::kw::setShortString(bytes(), Off, N, v); }       \
    QByteArray Name##Raw() const { return ::kw::getShortStringRaw(bytes(), Off, N); }
#define KW_REC_ARRAY(Name, Type, Off, Count)                                            \
    ::kw::rf::Type::T Name(int i) const                                                  \
    {                                                                                    \
        return ::kw::rf::Type::get(bytes(), Off + std::size_t(i) * ::kw::rf::Type::width); \
    }                                                                                    \
    void set##Name(int i, ::kw::rf::Type::T v)                                           \
    {                                                                                    \
        ::kw::rf::Type::set(bytes(), Off + std::size_t(i) * ::kw::rf::Type::width, v);   \
    }                                                                                    \
    static constexpr int Name##Count = Count;

// Descriptor generators, used in the .cpp with the same field list.
#define KW_DESC_VALUE(Name, Type, Off) {#Name, ::kw::rf::Type::kind, Off, 1, 0},
#define KW_DESC_STRING(Name, Off, N) {#Name, ::kw::FieldType::String, Off, 1, N},
#define KW_DESC_ARRAY(Name, Type, Off, Count) {#Name, ::kw::rf::Type::kind, Off, Count, 0},
