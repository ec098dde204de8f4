/*
 * Builds three overviews from the multi-year store: seed reproduction totals, harvest positions
 * and plant protection lines, plus the crop names their selections offer and each row's cell
 * texts. Each Build function walks the chosen years' fields and their work lines, filters by line
 * kind and by crop or date, and fills row structs that keep a pointer to the source line. The
 * matching Cells function or cells array turns a row into display text. The plant protection
 * builds share one PsmLookups per call, so user names, registration numbers and date texts are
 * looked up once.
 */
#include "core/evaluation/field_lists.h"

#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/psm_anwender.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <set>

namespace kw {

namespace {

// Right-aligned in width characters; a longer number is not cut.
QString fixed(double v, int width, int decimals) { return QString::asprintf("%*.*f", width, decimals, v); }

QStringList upperTrimmed(const QStringList& l)
{
    QStringList out;
    for (const QString& s : l)
        out << s.trimmed().toUpper();
    return out;
}

// Unit groups whose amounts convert into each other: mass, volume, length, area; every other unit alone.
int unitGroup(int u)
{
    // Two mass units both map to 100, so BuildNachbau keeps them in one row and converts between
    // them.
    if (isMassUnit(u))
        return 100;
    if (isVolumeUnit(u))
        return 101;
    if (u >= eCm && u <= eKm)
        return 102;
    if (u >= eM2 && u <= eHa)
        return 103;
    return u;
}

double convert(double amount, int from, int to)
{
    if (from == to)
        return amount;
    // Converts through the units' factors: factors 1000 and 1 turn 2.5 into 2500. A target factor
    // of 0 or less leaves the amount unconverted.
    const double f = unitFactor(from), t = unitFactor(to);
    return t > 0 ? amount * f / t : amount;
}


} // namespace

// ---- seed reproduction -----------------------------------------------------------------------------

QStringList NachbauHeadings()
{
    return {QStringLiteral("Frucht"), QStringLiteral("Sorte"), QStringLiteral("AnerkNr./Aufber."), QStringLiteral("ha Z"),
            QStringLiteral("Z-Saat"), QString(), QStringLiteral("ha N"), QStringLiteral("Nachbau"), QString(), QString()};
}

// Only sowings that are filled in, are not notes, lie on unparked fields and belong to a chosen
// crop count. Years missing from the store are skipped and left out of the caption.
NachbauResult BuildNachbau(tGesamt_Schlagdaten& store, const QStringList& years, const QStringList& crops)
{
    LogAblauf(QStringLiteral("[Nachbau] Activate"));
    NachbauResult res;
    res.caption = QStringLiteral("Saatgutnachbau ");
    const QStringList wanted = upperTrimmed(crops);
    try {
        bool first = true;
        for (const QString& yt : years) {
            TOSchlaege* y = store.GetYear(yt.trimmed().toInt());
            if (!y)
                continue;
            if (!first)
                res.caption += QStringLiteral(" / ");
            res.caption += yt.trimmed();
            first = false;
            for (const auto& f : *y) {
                if (f->Geparkt())
                    continue;
                for (const auto& op : f->Arbeiten) {
                    if (op->Art() != aSAT || !op->Belegt() || op->Notiz() || !wanted.contains(op->Bezeichnung().trimmed().toUpper()))
                        continue;
                    const int unit = op->Einh();
                    // A row holds one unit group; amounts of another group get a row of their own.
                    NachbauRow* row = nullptr;
                    // Rows match case-insensitively on the first 25 characters of crop, variety
                    // and certification number, and exactly on the certified flag and the unit
                    // group. The first sowing of a combination fixes the row's unit.
                    for (NachbauRow& r : res.rows)
                        if (r.Frucht.toUpper() == op->Bezeichnung().left(25).toUpper() && r.Sorte.toUpper() == op->SatSorte().left(25).toUpper()
                            && r.AnerkNr.toUpper() == op->AnerkNr().left(25).toUpper() && r.Zertifiziert == op->Zertifiziert()
                            && unitGroup(r.EinhZ) == unitGroup(unit)) {
                            row = &r;
                            break;
                        }
                    if (!row) {
                        NachbauRow r;
                        r.Frucht = op->Bezeichnung().left(25);
                        r.Sorte = op->SatSorte().left(25);
                        r.AnerkNr = op->AnerkNr().left(25);
                        r.Zertifiziert = op->Zertifiziert();
                        r.EinhZ = r.EinhN = unit;
                        res.rows.push_back(r);
                        row = &res.rows.back();
                    }
                    row->Arbeiten.push_back(op.get());
                    // The worked area of a whole-field sowing is the field's area (read, never written back).
                    const double a = WorkedArea(*op, *f);
                    // The per-ha amount is converted into the row's unit and multiplied by the
                    // worked area: 180 per ha on 2 ha adds 360. Certified seed goes to the Z
                    // columns, the rest to N.
                    const double amount = convert(op->Menge(), unit, row->EinhZ) * a;
                    if (op->Zertifiziert()) {
                        row->FlaecheZ += a;
                        row->MengeZ += amount;
                    } else {
                        row->FlaecheN += a;
                        row->MengeN += amount;
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        // A failure ends collecting but keeps the rows gathered so far, which still get a sum row.
        LogError(QStringLiteral("[Nachbau]") + QString::fromUtf8(e.what()));
    }
    NachbauRow sum;
    sum.sum = true;
    sum.AnerkNr = QStringLiteral("Summe:");
    // The sum converts every amount into the first row's unit; a row of another unit group sets
    // sumUnitsMixed, and areas add up regardless. With no rows the sum row has unit 0 and zeros.
    const int unit0 = res.rows.empty() ? 0 : res.rows.front().EinhZ;
    for (const NachbauRow& r : res.rows) {
        sum.FlaecheZ += r.FlaecheZ;
        sum.FlaecheN += r.FlaecheN;
        if (unitGroup(r.EinhZ) != unitGroup(unit0))
            sum.sumUnitsMixed = true;
        sum.MengeZ += convert(r.MengeZ, r.EinhZ, unit0);
        sum.MengeN += convert(r.MengeN, r.EinhN, unit0);
    }
    sum.EinhZ = sum.EinhN = unit0;
    res.rows.push_back(sum);
    return res;
}

// A side with zero area stays blank. areaDecimals applies only to the certified area; the
// reproduced area always shows 2 decimals. Every row except the sum row gets [+].
std::array<QString, 10> NachbauCells(const NachbauRow& r, int areaDecimals)
{
    std::array<QString, 10> c;
    c[0] = r.Frucht;
    c[1] = r.Sorte;
    c[2] = r.AnerkNr;
    // Amounts of units that do not add up are not summed up on the sum row.
    const bool amounts = !(r.sum && r.sumUnitsMixed);
    if (r.FlaecheZ != 0) {
        c[3] = fixed(r.FlaecheZ, 8, areaDecimals);
        if (amounts) {
            c[4] = fixed(r.MengeZ, 5, 1);
            c[5] = unitShortName(r.EinhZ);
        }
    }
    if (r.FlaecheN != 0) {
        c[6] = fixed(r.FlaecheN, 8, 2);
        if (amounts) {
            c[7] = fixed(r.MengeN, 5, 1);
            c[8] = unitShortName(r.EinhN);
        }
    }
    if (!r.sum)
        c[9] = QStringLiteral("[+]");
    return c;
}

// Unlike BuildNachbau it skips neither parked fields nor note lines, and names that differ only in
// case stay separate entries. The set sorts and drops exact duplicates.
QStringList NachbauCrops(tGesamt_Schlagdaten& store, const QStringList& years)
{
    std::set<QString> names;
    for (const QString& yt : years)
        if (TOSchlaege* y = store.GetYear(yt.trimmed().toInt()))
            for (const auto& f : *y)
                for (const auto& op : f->Arbeiten)
                    if (op->Art() == aSAT && op->Belegt() && !op->Bezeichnung().trimmed().isEmpty())
                        names.insert(op->Bezeichnung().trimmed());
    return QStringList(names.begin(), names.end());
}

// ---- harvest list --------------------------------------------------------------------------------------

QStringList ErnteHeadings()
{
    return {QStringLiteral("Frucht"), QStringLiteral("Datum"), QStringLiteral("Menge"), QString(), QStringLiteral("Schlag"),
            QStringLiteral("Teil"), QStringLiteral("ha "), QStringLiteral("LieferNr/Lager"), QStringLiteral("Transport ID")};
}

// parts is a bit mask over harvest types: type 0 needs hpHaupt, 1 needs hpRest, 2 needs hpPraemie.
// For example, parts 5 keeps types 0 and 2, and types above 2 are never listed.
ErnteResult BuildErnteliste(tGesamt_Schlagdaten& store, const QStringList& years, const QStringList& crops, int parts)
{
    LogAblauf(QStringLiteral("[Ernteliste] Activate"));
    ErnteResult res;
    // With a single crop, its name goes into the caption and the crop column can be hidden.
    res.cropColumnHidden = crops.size() == 1;
    res.caption = QStringLiteral("Erntepositionen ");
    if (crops.size() == 1)
        res.caption += QStringLiteral("  ") + crops.front() + QStringLiteral("  ");
    // Year texts are appended as given, one after another.
    for (const QString& y : years)
        res.caption += y;
    const QStringList wanted = upperTrimmed(crops);
    for (const QString& yt : years) {
        TOSchlaege* y = store.GetYear(yt.trimmed().toInt());
        if (!y)
            continue;
        for (const auto& f : *y) {
            if (f->Geparkt())
                continue;
            for (const auto& op : f->Arbeiten) {
                if (op->Art() != aERN || !op->Belegt() || op->Notiz() || !wanted.contains(op->Bezeichnung().trimmed().toUpper()))
                    continue;
                const int typ = op->ErnteTyp();
                if (typ > 2 || (parts & (1 << typ)) == 0)
                    continue;
                ErnteRow r;
                r.Frucht = op->Bezeichnung().left(15);
                r.Datum = op->Datum();
                r.Schlag = f->Name().left(15);
                r.Teil = f->Teil();
                r.LieferNr = op->LieferNr();
                r.TransportID = op->TransportID();
                // This area also scales per-ha amounts below: 80 per ha on 2.5 ha gives 200.
                r.Flaeche = WorkedArea(*op, *f);
                // A single delivery holds its own amount, not an amount per ha.
                r.Menge = op->Zeilentyp() == 1 ? op->Menge() : op->Menge() * r.Flaeche;
                r.Einh = op->Einh();
                r.op = op.get();
                res.rows.push_back(r);
            }
        }
    }
    return res;
}

std::array<QString, 9> ErnteCells(const ErnteRow& r, int areaDecimals)
{
    std::array<QString, 9> c;
    c[0] = r.Frucht;
    c[1] = KurzDatum(r.Datum);
    c[2] = FormatNumber(r.Menge, 5, 1);
    c[3] = unitShortName(r.Einh);
    c[4] = r.Schlag;
    c[5] = QString::number(r.Teil);
    c[6] = FormatNumber(r.Flaeche, 8, areaDecimals);
    c[7] = r.LieferNr;
    c[8] = r.TransportID;
    return c;
}

// Same selection rule as NachbauCrops, for harvest lines.
QStringList ErnteCrops(tGesamt_Schlagdaten& store, const QStringList& years)
{
    std::set<QString> names;
    for (const QString& yt : years)
        if (TOSchlaege* y = store.GetYear(yt.trimmed().toInt()))
            for (const auto& f : *y)
                for (const auto& op : f->Arbeiten)
                    if (op->Art() == aERN && op->Belegt() && !op->Bezeichnung().trimmed().isEmpty())
                        names.insert(op->Bezeichnung().trimmed());
    return QStringList(names.begin(), names.end());
}

// ---- plant protection overview ----------------------------------------------------------------------

QStringList PsmHeadings()
{
    // Fourteen headings, one per PsmRow cell; collectPsm never fills cell 0.
    return {QString(), QStringLiteral("Datum"), QString(), QStringLiteral("Schlag"), QStringLiteral("ha"),
            QStringLiteral("Frucht"), QStringLiteral("Mittel"), QStringLiteral("/ha"), QString(),
            QStringLiteral("Indikation"), QStringLiteral("Anwender"), QStringLiteral("FLIK"), QStringLiteral("EPPO"),
            QStringLiteral("Zul.-Nr")};
}

namespace {

// "%5.2f" without the printf machinery: the overview of 30 years formats two numbers per row.
QString fixed52(double v)
{
    // NaN and infinities keep printf's text. Finite values are padded to width 5 but not cut, e.g.
    // 3.456 gives " 3.46" and 123.4 gives "123.40".
    if (!std::isfinite(v))
        return QString::asprintf("%5.2f", v);
    return QString::number(v, 'f', 2).rightJustified(5, QLatin1Char(' '));
}

// What every row of a pass looks up, looked up once per overview.
struct PsmLookups {
    QStringList users;
    QHash<QString, QString> zulassung; // product name -> registration number, "-" when not in the list
    QHash<int, QString> dates;         // day number -> date text
    std::array<QString, kUnitCount> units;

    // User names are read once, index by index, in the order user(i) expects.
    PsmLookups()
    {
        for (int i = 0; i < TPSMAnwender::Count; ++i)
            users << PSMAnwender().Name(i).trimmed();
        for (int u = 0; u < kUnitCount; ++u)
            units[std::size_t(u)] = unitShortName(u);
    }
    QString user(int i) const { return i >= 0 && i < users.size() ? users[i] : QString(); }
    // Units outside the cached range are formatted on each call.
    QString unit(int u) const { return u >= 0 && u < kUnitCount ? units[std::size_t(u)] : unitShortName(u); }
    // Misses are cached too, as "-", so a product absent from the list is looked up only once.
    QString zul(const QString& product)
    {
        auto it = zulassung.constFind(product);
        if (it == zulassung.constEnd()) {
            const QString z = PflanzenschutzListe().ZulassungsNr(product);
            it = zulassung.insert(product, z.isEmpty() ? QStringLiteral("-") : z);
        }
        return *it;
    }
    QString date(const toArb& op)
    {
        const double d = op.Datum();
        // The negated test also catches NaN; such dates are formatted each time, uncached.
        if (!(d >= 1.0 && d < 2958466.0)) // beyond the dates QDate gives the text of
            return KurzDatum(d);
        // The cache key drops the time of day, so all lines of one day share the text made for the
        // first of them.
        const int day = int(d);
        auto it = dates.constFind(day);
        if (it == dates.constEnd())
            it = dates.insert(day, KurzDatum(d));
        return *it;
    }
};

// The plant protection lines of a year's fields in the date order of each field, with the crop sown before
// them; keep decides on each line.
template <class Keep>
void collectPsm(TOSchlaege& y, std::vector<PsmRow>& rows, PsmLookups& lk, Keep keep)
{
    std::vector<const toArb*> lines;
    for (const auto& f : y) {
        // A field without any kept plant protection line is skipped before sorting. Notes and
        // blank lines still count here, so a field can pass and add no row.
        bool any = false;
        for (const auto& op : f->Arbeiten)
            if (op->Art() == aPFS && keep(*op)) {
                any = true;
                break;
            }
        if (!any)
            continue;
        // The crop starts as the field's crop and is replaced by each filled-in sowing met earlier
        // in date order. Sowings are not filtered by keep, so one before the period still sets it.
        QString crop = f->AnbauFrucht();
        const QString name = f->Name();
        // The whole field block identifier: a shorter cut makes it useless for the authorities.
        const QString flik = f->Fluren.Count() > 0 ? f->Fluren[0]->Feldblock() : QString();
        const QString eppo = FruchtListe().EppoCode(f->AnbauFrucht()).left(15);
        // The field's lines in date order (a stable sort keeps the entered order within a day), as the
        // field card shows them chronologically, without copying them.
        lines.clear();
        lines.reserve(std::size_t(f->Arbeiten.Count()));
        for (const auto& op : f->Arbeiten)
            lines.push_back(op.get());
        std::stable_sort(lines.begin(), lines.end(), [](const toArb* x, const toArb* y) {
            // Lines without a date sort as day 0, ahead of all dated lines.
            const double dx = std::isnan(x->Datum()) ? 0.0 : x->Datum();
            const double dy = std::isnan(y->Datum()) ? 0.0 : y->Datum();
            return dx < dy;
        });
        for (const toArb* op : lines) {
            if (op->Notiz() || op->Kopfzeile() || !op->Belegt())
                continue;
            if (op->Art() == aSAT) {
                crop = op->Bezeichnung();
                continue;
            }
            if (op->Art() != aPFS || !keep(*op))
                continue;
            PsmRow r;
            r.op = op;
            r.Erntejahr = y.Jahr;
            r.datum = op->Datum();
            // Only main lines (Zeilentyp 0) show date, crop and user; other lines leave these
            // cells empty.
            const bool main = op->Zeilentyp() == 0;
            const QString product = op->Bezeichnung();
            if (main)
                r.cells[1] = lk.date(*op);
            r.cells[2] = op->Stadium() >= 1 ? QString::number(op->Stadium()) : QString();
            r.cells[3] = name;
            r.cells[4] = fixed52(WorkedArea(*op, *f));
            if (main)
                r.cells[5] = crop;
            r.cells[6] = product;
            r.cells[7] = fixed52(op->Menge());
            r.cells[8] = lk.unit(op->Einh());
            r.cells[9] = op->Notiztext();
            if (main)
                r.cells[10] = lk.user(op->Anwender());
            r.cells[11] = flik;
            r.cells[12] = eppo;
            r.cells[13] = lk.zul(product);
            rows.push_back(std::move(r));
        }
    }
}

} // namespace

// Keeps every plant protection line of the year; a year missing from the store gives the caption
// and no rows.
PsmResult BuildPsmJahr(tGesamt_Schlagdaten& store, int year)
{
    PsmResult res;
    res.caption = QStringLiteral("Pflanzenschutzmaßnahmen  Erntejahr ") + QString::number(year);
    PsmLookups lk;
    if (TOSchlaege* y = store.GetYear(year))
        collectPsm(*y, res.rows, lk, [](const toArb&) { return true; });
    return res;
}

// Years are walked in ascending Jahr, so rows come out year by year. The range is half-open, so
// the end value itself is excluded, and an invalid bound leaves its caption text empty. A failure
// keeps the rows already collected.
PsmResult BuildPsmZeitraum(tGesamt_Schlagdaten& store, double from, double to)
{
    PsmResult res;
    auto text = [](double d) {
        const QDate date = DoubleToDate(d);
        return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString();
    };
    res.caption = QStringLiteral("Pflanzenschutzmaßnahmen ") + text(from) + QStringLiteral(" - ") + text(to);
    try {
        std::vector<TOSchlaege*> years;
        for (int i = 0; i < store.YearCount(); ++i)
            years.push_back(store.yearAt(i));
        std::sort(years.begin(), years.end(), [](const TOSchlaege* a, const TOSchlaege* b) { return a->Jahr < b->Jahr; });
        PsmLookups lk;
        for (TOSchlaege* y : years)
            collectPsm(*y, res.rows, lk, [from, to](const toArb& op) { return op.Datum() >= from && op.Datum() < to; });
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[PFS Gesamt] CC_VonChange: ") + QString::fromUtf8(e.what()));
    }
    return res;
}

// CSV columns follow a different order than the grid. The date comes from datum, so lines other
// than main lines also get one. Area and amount are parsed back from their display texts.
QString PsmExportCsv(const PsmResult& r)
{
    QString out = CsvZeile({QStringLiteral("Datum"), QStringLiteral("BBCH"), QStringLiteral("Schlag"), QStringLiteral("FLIK"),
                            QStringLiteral("Fläche"), QStringLiteral("Frucht"), QStringLiteral("EPPO"), QStringLiteral("Mittel"),
                            QStringLiteral("Zulassung"), QStringLiteral("Aufwandmenge"), QStringLiteral("Einheit"),
                            QStringLiteral("Indikation"), QStringLiteral("Anwender")});
    for (const PsmRow& row : r.rows) {
        const auto& c = row.cells;
        out += CsvZeile({CsvDatum(row.datum), c[2], c[3], c[11], CsvAusAnzeige(c[4]), c[5], c[12], c[6], c[13], CsvAusAnzeige(c[7]), c[8],
                         c[9], c[10]});
    }
    return out;
}

} // namespace kw
