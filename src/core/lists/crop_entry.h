#pragma once
// toFRT: a crop, 206-byte base record plus 1003 bytes. In the base record Einheit is the unit of the seed
// amount, PreisEinheit the unit seed is billed in and Preis the seed price. Saatdaten are the proposals of
// the sowing dialog, taken over from the last sowing operation.

#include "core/lists/base_entry.h"

namespace kw {

// Kategorie.
enum TFruchtKategorie : int { fkGetreide = 0, fkBlattfrucht = 1, fkDauerkultur = 2, fkGruenduengung = 3,
    fkStillegung = 4, fkDauergruenland = 5, fkSonstiges = 6 };

#define KW_FRT_FIELDS(V, S, A)                   \
    A(AltGehalte, F64, 206, 13)                  \
    A(EntzugHaupt, F64, 310, 13)                 \
    A(EntzugNeben, F64, 414, 13)                 \
    V(TS, F64, 518)                              \
    V(NBedarf, F64, 542)                         \
    V(Kategorie, U8, 550)                        \
    V(Leguminose, Bool, 551)                     \
    V(NBindung, F64, 552)                        \
    V(Fruchtcode, U16, 560)                      \
    S(CodeAlt, 562, 25)                          \
    S(Codierung, 588, 25)                        \
    V(HumusEntzug, I16, 640)                     \
    V(Niveau, F64, 646)                          \
    V(ErtragStep, F64, 654)                      \
    V(ErtragNZu, F64, 662)                       \
    V(ErtragNAb, F64, 670)                       \
    V(NminTiefe, F64, 678)                       \
    V(FolgeNAbzug, F64, 686)                     \
    S(AltText1, 694, 25)                         \
    S(AltText2, 720, 25)                         \
    S(AlterName, 953, 15)                        \
    S(EPPO, 969, 15)

// Saatdaten (offsets in the file record); each is a copy of the sowing operation's field of that name.
#define KW_FRT_SAAT_FIELDS(V, S, A)              \
    S(SatSorte, 824, 25)                         \
    S(Beize, 850, 25)                            \
    V(BeizMenge, F64, 876)                       \
    V(BeizEinh, U8, 884)                         \
    V(BeizPreis, F64, 885)                       \
    V(BeizPEinh, U8, 893)                        \
    V(TKG, F64, 895)                             \
    V(Keim, F64, 903)                            \
    V(PflQm, F64, 911)                           \
    S(SaatZulassungsNr, 919, 25)                 \
    V(Tiefe, F64, 945)

class toFRT final : public tORecordEntry<1209> {
public:
    toFRT() { InitRecord(hFrucht); }
    std::unique_ptr<tOBaseListe> NewOfSameClass() const override { return std::make_unique<toFRT>(); }

    KW_FRT_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)
    KW_FRT_SAAT_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    // Ratio of by-product to main product (1 : x), a 32-bit float.
    float Haupt2Rest() const { return getF32(bytes(), 642); }
    void setHaupt2Rest(float v) { setF32(bytes(), 642, v); }

    // The crop code proper and the "Antragsfläche" flag, both held in Fruchtcode.
    int Code() const { return Fruchtcode() % 1000; }
    bool Antragsflaeche() const { return Fruchtcode() >= 1000; }

    void ReadV4(ConstBytes old) override;
    void TakeMachineFromArbeit(const toArb& arb) override;

protected:
    void InitRecord(int art) override;
};

} // namespace kw
