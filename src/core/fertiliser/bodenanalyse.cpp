/*
 * Copies a field's soil and humus analysis values between the field record and the two dialog
 * structs. The values sit in the record's BU array at the slot indices below. Soil type and
 * shallowness are read but not written back.
 */
#include "core/fertiliser/bodenanalyse.h"

#include "core/store/field_record.h"

namespace kw {

namespace {
enum BuSlot { buP2O5 = 0, buK2O = 1, buMgO = 2, buCu = 3, buMn = 4, buB = 5, buS = 6, buC = 7, buN = 8, buHumus = 9 };
}

TBodenanalyseDaten TBodenanalyseDaten::fromField(const TSchlag5& f)
{
    TBodenanalyseDaten d;
    d.BU_Datum = f.BU_Datum();
    d.ph = f.ph();
    d.CaOEmpf = f.CaOEmpf();
    d.P2O5 = f.BU(buP2O5);
    d.K2O = f.BU(buK2O);
    d.MgO = f.BU(buMgO);
    d.S = f.BU(buS);
    d.Cu = f.BU(buCu);
    d.Mn = f.BU(buMn);
    d.B = f.BU(buB);
    // Only the first 5 characters are kept, whatever the field holds.
    d.BArt = f.BArt().left(5);
    d.Flachgruendig = f.Flachgruendig();
    return d;
}

void TBodenanalyseDaten::toField(TSchlag5& f) const
{
    f.setBU_Datum(BU_Datum);
    f.setph(ph);
    // The recommendation is narrowed to 16 bits, as the record stores it.
    f.setCaOEmpf(std::int16_t(CaOEmpf));
    f.setBU(buP2O5, P2O5);
    f.setBU(buK2O, K2O);
    f.setBU(buMgO, MgO);
    f.setBU(buS, S);
    f.setBU(buCu, Cu);
    f.setBU(buMn, Mn);
    f.setBU(buB, B);
}

THumusDaten THumusDaten::fromField(const TSchlag5& f)
{
    THumusDaten d;
    d.HumusDatum = f.HumusDatum();
    d.Humus = f.BU(buHumus);
    d.C = f.BU(buC);
    d.N = f.BU(buN);
    return d;
}

void THumusDaten::toField(TSchlag5& f) const
{
    f.setHumusDatum(HumusDatum);
    f.setBU(buHumus, Humus);
    f.setBU(buC, C);
    f.setBU(buN, N);
}

} // namespace kw
