/*
 * Collects operations of chosen years or a date range, groups them by product (fertiliser, plant
 * protection, seed, other) or by machine, and lets prices, totals, single amounts and nutrient
 * contents be set per group. BuildList fills list_ and calls buildProducts or buildMachines; the
 * setters change only the groups. work turns the group edits into changed copies of the operations
 * plus a plan of field differences and refusals; Preview shows that plan, and ApplyAndSave writes
 * the copies into the operations, saves every touched year at once and rebuilds the list. The
 * change counter read at build time stops a save once the store has changed.
 */
#include "core/management/price_supplement.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace kw {

namespace {

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Hours and minutes as decimal hours: 2 h 45 min gives 2.75.
double hoursOf(int h, int m) { return double(h) + double(m) / 60.0; }

// Refusal text when a total changed but some operation of the group has no amount.
const QString kOhneMenge = QStringLiteral("Einzelne Mengen sind nicht eingegeben worden.");

} // namespace

// An enum value outside the listed kinds gives an empty caption.
QString PreisnachtragCaption(PreisnachtragArt art)
{
    switch (art) {
    case PreisnachtragArt::Duenger: return QStringLiteral("Preisnachtrag  Düngemittel");
    case PreisnachtragArt::Pflanzenschutz: return QStringLiteral("Preisnachtrag Pflanzenschutzmittel");
    case PreisnachtragArt::Saatgut: return QStringLiteral("Preisnachtrag Saatgut");
    case PreisnachtragArt::Sonstiges: return QStringLiteral("Preisnachtrag Sonstiges");
    case PreisnachtragArt::Maschinen: return QStringLiteral("Preisnachtrag Maschinen");
    }
    return QString();
}

// Keys match exactly and case-sensitively; on no match art is left untouched and false is
// returned.
bool PreisnachtragArtFromKey(const QString& key, PreisnachtragArt* art)
{
    static const std::pair<const char*, PreisnachtragArt> keys[] = {{"duenger", PreisnachtragArt::Duenger},
        {"psm", PreisnachtragArt::Pflanzenschutz}, {"saatgut", PreisnachtragArt::Saatgut},
        {"sonstiges", PreisnachtragArt::Sonstiges}, {"maschinen", PreisnachtragArt::Maschinen}};
    for (const auto& [k, a] : keys)
        if (key == QLatin1String(k)) {
            *art = a;
            return true;
        }
    return false;
}

// A fertiliser, seed, plant protection or harvest operation is also taken by the machine
// supplement, so one operation can be repriced for product and machine costs.
bool PreisnachtragTakesArt(PreisnachtragArt art, int opArt)
{
    switch (art) {
    case PreisnachtragArt::Duenger: return opArt == aGRD || opArt == aGRD3;
    case PreisnachtragArt::Pflanzenschutz: return opArt == aPFS;
    case PreisnachtragArt::Saatgut: return opArt == aSAT;
    case PreisnachtragArt::Sonstiges: return opArt == aSON;
    case PreisnachtragArt::Maschinen: return opArt == aBBA || opArt == aGRD || opArt == aSAT || opArt == aGRD3 || opArt == aPFS || opArt == aERN;
    }
    return false;
}

QString MaschinenEinsatzText(MaschinenEinsatz use)
{
    switch (use) {
    case MaschinenEinsatz::Maschine: return QStringLiteral("Maschine");
    case MaschinenEinsatz::Schlepper: return QStringLiteral("Schlepper");
    case MaschinenEinsatz::TransportMaschine: return QStringLiteral("Transportmaschine");
    case MaschinenEinsatz::TransportSchlepper: return QStringLiteral("Transportschlepper");
    }
    return QString();
}

TPreisnachtragModel::TPreisnachtragModel(tGesamt_Schlagdaten& store, PreisnachtragArt art) : store_(store), art_(art)
{
    LogCall(QStringLiteral("[Preisnachtrag] create"));
    LogCall(QStringLiteral("[Geldnachtrag] Start"));
}

TPreisnachtragModel::~TPreisnachtragModel() { LogCall(QStringLiteral("[Preisnachtrag] Ende")); }

