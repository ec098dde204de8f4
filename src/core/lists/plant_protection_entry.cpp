/*
 * Each override runs the base version first, so the shared record parts are filled before the
 * product's own fields are added.
 */
#include "core/lists/plant_protection_entry.h"

#include "core/lists/old_record.h"
#include "core/store/operation.h"

namespace kw {

void tOPSM::CopyToArbeit(toArb& arb, bool withMachine) const
{
    tOBaseListe::CopyToArbeit(arb, withMachine);
    arb.setPSMTyp(PSMArt());
    arb.setZulassungsNr(ZulassungsNr());
    arb.setWartezeit(static_cast<std::int16_t>(Wartezeit()));
    arb.setDichte(Umrechnungsfaktor());
    // Spraying settings and the user are copied only together with the machine.
    if (withMachine) {
        arb.setDruck(Druck());
        arb.setDuese(Duese());
        arb.setGeschw(Geschwindigkeit());
        arb.setAnwender(Anwender());
    }
}

void tOPSM::ReadV4(ConstBytes oldIn)
{
    tOBaseListe::ReadV4(oldIn);
    // Re-read at the product's own offsets; input shorter than OldSize reads as zero.
    const OldRecord old(oldIn, OldSize);
    setPSMArt(old.u8(149));
    setZulassungsNr(old.str(249, 25));
    setWartezeit(old.u16(257));
    setEinsatzzwecke(old.str(156, 255));
}

void tOPSM::TakeMachineFromArbeit(const toArb& arb)
{
    tOBaseListe::TakeMachineFromArbeit(arb);
    setWasser(arb.Wasser());
    setDruck(arb.Druck());
    setDuese(arb.Duese());
    setGeschwindigkeit(arb.Geschw());
}

} // namespace kw
