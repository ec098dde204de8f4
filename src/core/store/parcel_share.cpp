/*
 * Implements the parcel-share record's key checks, copying, parcel comparison and repair of values
 * read from a file, and the owning list of shares. Keys are stored as 32-bit values but are still
 * limited to 0..65535 by checkKey, and a failed check throws std::out_of_range before the record
 * changes. tFluren holds each share in a unique_ptr; its Clone makes deep copies, so two lists
 * never share a record.
 */
#include "core/store/parcel_share.h"

#include "core/base/log.h"

#include <stdexcept>

namespace kw {

namespace {
constexpr FieldDesc kFields[] = {KW_TOFLUR_FIELDS(KW_DESC_VALUE, KW_DESC_STRING, KW_DESC_ARRAY)};
constexpr std::size_t kFeldblockOffset = 98;

bool detailLogged() { return (logConfig().LogLevel & 8) != 0; }

void checkKey(long long v)
{
    if (v < 0 || v > 65535)
        throw std::out_of_range("Bereichsüberschreitung");
}
} // namespace

std::span<const FieldDesc> toFlur::fields() { return kFields; }

toFlur::toFlur(int jahr, int teil, int schlagNr)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[toFlur] create ") + QString::asprintf("%5d  %4d/%3d", jahr, teil, schlagNr));
    // The constructor takes the year first while SetKeys takes the field number first; the
    // arguments are reordered here.
    SetKeys(schlagNr, teil, jahr);
}

std::unique_ptr<toFlur> toFlur::Clone() const
{
    if (detailLogged())
        LogDetail(QStringLiteral("[toFlur] clonen"));
    auto c = std::make_unique<toFlur>();
    c->raw = raw;
    return c;
}

void toFlur::CopyFrom(const toFlur& source)
{
    // All three source keys are checked before raw is replaced, so a throw leaves this share
    // unchanged.
    checkKey(source.SchlagNr());
    checkKey(source.Teil());
    checkKey(source.Erntejahr());
    raw = source.raw;
}

void toFlur::SetKeys(int schlagNr, int teil, int jahr)
{
    checkKey(schlagNr);
    checkKey(teil);
    checkKey(jahr);
    setSchlagNr(schlagNr);
    setTeil(teil);
    setErntejahr(jahr);
}

bool toFlur::SameParcel(const toFlur& o) const
{
    return GemarkungRaw() == o.GemarkungRaw() && FlurRaw() == o.FlurRaw() && FlurstueckRaw() == o.FlurstueckRaw();
}

bool toFlur::SameParcelAndBlock(const toFlur& o) const { return SameParcel(o) && FeldblockRaw() == o.FeldblockRaw(); }

bool toFlur::Repair()
{
    // A copy of the whole record is kept so that the return value can tell whether any byte
    // changed.
    const auto before = raw;
    // The byte at the field-block offset is read as the text's length; a value of 21 or more
    // empties the text.
    if (raw[kFeldblockOffset] >= 21)
        raw[kFeldblockOffset] = 0;
    const int le = LEArt();
    // Written so that a NaN area also counts as invalid.
    const double rest = GesamtFlaeche() - Flaeche() - LEFlaeche();
    // LEArt of 0 or of 15 and above, or a landscape area larger than what is left of the total,
    // clears both: a total of 5, a share of 4 and a landscape area of 1.5 leave -0.5.
    if (le == 0 || le >= 15 || !(rest >= 0)) {
        setLEArt(0);
        setLEFlaeche(0.0);
    }
    return raw != before;
}

tFluren::~tFluren()
{
    if (!items_.empty() && detailLogged())
        LogDetail(QStringLiteral("[tFluren] free"));
}

toFlur* tFluren::Add(std::unique_ptr<toFlur> share)
{
    items_.push_back(std::move(share));
    return items_.back().get();
}

void tFluren::Delete(int index)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[tFluren] delete"));
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
}

std::unique_ptr<toFlur> tFluren::Remove(int index)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[tFluren] delete"));
    if (index < 0 || index >= Count())
        return nullptr;
    auto p = std::move(items_[std::size_t(index)]);
    items_.erase(items_.begin() + index);
    return p;
}

void tFluren::Clear() { items_.clear(); }

tFluren tFluren::Clone() const
{
    tFluren c;
    c.items_.reserve(items_.size());
    // Each share is cloned, so the copy owns its own records.
    for (const auto& s : items_)
        c.items_.push_back(s->Clone());
    return c;
}

} // namespace kw