// Given years, their whole operation lists are taken and the dates ignored; an empty list selects
// by date instead. The list is built at once.
void TPreisnachtragModel::SetData(const QList<int>& years, double fromDate, double toDate)
{
    years_ = years;
    from_ = fromDate;
    to_ = toDate;
    BuildList();
}

QString TPreisnachtragModel::StoreChangedText()
{
    return QStringLiteral("Die Schlagdaten wurden inzwischen geändert. Bitte das Fenster neu öffnen.");
}

bool TPreisnachtragModel::StoreChanged() const { return store_.ChangeCount() != builtAt_; }

// Discards groups, messages and the modified flag, so all pending edits are lost.
void TPreisnachtragModel::BuildList()
{
    LogAblauf(QStringLiteral("[Preisnachtrag] Liste aufstellen"));
    list_.clear();
    groups_.clear();
    messages_.clear();
    modified_ = false;
    try {
        if (!years_.isEmpty()) {
            for (int y : years_)
                if (TOSchlaege* year = store_.GetYear(y)) {
                    const auto& ops = year->AllOperations();
                    list_.insert(list_.end(), ops.begin(), ops.end());
                }
        } else {
            // Whole days: with from 100.6 and to 102.3, dates from 100.0 up to below 103.0 are
            // taken.
            for (toArb* op : store_.AllOperations())
                if (op->Datum() >= std::floor(from_) && op->Datum() < std::floor(to_) + 1.0)
                    list_.push_back(op);
        }
        // Notes and Nmin entries are dropped from every supplement.
        std::erase_if(list_, [](const toArb* op) { return op->Notiz() || op->NMin(); });
        if (list_.empty())
            messages_ << QStringLiteral("Im angegebenen Zeitraum wurden keine Einträge gefunden");
    } catch (const std::exception& e) {
        // A failure while collecting is only logged; the groups are built from whatever list_
        // holds.
        LogError(QStringLiteral("[Preisnachtrag] Liste aufstellen ") + errorText(e));
    }
    if (art_ == PreisnachtragArt::Maschinen)
        buildMachines();
    else
        buildProducts();
    // Read after building, so the groups match this state of the store.
    builtAt_ = store_.ChangeCount();
}

// Groups the operations of this kind by name, for seed also by variety and certification. The
// first operation fixes the group's unit and price unit, and every later one is converted into
// them before its amount and price are added; PreisVon and PreisBis give the range of prices seen,
// in the standard currency.
void TPreisnachtragModel::buildProducts()
{
    LogAblauf(QStringLiteral("[Preisnachtrag] Düngemittel Liste aufstellen"));
    const bool seed = art_ == PreisnachtragArt::Saatgut;
    try {
        for (toArb* o : list_) {
            if (!PreisnachtragTakesArt(art_, o->Art()))
                continue;
            const QString name = o->Bezeichnung();
            tDatenSum* g = nullptr;
            for (const auto& c : groups_)
                if (c->Name == name && (!seed || (c->Sorte == o->SatSorte() && c->Zertifiziert == o->Zertifiziert()))) {
                    g = c.get();
                    break;
                }
            if (!g) {
                auto n = std::make_unique<tDatenSum>();
                n->Name = name;
                if (seed) {
                    n->Sorte = o->SatSorte();
                    n->Zertifiziert = o->Zertifiziert();
                }
                n->Einh = o->Einh();
                n->PEinh = o->PEinh();
                n->Flaeche = o->TFGroesse();
                // The first operation's amount needs no conversion: 150 kg/ha on 4 ha gives a
                // total of 600.
                n->Menge = n->MengeAlt = n->Flaeche * o->Menge();
                n->MinMenge = n->MaxMenge = o->Menge();
                // A price of 0 or less is not taken as the group's first price.
                if (o->Preis() > 0)
                    n->PreisVon = n->PreisBis = ToStandard(o->Waehrung(), o->Preis());
                // All prices are converted to the standard currency, so the group carries that
                // currency.
                n->Waehrung = programSettings().StandardWaehrung;
                for (int i = 0; i < 13; ++i)
                    n->Naehrstoffe[std::size_t(i)] = o->Naehrstoffe(i);
                n->Arbeiten.push_back(o);
                groups_.push_back(std::move(n));
                continue;
            }
            // Per-ha amount in the group's unit; MinMenge and MaxMenge compare operations in this
            // unit.
            const double m = o->Menge() * MengePreisFaktor(o->Einh(), g->Einh, o->Dichte());
            g->MinMenge = std::min(g->MinMenge, m);
            g->MaxMenge = std::max(g->MaxMenge, m);
            const double t = m * o->TFGroesse();
            g->Menge += t;
            g->MengeAlt += t;
            g->Flaeche += o->TFGroesse();
            // The price per unit of the group's price unit: a price per t is ten times the price per dt.
            const double p = ToStandard(o->Waehrung(), o->Preis()) * MengePreisFaktor(g->PEinh, o->PEinh(), o->Dichte());
            g->PreisVon = std::min(g->PreisVon, p);
            g->PreisBis = std::max(g->PreisBis, p);
            g->Arbeiten.push_back(o);
            // A nutrient stays only when every fertiliser operation of the group has the same
            // value; any disagreement sets it to 0, which work doesn't write.
            if (art_ == PreisnachtragArt::Duenger)
                for (int i = 0; i < 13; ++i)
                    if (g->Naehrstoffe[std::size_t(i)] != o->Naehrstoffe(i))
                        g->Naehrstoffe[std::size_t(i)] = 0;
        }
        // Recomputes Menge and Flaeche from the operations; MengeAlt keeps the total summed above.
        RecalcRows();
        if (groups_.empty())
            messages_ << QStringLiteral("Im angegebenen Zeitraum sind keine Maßnahmen vorhanden.");
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Preisnachtrag] Düngemittel ") + errorText(e));
    }
}

