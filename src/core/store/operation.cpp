/*
 * Implements the operation record's key handling, copying, N-min access, date text and unit
 * conversion, the money value of one operation line, and the owning list of operations for a
 * field. Keys pass through checkKey before they are stored, so a value outside 0..65535 throws
 * std::out_of_range before the record changes. M2PFaktor and UnitFactor both turn an amount unit
 * into a price unit. LineSum builds on M2PFaktor together with the currency conversion ToStandard.
 * TArbeiten holds each operation in a unique_ptr and hands out raw pointers that stay valid only
 * while the operation remains in the list.
 */
#include "core/store/operation.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace kw {

namespace {
// Descriptor table generated from the same field list as the accessors, so the export code sees
// every named field with its name, offset, type and element count.
constexpr FieldDesc kFields[] = {KW_TOARB_FIELDS(KW_DESC_VALUE, KW_DESC_STRING, KW_DESC_ARRAY)};

// Detail logging is on when the log level has the bit with value 8 set; each LogDetail call in
// this file is guarded by it, so the message text is only built when it will be written.
bool detailLogged() { return (logConfig().LogLevel & 8) != 0; }

// Accepts 0..65535, the range of an unsigned 16-bit value; anything else throws before a key is
// written.
void checkKey(int v)
{
    if (v < 0 || v > 65535)
        throw std::out_of_range("Bereichsüberschreitung");
}
} // namespace

std::span<const FieldDesc> toArb::fields() { return kFields; }

toArb::toArb() = default;

toArb::toArb(int art, bool kopfzeile, int teil, int schlagNr, int jahr)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[toArb] create"));
    SetKeys(schlagNr, teil, jahr);
    setArt(std::uint8_t(art));
    setKopfzeile(kopfzeile);
    setBelegt(false);
}

std::unique_ptr<toArb> toArb::Clone() const
{
    if (detailLogged())
        LogDetail(QStringLiteral("[toArb] clonen"));
    // The copy starts from a default record and then takes all record bytes plus the in-memory
    // Aufbereitung, which the record bytes alone would not carry.
    auto c = std::make_unique<toArb>();
    c->raw = raw;
    c->Aufbereitung = Aufbereitung;
    return c;
}

void toArb::CopyTo(toArb& target) const
{
    if (detailLogged())
        LogDetail(QStringLiteral("[toArb] CopyTo"));
    target.raw = raw;
    target.Aufbereitung = Aufbereitung;
}

void toArb::CopyContentTo(toArb& target) const
{
    // The target's keys, kind and heading flag are read before its bytes are overwritten and
    // written back afterwards, so only the content moves: copying an operation of field 12 onto
    // one of field 7 leaves the target's SchlagNr at 7.
    const auto jahr = target.Erntejahr();
    const auto nr = target.SchlagNr();
    const auto teil = target.Teil();
    const auto art = target.Art();
    const bool kopf = target.Kopfzeile();
    target.raw = raw;
    target.Aufbereitung = Aufbereitung;
    target.setErntejahr(jahr);
    target.setSchlagNr(nr);
    target.setTeil(teil);
    target.setArt(art);
    target.setKopfzeile(kopf);
}

void toArb::SetKeys(int schlagNr, int teil, int jahr)
{
    // All three keys are checked before any setter runs, so a throw leaves the record unchanged.
    checkKey(schlagNr);
    checkKey(teil);
    checkKey(jahr);
    // The cast through uint16 keeps the low 16 bits, so a key above 32767 is stored as a negative
    // int16: 40000 reads back from SchlagNr() as -25536.
    setSchlagNr(std::int16_t(std::uint16_t(schlagNr)));
    setTeil(std::int16_t(std::uint16_t(teil)));
    setErntejahr(std::int16_t(std::uint16_t(jahr)));
}

void toArb::SetNMin(int layer, double kg)
{
    // Layers outside 0..2 are ignored silently.
    if (layer < 0 || layer > 2)
        return;
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 42.5 kg is
    // stored as 42 and 43.5 as 44.
    setNaehrstoffe(layer, std::nearbyint(kg));
}

int toArb::GetNMin(int layer) const
{
    if (layer < 0 || layer > 2)
        return 0;
    const double v = Naehrstoffe(layer);
    // A non-finite slot reads as 0; lround rounds halves away from zero, so 12.5 reads as 13.
    return std::isfinite(v) ? int(std::lround(v)) : 0;
}

