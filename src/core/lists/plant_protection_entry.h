/*
 * Declares the plant protection product entry and its kinds. KW_PSM_FIELDS lists each field with
 * its offset in the 702-byte record, and strings also with their length; the class expands that
 * list into the getters and setters the cpp file uses. The overrides add the product's fields to
 * the base entry's copying and old-format reading.
 */
#pragma once
// tOPSM: a plant protection product, 206-byte base record plus 496 bytes.

#include "core/lists/base_entry.h"

namespace kw {

// PSMArt.
enum TPSMArt : int { psmHerbizid = 1, psmFungizid = 2, psmInsektizid = 3, psmNematizid = 4,
    psmWachstumsregler = 5, psmSonstige = 6 };

// Offsets start at 206, right after the base record; each string takes one byte more than its
// length, as 206 + 1 + 25 = 232 shows, so a new field must start past the previous one's end.
#define KW_PSM_FIELDS(V, S, A)                   \
    S(Wirkstoffe, 206, 25)                       \
    V(Wartezeit, I32, 232)                       \
    V(PSMArt, U8, 236)                           \
    S(ZulassungsNr, 237, 25)                     \
    V(Wasser, U16, 271)                          \
    S(Duese, 273, 25)                            \
    V(Druck, F64, 299)                           \
    V(Geschwindigkeit, F64, 307)                 \
    S(Einsatzzwecke, 315, 255)                   \
    V(Anwender, U8, 573)

class tOPSM final : public tORecordEntry<702> {
public:
    tOPSM() { InitRecord(hPflanzenschutz); }
    std::unique_ptr<tOBaseListe> NewOfSameClass() const override { return std::make_unique<tOPSM>(); }

    KW_PSM_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    void CopyToArbeit(toArb& arb, bool withMachine) const override;
    void ReadV4(ConstBytes old) override;
    void TakeMachineFromArbeit(const toArb& arb) override;
};

} // namespace kw