// Each operation gives up to four uses: machine and tractor, and for harvests also transport
// machine and transport tractor. A machine use with a positive per-ha cost is charged per ha with
// the worked area as amount; all other uses are charged per hour with decimal hours as amount.
void TPreisnachtragModel::buildMachines()
{
    LogAblauf(QStringLiteral("[Preisnachtrag] Maschinen Liste aufstellen"));
    try {
        for (toArb* o : list_) {
            if (!PreisnachtragTakesArt(art_, o->Art()))
                continue;
            struct Use {
                MaschinenEinsatz kind;
                QString name;
                bool tractor;
                bool proHa;
                double amount;
                double price;
            };
            std::vector<Use> uses;
            const bool maHa = o->MKostenHa() > 0;
            // Per-ha charging wins whenever a per-ha cost is set, even if an hourly cost exists
            // too.
            uses.push_back({MaschinenEinsatz::Maschine, o->Maschine(), false, maHa, maHa ? o->TFGroesse() : hoursOf(o->Stunden(), o->Minuten()),
                            ToStandard(o->MWaehrung(), maHa ? o->MKostenHa() : o->MKostenStd())});
            uses.push_back({MaschinenEinsatz::Schlepper, o->Maschine2(), true, false, hoursOf(o->Stunden(), o->Minuten()),
                            ToStandard(o->SWaehrung(), o->SKostenStd())});
            if (o->Art() == aERN) {
                const bool tHa = o->EKostenHa() > 0;
                uses.push_back({MaschinenEinsatz::TransportMaschine, o->TransportMaschine(), false, tHa,
                                tHa ? o->TFGroesse() : hoursOf(o->Stunden2(), o->Minuten2()),
                                ToStandard(o->EWaehrung1(), tHa ? o->EKostenHa() : o->EKostenStd1())});
                uses.push_back({MaschinenEinsatz::TransportSchlepper, o->TransportSchlepper(), true, false,
                                hoursOf(o->Stunden2(), o->Minuten2()), ToStandard(o->EWaehrung2(), o->EKostenStd2())});
            }
            for (const Use& u : uses) {
                const QString name = u.name.trimmed();
                // Uses without a name are skipped.
                if (name.isEmpty())
                    continue;
                // A machine charged per ha and the same machine charged per hour are two prices: two groups.
                tDatenSum* g = nullptr;
                // Transport machines share the flag of direct machines, so a machine used both
                // ways and charged the same way lands in one group; a tractor name never joins a
                // machine group.
                for (const auto& c : groups_)
                    if (c->Name.trimmed() == name && c->Schlepper == u.tractor && c->ProHa == u.proHa) {
                        g = c.get();
                        break;
                    }
                if (!g) {
                    if (u.kind == MaschinenEinsatz::Maschine)
                        LogDetail(QStringLiteral("[Preisnachtrag] Neue Maschine ") + name
                                  + QString::asprintf(" %5.2f /ha %5.2f /h", o->MKostenHa(), hoursOf(o->Stunden(), o->Minuten())));
                    auto n = std::make_unique<tDatenSum>();
                    n->Name = name.left(25);
                    n->ProHa = u.proHa;
                    n->Schlepper = u.tractor;
                    n->Menge = n->MengeAlt = u.amount;
                    // NeuerPreis starts at the first use's price.
                    n->PreisVon = n->PreisBis = n->NeuerPreis = u.price;
                    n->Waehrung = programSettings().StandardWaehrung;
                    n->Einh = u.proHa ? eHa : eH;
                    n->PEinh = n->Einh;
                    // Flaeche counts only per-ha uses; hourly groups keep 0.
                    n->Flaeche = u.proHa ? u.amount : 0;
                    n->Arbeiten.push_back(o);
                    // Uses record which cost field of which operation work writes back.
                    n->Uses.push_back({o, u.kind, u.amount, u.price});
                    groups_.push_back(std::move(n));
                    continue;
                }
                g->Menge += u.amount;
                g->MengeAlt += u.amount;
                if (u.proHa)
                    g->Flaeche += u.amount;
                g->PreisVon = std::min(g->PreisVon, u.price);
                g->PreisBis = std::max(g->PreisBis, u.price);
                // An operation is listed once even when two of its uses join this group, e.g. a
                // harvest whose machine and transport machine are the same and both charged per
                // hour.
                if (g->Arbeiten.empty() || g->Arbeiten.back() != o)
                    g->Arbeiten.push_back(o);
                g->Uses.push_back({o, u.kind, u.amount, u.price});
                // Once a use with another price joins, NeuerPreis drops to 0, so it shows a price
                // only when all uses agree.
                if (u.price != g->NeuerPreis)
                    g->NeuerPreis = 0;
            }
        }
        if (groups_.empty())
            messages_ << QStringLiteral("Im angegebenen Zeitraum sind keine Maschinenen vverbucht.");
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Preisnachtrag] Maschinen ") + errorText(e));
    }
}

