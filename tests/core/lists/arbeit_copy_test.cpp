// Copies between master-data entries and operation records.

#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "core/store/operation.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Checks how entries copy their fields into a toArb operation and take them back. fillMachinePart
// and fillKas give each copied field a distinct non-default value, so a field that is not copied
// reads back as a default. CopyToArbeit copies the entry's own fields, and adds the machine and
// tractor fields only when its flag is true. TakeFromArbeit and TakeMachineFromArbeit read in the
// other direction. Owners and the tractor assignment travel only through MaschinendatenNachArb,
// MaschinendatenVonArb and MaschinendatenKopieren, and these drop the tractor side when the
// assignment is szSelbstfahrend.
void fillMachinePart(tOBaseListe& e)
{
    e.setMaschine(QString::fromUtf8("Düngerstreuer"));
    e.setSchlepper(QStringLiteral("Fendt 724"));
    e.setMaschKostenHa(6.5);
    e.setMaschKostenStd(12.0);
    e.setSchlepperKostenStd(45.0);
    e.setMaschWaehrung(1);
    e.setSchlepperWaehrung(2);
    e.setMaschBesitzer(bMaschinenring);
    e.setSchlepperBesitzer(bNachbar);
    e.setSchlepperzuordnung(szFest);
}

// Calls fillMachinePart, so a toDNG filled here also carries machine data. Gehalte(i) is i * 1.5,
// which runs from 0 up to 18.0 at index 12.
void fillKas(toDNG& d)
{
    d.setName(QStringLiteral("KAS"));
    d.setEinheit(eKg);
    d.setPreis(38.0);
    d.setPreisEinheit(eDt);
    d.setWaehrung(0);
    fillMachinePart(d);
    for (int i = 0; i < 13; ++i)
        d.setGehalte(i, i * 1.5);
    d.setHerkunft(dhZukauf);
    d.setDuengerart(daGuelle);
    d.setZuordnung(1);
    d.setUmrechnungsfaktor(1.05);
    d.setGeschwindigkeit(12.0);
    d.setEinstellung(QStringLiteral("Stufe 32"));
}

TEST(ArbeitCopy, FertiliserIntoOperation)
{
    toDNG d;
    fillKas(d);
    // The operation starts with default fields, so anything CopyToArbeit skips stays empty or 0.
    toArb arb(aGRD, false, 0, 1, 2026);
    d.CopyToArbeit(arb, false);
    EXPECT_EQ(arb.Bezeichnung(), QStringLiteral("KAS"));
    EXPECT_EQ(arb.Einh(), eKg);
    EXPECT_DOUBLE_EQ(arb.Preis(), 38.0);
    EXPECT_EQ(arb.PEinh(), eDt);
    // Gehalte become Naehrstoffe index for index, so 12 * 1.5 gives the 18.0 expected here.
    EXPECT_EQ(arb.Naehrstoffe(12), 18.0);
    EXPECT_EQ(arb.Herkunft(), dhZukauf);
    EXPECT_EQ(arb.Duengerart(), daGuelle);
    EXPECT_EQ(arb.Zuordnung(), 1);
    // The entry's Umrechnungsfaktor lands in the operation's Dichte.
    EXPECT_DOUBLE_EQ(arb.Dichte(), 1.05);
    // Without the machine flag the machine fields stay untouched.
    EXPECT_EQ(arb.Maschine(), QString());
    EXPECT_EQ(arb.MKostenHa(), 0.0);

    // Copying again with the flag set adds the machine part on top of the same operation, and
    // Schlepper goes to Maschine2.
    d.CopyToArbeit(arb, true);
    EXPECT_EQ(arb.Maschine(), QString::fromUtf8("Düngerstreuer"));
    EXPECT_EQ(arb.Maschine2(), QStringLiteral("Fendt 724"));
    EXPECT_DOUBLE_EQ(arb.MKostenHa(), 6.5);
    EXPECT_DOUBLE_EQ(arb.MKostenStd(), 12.0);
    EXPECT_DOUBLE_EQ(arb.SKostenStd(), 45.0);
    EXPECT_EQ(arb.MWaehrung(), 1);
    EXPECT_EQ(arb.SWaehrung(), 2);
    // Owners travel only with the machine data routines.
    EXPECT_EQ(arb.MBesitzer(), 0);
}