int toArb::GetNMinTotal() const
{
    // Non-finite layers are skipped and the sum is rounded once at the end: layers of 10.4, 10.4
    // and 10.4 give 31, where rounding each layer first would give 30.
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double v = Naehrstoffe(i);
        if (std::isfinite(v))
            sum += v;
    }
    return int(std::lround(sum));
}

QString toArb::DateText() const
{
    const double d = Datum();
    // A stored 0 means no date.
    if (d == 0.0)
        return QString();
    const QDate date = DoubleToDate(d);
    if (!date.isValid())
        return QString();
    return date.toString(QStringLiteral("dd.MM.yyyy")).left(25);
}

// Equal units give 1; two units of the same kind give the ratio of their table factors (factors
// 1000 and 1 give 1000); a price unit of 8 or above takes the density itself; otherwise the
// density converts between kinds, and a price unit whose table factor is not positive yields 0.
double toArb::M2PFaktor()
{
    const int e = Einh();
    const int p = PEinh();
    double f = 1.0;
    if (e == p) {
        f = 1.0;
    } else if ((isMassUnit(e) && isMassUnit(p)) || (isVolumeUnit(e) && isVolumeUnit(p))) {
        f = unitFactor(p) > 0 ? unitFactor(e) / unitFactor(p) : 0.0;
    } else if (p >= 8) {
        f = Dichte();
    } else if (unitFactor(p) > 0) {
        // A zero density is replaced by 1.0 in the record itself, which is why this method is not
        // const.
        if (Dichte() == 0.0)
            setDichte(1.0);
        // Amount units 4 to 7 multiply by the density, all others divide by it: with density 0.8
        // and table factors of 1 and 1, an amount unit of 5 gives 0.8 and one of 2 gives 1.25.
        if (e < 4 || e > 7)
            f = (1.0 / Dichte()) * unitFactor(e) / unitFactor(p);
        else
            f = Dichte() * unitFactor(e) / unitFactor(p);
    } else {
        f = 0.0;
    }
    if (detailLogged()) {
        // Any std::exception thrown while building the log line is logged as an error and does not
        // stop the factor from being returned.
        try {
            LogDetail(QStringLiteral("[M2PFaktor] Menge: ") + unitName(e) + QStringLiteral(" Preis: ") + unitName(p)
                      + QString::asprintf(" Faktor: %5.2f", f));
        } catch (const std::exception& ex) {
            LogError(QStringLiteral("[M2PFaktor] ") + QString::fromUtf8(ex.what()));
        }
    }
    return f;
}

// Follows the same cases as M2PFaktor but never changes the operation: a zero density gives 0
// instead of being set to 1, a null op gives 0 whenever the units differ in kind, and isVolumeUnit
// of the amount unit decides between multiplying and dividing by the density.
double UnitFactor(int amountUnit, int priceUnit, const toArb* op)
{
    if (amountUnit == priceUnit)
        return 1.0;
    const double fa = unitFactor(amountUnit);
    const double fp = unitFactor(priceUnit);
    if ((isMassUnit(amountUnit) && isMassUnit(priceUnit)) || (isVolumeUnit(amountUnit) && isVolumeUnit(priceUnit)))
        return fp > 0 ? fa / fp : 0.0;
    if (!op)
        return 0.0;
    if (priceUnit >= 8)
        return op->Dichte();
    const double d = op->Dichte();
    if (fp <= 0)
        return 0.0;
    if (isVolumeUnit(amountUnit))
        return d * fa / fp;
    return d != 0.0 ? (1.0 / d) * fa / fp : 0.0;
}