// Rebuilds each product group's total and area from its operations, with staged per-ha amounts
// where set: in equal units, 100 kg/ha on 2 ha plus a staged 150 on 1 ha gives Menge 350 and
// Flaeche 3. Machine groups keep their totals from buildMachines.
void TPreisnachtragModel::RecalcRows()
{
    if (art_ == PreisnachtragArt::Maschinen)
        return;
    for (const auto& g : groups_) {
        double menge = 0, flaeche = 0;
        for (const toArb* op : g->Arbeiten) {
            const auto staged = g->Einzelmengen.find(op);
            const double perHa = staged != g->Einzelmengen.end() ? staged->second : op->Menge();
            menge += perHa * MengePreisFaktor(op->Einh(), g->Einh, op->Dichte()) * op->TFGroesse();
            flaeche += op->TFGroesse();
        }
        g->Menge = menge;
        g->Flaeche = flaeche;
    }
}

// The price counts as edited only when it differs after RoundTo to three places or the currency
// changes; machine groups take it too.
void TPreisnachtragModel::SetNeuerPreis(int group, double price, int currency)
{
    tDatenSum* g = Group(group);
    if (!g)
        return;
    if (RoundTo(price, 3) == RoundTo(g->NeuerPreis, 3) && currency == g->Waehrung)
        return;
    g->NeuerPreis = price;
    g->Waehrung = currency;
    g->PreisGeaendert = true;
    modified_ = true;
}

// Only the total is stored; work spreads it over the operations against MengeAlt.
void TPreisnachtragModel::SetMenge(int group, double menge)
{
    tDatenSum* g = Group(group);
    if (!g || art_ == PreisnachtragArt::Maschinen)
        return;
    g->Menge = menge;
    g->MengeGeaendert = true;
    modified_ = true;
}

// Only for fertiliser groups; in work, values of 0 or less keep each operation's own content.
void TPreisnachtragModel::SetNaehrstoffe(int group, const std::array<double, 13>& values)
{
    tDatenSum* g = Group(group);
    if (!g || art_ != PreisnachtragArt::Duenger)
        return;
    g->Naehrstoffe = values;
    g->InhaltGeaendert = true;
    modified_ = true;
}

