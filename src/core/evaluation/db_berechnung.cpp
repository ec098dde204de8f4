/*
 * Computes the contribution margin of one field by feeding its lines, one kind at a time, into a
 * running record R and adding R to the result whenever a growing cycle closes. Each line may also
 * queue Pending entries that name a breakdown list and a snapshot kind. closeCycle turns these
 * into DBPosten only for cycles that pass the filters, so the lists show the lines behind the
 * sums. DBAddieren merges two records and converts harvest amounts between units of the same
 * group; DBJeHektar divides by the area, and DBFinite checks the sums.
 */
#include "core/evaluation/db_berechnung.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/evaluation/db_aufschluesselung.h"
#include "core/store/field_record.h"
#include "core/store/worked_area.h"

#include <cmath>
#include <exception>

namespace kw {

namespace {

// Each kind is walked over all of the field's lines before the next kind, so harvest lines come
// after every cost line.
constexpr int kKinds[] = {aBBA, aGRD, aSAT, aPFS, aSON, aERN};
// Offsets of the names copied into the breakdown snapshots.
constexpr std::size_t kOffBezeichnung = 21, kOffMaschine = 66, kOffMaschine2 = 92, kOffBeize = 410,
                      kOffTransportMaschine = 938, kOffTransportSchlepper = 964;

// A damaged byte must not index past an array: owner kinds beyond the table go to the slot that is summed
// but never shown, and so do plant-protection groups.
int ownerSlot(int v) { return v < 0 || v > 4 ? 4 : v; }
int psmSlot(int v) { return v < 0 || v > 6 ? 6 : v; }
// Harvest types outside 0..2 count as part 2, which adds yield only: no amount, quality, transport
// or drying.
int harvestPart(int v) { return v < 0 || v > 2 ? 2 : v; }

// Tests one bit of the configured log level; this file logs under bit 4.
bool logs(int bit) { return (logConfig().LogLevel & bit) != 0; }

// A name counts as present when its length byte is non-zero.
bool hasName(const toArb& op, std::size_t offset) { return op.raw[offset] != 0; }

// For mass units, converts an amount into dt. Any other unit, or a unit without a positive factor,
// gives 1 and leaves the amount unchanged.
double dtFactor(int unit)
{
    const double f = unitFactor(unit);
    return isMassUnit(unit) && f > 0 ? f / unitFactor(eDt) : 1.0;
}

// The extra breakdown row a line can yield: seed dressing, harvest transport, harvest drying, or a
// soil sample billed at its price.
enum class Derived { None, Dressing, Transport, Drying, NMin };

// One queued breakdown entry: the list to append to, the line, and how to snapshot it. It is held
// until its cycle is added.
struct Pending {
    int list;
    const toArb* op;
    Derived kind;
};

} // namespace

// Equal units give 1. Units of the same group divide their factors: an amount unit of factor 1
// against a price unit of factor 100 gives 0.01.
double ConstM2PFaktor(const toArb& op)
{
    const int e = op.Einh();
    const int p = op.PEinh();
    if (e == p)
        return 1.0;
    if ((isMassUnit(e) && isMassUnit(p)) || (isVolumeUnit(e) && isVolumeUnit(p)))
        return unitFactor(p) > 0 ? unitFactor(e) / unitFactor(p) : 0.0;
    // Price units from 8 upward use the density itself as the factor.
    if (p >= 8)
        return op.Dichte();
    // Mixed groups: the density (0 counts as 1) divides for amount units outside 4..7 and
    // multiplies inside that range. With density 2 and equal factors, the result is 0.5 or 2.
    if (unitFactor(p) > 0) {
        const double d = op.Dichte() == 0.0 ? 1.0 : op.Dichte();
        if (e < 4 || e > 7)
            return (1.0 / d) * unitFactor(e) / unitFactor(p);
        return d * unitFactor(e) / unitFactor(p);
    }
    // A price unit without a positive factor gives 0, so the line's material costs nothing.
    return 0.0;
}

namespace {

// Factor of the dressing: its own amount unit to its price unit, density 1.
double dressingFactor(const toArb& op)
{
    const int e = op.BeizEinh(), p = op.BeizPEinh();
    if (e == p)
        return 1.0;
    const double fp = unitFactor(p);
    // 0 when the dressing's price unit has no positive factor.
    return fp > 0 ? unitFactor(e) / fp : 0.0;
}

// Copies the line's values as they are now and then overrides the ones the derived kind shows
// differently. Kosten and MKosten are then computed from the copied fields, so a row's totals come
// from the snapshot alone.
DBPosten snapshot(const toArb& op, Derived kind, double area, std::int32_t schlag)
{
    DBPosten s;
    s.Datum = op.Datum();
    s.Erntejahr = op.Erntejahr();
    s.SchlagNr = op.SchlagNr();
    s.Teil = op.Teil();
    s.SchlagIndex = schlag;
    s.Art = op.Art();
    s.Flaeche = area;
    s.Einh = op.Einh();
    s.PEinh = op.PEinh();
    s.Waehrung = op.Waehrung();
    s.Menge = op.Menge();
    s.Preis = op.Preis();
    s.Faktor = ConstM2PFaktor(op);
    s.Bezeichnung.Set(op, kOffBezeichnung);
    s.Maschine.Set(op, kOffMaschine);
    s.Maschine2.Set(op, kOffMaschine2);
    // Minutes are folded into hours: 2 h 30 min gives 2.5.
    s.Stunden = op.Stunden() + op.Minuten() / 60.0;
    s.MKostenHa = op.MKostenHa();
    s.MKostenStd = op.MKostenStd();
    s.SKostenStd = op.SKostenStd();
    s.MWaehrung = op.MWaehrung();
    s.SWaehrung = op.SWaehrung();
    switch (kind) {
    case Derived::None:
        break;
    case Derived::NMin:
        // A soil sample is billed as a whole.
        s.Kosten = s.Preis;
        // Returns before Kosten is recomputed, with MKosten left at 0.
        return s;
    case Derived::Dressing:
        s.Art = aPFS;
        s.Bezeichnung.Set(op, kOffBeize);
        s.Einh = op.BeizEinh();
        s.PEinh = op.BeizPEinh();
        s.Waehrung = op.BeizWaehrung();
        s.Preis = op.BeizPreis();
        // The dressing amount is given per price unit of seed.
        s.Menge = op.BeizMenge() * ConstM2PFaktor(op) * op.Menge();
        // With BeizMenge 2, seed factor 0.01 and seed Menge 150, the dressing amount above is 3;
        // this factor converts it to the dressing's price unit.
        s.Faktor = dressingFactor(op);
        break;
    case Derived::Drying:
        // A fixed label replaces the record's name; it is encoded and stored like a record name.
        s.Bezeichnung = DBName();
        {
            const QByteArray t = toCp1252(QStringLiteral("Aufbereitung/Trocknen"));
            s.Bezeichnung.Len = std::uint8_t(t.size());
            std::copy(t.begin(), t.end(), s.Bezeichnung.Zeichen.begin());
        }
        // Drying is priced per price unit with the harvest line's own amount and factor, as in D
        // in DBBerechnen.
        s.Preis = op.EKostenEinh();
        s.Waehrung = op.EWaehrung3();
        break;
    case Derived::Transport:
        // Transport takes the second time and the E-cost fields, matching TM and TT in
        // DBBerechnen.
        s.Maschine.Set(op, kOffTransportMaschine);
        s.Maschine2.Set(op, kOffTransportSchlepper);
        s.Stunden = op.Stunden2() + op.Minuten2() / 60.0;
        s.MKostenStd = op.EKostenStd1();
        s.MKostenHa = op.EKostenHa();
        s.SKostenStd = op.EKostenStd2();
        s.MWaehrung = op.EWaehrung1();
        s.SWaehrung = op.EWaehrung2();
        break;
    }
    // A main harvest priced per ha costs price x area. Everything else costs factor x amount x
    // price x area: 0.01 x 150 x 40 x 2 = 120.
    if (op.Art() == aERN && op.PEinh() == eHa && kind == Derived::None)
        s.Kosten = s.Preis * area;
    else
        s.Kosten = s.Faktor * s.Menge * s.Preis * area;
    // Machine and tractor costs each have their own currency and are converted separately; Kosten
    // stays in Waehrung.
    s.MKosten = ToStandard(s.MWaehrung, s.MKostenHa * area + s.MKostenStd * s.Stunden)
        + ToStandard(s.SWaehrung, s.SKostenStd * s.Stunden);
    return s;
}

} // namespace

void DBBerechnen(const TSchlag5& field, TDBRec& result, DBAufschluesselung* lists,
                 const std::optional<QString>& varietyFilter, const std::optional<QString>& cropFilter)
{
    if (logs(4))
        LogAblauf(QStringLiteral("[DB_Berechnen] ") + field.Name() + QLatin1Char('/') + QString::number(field.Teil())
                  + QStringLiteral("   ") + QString::number(field.Erntejahr()) + QLatin1Char(' ')
                  + cropFilter.value_or(QString()));
    const int std = programSettings().StandardWaehrung;
    result.Clear(std);
    const double fieldArea = field.Flaeche();

    TDBRec R;
    R.Clear(std);
    R.Frucht = field.AnbauFrucht();
    // Set by a main-plant harvest. The next line of a kind below 6, or the closing line, then
    // closes the cycle.
    bool ended = false;
    bool added = false;
    // The result takes the crop and variety of the last cycle added, not of the last cycle seen.
    QString addedFrucht, addedSorte;
    std::vector<Pending> pending;
    // The field's name is added to the lists at most once per call, on first use.
    std::int32_t schlag = -1;

    // A cycle that fails a filter is neither added nor cleared, so its costs carry into the next
    // cycle. Its pending entries also stay queued and are snapshotted with that cycle.
    const auto closeCycle = [&] {
        ended = false;
        if ((cropFilter && *cropFilter != R.Frucht.trimmed().toUpper())
            || (varietyFilter && *varietyFilter != R.Sorte.trimmed().toUpper()))
            return;
        // Copied before R is cleared below.
        const QString frucht = R.Frucht, sorte = R.Sorte;
        DBAddieren(result, R);
        added = true;
        addedFrucht = frucht;
        addedSorte = sorte;
        R.Clear(std);
        if (lists && !pending.empty()) {
            if (schlag < 0)
                schlag = lists->AddSchlag(field.Name());
            const toArb* lastOp = nullptr;
            Derived lastKind = Derived::None;
            std::uint32_t lastIndex = 0;
            // Consecutive entries for the same line and kind share one snapshot: a
            // plant-protection line filed under its product list and its group list is stored
            // once.
            for (const Pending& p : pending) {
                if (p.op != lastOp || p.kind != lastKind) {
                    lastIndex = lists->Add(snapshot(*p.op, p.kind, WorkedArea(*p.op, fieldArea), schlag));
                    lastOp = p.op;
                    lastKind = p.kind;
                }
                lists->Append(p.list, lastIndex);
            }
        }
        pending.clear();
    };

    const auto line = [&](const toArb& L) {
        const int art = L.Art();
        const bool nmin = L.NMin();
        const bool mainLine = L.Zeilentyp() == 0;
        // The closing marker line only closes the cycle and adds nothing itself.
        if ((art < 6 && ended) || (art == aGRD3))
            closeCycle();
        if (art == aGRD3)
            return;
        const double A = WorkedArea(L, fieldArea);
        const double t = L.Stunden() + L.Minuten() / 60.0;
        // W is factor x area x price in the standard currency. With F 0.01, A 2 and price 40, W is
        // 0.8, and Menge 150 gives material 120.
        double W = 0.0, M = 0.0, T = 0.0, F = 0.0;
        // Soil samples get no factor, material, machine or tractor costs; only their price counts,
        // once, below.
        if (!nmin) {
            F = ConstM2PFaktor(L);
            W = F * A * ToStandard(L.Waehrung(), L.Preis());
            M = ToStandard(L.MWaehrung(), L.MKostenHa() * A + L.MKostenStd() * t);
            T = ToStandard(L.SWaehrung(), L.SKostenStd() * t);
            // The machine breakdown shows what the machine sums count: main lines with a machine or costs.
            if (lists && mainLine
                && (hasName(L, kOffMaschine) || hasName(L, kOffMaschine2) || M != 0.0 || T != 0.0))
                pending.push_back({DBAufschluesselung::Maschinen, &L, Derived::None});
        }
        const double material = L.Menge() * W;
        switch (art) {
        case aBBA:
            // Tillage adds only its machine and tractor costs to its kind column.
            R.KostenNachArbeit[0] += M + T;
            break;
        case aGRD:
            // A soil sample with a price adds that price once, not per ha or per area.
            if (nmin) {
                if (L.Preis() > 0) {
                    const double p = ToStandard(L.Waehrung(), L.Preis());
                    R.Duengemittel += p;
                    R.KostenNachArbeit[1] += p;
                    if (lists)
                        pending.push_back({DBAufschluesselung::Duengemittel, &L, Derived::NMin});
                }
            } else {
                R.Duengemittel += material;
                R.KostenNachArbeit[1] += M + T + material;
                if (lists)
                    pending.push_back({DBAufschluesselung::Duengemittel, &L, Derived::None});
            }
            break;
        case aSAT: {
            R.Saatgut += material;
            // F 0.01 x Menge 150 = 1.5 price units per ha; processing and dressing scale with it
            // and with A.
            const double seedQty = F * L.Menge(); // in price units per ha
            const double proc = ToStandard(L.EWaehrung3(), L.EKostenEinh()) + ToStandard(L.AufbWaehrung(), L.Aufbereitung);
            const double procCost = proc * seedQty * A;
            R.Aufbereitung += procCost;
            double dressing = 0.0;
            if (L.BeizPreis() > 0) {
                // dressing factor x BeizMenge x seedQty x dressing price x A; with factor 1, 2 x
                // 1.5 x 10 x 2 = 60.
                dressing = dressingFactor(L) * L.BeizMenge() * seedQty * ToStandard(L.BeizWaehrung(), L.BeizPreis()) * A;
                R.Pflanzenschutz += dressing;
                if (lists)
                    pending.push_back({DBAufschluesselung::Pflanzenschutz, &L, Derived::Dressing});
            }
            R.SaatFlaeche += A;
            // The seed line names the cycle's crop and variety; a later seed line in the same
            // cycle overwrites them.
            R.Frucht = L.Bezeichnung();
            R.Sorte = L.SatSorte();
            if (lists)
                pending.push_back({DBAufschluesselung::Saatgut, &L, Derived::None});
            R.KostenNachArbeit[2] += M + T + material + procCost + dressing;
            break;
        }
        case aPFS: {
            const int g = psmSlot(L.PSMTyp());
            R.Pflanzenschutz += material;
            R.PSMGruppe[std::size_t(g)] += material;
            if (lists) {
                pending.push_back({DBAufschluesselung::Pflanzenschutz, &L, Derived::None});
                pending.push_back({DBAufschluesselung::Gruppe0 + g, &L, Derived::None});
            }
            R.KostenNachArbeit[4] += M + T + material;
            break;
        }
        case aSON:
            R.Sonstiges += material;
            if (lists)
                pending.push_back({DBAufschluesselung::Sonstiges, &L, Derived::None});
            R.KostenNachArbeit[5] += M + T + material;
            break;
        case aERN: {
            // A harvest line that is not a main line adds nothing and enters no list.
            if (!mainLine)
                break;
            const std::size_t p = std::size_t(harvestPart(L.ErnteTyp()));
            // Part 2 adds yield only. Parts 0 and 1 also add amount, quality, transport, drying
            // and harvested area.
            if (p == 2) {
                R.Ertrag[2] += L.PEinh() == eHa ? ToStandard(L.Waehrung(), L.Preis()) * A : material;
            } else {
                if (p == 0) {
                    // Part 0 ends the cycle. If no seed line named a crop, the harvest's name is
                    // used.
                    ended = true;
                    if (R.Frucht.trimmed().isEmpty())
                        R.Frucht = L.Bezeichnung();
                }
                if (L.PEinh() != eHa) {
                    // The first amount of a part fixes its unit: units from kg to t become dt, and
                    // others stay as they are.
                    if (R.Menge[p] == 0.0)
                        R.MengenEinheit[p] = std::uint8_t(L.Einh() >= eKg && L.Einh() <= eT ? int(eDt) : int(L.Einh()));
                    R.Ertrag[p] += material;
                    // Amounts are totals over the area: 30 per ha on 2 ha is 60, times the dt
                    // factor for mass units.
                    R.Menge[p] += R.MengenEinheit[p] == eDt ? L.Menge() * A * dtFactor(L.Einh()) : L.Menge() * A;
                } else {
                    R.Ertrag[p] += ToStandard(L.Waehrung(), L.Preis()) * A;
                }
                // Area-weighted sums; DBJeHektar divides them by the harvested area of the part.
                R.Qualitaet[p] += L.Qualitaet() * A;
                R.Feuchte[p] += L.Feuchte() * A;
                R.Schmutz[p] += L.Schmutz() * A;

                const double t2 = L.Stunden2() + L.Minuten2() / 60.0;
                const double TM = ToStandard(L.EWaehrung1(), t2 * L.EKostenStd1() + L.EKostenHa() * A);
                const double TT = ToStandard(L.EWaehrung2(), t2 * L.EKostenStd2());
                R.Maschinen += TM + TT;
                R.MaschinenNachArt[std::size_t(ownerSlot(L.TMEigentum()))] += TM;
                R.MaschinenNachArt[std::size_t(ownerSlot(L.TSEigentum()))] += TT;
                // Hours go to the tractor owner if the tractor has an hourly rate, else to the
                // machine owner if the machine has one, else nowhere.
                if (L.EKostenStd2() > 0)
                    R.StundenNachArt[std::size_t(ownerSlot(L.TSEigentum()))] += t2;
                else if (L.EKostenStd1() > 0)
                    R.StundenNachArt[std::size_t(ownerSlot(L.TMEigentum()))] += t2;
                if (lists && (hasName(L, kOffTransportMaschine) || TM != 0.0 || TT != 0.0))
                    pending.push_back({DBAufschluesselung::Maschinen, &L, Derived::Transport});

                // Drying and processing are priced per price unit of the harvest.
                const double D = ToStandard(L.EWaehrung3(), L.EKostenEinh()) * F * L.Menge() * A;
                R.Sonstiges += D;
                if (lists && D != 0.0)
                    pending.push_back({DBAufschluesselung::Sonstiges, &L, Derived::Drying});
                R.ErnteFlaeche[p] += A;
                R.KostenNachArbeit[6] += M + T + TM + TT + D;
            }
            if (lists)
                pending.push_back({DBAufschluesselung::Ernte, &L, Derived::None});
            break;
        }
        default:
            break;
        }
        // Main lines that are not soil samples add their machine and tractor costs by owner. Hours
        // go to the tractor owner if it has an hourly rate, else to the machine owner when M is
        // positive.
        if (!nmin && mainLine) {
            R.Maschinen += M + T;
            R.MaschinenNachArt[std::size_t(ownerSlot(L.MBesitzer()))] += M;
            R.MaschinenNachArt[std::size_t(ownerSlot(L.SBesitzer()))] += T;
            if (L.SKostenStd() > 0)
                R.StundenNachArt[std::size_t(ownerSlot(L.SBesitzer()))] += t;
            else if (M > 0)
                R.StundenNachArt[std::size_t(ownerSlot(L.MBesitzer()))] += t;
        }
    };

    try {
        // Lines of each kind in kKinds order; only occupied lines that are neither headings nor
        // notes are read.
        for (int kind : kKinds)
            for (const auto& op : field.Arbeiten)
                if (op->Art() == kind && op->Belegt() && !op->Kopfzeile() && !op->Notiz())
                    line(*op);
        // The end of the field closes the last cycle, with or without a filter: a crop that is not yet
        // harvested still carries its costs.
        toArb closing(aGRD3, false, field.Teil(), field.SchlagNr(), field.Erntejahr());
        line(closing);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        showUserMessage(MessageKind::Error,
                        field.Name() + QLatin1Char(' ') + QString::number(field.Erntejahr()) + QStringLiteral("  ") + text);
        LogError(QStringLiteral("DB Berechnung ") + field.Name() + QLatin1Char('/') + QString::number(field.Teil())
                 + QStringLiteral("   Jahr: ") + QString::number(field.Erntejahr()) + QStringLiteral(" : ") + text);
    }
    // The result's area is the whole field area, whichever cycles were added or filtered out.
    result.Flaeche = fieldArea;
    result.Frucht = added ? addedFrucht : QString();
    result.Sorte = added ? addedSorte : QString();
    if (logs(4))
        LogAblauf(QStringLiteral("DB berechnen Ende"));
}

void DBAddieren(TDBRec& target, const TDBRec& addend)
{
    if (logs(4))
        LogAblauf(QStringLiteral("DB addieren"));
    target.Maschinen += addend.Maschinen;
    target.Duengemittel += addend.Duengemittel;
    target.Saatgut += addend.Saatgut;
    target.Pflanzenschutz += addend.Pflanzenschutz;
    target.Sonstiges += addend.Sonstiges;
    target.Aufbereitung += addend.Aufbereitung;
    for (std::size_t i = 0; i < 7; ++i) {
        target.PSMGruppe[i] += addend.PSMGruppe[i];
        target.KostenNachArbeit[i] += addend.KostenNachArbeit[i];
    }
    for (std::size_t i = 0; i < 5; ++i) {
        target.MaschinenNachArt[i] += addend.MaschinenNachArt[i];
        target.StundenNachArt[i] += addend.StundenNachArt[i];
    }
    target.Flaeche += addend.Flaeche;
    for (std::size_t p = 0; p < 3; ++p) {
        target.Ertrag[p] += addend.Ertrag[p];
        // The target takes the addend's unit while its own amount is zero, even if the addend's
        // amount is zero too.
        if (target.Menge[p] == 0.0)
            target.MengenEinheit[p] = addend.MengenEinheit[p];
        // Quality, moisture and dirt are added only where the addend has an amount. 50 in a unit
        // of factor 1 added to a target of factor 100 adds 0.5.
        if (addend.Menge[p] > 0) {
            const double ft = unitFactor(target.MengenEinheit[p]);
            const double fa = unitFactor(addend.MengenEinheit[p]);
            // Units of different groups (or outside the table) cannot be converted: the amount is kept as is.
            const bool convertible = ft > 0 && fa > 0
                && ((isMassUnit(target.MengenEinheit[p]) && isMassUnit(addend.MengenEinheit[p]))
                    || (isVolumeUnit(target.MengenEinheit[p]) && isVolumeUnit(addend.MengenEinheit[p])));
            target.Menge[p] += convertible ? addend.Menge[p] * fa / ft : addend.Menge[p];
            target.Qualitaet[p] += addend.Qualitaet[p];
            target.Feuchte[p] += addend.Feuchte[p];
            target.Schmutz[p] += addend.Schmutz[p];
        }
        // Harvested area is added even without an amount.
        target.ErnteFlaeche[p] += addend.ErnteFlaeche[p];
    }
    // The target takes the addend's currency.
    target.Waehrung = addend.Waehrung;
}

// Divides money sums and hours by the field area, so 120 over 2 ha gives 60. Harvest amounts and
// qualities are divided by each part's harvested area and become per-ha averages.
void DBJeHektar(TDBRec& r)
{
    // A negative area still divides.
    if (!(r.Flaeche > 0.0) && !(r.Flaeche < 0.0))
        return; // 0 or NaN
    const double a = r.Flaeche;
    r.Maschinen /= a;
    r.Duengemittel /= a;
    r.Saatgut /= a;
    r.Pflanzenschutz /= a;
    r.Sonstiges /= a;
    for (double& v : r.PSMGruppe)
        v /= a;
    for (double& v : r.MaschinenNachArt)
        v /= a;
    for (double& v : r.StundenNachArt)
        v /= a;
    for (double& v : r.Ertrag)
        v /= a;
    for (std::size_t p = 0; p < 3; ++p) {
        const double e = r.ErnteFlaeche[p];
        // A part with no harvested area keeps its sums.
        if (e > 0) {
            r.Menge[p] /= e;
            r.Qualitaet[p] /= e;
            r.Feuchte[p] /= e;
            r.Schmutz[p] /= e;
        }
    }
}

// True when each of the checked sums, including every array entry, is finite.
bool DBFinite(const TDBRec& r)
{
    const auto ok = [](double v) { return std::isfinite(v); };
    bool all = ok(r.Maschinen) && ok(r.Duengemittel) && ok(r.Saatgut) && ok(r.Pflanzenschutz) && ok(r.Sonstiges)
        && ok(r.Aufbereitung) && ok(r.Flaeche) && ok(r.SaatFlaeche);
    for (double v : r.PSMGruppe)
        all = all && ok(v);
    for (double v : r.MaschinenNachArt)
        all = all && ok(v);
    for (double v : r.StundenNachArt)
        all = all && ok(v);
    for (double v : r.KostenNachArbeit)
        all = all && ok(v);
    for (std::size_t p = 0; p < 3; ++p)
        all = all && ok(r.Ertrag[p]) && ok(r.Menge[p]) && ok(r.Qualitaet[p]) && ok(r.Schmutz[p]) && ok(r.Feuchte[p])
            && ok(r.ErnteFlaeche[p]);
    return all;
}

} // namespace kw
