/*
 * tOBaseListe keeps each list entry as a fixed-size byte record reached through bytes(), and its
 * getters and setters read and write fields in that record. InitRecord, Clear, CopyTo and the load
 * and save routines work on the raw bytes. ReadV4 reads an older record layout field by field
 * through OldRecord. The other methods copy name, price and machine data between an entry and a
 * work step (toArb) or another entry. In the machine copies a self-propelled machine
 * (szSelbstfahrend) gets no tractor: its tractor name is cleared and its hourly tractor cost set
 * to 0.
 */
#include "core/lists/base_entry.h"

#include "core/base/log.h"
#include "core/base/utils.h"
#include "core/lists/old_record.h"
#include "core/store/operation.h"

#include <QIODevice>
#include <algorithm>
#include <exception>
#include <vector>

namespace kw {

tOBaseListe::~tOBaseListe() = default;

QByteArray tOBaseListe::toByteArray() const
{
    const ConstBytes b = bytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

std::unique_ptr<tOBaseListe> tOBaseListe::Clone() const
{
    // NewOfSameClass gives an entry of the same class, so CopyTo can copy the whole record into
    // it.
    auto copy = NewOfSameClass();
    CopyTo(*copy);
    return copy;
}

void tOBaseListe::InitRecord(int art)
{
    Bytes b = bytes();
    // The whole record is zeroed, then only the type and a conversion factor of 1.0 are set.
    std::fill(b.begin(), b.end(), std::uint8_t(0));
    setArt(std::uint8_t(art));
    setUmrechnungsfaktor(1.0);
}

void tOBaseListe::CopyToArbeit(toArb& arb, bool withMachine) const
{
    try {
        // A machine entry copies nothing into the work step.
        if (Art() == hMaschine)
            return;
        arb.setBezeichnung(Name());
        arb.setEinh(Einheit());
        arb.setPreis(Preis());
        arb.setPEinh(PreisEinheit());
        arb.setWaehrung(Waehrung());
        if (withMachine) {
            arb.setWaehrung(Waehrung());
            arb.setMaschine(Maschine());
            arb.setMaschine2(Schlepper());
            arb.setMKostenHa(MaschKostenHa());
            arb.setMKostenStd(MaschKostenStd());
            arb.setSKostenStd(SchlepperKostenStd());
            arb.setMWaehrung(MaschWaehrung());
            arb.setSWaehrung(SchlepperWaehrung());
            arb.setSchlepperzuordnung(Schlepperzuordnung());
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[NachArbUebertagen] ") + QString::fromLocal8Bit(e.what()));
    }
}

void tOBaseListe::ReadV4(ConstBytes oldIn)
{
    // InitRecord zeroes the record first, so every field the older layout lacks (owners, for
    // example) starts empty; the entry is marked active.
    const OldRecord old(oldIn, OldSize);
    InitRecord(old.u8(4));
    setName(old.str(25, 25));
    setEinheit(old.u8(47));
    setPreis(old.real48(48));
    setWaehrung(old.u8(54));
    setPreisEinheit(old.u8(55));
    setMaschine(old.str(56, 25));
    setSchlepper(old.str(72, 25));
    setMaschKostenHa(old.real48(83));
    setMaschKostenStd(old.real48(89));
    setSchlepperKostenStd(old.real48(95));
    setMaschWaehrung(old.u8(101));
    setSchlepperWaehrung(old.u8(102));
    setSchlepperzuordnung(old.u8(105));
    setAktiv(true);
}

qint64 tOBaseListe::LoadFromStream(QIODevice& stream)
{
    // A short read copies only the n bytes read, and the rest of the record keeps its previous
    // contents; 0 is returned at the end of the stream or on a read error.
    std::vector<std::uint8_t> buf(RecordSize());
    const qint64 n = stream.read(reinterpret_cast<char*>(buf.data()), qint64(buf.size()));
    if (n <= 0)
        return 0;
    std::copy_n(buf.begin(), std::size_t(n), bytes().begin());
    return n;
}

std::size_t tOBaseListe::LoadFromBytes(ConstBytes data)
{
    // Input longer than the record is cut off; shorter input leaves the tail unchanged.
    const std::size_t n = std::min(data.size(), RecordSize());
    std::copy_n(data.begin(), n, bytes().begin());
    return n;
}

bool tOBaseListe::SaveToStream(QIODevice& stream) const
{
    const ConstBytes b = bytes();
    // True only when every byte of the record was written.
    return stream.write(reinterpret_cast<const char*>(b.data()), qint64(b.size())) == qint64(b.size());
}

void tOBaseListe::CopyTo(tOBaseListe& other) const
{
    if (&other == this)
        return;
    const ConstBytes src = bytes();
    Bytes dst = other.bytes();
    // Copies as many bytes as the smaller record holds, so a larger target keeps its own tail.
    std::copy_n(src.begin(), std::min(src.size(), dst.size()), dst.begin());
}

void tOBaseListe::Clear()
{
    // Unlike InitRecord, this keeps the type and sets no conversion factor.
    const std::uint8_t art = Art();
    Bytes b = bytes();
    std::fill(b.begin(), b.end(), std::uint8_t(0));
    setArt(art);
}

void tOBaseListe::TakeBaseMachinePart(const toArb& arb)
{
    setMaschine(arb.Maschine());
    setSchlepper(arb.Maschine2());
    setMaschKostenHa(arb.MKostenHa());
    setMaschKostenStd(arb.MKostenStd());
    setSchlepperKostenStd(arb.SKostenStd());
    setMaschWaehrung(arb.MWaehrung());
    setSchlepperWaehrung(arb.SWaehrung());
    setSchlepperzuordnung(arb.Schlepperzuordnung());
}

void tOBaseListe::TakeFromArbeit(const toArb& arb)
{
    setArt(arb.Art());
    setName(arb.Bezeichnung());
    setEinheit(arb.Einh());
    setPreis(arb.Preis());
    setPreisEinheit(arb.PEinh());
    setWaehrung(arb.Waehrung());
    // Further lines of one pass carry no machine data of their own.
    if (arb.Zeilentyp() != 1)
        TakeBaseMachinePart(arb);
    // The work step's density becomes the entry's conversion factor.
    setUmrechnungsfaktor(arb.Dichte());
    setAktiv(true);
}

void tOBaseListe::TakeMachineFromArbeit(const toArb& arb)
{
    TakeBaseMachinePart(arb);
}

void tOBaseListe::MaschinendatenNachArb(toArb& arb) const
{
    LogAblauf(QStringLiteral("Maschinendaten kopieren"));
    try {
        arb.setMKostenHa(MaschKostenHa());
        arb.setMKostenStd(MaschKostenStd());
        arb.setMaschine(Maschine());
        arb.setMBesitzer(MaschBesitzer());
        arb.setMWaehrung(MaschWaehrung());
        arb.setSchlepperzuordnung(Schlepperzuordnung());
        // The tractor owner and currency are only copied when the machine is not self-propelled.
        if (Schlepperzuordnung() == szSelbstfahrend) {
            arb.setSKostenStd(0.0);
            arb.setMaschine2(QString());
        } else {
            arb.setSKostenStd(SchlepperKostenStd());
            arb.setMaschine2(Schlepper());
            arb.setSBesitzer(SchlepperBesitzer());
            arb.setSWaehrung(SchlepperWaehrung());
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Masch2Arb kopieren ") + QString::fromLocal8Bit(e.what()));
    }
}

void tOBaseListe::MaschinendatenVonArb(const toArb& arb)
{
    try {
        setMaschKostenHa(arb.MKostenHa());
        setMaschKostenStd(arb.MKostenStd());
        setMaschine(arb.Maschine());
        setMaschBesitzer(arb.MBesitzer());
        setMaschWaehrung(arb.MWaehrung());
        setSchlepperzuordnung(arb.Schlepperzuordnung());
        if (arb.Schlepperzuordnung() == szSelbstfahrend) {
            setSchlepperKostenStd(0.0);
            setSchlepper(QString());
        } else {
            setSchlepperKostenStd(arb.SKostenStd());
            setSchlepper(arb.Maschine2());
            setSchlepperBesitzer(arb.SBesitzer());
            setSchlepperWaehrung(arb.SWaehrung());
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Maschinendaten kopieren ") + QString::fromLocal8Bit(e.what()));
    }
}

void tOBaseListe::MaschinendatenLoeschen()
{
    // Currencies, owners and the tractor assignment are left unchanged.
    setMaschine(QString());
    setSchlepper(QString());
    setMaschKostenHa(0);
    setMaschKostenStd(0);
    setSchlepperKostenStd(0);
}

void tOBaseListe::MaschinendatenKopieren(tOBaseListe& target) const
{
    target.setMaschKostenHa(MaschKostenHa());
    target.setMaschKostenStd(MaschKostenStd());
    target.setMaschine(Maschine());
    target.setMaschBesitzer(MaschBesitzer());
    target.setMaschWaehrung(MaschWaehrung());
    target.setSchlepperzuordnung(Schlepperzuordnung());
    if (Schlepperzuordnung() == szSelbstfahrend) {
        target.setSchlepperKostenStd(0.0);
        target.setSchlepper(QString());
    } else {
        target.setSchlepperKostenStd(SchlepperKostenStd());
        target.setSchlepper(Schlepper());
        target.setSchlepperBesitzer(SchlepperBesitzer());
        target.setSchlepperWaehrung(SchlepperWaehrung());
    }
}

double tOBaseListe::MengePreisFaktor() const
{
    // The quantity-to-price factor comes from the unit, the price unit and the conversion factor.
    return kw::MengePreisFaktor(Einheit(), PreisEinheit(), Umrechnungsfaktor());
}

} // namespace kw
