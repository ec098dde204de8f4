/*
 * Builds the farm humus balance for the July-to-June period from von to bis. Each stored year in
 * the range is walked field by field, skipping parked fields and fields whose crop is not
 * humus-relevant. A field's operations are sorted by day and replayed: fertilisations fill supply
 * lines, sowings set the active crop and a catch-crop candidate, main harvests fill demand lines
 * and by-product amounts, and residue harvests reduce what stays on the field. Each line keeps
 * HumusOpRef positions, which HumusLineOperations resolves again later.
 */
#include "core/fertiliser/humus_balance.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_amount.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kw {

namespace {

// True only for the five categories listed. A null crop (not in the list) excludes the field.
bool humusRelevant(const toFRT* crop)
{
    if (!crop)
        return false;
    switch (crop->Kategorie()) {
    case fkGetreide:
    case fkBlattfrucht:
    case fkGruenduengung:
    case fkStillegung:
    case fkSonstiges:
        return true;
    default:
        return false;
    }
}

// Linear search by exact name. The returned pointer stays valid only until the vector grows.
toHumus* findLine(std::vector<toHumus>& list, const QString& name)
{
    for (auto& l : list)
        if (l.Name == name)
            return &l;
    return nullptr;
}

// Case-insensitive lookup of a fertiliser's content 12, used as C per dt when the operation
// carries none. Returns 0 when the name is not listed.
double fertiliserHumusC(const toDuengerListe& list, const QString& name)
{
    const QString key = name.toUpper();
    for (int i = 0; i < list.Count(); ++i)
        if (list.at(i)->Name().toUpper() == key)
            return list.at(i)->Gehalte(12);
    return 0.0;
}

// An operation, its position in the field's list (kept for HumusOpRef) and its day without the
// time part, which is the sort key.
struct WalkOp {
    const toArb* op;
    int index;
    double day;
};

} // namespace

