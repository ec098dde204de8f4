/*
 * Stores each breakdown snapshot once in a flat vector, and each list holds only indices into it.
 * A line that belongs to a product, its group and its machine list therefore costs one copy. Add
 * returns the index that Append then files under one or more lists. Field names are kept the same
 * way: AddSchlag returns the index that a line stores as SchlagIndex.
 */
#include "core/evaluation/db_aufschluesselung.h"

#include "core/base/bytes.h"
#include "core/store/operation.h"

#include <algorithm>
#include <cstring>

namespace kw {

void DBName::Set(const toArb& op, std::size_t offset)
{
    // The length byte is capped at 25 so the copy stays inside Zeichen; the bytes follow it at
    // offset + 1.
    Len = std::min<std::uint8_t>(op.raw[offset], 25);
    std::memcpy(Zeichen.data(), op.raw.data() + offset + 1, Len);
}

QString DBName::Text() const
{
    return fromCp1252(Zeichen.data(), Len);
}

void DBAufschluesselung::Clear()
{
    for (auto& l : lists_)
        l.clear();
    posten_.clear();
    schlagNamen_.clear();
}

std::int32_t DBAufschluesselung::AddSchlag(const QString& name)
{
    schlagNamen_.push_back(name);
    return std::int32_t(schlagNamen_.size() - 1);
}

std::uint32_t DBAufschluesselung::Add(DBPosten p)
{
    posten_.push_back(std::move(p));
    return std::uint32_t(posten_.size() - 1);
}

QString DBAufschluesselung::SchlagName(const DBPosten& p) const
{
    // A line with no field, or with an index beyond the names added since Clear, shows as a dash.
    if (p.SchlagIndex < 0 || std::size_t(p.SchlagIndex) >= schlagNamen_.size())
        return QStringLiteral("-");
    return schlagNamen_[std::size_t(p.SchlagIndex)];
}

std::vector<const DBPosten*> DBAufschluesselung::NachDatum(int liste) const
{
    std::vector<const DBPosten*> out;
    if (liste < 0 || liste >= Anzahl)
        return out;
    for (std::uint32_t i : lists_[std::size_t(liste)])
        out.push_back(&posten_[i]);
    // Stable, so lines with the same date keep the order in which they were appended.
    std::stable_sort(out.begin(), out.end(), [](const DBPosten* a, const DBPosten* b) {
        // NaN dates go last instead of breaking the order.
        const bool an = a->Datum == a->Datum, bn = b->Datum == b->Datum;
        if (an != bn)
            return an;
        // x == x is false only for NaN; two NaN dates compare as equal and keep their order.
        return an && a->Datum < b->Datum;
    });
    return out;
}

} // namespace kw
