// Import of the three record kinds of old-format years (files "SCHL", "ARB", "FLUR" + year + ".DAT").
// Old records are byte-packed with 6-byte reals (Real48), 4-byte dates (day, month, year - 1900, one
// ignored byte) and short strings of at most 15 characters.
//
// The old operation record (512 bytes) is laid out like this; every kind shares 0..117 and the note text
// at 384, the region 118..383 means different things per kind, as in the current record:
//
//   0 i16 Erntejahr      2 i16 SchlagNr       4 u8 Teil           5 u8 Art
//   6 bool Kopfzeile     7 bool Belegt        8 bool Notiz        9 bool NMin        10 u8 Zeilentyp
//  11 date Datum        15 i32 Stadium       19 string[15] Bezeichnung
//  35 R48 Menge         41 u8 Einh           42 R48 Preis        48 u8 Waehrung     49 u8 PEinh
//  50 string[15] Maschine                    66 string[15] Maschine2
//  82 R48 MKostenHa     88 R48 MKostenStd    94 R48 SKostenStd  100 u8 MWaehrung   101 u8 SWaehrung
// 102 u8 Schlepperzuordnung                 103 R48 Dichte     109 u8 Stunden     110 u8 Minuten
// 111 bool Teilflaeche 112 R48 TFGroesse
//  kinds 1 and 3: 118 13 x R48 Naehrstoffe (N-min lines: slots 0..2 the layers), 196 u8 Herkunft,
//                 197 u8 Duengerart, 198 i16 Zuordnung
//  kind 2:        118 string[15] SatSorte, 134 bool Zertifiziert, 135 string[15] Beize, 151 R48 BeizMenge,
//                 157 R48 BeizPreis, 163 u8 BeizWaehrung, 164 u8 BeizEinh, 165 u8 BeizPEinh,
//                 166 R48 reserved (to the reserved Double at 452), 172 u8 Tiefe, 173 R48 TKG, 179 R48 Keim,
//                 185 R48 PflQm, 191 string[15] AnerkNr
//  kind 4:        118 R48 Geschw, 124 u8 PSMTyp, 125 i16 Wasser, 127 string[15] Duese, 143 R48 Druck,
//                 149 u8 Anwender, 150 R48 reserved (to the reserved Double at 510)
//  kind 6:        118 u8 ErnteTyp, 119 R48 Feuchte, 125 R48 Schmutz, 131 R48 Qualitaet,
//                 137 string[15] LieferNr, 153 2 x string[15] reserved (to the two reserved strings at 884),
//                 185 u8 Stunden2, 186 u8 Minuten2, 187 R48 EKostenStd1, 193 R48 EKostenStd2,
//                 199 R48 EKostenHa, 205 u8 EWaehrung1, 206 u8 EWaehrung2, 207 R48 EKostenEinh,
//                 213 u8 EWaehrung3
// 384 string[127] Notiztext (note lines: the note; plant protection: the indication)

#include "core/store/old_records.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/store/field_record.h"

#include <exception>
#include <stdexcept>

