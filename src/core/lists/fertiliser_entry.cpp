/*
 * Moves a fertiliser's own fields between the entry, a work record (toArb) and an old-generation
 * record. Each method first lets tOBaseListe handle the shared fields, then adds the fertiliser
 * ones.
 */
#include "core/lists/fertiliser_entry.h"

#include "core/lists/old_record.h"
#include "core/store/operation.h"

namespace kw {

void toDNG::CopyToArbeit(toArb& arb, bool withMachine) const
{
    tOBaseListe::CopyToArbeit(arb, withMachine);
    for (int i = 0; i < GehalteCount; ++i)
        arb.setNaehrstoffe(i, Gehalte(i));
    arb.setHerkunft(Herkunft());
    arb.setDuengerart(Duengerart());
    arb.setZuordnung(Zuordnung());
    // The entry's conversion factor goes to the work record as its density.
    arb.setDichte(Umrechnungsfaktor());
}

void toDNG::ReadV4(ConstBytes oldIn)
{
    tOBaseListe::ReadV4(oldIn);
    const OldRecord old(oldIn, OldSize);
    for (int i = 0; i < GehalteCount; ++i)
        setGehalte(i, old.real48(126 + std::size_t(i) * 6));
    setHerkunft(old.u8(204));
    const std::uint8_t art = old.u8(205);
    // Old types 0 to 2 keep their code, and any higher code becomes daSekundaer (3).
    setDuengerart(art <= 2 ? art : std::uint8_t(daSekundaer));
    // The old animal codes had no place for "other"; 3 moved to 4 and unknown codes mean cattle.
    const std::uint8_t zu = old.u8(212);
    setZuordnung(zu <= 2 ? zu : (zu == 3 ? 4 : 0));
    setNVerlust(old.real48(206));
}

void toDNG::TakeFromArbeit(const toArb& arb)
{
    tOBaseListe::TakeFromArbeit(arb);
    for (int i = 0; i < GehalteCount; ++i)
        setGehalte(i, arb.Naehrstoffe(i));
    setHerkunft(arb.Herkunft());
    setDuengerart(arb.Duengerart());
    setZuordnung(arb.Zuordnung());
    setGeschwindigkeit(arb.Fahrgeschw());
    setEinstellung(arb.Einstellung());
    // Unlike CopyToArbeit, this direction also takes the driving speed, the setting and the
    // amount, which is stored as ArbWert.
    setArbWert(arb.Menge());
}

void toDNG::TakeMachineFromArbeit(const toArb& arb)
{
    tOBaseListe::TakeMachineFromArbeit(arb);
    setGeschwindigkeit(arb.Fahrgeschw());
    setEinstellung(arb.Einstellung());
}

} // namespace kw
