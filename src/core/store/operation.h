#pragma once
// One line of a field's work record (toArb) and the list of them (TArbeiten).
// A toArb is the 1797-byte record itself plus the seed processing cost, which lives in memory only.
// A field's TArbeiten owns its operations; the flat lists over a year or over all years are plain
// vectors of pointers into those lists and never own anything.

#include "core/store/record_fields.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace kw {

// Kinds of work (Art).
enum ArbArt : int { aBBA = 0, aGRD = 1, aSAT = 2, aGRD3 = 3, aPFS = 4, aSON = 5, aERN = 6 };

// Every named field of the operation record: common part, then the kind-specific regions.
#define KW_TOARB_FIELDS(V, S, A)                 \
    V(Erntejahr, I16, 0)                         \
    V(SchlagNr, I16, 2)                          \
    V(Art, U8, 4)                                \
    V(Teil, I16, 5)                              \
    V(Kopfzeile, Bool, 7)                        \
    V(Belegt, Bool, 8)                           \
    V(Notiz, Bool, 9)                            \
    V(NMin, Bool, 10)                            \
    V(Zeilentyp, U8, 11)                         \
    V(Gruppe, F64, 12)                           \
    S(Bezeichnung, 21, 25)                       \
    V(Menge, F64, 47)                            \
    V(Einh, U8, 55)                              \
    V(Preis, F64, 56)                            \
    V(Waehrung, U8, 64)                          \
    V(PEinh, U8, 65)                             \
    S(Maschine, 66, 25)                          \
    S(Maschine2, 92, 25)                         \
    V(MKostenHa, F64, 118)                       \
    V(MKostenStd, F64, 126)                      \
    V(SKostenStd, F64, 134)                      \
    V(MWaehrung, U8, 142)                        \
    V(SWaehrung, U8, 143)                        \
    V(MBesitzer, U8, 144)                        \
    V(SBesitzer, U8, 145)                        \
    V(Schlepperzuordnung, U8, 146)               \
    V(Dichte, F64, 147)                          \
    V(Datum, Date, 155)                          \
    V(Stadium, I32, 163)                         \
    V(Stunden, U8, 167)                          \
    V(Minuten, U8, 168)                          \
    V(Teilflaeche, Bool, 171)                    \
    V(TFGroesse, F64, 172)                       \
    A(Naehrstoffe, F64, 180, 13)                 \
    V(Herkunft, U8, 284)                         \
    V(Duengerart, U8, 285)                       \
    V(Zuordnung, I32, 286)                       \
    V(Fahrgeschw, F64, 290)                      \
    S(Einstellung, 298, 25)                      \
    S(SatSorte, 332, 25)                         \
    S(AnerkNr, 358, 25)                          \
    V(Tiefe, U8, 384)                            \
    V(TKG, F64, 385)                             \
    V(Keim, F64, 393)                            \
    V(PflQm, F64, 401)                           \
    V(Zertifiziert, Bool, 409)                   \
    S(Beize, 410, 25)                            \
    V(BeizMenge, F64, 436)                       \
    V(BeizPreis, F64, 444)                       \
    V(BeizWaehrung, U8, 463)                     \
    V(AufbWaehrung, U8, 464)                     \
    V(Wasser, U16, 465)                          \
    S(Duese, 467, 25)                            \
    V(Druck, F64, 493)                           \
    V(Geschw, F64, 501)                          \
    V(PSMTyp, U8, 509)                           \
    S(Notiztext, 518, 255)                       \
    V(Anwender, U8, 776)                         \
    S(ZulassungsNr, 777, 25)                     \
    V(Wartezeit, I16, 803)                       \
    V(ErnteTyp, U8, 805)                         \
    V(AltFormat, U8, 806)                        \
    V(FeuchteTS, U8, 807)                        \
    V(Feuchte, F64, 808)                         \
    V(Schmutz, F64, 816)                         \
    V(Qualitaet, F64, 824)                       \
    S(LieferNr, 832, 25)                         \
    S(TransportID, 858, 25)                      \
    V(Stunden2, U8, 936)                         \
    V(Minuten2, U8, 937)                         \
    S(TransportMaschine, 938, 25)                \
    S(TransportSchlepper, 964, 25)               \
    V(EKostenStd1, F64, 990)                     \
    V(EKostenStd2, F64, 998)                     \
    V(EKostenHa, F64, 1006)                      \
    V(EWaehrung1, U8, 1014)                      \
    V(EWaehrung2, U8, 1015)                      \
    V(TMEigentum, U8, 1016)                      \
    V(TSEigentum, U8, 1017)                      \
    V(EKostenEinh, F64, 1018)                    \
    V(EWaehrung3, U8, 1026)                      \
    V(BeizEinh, U8, 1027)                        \
    V(BeizPEinh, U8, 1028)                       \
    S(Bild1, 1029, 255)                          \
    S(Bild2, 1285, 255)

