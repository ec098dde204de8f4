#pragma once
// One field (or one part of a split field) of one harvest year: the 987-byte record TSchlag5 plus the
// operations and parcel shares it owns. The record bytes are the truth; reserved bytes travel unchanged.

#include "core/store/operation.h"
#include "core/store/parcel_share.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace kw {

#define KW_TSCHLAG5_FIELDS(V, S, A)      \
    V(SchlagNr, U16, 0)                  \
    V(Teil, U16, 2)                      \
    V(Erntejahr, U16, 4)                 \
    S(Name, 6, 25)                       \
    V(Flaeche, F64, 32)                  \
    V(Nutzungsart, U8, 40)               \
    S(BArt, 145, 25)                     \
    V(Geparkt, Bool, 171)                \
    V(Krumentiefe, U8, 172)              \
    V(Ackerzahl, U8, 173)                \
    V(Hofentfernung, U16, 176)           \
    V(Index, U16, 178)                   \
    V(BU_Datum, Date, 180)               \
    V(ph, F64, 189)                      \
    V(CaOEmpf, I16, 197)                 \
    A(BU, F64, 199, 16)                  \
    V(WSGebiet, Bool, 455)               \
    V(Drainage, Bool, 456)               \
    V(Flachgruendig, Bool, 457)          \
    V(Markierung, U8, 458)               \
    S(AnbauFrucht, 460, 25)              \
    S(Sorte, 486, 25)                    \
    S(ZwFrucht, 512, 25)                 \
    S(ZwSorte, 538, 25)                  \
    S(SchlagMemo, 565, 255)              \
    S(Vorfrucht, 821, 25)                \
    S(VorZwFrucht, 847, 25)              \
    S(VorVorFrucht, 873, 25)             \
    S(VorVorZwFrucht, 899, 25)           \
    V(Nummer, U16, 977)                  \
    V(HumusDatum, Date, 979)

class TSchlag5 : public FixedRecord<987> {
public:
    static constexpr std::size_t OldSize = 509;

    // Zero record with the three keys; keys of 65536 or more throw std::out_of_range.
    TSchlag5(int schlagNr, int jahr, int teil);
    ~TSchlag5();
    TSchlag5(const TSchlag5&) = delete;
    TSchlag5& operator=(const TSchlag5&) = delete;

    KW_TSCHLAG5_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    static std::span<const FieldDesc> fields();

    TArbeiten Arbeiten;
    tFluren Fluren;

    void SetKeys(int schlagNr, int teil, int jahr);
    // Same keys, a byte copy of the record, empty lists.
    std::unique_ptr<TSchlag5> Duplicate() const;
    QString Caption() const;
    void SetVorfrucht(const QString& text) { setVorfrucht(text); }
    QString GetVorfrucht() const { return Vorfrucht(); }
    void SetRed(bool red);
    bool IsRed() const { return (Markierung() & 2) != 0; }

    // Divides every operation's area and working time by shareA : shareB; returns the new part (or none).
    std::unique_ptr<TSchlag5> Split(int newTeil, double shareA, double shareB);

    // The editable copy used by the field card: heading and empty input lines around clones of the
    // operations, grouped by kind or in date order.
    std::unique_ptr<TSchlag5> GetWorkingCopy(bool chronological) const;
    // Replaces target's operations by the copy's lines that hold data (moved, not copied) and copies the
    // record. Lines the sorted view never showed (kind 3) are kept, see the .cpp.
    void WriteBackWorkingCopy(TSchlag5& target);

    std::unique_ptr<TSchlag5> GetParcelCopy() const;
    void WriteBackParcelCopy(TSchlag5& target);

    double LineSum(toArb& op, bool perHa, double fieldArea) const { return kw::LineSum(op, perHa, fieldArea); }

    // Fills the field from a 509-byte old-format field record (std::out_of_range for a negative number).
    void ReadV4(ConstBytes old);

private:
    // Operations of the working copy's source that its sorted view leaves out (kind 3); handed back on
    // write-back so that they are not lost.
    std::vector<std::unique_ptr<toArb>> heldBack_;
};

} // namespace kw