TEST(ArbeitCopy, MachineEntryCopiesNothingWithBaseCopy)
{
    // Even with the machine flag set, CopyToArbeit on a toMAS built with hMaschine writes neither
    // the name nor the machine into the operation.
    toMAS m(hMaschine);
    m.setName(QStringLiteral("x"));
    fillMachinePart(m);
    toArb arb(aBBA, false, 0, 1, 2026);
    m.CopyToArbeit(arb, true);
    EXPECT_EQ(arb.Bezeichnung(), QString());
    EXPECT_EQ(arb.Maschine(), QString());
}

TEST(ArbeitCopy, ProductWithAndWithoutMachine)
{
    tOPSM p;
    p.setName(QStringLiteral("Fungizid"));
    p.setPSMArt(psmFungizid);
    p.setZulassungsNr(QStringLiteral("024567-00"));
    p.setWartezeit(70000); // kept as a 16-bit value in the operation
    p.setUmrechnungsfaktor(0.9);
    p.setDruck(2.5);
    p.setDuese(QStringLiteral("ID 03"));
    p.setGeschwindigkeit(7.0);
    p.setAnwender(3);
    p.setWasser(250);
    toArb arb(aPFS, false, 0, 1, 2026);
    // Without the machine flag only the product fields are copied, so Duese stays empty.
    p.CopyToArbeit(arb, false);
    EXPECT_EQ(arb.PSMTyp(), psmFungizid);
    EXPECT_EQ(arb.ZulassungsNr(), QStringLiteral("024567-00"));
    // The test expects std::int16_t(70000), which is 70000 - 65536 = 4464, not the value that was
    // set.
    EXPECT_EQ(arb.Wartezeit(), std::int16_t(70000));
    EXPECT_DOUBLE_EQ(arb.Dichte(), 0.9);
    EXPECT_EQ(arb.Duese(), QString());
    p.CopyToArbeit(arb, true);
    EXPECT_DOUBLE_EQ(arb.Druck(), 2.5);
    EXPECT_EQ(arb.Duese(), QStringLiteral("ID 03"));
    EXPECT_DOUBLE_EQ(arb.Geschw(), 7.0);
    EXPECT_EQ(arb.Anwender(), 3);
    // Wasser is not part of this copy: the test expects 0 even though the entry holds 250.
    EXPECT_EQ(arb.Wasser(), 0);
}

TEST(ArbeitCopy, FertiliserFromOperationRoundTrip)
{
    toDNG d;
    fillKas(d);
    toArb arb(aGRD, false, 0, 1, 2026);
    d.CopyToArbeit(arb, true);
    // These values are changed on the operation after the copy, so the checks below show that
    // TakeFromArbeit reads them from the operation.
    arb.setFahrgeschw(14.0);
    arb.setEinstellung(QStringLiteral("Stufe 30"));
    arb.setMenge(250.0);

    toDNG back;
    // back is a fresh entry, so every value checked below must come from the operation.
    back.TakeFromArbeit(arb);
    EXPECT_EQ(back.Art(), aGRD); // a working object carries the operation kind
    EXPECT_EQ(back.Name(), QStringLiteral("KAS"));
    EXPECT_DOUBLE_EQ(back.Preis(), 38.0);
    EXPECT_EQ(back.Maschine(), d.Maschine());
    EXPECT_DOUBLE_EQ(back.SchlepperKostenStd(), 45.0);
    for (int i = 0; i < 13; ++i)
        EXPECT_DOUBLE_EQ(back.Gehalte(i), d.Gehalte(i));
    EXPECT_EQ(back.Duengerart(), daGuelle);
    EXPECT_EQ(back.Zuordnung(), 1);
    EXPECT_DOUBLE_EQ(back.Umrechnungsfaktor(), 1.05);
    // Fahrgeschw 14.0, set on the operation, becomes Geschwindigkeit and replaces the 12.0 that
    // was copied in.
    EXPECT_DOUBLE_EQ(back.Geschwindigkeit(), 14.0);
    EXPECT_EQ(back.Einstellung(), QStringLiteral("Stufe 30"));
    // Menge of the operation becomes the entry's ArbWert.
    EXPECT_DOUBLE_EQ(back.ArbWert(), 250.0);
    EXPECT_TRUE(back.Aktiv());
}