class toArb : public FixedRecord<1797> {
public:
    static constexpr std::size_t OldSize = 512;

    toArb();
    // A new line: zero record with these values, Belegt cleared.
    toArb(int art, bool kopfzeile, int teil, int schlagNr, int jahr);

    KW_TOARB_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    // Seed processing cost per unit of seed ("Aufbereitung"); not part of the record, 0 after loading.
    double Aufbereitung = 0.0;

    static std::span<const FieldDesc> fields();

    std::unique_ptr<toArb> Clone() const;
    // Copies the whole record into the target.
    void CopyTo(toArb& target) const;
    // Copies the record but keeps the target's year, field number, part number, kind and heading flag.
    void CopyContentTo(toArb& target) const;
    // Throws std::out_of_range for a value of 65536 or more (or below 0).
    void SetKeys(int schlagNr, int teil, int jahr);
    void SetKind(int art) { setArt(std::uint8_t(art)); }
    bool IsMainLine() const { return Zeilentyp() == 0; }
    void MakeMainLine(bool yes)
    {
        if (yes)
            setZeilentyp(0);
    }

    // N-min layers 0 (0-30 cm), 1 (30-60), 2 (60-90): whole kg/ha held as Doubles in nutrient slots 0..2.
    void SetNMin(int layer, double kg);
    int GetNMin(int layer) const;
    int GetNMinTotal() const;

    // Datum as short date text ("dd.MM.yyyy"), empty for no date.
    QString DateText() const;

    // Factor from the amount unit to the price unit; may set a zero Dichte to 1.0 (see .cpp).
    double M2PFaktor();

    // Fills the record from a 512-byte old-format operation record (layout in old_records.cpp).
    void ReadV4(ConstBytes old);
};

// Money value of one operation line; a field's area decides unless the line covers a part area.
// With perHa and area > 0 the value is per hectare of the field.
double LineSum(toArb& op, bool perHa, double fieldArea);

// Factor from an amount unit to a price unit; the operation's density bridges mass and volume.
double UnitFactor(int amountUnit, int priceUnit, const toArb* op);

// The operations of one field, in list order. Owns them.
class TArbeiten {
public:
    TArbeiten() = default;
    ~TArbeiten();
    TArbeiten(const TArbeiten&) = delete;
    TArbeiten& operator=(const TArbeiten&) = delete;
    TArbeiten(TArbeiten&&) noexcept = default;
    TArbeiten& operator=(TArbeiten&&) noexcept = default;

    toArb* Add(std::unique_ptr<toArb> op);
    toArb* Insert(std::unique_ptr<toArb> op, int index);
    int Count() const { return int(items_.size()); }
    // Frees the operation and closes the gap.
    void Delete(int index);
    // Closes the gap and hands the operation to the caller.
    std::unique_ptr<toArb> Remove(int index);
    void Clear();

    toArb* at(int i) const { return items_[std::size_t(i)].get(); }
    toArb* operator[](int i) const { return at(i); }
    int IndexOf(const toArb* op) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<toArb>> items_;
};

} // namespace kw