// Amounts for operations outside the group are ignored; staged amounts are per ha in each
// operation's own unit, as work writes them straight into Menge.
void TPreisnachtragModel::SetEinzelmengen(int group, const std::map<const toArb*, double>& amounts)
{
    tDatenSum* g = Group(group);
    if (!g || art_ == PreisnachtragArt::Maschinen)
        return;
    for (const auto& [op, amount] : amounts)
        if (std::find(g->Arbeiten.begin(), g->Arbeiten.end(), op) != g->Arbeiten.end())
            g->Einzelmengen[op] = amount;
    RecalcRows();
    // The staged amounts are the new basis: a total typed afterwards scales them, not the old amounts.
    g->MengeAlt = g->Menge;
    g->MengeGeaendert = false;
    // Min and max are recomputed in the group's unit over staged and unstaged operations; work
    // needs MinMenge above 0 to scale a total.
    double mn = 0, mx = 0;
    bool first = true;
    for (const toArb* op : g->Arbeiten) {
        const auto s = g->Einzelmengen.find(op);
        const double m = (s != g->Einzelmengen.end() ? s->second : op->Menge()) * MengePreisFaktor(op->Einh(), g->Einh, op->Dichte());
        mn = first ? m : std::min(mn, m);
        mx = first ? m : std::max(mx, m);
        first = false;
    }
    g->MinMenge = mn;
    g->MaxMenge = mx;
    modified_ = true;
}

// For machines the amount comes from the operation's own machine costs whatever the group; for
// products it is the staged or stored per-ha amount, in the operation's unit.
double TPreisnachtragModel::WorkingAmount(int group, const toArb* op) const
{
    const tDatenSum* g = Group(group);
    if (!g || !op)
        return 0;
    if (art_ == PreisnachtragArt::Maschinen)
        return op->MKostenHa() > 0 ? op->TFGroesse() : hoursOf(op->Stunden(), op->Minuten());
    const auto s = g->Einzelmengen.find(op);
    return s != g->Einzelmengen.end() ? s->second : op->Menge();
}

QString TPreisnachtragModel::Schlagname(const toArb* op) const { return op ? store_.GetSchlagname(op->SchlagNr(), op->Erntejahr()) : QString(); }