namespace kw {

double OldDateToDouble(ConstBytes b, std::size_t off)
{
    const int day = b[off];
    const int month = b[off + 1];
    const int yearField = b[off + 2];
    if (day == 0)
        return 0.0;
    // The year byte holds the year exactly. The old program went through a two-digit year text and a
    // century window, which puts a 1980 date into 2080 once the window has moved past it.
    const int year = 1900 + yearField;
    const QDate d(year, month, day);
    if (!d.isValid()) {
        LogError(QStringLiteral("[Datum2Date] Datum konnte nicht umgewandelt werden."));
        return 0.0;
    }
    return DateToDouble(d);
}

namespace {
void copyOldString(ConstBytes old, std::size_t oldOff, int oldN, Bytes rec, std::size_t off, int n)
{
    setShortString(rec, off, n, getShortString(old, oldOff, oldN).left(n));
}

void checkOldSize(ConstBytes old, std::size_t size)
{
    if (old.size() < size)
        throw std::length_error("Datensatz zu kurz");
}
} // namespace

void TSchlag5::ReadV4(ConstBytes old)
{
    checkOldSize(old, OldSize);
    const int nr = getI16(old, 0);
    const int jahr = getI16(old, 3);
    if (nr < 0 || jahr < 0)
        throw std::out_of_range("Bereichsüberschreitung");
    Bytes r = bytes();
    SetKeys(nr, getU8(old, 2), jahr);
    copyOldString(old, 5, 15, r, 6, 25);
    setFlaeche(getReal48(old, 21));
    setNutzungsart(getU8(old, 27));
    copyOldString(old, 54, 9, r, 145, 25);
    setKrumentiefe(getU8(old, 64));
    setAckerzahl(getU8(old, 65));
    setI16(r, 174, getI16(old, 66));
    setHofentfernung(std::uint16_t(getI16(old, 68)));
    setIndex(std::uint16_t(getI16(old, 70)));
    setBU_Datum(OldDateToDouble(old, 72));
    setU8(r, 188, getU8(old, 76));
    setph(getReal48(old, 77));
    setCaOEmpf(getI16(old, 83));
    for (int i = 0; i < 16; ++i)
        setBU(i, i < 10 ? getReal48(old, 85 + 6 * std::size_t(i)) : 0.0);
    for (int i = 0; i < 16; ++i)
        setF64(r, 327 + 8 * std::size_t(i), getReal48(old, 145 + 6 * std::size_t(i)));
    setU8(r, 455, getU8(old, 241));
    setU8(r, 456, getU8(old, 242));
    setU8(r, 457, getU8(old, 243));
    setGeparkt((getU8(old, 244) & 1) != 0);
    setU8(r, 459, getU8(old, 245));
    copyOldString(old, 246, 15, r, 460, 25);
    copyOldString(old, 262, 15, r, 486, 25);
    copyOldString(old, 278, 15, r, 512, 25);
    copyOldString(old, 294, 15, r, 538, 25);
    setU8(r, 564, getU8(old, 310));
    copyOldString(old, 311, 91, r, 565, 255);
    copyOldString(old, 403, 15, r, 821, 25);
    copyOldString(old, 419, 15, r, 847, 25);
    copyOldString(old, 435, 15, r, 873, 25);
    copyOldString(old, 451, 15, r, 899, 25);
    copyOldString(old, 467, 15, r, 925, 25);
    copyOldString(old, 483, 15, r, 951, 25);
    setNummer(std::uint16_t(getI16(old, 499)));
    setHumusDatum(OldDateToDouble(old, 501));
    LogAblauf(QStringLiteral("[TSchlag5] readvier2fünf EJ:")
              + QString::asprintf("%4d Num: %d Teile: %d ha: %3.4f", int(Erntejahr()), int(SchlagNr()), int(Teil()),
                                  Flaeche()));
}

void toFlur::ReadV4(ConstBytes old)
{
    try {
        checkOldSize(old, OldSize);
        Bytes r = bytes();
        setSchlagNr(getI16(old, 0));
        setTeil(getI16(old, 2));
        setErntejahr(getU16(old, 4));
        setI32(r, 12, getU16(old, 6));
        setI32(r, 16, getI32(old, 8));
        copyOldString(old, 12, 15, r, 20, 25);
        copyOldString(old, 28, 10, r, 46, 25);
        copyOldString(old, 39, 15, r, 72, 25);
        setGesamtFlaeche(getReal48(old, 55));
        setFlaeche(getReal48(old, 61));
        setU8(r, 140, getU8(old, 67));
        copyOldString(old, 68, 15, r, 141, 25);
        setPacht(getReal48(old, 84));
        setPachtWaehrung(getU8(old, 90));
        setPachtVon(OldDateToDouble(old, 91));
        setPachtBis(OldDateToDouble(old, 95));
        setU8(r, 218, getU8(old, 99));
        for (int i = 0; i < 3; ++i)
            setF64(r, 219 + 8 * std::size_t(i), getReal48(old, 100 + 6 * std::size_t(i)));
        copyOldString(old, 118, 20, r, 98, 25);
        setLEArt(getU8(old, 139));
        setLEFlaeche(getReal48(old, 140));
        LogAblauf(QStringLiteral("[toFlur] readvier2fünf EJ:")
                  + QString::asprintf("%4d Num: %d Part: %d", int(Erntejahr()), int(SchlagNr()), int(Teil())));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Flur.readvier2fuenf] ") + QString::fromUtf8(e.what()));
    }
}