// Area, time and costs are gathered first, each money value converted from its own currency by
// ToStandard; then an N-min line is worth its price, a harvest line is revenue minus costs, and
// every other line is a cost.
double LineSum(toArb& op, bool perHa, double fieldArea)
{
    if (detailLogged())
        LogDetail(QStringLiteral("Zeilensumme ") + op.Bezeichnung());
    // A line flagged as a part area uses its own TFGroesse instead of the field's area.
    const double a = op.Teilflaeche() ? op.TFGroesse() : fieldArea;
    // Time in hours: 2 h 30 min gives 2.5.
    const double t = op.Stunden() + op.Minuten() / 60.0;
    const double m = op.M2PFaktor();
    const double preis = ToStandard(op.Waehrung(), op.Preis());
    const double mHa = ToStandard(op.MWaehrung(), op.MKostenHa());
    const double mStd = ToStandard(op.MWaehrung(), op.MKostenStd());
    const double sStd = ToStandard(op.SWaehrung(), op.SKostenStd());
    const int art = op.Art();
    double v = 0.0;
    if (op.NMin()) {
        v = preis;
    } else if (art == aERN) {
        // A price per hectare ignores the amount, so a price of 1500 on 2 ha gives 3000; otherwise
        // the revenue is amount × factor × price × area.
        const double base = op.PEinh() == eHa ? preis * a : m * op.Menge() * preis * a;
        v = base - mHa * a - (mStd + sStd) * t;
        const double eEinh = ToStandard(op.EWaehrung3(), op.EKostenEinh());
        const double eStd1 = ToStandard(op.EWaehrung1(), op.EKostenStd1());
        const double eStd2 = ToStandard(op.EWaehrung2(), op.EKostenStd2());
        const double eHa = ToStandard(op.EWaehrung1(), op.EKostenHa());
        const double t2 = op.Stunden2() + op.Minuten2() / 60.0;
        // Harvest costs are taken off per amount unit, per hour of the second time
        // (Stunden2/Minuten2) and per hectare; the per-hectare cost is converted with the currency
        // EWaehrung1.
        v -= m * op.Menge() * a * eEinh + (eStd1 + eStd2) * t2 + eHa * a;
        if (detailLogged())
            LogDetail(QString::asprintf("Menge %3.1f M2P %5.1f Preis %5.2f Flaeche %5.2f  M/ha %5.2f  M/h %5.2f  Sum %5.2f",
                                        op.Menge(), m, preis, a, mHa * a, (mStd + sStd) * t, v));
    } else {
        // Amount 2, factor 1, price 100, area 3 ha, 10 per ha and 20 per hour for 1.5 h give 600 +
        // 30 + 30 = 660.
        v = m * op.Menge() * preis * a + mHa * a + (mStd + sStd) * t;
        if (art == aSAT) {
            // A dressing unit outside the table has no factor; such a dressing is not priced.
            const double fPrice = unitFactor(op.BeizPEinh());
            const double beiz = fPrice > 0 ? ToStandard(op.BeizWaehrung(), op.BeizPreis()) * op.BeizMenge()
                    * unitFactor(op.BeizEinh()) / fPrice
                                           : 0.0;
            const double aufb = ToStandard(op.AufbWaehrung(), op.Aufbereitung);
            // Seeding adds the dressing and processing cost per unit of seed, scaled by the same
            // amount, factor and area as the seed itself.
            v += m * op.Menge() * a * (beiz + aufb);
        }
    }
    // The per-hectare figure divides by the field's area even when a part area was used above,
    // e.g. 660 over a 3 ha field gives 220; a zero area leaves the total unchanged.
    if (perHa && fieldArea > 0)
        v /= fieldArea;
    return v;
}

TArbeiten::~TArbeiten()
{
    if (!items_.empty() && detailLogged())
        LogDetail(QStringLiteral("[tArbeiten] free"));
}

toArb* TArbeiten::Add(std::unique_ptr<toArb> op)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[tArbeiten] add"));
    // Appends at the end and returns the stored pointer, which the list keeps owning.
    items_.push_back(std::move(op));
    return items_.back().get();
}

toArb* TArbeiten::Insert(std::unique_ptr<toArb> op, int index)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[tArbeiten] insert"));
    // index == Count() is allowed and appends; any other out-of-range index returns nullptr, and
    // the operation passed in is freed along with op.
    if (index < 0 || index > Count()) {
        LogError(QStringLiteral("Arbeiten insert Index %1 außerhalb der Liste").arg(index));
        return nullptr;
    }
    // The raw pointer is taken before the move, since op is empty afterwards.
    toArb* p = op.get();
    items_.insert(items_.begin() + index, std::move(op));
    return p;
}

void TArbeiten::Delete(int index)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[tArbeiten] delete"));
    // An out-of-range index is ignored without a log entry.
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
}

std::unique_ptr<toArb> TArbeiten::Remove(int index)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[tArbeiten] delete"));
    if (index < 0 || index >= Count())
        return nullptr;
    // Ownership moves out before the erase, so the erased slot holds only an empty pointer and the
    // operation survives.
    auto p = std::move(items_[std::size_t(index)]);
    items_.erase(items_.begin() + index);
    return p;
}

void TArbeiten::Clear() { items_.clear(); }

// Finds by pointer identity, not by content; returns -1 when the operation is not in this list.
int TArbeiten::IndexOf(const toArb* op) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == op)
            return int(i);
    return -1;
}

} // namespace kw
