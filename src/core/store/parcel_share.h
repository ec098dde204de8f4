#pragma once
// One parcel share of a field (toFlur, the 362-byte record) and the list of them (tFluren).
// A field's tFluren owns its shares; the flat lists over a year or over all years are plain vectors of
// pointers and own nothing.

#include "core/store/record_fields.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace kw {

#define KW_TOFLUR_FIELDS(V, S, A)       \
    V(SchlagNr, I32, 0)                 \
    V(Teil, I32, 4)                     \
    V(Erntejahr, I32, 8)                \
    S(Gemarkung, 20, 25)                \
    S(Flur, 46, 25)                     \
    S(Flurstueck, 72, 25)               \
    S(Feldblock, 98, 25)                \
    V(GesamtFlaeche, F64, 124)          \
    V(Flaeche, F64, 132)                \
    V(Pachtflaeche, Bool, 140)          \
    S(Verpaechter, 141, 25)             \
    V(Pacht, F64, 193)                  \
    V(PachtWaehrung, U8, 201)           \
    V(PachtVon, Date, 202)              \
    V(PachtBis, Date, 210)              \
    V(Verlaengerung, Bool, 218)         \
    V(LEArt, U8, 243)                   \
    V(LEFlaeche, F64, 244)

class toFlur : public FixedRecord<362> {
public:
    static constexpr std::size_t OldSize = 256;

    toFlur() = default;
    // A new share: zero record with these keys.
    toFlur(int jahr, int teil, int schlagNr);

    KW_TOFLUR_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    static std::span<const FieldDesc> fields();

    std::unique_ptr<toFlur> Clone() const;
    // Takes the source's record; the source's keys must each be below 65536 (std::out_of_range otherwise).
    void CopyFrom(const toFlur& source);
    void SetKeys(int schlagNr, int teil, int jahr);

    // The land-register texts that identify a parcel, compared byte for byte.
    bool SameParcel(const toFlur& o) const;
    bool SameParcelAndBlock(const toFlur& o) const;

    // Mends what a share read from a file may carry: an impossible field-block length and an invalid
    // landscape element. Returns true when anything was changed.
    bool Repair();

    // Fills the record from a 256-byte old-format parcel record.
    void ReadV4(ConstBytes old);
};

class tFluren {
public:
    tFluren() = default;
    ~tFluren();
    tFluren(const tFluren&) = delete;
    tFluren& operator=(const tFluren&) = delete;
    tFluren(tFluren&&) noexcept = default;
    tFluren& operator=(tFluren&&) noexcept = default;

    toFlur* Add(std::unique_ptr<toFlur> share);
    int Count() const { return int(items_.size()); }
    void Delete(int index);
    std::unique_ptr<toFlur> Remove(int index);
    void Clear();
    tFluren Clone() const;

    toFlur* at(int i) const { return items_[std::size_t(i)].get(); }
    toFlur* operator[](int i) const { return at(i); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<toFlur>> items_;
};

} // namespace kw