void toArb::ReadV4(ConstBytes old)
{
    try {
        checkOldSize(old, OldSize);
        Bytes r = bytes();
        setErntejahr(getI16(old, 0));
        setSchlagNr(getI16(old, 2));
        setTeil(getU8(old, 4));
        setArt(getU8(old, 5));
        setU8(r, 7, getU8(old, 6));
        setU8(r, 8, getU8(old, 7));
        setU8(r, 9, getU8(old, 8));
        setU8(r, 10, getU8(old, 9));
        setZeilentyp(getU8(old, 10));
        copyOldString(old, 384, 127, r, 518, 255);
        if (!Notiz()) {
            setDatum(OldDateToDouble(old, 11));
            setStadium(getI32(old, 15));
            copyOldString(old, 19, 15, r, 21, 25);
            setMenge(getReal48(old, 35));
            setEinh(getU8(old, 41));
            setPreis(getReal48(old, 42));
            setWaehrung(getU8(old, 48));
            setPEinh(getU8(old, 49));
            copyOldString(old, 50, 15, r, 66, 25);
            copyOldString(old, 66, 15, r, 92, 25);
            setMKostenHa(getReal48(old, 82));
            setMKostenStd(getReal48(old, 88));
            setSKostenStd(getReal48(old, 94));
            setMWaehrung(getU8(old, 100));
            setSWaehrung(getU8(old, 101));
            setSchlepperzuordnung(getU8(old, 102));
            setDichte(getReal48(old, 103));
            setStunden(getU8(old, 109));
            setMinuten(getU8(old, 110));
            setU8(r, 171, getU8(old, 111));
            setTFGroesse(getReal48(old, 112));
            switch (Art()) {
            case aGRD:
            case aGRD3:
                for (int i = 0; i < 13; ++i)
                    setNaehrstoffe(i, getReal48(old, 118 + 6 * std::size_t(i)));
                if (NMin())
                    for (int i = 3; i < 13; ++i)
                        setNaehrstoffe(i, 0.0);
                setHerkunft(getU8(old, 196));
                setDuengerart(std::min<std::uint8_t>(getU8(old, 197), 3));
                {
                    const int z = getI16(old, 198);
                    setZuordnung(z == 3 ? 5 : z);
                }
                break;
            case aSAT:
                copyOldString(old, 118, 15, r, 332, 25);
                setU8(r, 409, getU8(old, 134));
                copyOldString(old, 135, 15, r, 410, 25);
                setBeizMenge(getReal48(old, 151));
                setBeizPreis(getReal48(old, 157));
                setBeizWaehrung(getU8(old, 163));
                setBeizEinh(getU8(old, 164));
                setBeizPEinh(getU8(old, 165));
                setF64(r, 452, getReal48(old, 166));
                setTiefe(getU8(old, 172));
                setTKG(getReal48(old, 173));
                setKeim(getReal48(old, 179));
                setPflQm(getReal48(old, 185));
                copyOldString(old, 191, 15, r, 358, 25);
                break;
            case aPFS:
                setGeschw(getReal48(old, 118));
                setPSMTyp(getU8(old, 124));
                setWasser(std::uint16_t(getI16(old, 125)));
                copyOldString(old, 127, 15, r, 467, 25);
                setDruck(getReal48(old, 143));
                setAnwender(getU8(old, 149));
                setF64(r, 510, getReal48(old, 150));
                break;
            case aERN:
                setErnteTyp(getU8(old, 118));
                setAltFormat(1);
                setFeuchte(getReal48(old, 119));
                setSchmutz(getReal48(old, 125));
                setQualitaet(getReal48(old, 131));
                copyOldString(old, 137, 15, r, 832, 25);
                copyOldString(old, 153, 15, r, 884, 25);
                copyOldString(old, 169, 15, r, 910, 25);
                setStunden2(getU8(old, 185));
                setMinuten2(getU8(old, 186));
                setEKostenStd1(getReal48(old, 187));
                setEKostenStd2(getReal48(old, 193));
                setEKostenHa(getReal48(old, 199));
                setEWaehrung1(getU8(old, 205));
                setEWaehrung2(getU8(old, 206));
                setEKostenEinh(getReal48(old, 207));
                setEWaehrung3(getU8(old, 213));
                break;
            default:
                break;
            }
        }
        LogAblauf(QStringLiteral("[toArb] readvier2fünf EJ:")
                  + QString::asprintf("%4d Num: %d Part: %d", int(Erntejahr()), int(SchlagNr()), int(Teil())));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Arb.readvier2fuenf] ") + QString::fromUtf8(e.what()));
    }
}

} // namespace kw