TEST(ArbeitCopy, FurtherLineOfAPassBringsNoMachineData)
{
    toArb arb(aGRD, false, 0, 1, 2026);
    arb.setBezeichnung(QStringLiteral("Kieserit"));
    arb.setMaschine(QStringLiteral("Streuer"));
    // With Zeilentyp 1, TakeFromArbeit takes the name only, so the entry's earlier Maschine
    // survives.
    arb.setZeilentyp(1);
    toDNG e;
    e.setMaschine(QStringLiteral("vorher"));
    e.TakeFromArbeit(arb);
    EXPECT_EQ(e.Name(), QStringLiteral("Kieserit"));
    EXPECT_EQ(e.Maschine(), QStringLiteral("vorher"));
}

TEST(ArbeitCopy, CropTakesSowingDataOnlyFromSowing)
{
    toArb sat(aSAT, false, 0, 1, 2026);
    sat.setMaschine(QStringLiteral("Drillmaschine"));
    sat.setSatSorte(QStringLiteral("Informer"));
    sat.setBeize(QStringLiteral("Beize A"));
    sat.setBeizMenge(0.2);
    sat.setBeizEinh(eL);
    sat.setBeizPreis(80.0);
    sat.setBeizPEinh(eL);
    sat.setTKG(48.0);
    sat.setKeim(95.0);
    sat.setPflQm(320.0);
    sat.setZulassungsNr(QStringLiteral("Z-1"));
    sat.setTiefe(3);

    toFRT f;
    toArb other(aBBA, false, 0, 1, 2026);
    other.setMaschine(QStringLiteral("Pflug"));
    // TakeMachineFromArbeit ignores an operation of kind aBBA, so the Pflug machine does not reach
    // the toFRT.
    f.TakeMachineFromArbeit(other);
    EXPECT_EQ(f.Maschine(), QString());

    // From an aSAT operation it takes the machine and the sowing fields. The operation's
    // ZulassungsNr goes to SaatZulassungsNr, and the whole number Tiefe 3 reads back as 3.0.
    f.TakeMachineFromArbeit(sat);
    EXPECT_EQ(f.Maschine(), QStringLiteral("Drillmaschine"));
    EXPECT_EQ(f.SatSorte(), QStringLiteral("Informer"));
    EXPECT_EQ(f.Beize(), QStringLiteral("Beize A"));
    EXPECT_DOUBLE_EQ(f.BeizMenge(), 0.2);
    EXPECT_EQ(f.BeizEinh(), eL);
    EXPECT_DOUBLE_EQ(f.BeizPreis(), 80.0);
    EXPECT_DOUBLE_EQ(f.TKG(), 48.0);
    EXPECT_DOUBLE_EQ(f.Keim(), 95.0);
    EXPECT_DOUBLE_EQ(f.PflQm(), 320.0);
    EXPECT_EQ(f.SaatZulassungsNr(), QStringLiteral("Z-1"));
    EXPECT_DOUBLE_EQ(f.Tiefe(), 3.0);
}

