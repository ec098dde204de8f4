#pragma once
// tOBaseListe: the base of every master-data entry. An entry is its file record and nothing else (plus the
// transient Quelle): the 206-byte base record, followed by the extension of the kind. Each concrete class
// holds the whole record as one FixedRecord, so every accessor uses the offset of the file record and the
// bytes the accessors do not know (reserved bytes, the bytes behind a string's length) travel unchanged.

#include "core/store/record_fields.h"

#include <QString>
#include <memory>

class QIODevice;

namespace kw {

class toArb;

// Kinds of entries (Art).
enum HilfslistenEintragArt : int {
    hMaschine = 7, hDuenger = 8, hPflanzenschutz = 9, hSchlepper = 10, hFrucht = 11, hSonstiges = 12,
    hVerpaechter = 13,
};

// Owner codes of MaschBesitzer / SchlepperBesitzer.
enum TBesitzer : int { bEigen = 0, bNachbar = 1, bMaschinenring = 2, bLohnunternehmer = 3 };
// Schlepperzuordnung: fixed tractor, tractor chosen per operation, self-propelled machine.
enum TSchlepperzuordnung : int { szFest = 0, szVariabel = 1, szSelbstfahrend = 2 };

#define KW_BASE_ENTRY_FIELDS(V, S, A)            \
    V(Art, U8, 0)                                \
    S(Name, 1, 25)                               \
    V(Einheit, U8, 27)                           \
    V(Preis, F64, 28)                            \
    V(PreisEinheit, U8, 36)                      \
    V(Waehrung, U8, 37)                          \
    S(Maschine, 38, 25)                          \
    S(Schlepper, 64, 25)                         \
    V(MaschKostenHa, F64, 90)                    \
    V(MaschKostenStd, F64, 98)                   \
    V(SchlepperKostenStd, F64, 106)              \
    V(MaschWaehrung, U8, 114)                    \
    V(SchlepperWaehrung, U8, 115)                \
    V(MaschBesitzer, U8, 116)                    \
    V(SchlepperBesitzer, U8, 117)                \
    V(Schlepperzuordnung, U8, 118)               \
    V(Umrechnungsfaktor, F64, 119)               \
    V(Aktiv, Bool, 127)

class tOBaseListe {
public:
    static constexpr std::size_t BaseSize = 206;
    // Records of the previous program generation.
    static constexpr std::size_t OldSize = 512;

    virtual ~tOBaseListe();
    tOBaseListe(const tOBaseListe&) = delete;
    tOBaseListe& operator=(const tOBaseListe&) = delete;

    // The whole file record (base record and extension).
    virtual Bytes bytes() = 0;
    virtual ConstBytes bytes() const = 0;
    std::size_t RecordSize() const { return bytes().size(); }
    QByteArray toByteArray() const;

    KW_BASE_ENTRY_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    // The list entry this object was last filled from by a name lookup; never stored, never owned.
    tOBaseListe* Quelle = nullptr;

    // A fresh entry of the same class with creation values.
    virtual std::unique_ptr<tOBaseListe> NewOfSameClass() const = 0;
    // A copy of the record (Quelle is not copied).
    std::unique_ptr<tOBaseListe> Clone() const;

    // --- virtual operations, in the order of the original slots ---
    // Copies the entry's values into an operation record.
    virtual void CopyToArbeit(toArb& arb, bool withMachine) const;
    // Fills the entry from a 512-byte record of the previous generation (shorter input is zero-padded).
    virtual void ReadV4(ConstBytes old);
    // Reads the record from the stream. Returns the number of bytes read; when the stream ends early the
    // bytes read so far are in place and the rest keeps its previous contents.
    virtual qint64 LoadFromStream(QIODevice& stream);
    // Writes the record; false when the device did not take every byte.
    virtual bool SaveToStream(QIODevice& stream) const;
    // Copies the record into another entry of the same class (Quelle stays).
    virtual void CopyTo(tOBaseListe& other) const;
    // Zeroes the record and restores Art.
    virtual void Clear();
    // Fills the entry from an operation (the working objects of the operation dialogs).
    virtual void TakeFromArbeit(const toArb& arb);
    // Takes the machine part (and what the kind remembers of the last pass) from an operation.
    virtual void TakeMachineFromArbeit(const toArb& arb);

    // Reads the record from memory; returns the bytes used (at most RecordSize()).
    std::size_t LoadFromBytes(ConstBytes data);

    // --- machine data ---
    void MaschinendatenNachArb(toArb& arb) const;
    void MaschinendatenVonArb(const toArb& arb);
    void MaschinendatenKopieren(tOBaseListe& target) const;
    // No machine and no tractor, and none of their rates: a pass whose machine box was emptied.
    void MaschinendatenLoeschen();
    double MengePreisFaktor() const;

protected:
    tOBaseListe() = default;
    // Sets the creation values: zero record, Art, Umrechnungsfaktor 1.0 (and the kind's own defaults).
    virtual void InitRecord(int art);
    void TakeBaseMachinePart(const toArb& arb);
};

// Storage of the whole record for a concrete entry class.
template <std::size_t N>
class tORecordEntry : public tOBaseListe {
public:
    static constexpr std::size_t Size = N;
    Bytes bytes() override { return rec_.bytes(); }
    ConstBytes bytes() const override { return rec_.bytes(); }

protected:
    FixedRecord<N> rec_;
};

} // namespace kw