// Builds, without touching any operation, a map from each operation to an edited copy, and fills
// plan with every differing value and every refusal. copyOf makes a copy on first use, so edits
// from several groups on one operation add up in a single copy.
std::map<toArb*, toArb> TPreisnachtragModel::work(SupplementPlan& plan) const
{
    std::map<toArb*, toArb> w;
    auto copyOf = [&w](toArb* op) -> toArb& {
        auto it = w.find(op);
        if (it == w.end())
            it = w.emplace(op, *op).first;
        return it->second;
    };
    auto refuse = [&](const tDatenSum& g, const QString& why, const toArb* op) {
        SupplementRefusal r;
        r.Gruppe = g.Name;
        r.Grund = why;
        if (op) {
            r.Jahr = op->Erntejahr();
            r.Schlag = store_.GetSchlagname(op->SchlagNr(), op->Erntejahr());
            r.Datum = op->Datum();
        }
        plan.Abgelehnt.push_back(r);
    };
    for (const auto& gp : groups_) {
        const tDatenSum& g = *gp;
        // Machine groups write only a changed price: each recorded use sets the cost field and
        // currency of its kind, per ha or per hour as the group is charged.
        if (art_ == PreisnachtragArt::Maschinen) {
            if (!g.PreisGeaendert)
                continue;
            for (const MachineUse& u : g.Uses) {
                toArb& c = copyOf(u.op);
                switch (u.use) {
                case MaschinenEinsatz::Schlepper:
                    c.setSKostenStd(g.NeuerPreis);
                    c.setSWaehrung(std::uint8_t(g.Waehrung));
                    break;
                case MaschinenEinsatz::TransportSchlepper:
                    c.setEKostenStd2(g.NeuerPreis);
                    c.setEWaehrung2(std::uint8_t(g.Waehrung));
                    break;
                case MaschinenEinsatz::Maschine:
                    g.ProHa ? c.setMKostenHa(g.NeuerPreis) : c.setMKostenStd(g.NeuerPreis);
                    c.setMWaehrung(std::uint8_t(g.Waehrung));
                    break;
                case MaschinenEinsatz::TransportMaschine:
                    g.ProHa ? c.setEKostenHa(g.NeuerPreis) : c.setEKostenStd1(g.NeuerPreis);
                    c.setEWaehrung1(std::uint8_t(g.Waehrung));
                    break;
                }
            }
            continue;
        }
        // Amounts: staged single amounts first, then a changed total scales them.
        for (const auto& [op, amount] : g.Einzelmengen)
            copyOf(const_cast<toArb*>(op)).setMenge(amount);
        if (g.MengeGeaendert) {
            // With an old total every amount scales by the ratio: old 400 and new 500 give 1.25,
            // so 80 kg/ha becomes 100. A group where some operation had no amount (MinMenge 0 or
            // less) is refused.
            if (g.MengeAlt > 0) {
                if (g.MinMenge > 0) {
                    const double f = g.Menge / g.MengeAlt;
                    for (toArb* op : g.Arbeiten) {
                        toArb& c = copyOf(op);
                        c.setMenge(c.Menge() * f);
                    }
                } else {
                    refuse(g, kOhneMenge, nullptr);
                }
            } else if (g.Menge > 0 && g.Flaeche > 0) {
                // Without an old total the new one is spread evenly per ha and converted into each
                // operation's unit: 300 over 6 ha gives 50 per ha in the group's unit.
                const double perHa = g.Menge / g.Flaeche;
                for (toArb* op : g.Arbeiten) {
                    const double f = MengePreisFaktor(g.Einh, op->Einh(), op->Dichte());
                    if (f <= 0) {
                        refuse(g, QStringLiteral("Die Mengeneinheit %1 lässt sich nicht in %2 umrechnen.")
                                      .arg(unitShortName(g.Einh), unitShortName(op->Einh())), op);
                        continue;
                    }
                    copyOf(op).setMenge(perHa * f);
                }
            } else if (g.Menge > 0) {
                // A positive total with no worked area can't be spread; a total of 0 without an
                // old total changes nothing.
                refuse(g, QStringLiteral("Die Maßnahmen haben keine bearbeitete Fläche."), nullptr);
            }
        }
        // The new price is per the group's price unit; each operation gets it in its own price
        // unit and the group's currency.
        if (g.PreisGeaendert) {
            for (toArb* op : g.Arbeiten) {
                const double f = MengePreisFaktor(op->PEinh(), g.PEinh, op->Dichte());
                if (f <= 0) {
                    refuse(g, QStringLiteral("Die Preiseinheit %1 lässt sich nicht in %2 umrechnen.")
                                  .arg(unitShortName(g.PEinh), unitShortName(op->PEinh())), op);
                    continue;
                }
                toArb& c = copyOf(op);
                c.setPreis(g.NeuerPreis * f);
                c.setWaehrung(std::uint8_t(g.Waehrung));
            }
        }
        // Only positive nutrient values are written; the others keep the operation's content.
        if (g.InhaltGeaendert && art_ == PreisnachtragArt::Duenger)
            for (toArb* op : g.Arbeiten) {
                toArb& c = copyOf(op);
                for (int i = 0; i < 13; ++i)
                    if (g.Naehrstoffe[std::size_t(i)] > 0)
                        c.setNaehrstoffe(i, g.Naehrstoffe[std::size_t(i)]);
            }
    }
    // Every value that differs, field by field, in the order of the working list.
    for (toArb* op : list_) {
        const auto it = w.find(op);
        if (it == w.end())
            continue;
        const toArb& c = it->second;
        // String fields are skipped; each element of an array field is compared on its own bytes.
        for (const FieldDesc& d : toArb::fields()) {
            if (d.type == FieldType::String)
                continue;
            for (int k = 0; k < d.count; ++k) {
                const std::size_t width = d.type == FieldType::F64 || d.type == FieldType::Date ? 8 : d.type == FieldType::U8 || d.type == FieldType::Bool ? 1
                    : d.type == FieldType::I32                                                  ? 4
                                                                                                : 2;
                // Element k lies k widths past the field's offset, so element 2 of an F64 array
                // starts at offset+16.
                const std::size_t off = d.offset + std::size_t(k) * width;
                if (std::memcmp(op->raw.data() + off, c.raw.data() + off, width) == 0)
                    continue;
                // Values are reported as doubles whatever their stored type.
                auto val = [&](const toArb& r) -> double {
                    switch (d.type) {
                    case FieldType::F64:
                    case FieldType::Date: return getF64(r.bytes(), off);
                    case FieldType::U8:
                    case FieldType::Bool: return getU8(r.bytes(), off);
                    case FieldType::I16: return getI16(r.bytes(), off);
                    case FieldType::U16: return getU16(r.bytes(), off);
                    case FieldType::I32: return getI32(r.bytes(), off);
                    default: return 0;
                    }
                };
                SupplementChange ch;
                ch.Jahr = op->Erntejahr();
                ch.Schlag = store_.GetSchlagname(op->SchlagNr(), op->Erntejahr());
                ch.Teil = op->Teil();
                ch.Datum = op->Datum();
                ch.Gruppe = op->Bezeichnung();
                // Array fields are named with their element index, as in Name[2].
                ch.Feld = d.count > 1 ? QStringLiteral("%1[%2]").arg(QLatin1String(d.name)).arg(k) : QLatin1String(d.name);
                ch.Alt = val(*op);
                ch.Neu = val(c);
                ch.op = op;
                plan.Aenderungen.push_back(ch);
            }
        }
    }
    // Copies that change nothing are no change.
    for (auto it = w.begin(); it != w.end();)
        it = it->first->raw == it->second.raw ? w.erase(it) : std::next(it);
    return w;
}

