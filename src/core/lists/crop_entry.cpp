/*
 * Gives the crop entry its own creation default, its reading of previous-generation records and
 * its take-over of sowing data. Creation and old-record reading both lean on the base class first
 * and then set or overwrite crop fields. Old values move from the packed 512-byte layout into the
 * wider file record at new offsets.
 */
#include "core/lists/crop_entry.h"

#include "core/lists/old_record.h"
#include "core/store/operation.h"

namespace kw {

void toFRT::InitRecord(int art)
{
    // The base call zeroes the record and sets Art, so NminTiefe must be set after it or it would
    // be lost.
    tOBaseListe::InitRecord(art);
    setNminTiefe(90.0);
}

void toFRT::ReadV4(ConstBytes oldIn)
{
    tOBaseListe::ReadV4(oldIn);
    const OldRecord old(oldIn, OldSize);
    // Each old array holds 13 six-byte reals, so they lie 78 bytes apart: 126, 204, 282, and 282 +
    // 78 = 360 is where TS starts. The new arrays hold 13 eight-byte values each.
    for (int i = 0; i < 13; ++i) {
        setAltGehalte(i, old.real48(126 + std::size_t(i) * 6));
        setEntzugHaupt(i, old.real48(204 + std::size_t(i) * 6));
        setEntzugNeben(i, old.real48(282 + std::size_t(i) * 6));
    }
    setTS(old.real48(360));
    setNBedarf(old.real48(366));
    setKategorie(old.u8(372));
    setLeguminose(old.u8(373) != 0);
    setNBindung(old.real48(374));
    setFruchtcode(old.u16(380));
    setCodeAlt(old.str(382, 25));
    setAltText1(old.str(398, 25));
    setAltText2(old.str(414, 25));
    setHumusEntzug(old.i16(430));
    // These four old bytes go unchanged into bytes 642 to 645, which Haupt2Rest reads, between
    // HumusEntzug and Niveau.
    for (std::size_t i = 0; i < 4; ++i)
        bytes()[642 + i] = old.u8(432 + i);
    setNminTiefe(90.0);
}

void toFRT::TakeMachineFromArbeit(const toArb& arb)
{
    // Only a sowing operation changes the crop; for any other kind neither the machine part nor
    // the Saatdaten are touched.
    if (arb.Art() != aSAT)
        return;
    tOBaseListe::TakeMachineFromArbeit(arb);
    setSatSorte(arb.SatSorte());
    setBeize(arb.Beize());
    setBeizMenge(arb.BeizMenge());
    setBeizEinh(arb.BeizEinh());
    setBeizPreis(arb.BeizPreis());
    setBeizPEinh(arb.BeizPEinh());
    setTKG(arb.TKG());
    setKeim(arb.Keim());
    setPflQm(arb.PflQm());
    setSaatZulassungsNr(arb.ZulassungsNr());
    setTiefe(arb.Tiefe());
}

} // namespace kw