TEST(ArbeitCopy, ProductTakesSprayingDataFromOperation)
{
    toArb arb(aPFS, false, 0, 1, 2026);
    arb.setWasser(200);
    arb.setDruck(3.0);
    arb.setDuese(QStringLiteral("AD 04"));
    arb.setGeschw(6.5);
    tOPSM p;
    // From an aPFS operation it takes Wasser, Druck and Duese, and Geschw becomes Geschwindigkeit.
    p.TakeMachineFromArbeit(arb);
    EXPECT_EQ(p.Wasser(), 200);
    EXPECT_DOUBLE_EQ(p.Druck(), 3.0);
    EXPECT_EQ(p.Duese(), QStringLiteral("AD 04"));
    EXPECT_DOUBLE_EQ(p.Geschwindigkeit(), 6.5);
}

// One parameter set: the Schlepperzuordnung to use, and whether the tractor fields are expected to
// travel with it.
struct MachineCase {
    int zuordnung;
    bool tractorCopied;
};

class MachineData : public ::testing::TestWithParam<MachineCase> {};

TEST_P(MachineData, SelfPropelledMachineClearsTheTractor)
{
    toMAS m(hMaschine);
    fillMachinePart(m);
    // The parameter replaces the szFest that fillMachinePart set.
    m.setSchlepperzuordnung(std::uint8_t(GetParam().zuordnung));
    toArb arb(aBBA, false, 0, 1, 2026);
    // The operation already holds tractor data, so the szSelbstfahrend case shows those values
    // being cleared, not just left alone.
    arb.setMaschine2(QStringLiteral("alter Schlepper"));
    arb.setSKostenStd(99.0);
    // Besides the machine data, this copies the machine owner and the assignment. With
    // szSelbstfahrend, Maschine2, SKostenStd and SBesitzer end up empty or 0.
    m.MaschinendatenNachArb(arb);
    EXPECT_EQ(arb.Maschine(), QString::fromUtf8("Düngerstreuer"));
    EXPECT_EQ(arb.MBesitzer(), bMaschinenring);
    EXPECT_DOUBLE_EQ(arb.MKostenHa(), 6.5);
    EXPECT_EQ(arb.Schlepperzuordnung(), GetParam().zuordnung);
    EXPECT_EQ(arb.Maschine2(), GetParam().tractorCopied ? QStringLiteral("Fendt 724") : QString());
    EXPECT_DOUBLE_EQ(arb.SKostenStd(), GetParam().tractorCopied ? 45.0 : 0.0);
    EXPECT_EQ(arb.SBesitzer(), GetParam().tractorCopied ? bNachbar : 0);

    toMAS back(hMaschine);
    // The preset Schlepper "x" is replaced in every case: by Fendt 724 when the tractor is copied,
    // otherwise by an empty text.
    back.setSchlepper(QStringLiteral("x"));
    back.MaschinendatenVonArb(arb);
    EXPECT_EQ(back.Maschine(), m.Maschine());
    EXPECT_EQ(back.Schlepper(), GetParam().tractorCopied ? QStringLiteral("Fendt 724") : QString());

    toSOL copy;
    copy.setSchlepper(QStringLiteral("x"));
    copy.setSchlepperKostenStd(1.0);
    // Entry to entry the same rule holds: the preset 1.0 becomes 45.0 or 0.0.
    m.MaschinendatenKopieren(copy);
    EXPECT_EQ(copy.Maschine(), m.Maschine());
    EXPECT_EQ(copy.MaschBesitzer(), bMaschinenring);
    EXPECT_DOUBLE_EQ(copy.SchlepperKostenStd(), GetParam().tractorCopied ? 45.0 : 0.0);
}

// szFest and szVariabel both carry the tractor; only szSelbstfahrend drops it.
INSTANTIATE_TEST_SUITE_P(Zuordnung, MachineData,
    ::testing::Values(MachineCase{szFest, true}, MachineCase{szVariabel, true}, MachineCase{szSelbstfahrend, false}));

} // namespace
} // namespace kw