// Runs the same computation as ApplyAndSave, so the plan shown is what a save writes while groups
// and store stay unchanged; the copies are discarded.
SupplementPlan TPreisnachtragModel::Preview() const
{
    SupplementPlan plan;
    work(plan);
    return plan;
}

// On a changed store an empty plan is returned without computing anything; the plan is also handed
// out when a field card is open or the save fails.
TPreisnachtragModel::SaveResult TPreisnachtragModel::ApplyAndSave(const std::function<bool(int, int, int)>& isFieldOpen, SupplementPlan* planOut)
{
    SupplementPlan plan;
    if (StoreChanged()) {
        LogError(QStringLiteral("[Preisnachtrag] ") + StoreChangedText());
        if (planOut)
            *planOut = plan;
        return SaveResult::StoreChanged;
    }
    std::map<toArb*, toArb> w = work(plan);
    if (planOut)
        *planOut = plan;
    // Also reached when every edit left the values as stored; modified_ is cleared then, though
    // the group edits stay.
    if (w.empty()) {
        modified_ = false;
        return SaveResult::NothingToDo;
    }
    std::vector<int> years;
    // Every touched operation's field card is checked before any write, and each year is collected
    // once so it is saved once, in ascending order.
    for (const auto& [op, copy] : w) {
        if (isFieldOpen && isFieldOpen(op->Erntejahr(), op->SchlagNr(), op->Teil()))
            return SaveResult::FieldCardOpen;
        if (std::find(years.begin(), years.end(), int(op->Erntejahr())) == years.end())
            years.push_back(op->Erntejahr());
    }
    std::sort(years.begin(), years.end());
    std::vector<std::pair<toArb*, decltype(toArb::raw)>> old;
    old.reserve(w.size());
    // Whole raw records are swapped in; the old ones are kept to restore every operation if the
    // save fails.
    for (auto& [op, copy] : w) {
        old.emplace_back(op, op->raw);
        op->raw = copy.raw;
    }
    // One SaveYears call for every touched year; on failure all operations get their old bytes
    // back.
    if (!store_.SaveYears(years)) {
        for (auto& [op, raw] : old)
            op->raw = raw;
        return SaveResult::Failed;
    }
    LogAblauf(QStringLiteral("[Preisnachtrag] %1 Werte in %2 Arbeiten geschrieben").arg(plan.Aenderungen.size()).arg(w.size()));
    // Rebuilding reads the saved values, clears every edit and modified_, and takes a new change
    // count.
    BuildList();
    return SaveResult::Saved;
}

} // namespace kw
