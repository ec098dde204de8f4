/*
 * Reads a JSON object into an operation record by matching each key against the record's field
 * descriptor table and writing the value at that descriptor's offset. ReadOperationJson finds the
 * descriptor for a key, checks the list length of array fields and hands each element to
 * setElement. setElement validates the value by its FieldType and writes it through the byte
 * setters. Work stops at the first bad key or value, and fields written before it keep their new
 * values.
 */
#include "core/store/record_import.h"

#include "core/base/utils.h"
#include "core/store/operation.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace kw {

namespace {

// True only for a whole number inside T's limits: for std::uint8_t, 255.0 passes, 255.5 fails the
// floor test and 256.0 fails the upper bound. NaN fails because floor(NaN) never compares equal,
// and infinity fails the bound.
template <class T>
bool inRange(double v)
{
    return std::floor(v) == v && v >= double(std::numeric_limits<T>::min()) && v <= double(std::numeric_limits<T>::max());
}

// Writes element i of field d at d.offset plus i times the element width (1 for U8 and Bool, 2 for
// I16 and U16, 4 for I32, 8 for F64 and Date). For example, element 3 of an I16 array at offset 10
// lands at 16. Every failure goes through bad, which fills error only when it is non-null and
// returns false.
bool setElement(Bytes b, const FieldDesc& d, int i, const QJsonValue& v, QString* error)
{
    const QString name = QString::fromLatin1(d.name);
    auto bad = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("Wert von \"%1\" ist %2").arg(name, what);
        return false;
    };
    switch (d.type) {
    case FieldType::Bool:
        if (!v.isBool())
            return bad(QStringLiteral("kein true/false"));
        setBool(b, d.offset + std::size_t(i), v.toBool());
        return true;
    case FieldType::String: {
        // Null is accepted and becomes an empty text, so the field is cleared.
        if (!v.isString() && !v.isNull())
            return bad(QStringLiteral("kein Text"));
        const QString s = v.toString();
        // The length is counted in QString characters against the declared size N of string[N].
        if (s.size() > d.strLen)
            return bad(QStringLiteral("länger als %1 Zeichen").arg(d.strLen));
        setShortString(b, d.offset, d.strLen, s);
        return true;
    }
    case FieldType::Date: {
        // Null stores the day number 0.0.
        if (v.isNull()) {
            setF64(b, d.offset + 8 * std::size_t(i), 0.0);
            return true;
        }
        // Parsing before the type check is harmless: a non-string gives an empty text, an invalid
        // date, and is refused by the same condition.
        const QDate date = QDate::fromString(v.toString(), Qt::ISODate);
        if (!v.isString() || !date.isValid())
            return bad(QStringLiteral("kein Datum JJJJ-MM-TT"));
        setF64(b, d.offset + 8 * std::size_t(i), DateToDouble(date));
        return true;
    }
    case FieldType::F64:
        if (v.isNull()) {
            setF64(b, d.offset + 8 * std::size_t(i), 0.0);
            return true;
        }
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return bad(QStringLiteral("keine Zahl"));
        setF64(b, d.offset + 8 * std::size_t(i), v.toDouble());
        return true;
    default:
        break;
    }
    // Every remaining type is an integer, and JSON numbers are doubles, so inRange decides whether
    // x is whole and fits the field.
    if (!v.isDouble())
        return bad(QStringLiteral("keine ganze Zahl"));
    const double x = v.toDouble();
    switch (d.type) {
    case FieldType::U8:
        if (!inRange<std::uint8_t>(x))
            return bad(QStringLiteral("außerhalb 0 bis 255"));
        setU8(b, d.offset + std::size_t(i), std::uint8_t(x));
        return true;
    case FieldType::I16:
        if (!inRange<std::int16_t>(x))
            return bad(QStringLiteral("außerhalb des Wertebereichs"));
        setI16(b, d.offset + 2 * std::size_t(i), std::int16_t(x));
        return true;
    case FieldType::U16:
        if (!inRange<std::uint16_t>(x))
            return bad(QStringLiteral("außerhalb des Wertebereichs"));
        setU16(b, d.offset + 2 * std::size_t(i), std::uint16_t(x));
        return true;
    case FieldType::I32:
        if (!inRange<std::int32_t>(x))
            return bad(QStringLiteral("außerhalb des Wertebereichs"));
        setI32(b, d.offset + 4 * std::size_t(i), std::int32_t(x));
        return true;
    // Reached by any FieldType not handled above.
    default:
        return bad(QStringLiteral("nicht lesbar"));
    }
}

} // namespace

// Each key is looked up by a linear, case-sensitive search over the descriptor names. Only the
// keys present are written, so a field missing from obj keeps its value in op.
bool ReadOperationJson(const QJsonObject& obj, toArb& op, QString* error)
{
    const auto fields = toArb::fields();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const FieldDesc* desc = nullptr;
        for (const FieldDesc& d : fields)
            if (it.key() == QLatin1String(d.name)) {
                desc = &d;
                break;
            }
        if (!desc) {
            if (error)
                *error = QStringLiteral("Unbekannter Schlüssel \"%1\"").arg(it.key());
            return false;
        }
        if (desc->count > 1) {
            // toArray gives an empty array for a non-array, so the isArray test is needed to tell
            // a wrong type apart from an empty list. For a count of 4, an array of 3 values is
            // refused before any element is written.
            const QJsonArray a = it.value().toArray();
            if (!it.value().isArray() || a.size() != desc->count) {
                if (error)
                    *error = QStringLiteral("\"%1\" braucht eine Liste von %2 Werten").arg(it.key()).arg(desc->count);
                return false;
            }
            for (int i = 0; i < desc->count; ++i)
                if (!setElement(op.bytes(), *desc, i, a[i], error))
                    return false;
        } else if (!setElement(op.bytes(), *desc, 0, it.value(), error)) {
            return false;
        }
    }
    return true;
}

} // namespace kw