HumusBalanceResult ComputeHumusBalance(const tGesamt_Schlagdaten& store, const toFruchtListe& crops,
                                       const toDuengerListe& fertilisers, int von, int bis)
{
    HumusBalanceResult r;
    r.Von = von;
    r.Bis = bis;
    // Equal years are refused as well, so the period always spans at least one 1 July to 30 June.
    if (von >= bis) {
        r.Abgewiesen = true;
        r.Meldungen.push_back({MessageKind::Error, QStringLiteral("Geben Sie bitte einen gültigen Auswertungszeitraum ein.")});
        return r;
    }
    const bool detail = (logConfig().LogLevel & 8) != 0;
    const double periodStart = DateToDouble(QDate(von, 7, 1));
    const double periodEnd = DateToDouble(QDate(bis, 6, 30));
    // Flooring the date lets any time on 30 June of bis count, while the start compares the raw
    // value.
    auto inPeriod = [&](const toArb& op) { return op.Datum() >= periodStart && std::floor(op.Datum()) <= periodEnd; };

    // Only years the store holds are visited, in ascending order. Years in the range that the
    // store lacks are simply absent.
    std::vector<int> years;
    for (int i = 0; i < store.YearCount(); ++i) {
        const int y = store.yearAt(i)->Jahr;
        if (y >= von && y <= bis)
            years.push_back(y);
    }
    std::sort(years.begin(), years.end());

    std::vector<WalkOp> ops;
    for (const int y : years) {
        const TOSchlaege* year = store.GetYear(y);
        if (detail)
            LogDetail(QStringLiteral(" *** Humus zu Jahr %1").arg(y));
        for (const auto& fieldPtr : *year) {
            const TSchlag5& field = *fieldPtr;
            if (detail)
                LogDetail(QStringLiteral("Schlag ") + field.Name() + QStringLiteral(" / ") + field.AnbauFrucht());
            if (field.Geparkt() || !humusRelevant(crops.FindFrucht(field.AnbauFrucht())))
                continue;
            if (detail)
                LogDetail(QStringLiteral("SchlagH ") + field.Name() + QStringLiteral(" / ") + field.AnbauFrucht());
            // Fields of year bis still contribute operations but no area. Only fields from years
            // before bis make up the divisor of BilanzJeHa.
            const bool addsArea = y < bis;
            if (addsArea)
                r.Flaeche += field.Flaeche();

            ops.clear();
            for (int i = 0; i < field.Arbeiten.Count(); ++i) {
                const toArb* op = field.Arbeiten.at(i);
                // Empty lines, notes, Nmin samplings and aPFS or aSON operations play no part.
                if (!op->Belegt() || op->Notiz() || op->NMin() || op->Art() == aPFS || op->Art() == aSON)
                    continue;
                ops.push_back({op, i, std::floor(op->Datum())});
            }
            // By date; on one day the harvest goes before a sowing, which then follows it as a catch crop.
            std::stable_sort(ops.begin(), ops.end(), [](const WalkOp& a, const WalkOp& b) {
                if (a.day != b.day)
                    return a.day < b.day;
                return (a.op->Art() == aERN) > (b.op->Art() == aERN);
            });

            // Per-field walk state. aktiveFrucht is the last sown crop, which a main harvest must
            // match. candidate is the last sowing not yet followed by a main harvest. counted
            // marks that this field's area already went into a demand line.
            QString aktiveFrucht;
            QString candidate;
            HumusOpRef candidateRef;
            bool counted = false;
            // By-product per crop: what the main harvests leave and what residue harvests took away (dt).
            std::map<QString, std::pair<double, double>> byProduct;
            std::map<QString, std::vector<HumusOpRef>> byProductOps;
            for (const WalkOp& w : ops) {
                const toArb& op = *w.op;
                const HumusOpRef ref{y, field.SchlagNr(), field.Teil(), w.index};
                switch (op.Art()) {
                case aGRD:
                case aGRD3: {
                    // Operations with Duengerart 0, and those outside the period, add no humus.
                    if (!inPeriod(op) || op.Duengerart() == 0)
                        break;
                    const double area = WorkedArea(op, field);
                    // dt is the amount converted to dt times the worked area. For example, 20
                    // units of factor 1 on 3 ha give 60 dt; with 12 C per dt they add 720 to
                    // CSumme.
                    const double dt = UnitFactor(op.Einh(), eDt, &op) * op.Menge() * area;
                    // The operation's own content 12 wins. The fertiliser list is consulted only
                    // when that content is 0.
                    const double c = op.Naehrstoffe(12) != 0 ? op.Naehrstoffe(12) : fertiliserHumusC(fertilisers, op.Bezeichnung());
                    if (toHumus* l = findLine(r.Zufuhr, op.Bezeichnung())) {
                        l->Menge += dt;
                        l->CSumme += dt * c;
                        // Flaeche is overwritten with the latest operation's area, while Menge and
                        // CSumme accumulate.
                        l->Flaeche = area;
                        l->Arbeiten.push_back(ref);
                    } else {
                        toHumus n;
                        n.Name = op.Bezeichnung();
                        n.CJeDt = c;
                        n.Flaeche = area;
                        n.Menge = dt;
                        n.CSumme = dt * c;
                        n.Arbeiten.push_back(ref);
                        r.Zufuhr.push_back(std::move(n));
                    }
                    break;
                }
                case aSAT:
                    // A sowing sets the crop the next main harvest must match. It also becomes the
                    // catch-crop candidate until a main harvest clears it.
                    aktiveFrucht = op.Bezeichnung();
                    candidate = op.Bezeichnung();
                    candidateRef = ref;
                    if (detail)
                        LogDetail(QStringLiteral("SAT ") + op.DateText() + QLatin1Char(' ') + op.Bezeichnung());
                    break;
                case aERN: {
                    if (detail)
                        LogDetail(QStringLiteral("ERN ") + op.DateText() + QLatin1Char(' ') + op.Bezeichnung());
                    // Only main lines count; further delivery lines are skipped.
                    if (op.Zeilentyp() != 0)
                        break;
                    // A residue harvest (ErnteTyp 1) inside the period records the by-product
                    // taken off the field. It neither matches nor clears the candidate.
                    if (op.ErnteTyp() == 1) {
                        if (inPeriod(op)) {
                            const toFRT* crop = crops.FindFrucht(op.Bezeichnung());
                            byProduct[op.Bezeichnung()].second += HarvestDtJeHa(op, crop ? crop->TS() : 0.0) * WorkedArea(op, field);
                        }
                        break;
                    }
                    if (op.ErnteTyp() != 0)
                        break;
                    // A main harvest of another crop, or one outside the period, adds nothing but
                    // still clears the candidate below.
                    if (op.Bezeichnung() == aktiveFrucht && inPeriod(op)) {
                        const double area = WorkedArea(op, field);
                        const toFRT* crop = crops.FindFrucht(op.Bezeichnung());
                        if (toHumus* l = findLine(r.Bedarf, op.Bezeichnung())) {
                            // Once the field has counted a main harvest, a later one with an
                            // existing line adds neither area nor C. A crop that has no line yet
                            // still gets a new one.
                            if (!counted) {
                                l->Flaeche += area;
                                l->CSumme += l->WertJeHa * area;
                                l->Arbeiten.push_back(ref);
                            }
                        } else {
                            toHumus n;
                            n.Name = op.Bezeichnung();
                            n.Flaeche = area;
                            // Demand per ha is the crop's HumusEntzug negated, or 0 when the crop
                            // is unknown. For example, 280 on 2 ha gives a CSumme of -560.
                            n.WertJeHa = crop ? -double(crop->HumusEntzug()) : 0.0;
                            n.CSumme = area * n.WertJeHa;
                            n.Arbeiten.push_back(ref);
                            r.Bedarf.push_back(std::move(n));
                        }
                        counted = true;
                        if (crop) {
                            // The by-product left equals the harvest amount × Haupt2Rest × worked
                            // area.
                            byProduct[op.Bezeichnung()].first
                                += HarvestDtJeHa(op, crop ? crop->TS() : 0.0) * double(crop->Haupt2Rest()) * area;
                            byProductOps[op.Bezeichnung()].push_back(ref);
                        }
                    }
                    candidate.clear();
                    break;
                }
                default:
                    break;
                }
            }
            // A catch crop only counts on a field whose area the balance divides by.
            if (!candidate.isEmpty() && addsArea) {
                if (detail)
                    LogDetail(QStringLiteral("Zwischenfrucht ") + candidate);
                // A catch crop counts kZwischenfruchtHumusC per ha on the whole field area, not
                // the worked area: 2.5 ha add 300.
                const double a = field.Flaeche();
                if (toHumus* l = findLine(r.Bedarf, candidate)) {
                    l->CSumme += kZwischenfruchtHumusC * a;
                    l->Flaeche += a;
                    l->Arbeiten.push_back(candidateRef);
                } else {
                    toHumus n;
                    n.Name = candidate;
                    n.WertJeHa = kZwischenfruchtHumusC;
                    n.Flaeche = a;
                    n.CSumme = kZwischenfruchtHumusC * a;
                    n.Arbeiten.push_back(candidateRef);
                    r.Bedarf.push_back(std::move(n));
                }
            }
            for (const auto& [name, amounts] : byProduct) {
                // What residue harvests took is subtracted, and negative results clamp to 0. For
                // example, 96 dt left by main harvests minus 40 dt carried away leaves 56 dt; with
                // EntzugNeben(12) = 10 this adds 560 C.
                const double left = std::max(0.0, amounts.first - amounts.second);
                const toFRT* crop = crops.FindFrucht(name);
                const double c = crop ? crop->EntzugNeben(12) : 0.0;
                if (left <= 0 || c == 0)
                    continue;
                toHumus* l = findLine(r.Reste, name);
                if (!l) {
                    toHumus n;
                    n.Name = name;
                    n.CJeDt = c;
                    r.Reste.push_back(std::move(n));
                    l = &r.Reste.back();
                }
                l->Menge += left;
                l->CSumme += left * c;
                const auto& refs = byProductOps[name];
                // Every main-harvest reference of that crop on this field is appended, however
                // many there are.
                l->Arbeiten.insert(l->Arbeiten.end(), refs.begin(), refs.end());
            }
            if (detail)
                for (const auto& l : r.Reste)
                    LogDetail(QString::asprintf(" Name: %s  Menge: %6.1f   C_Summe:  %6.0f", qPrintable(l.Name), l.Menge, l.CSumme));
            // Residue lines still at a CSumme of 0 are dropped after each field.
            r.Reste.erase(std::remove_if(r.Reste.begin(), r.Reste.end(), [](const toHumus& l) { return l.CSumme == 0; }),
                          r.Reste.end());
        }
    }
    for (const auto& l : r.Bedarf)
        r.SummeBedarf += l.CSumme;
    for (const auto& l : r.Zufuhr)
        r.SummeZufuhr += l.CSumme;
    for (const auto& l : r.Reste)
        r.SummeZufuhr += l.CSumme;
    // Crop demand lines are negative and catch crops positive, so the balance is the plain sum of
    // all three line sets.
    r.Bilanz = r.SummeZufuhr + r.SummeBedarf;
    // With no area from years before bis, BilanzJeHa stays empty.
    if (r.Flaeche != 0)
        r.BilanzJeHa = r.Bilanz / r.Flaeche;
    return r;
}

void HumusLineOperations(const tGesamt_Schlagdaten& store, const toHumus& line, TArbeiten& out)
{
    // Each reference is looked up afresh. A year, field or position no longer present is skipped
    // silently. Each found operation is added to out as its Clone().
    for (const HumusOpRef& ref : line.Arbeiten) {
        const TOSchlaege* year = store.GetYear(ref.Erntejahr);
        if (!year)
            continue;
        const int fi = year->FindIndex(ref.SchlagNr, ref.Teil);
        if (fi < 0)
            continue;
        const TSchlag5* field = year->at(fi);
        if (ref.Index < 0 || ref.Index >= field->Arbeiten.Count())
            continue;
        out.Add(field->Arbeiten.at(ref.Index)->Clone());
    }
}

} // namespace kw
