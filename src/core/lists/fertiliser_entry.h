#pragma once
// toDNG: a fertiliser, 206-byte base record plus 288 bytes. Contents are kg per dt of product, indexed by
// the nutrient index (0 N, 1 minN, 2 P2O5, 3 K2O, 4 MgO, 5 S, 6 CaO, 7 Cu, 8 Mn, 9 B, 10 NH4N, 12 C-Humus).

#include "core/lists/base_entry.h"

namespace kw {

// Duengerart.
enum TDuengerart : int { daMineral = 0, daFestmist = 1, daGuelle = 2, daSekundaer = 3, daBiogas = 4 };
// Herkunft.
enum TDuengerHerkunft : int { dhEigen = 0, dhZukauf = 4 };

#define KW_DNG_FIELDS(V, S, A)                   \
    A(Gehalte, F64, 206, 13)                     \
    V(Herkunft, U8, 310)                         \
    V(Duengerart, U8, 311)                       \
    V(Geschwindigkeit, F64, 312)                 \
    S(Einstellung, 320, 25)                      \
    V(Zuordnung, I32, 346)                       \
    V(ArbWert, F64, 350)                         \
    V(NVerlust, F64, 358)

class toDNG final : public tORecordEntry<494> {
public:
    toDNG() { InitRecord(hDuenger); }
    std::unique_ptr<tOBaseListe> NewOfSameClass() const override { return std::make_unique<toDNG>(); }

    static constexpr int GehalteCount = 13;
    KW_DNG_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    void CopyToArbeit(toArb& arb, bool withMachine) const override;
    void ReadV4(ConstBytes old) override;
    void TakeFromArbeit(const toArb& arb) override;
    void TakeMachineFromArbeit(const toArb& arb) override;
};

} // namespace kw
