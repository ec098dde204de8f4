/*
 * Turns task data from a terminal into import rows for a preview, and books the chosen rows as
 * operations on fields. For each task, Read sums the logged totals from its times and binary time
 * logs and gives the task a date. It then matches the task to a field (stored ids, then
 * designator, then boundary) and its product to a master list, and lets Refresh work out the unit,
 * the amount per ha and the first problem. BookTaskdataImport checks again what is already booked
 * and plans every operation before inserting any. It then saves the affected years, undoes the
 * inserts if saving fails, and records the booked tasks in each year's id file. The import holds
 * references to the store and the lists.
 */
#include "core/isoxml/taskdata_import.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"
#include "core/isoxml/taskdata_ids.h"
#include "core/isoxml/time_log.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>

namespace kw::isoxml {

QString FieldMatchText(FieldMatch m)
{
    switch (m) {
    case FieldMatch::Ids: return QStringLiteral("Kennung");
    case FieldMatch::Designator: return QStringLiteral("Bezeichnung");
    case FieldMatch::Boundary: return QStringLiteral("Grenze");
    case FieldMatch::Chosen: return QStringLiteral("gewählt");
    case FieldMatch::None: break;
    }
    return QStringLiteral("keine");
}

namespace {

// When no boundary contains the centre, the nearest boundary centroid must be closer than this to
// count as a match.
constexpr double kMaxCentroidDistance = 1000.0;   // metres

// A flat approximation: a degree of longitude is taken as about 111.32 km times the cosine of the
// mean latitude, and a degree of latitude as about 110.54 km. Points are (lon, lat). For example,
// 0.01° of latitude apart gives about 1105 m.
double distanceM(const QPointF& a, const QPointF& b)
{
    const double lat = (a.y() + b.y()) / 2 * M_PI / 180.0;
    const double dx = (a.x() - b.x()) * 111320.0 * std::cos(lat);
    const double dy = (a.y() - b.y()) * 110540.0;
    return std::hypot(dx, dy);
}

// Area-weighted centre of a ring (lon/lat taken as plane coordinates, fine at field scale).
std::optional<QPointF> ringCentroid(const QList<QPointF>& ring)
{
    // Fewer than three points enclose no area.
    if (ring.size() < 3)
        return std::nullopt;
    double a = 0, cx = 0, cy = 0;
    // Coordinates are taken relative to the first point, which keeps the cross products small and
    // precise with degree values.
    const QPointF o = ring.front();
    for (qsizetype i = 0; i < ring.size(); ++i) {
        // The modulo closes the ring, so a last point that repeats the first only adds a zero
        // term.
        const QPointF p = ring[i] - o, q = ring[(i + 1) % ring.size()] - o;
        const double c = p.x() * q.y() - q.x() * p.y();
        a += c;
        cx += (p.x() + q.x()) * c;
        cy += (p.y() + q.y()) * c;
    }
    // A ring with no area, such as points on one line, falls back to the plain mean of its points.
    if (std::abs(a) < 1e-18) {
        QPointF sum;
        for (const QPointF& p : ring)
            sum += p;
        return sum / double(ring.size());
    }
    // a is twice the signed area, so the centroid is the sums divided by 3·a. The sign cancels, so
    // either winding direction gives the same point.
    return QPointF(cx / (3 * a), cy / (3 * a)) + o;
}

// Even-odd ray casting: in flips for every edge that a ray running right from p crosses. The
// division is never reached for a horizontal edge, because the first condition is false there.
bool inRing(const QList<QPointF>& ring, const QPointF& p)
{
    bool in = false;
    for (qsizetype i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}

// A point counts when it is inside some polygon's first ring and in none of that polygon's later
// rings, which are its holes.
bool inOutline(const FieldOutline& f, const QPointF& p)
{
    for (const auto& polygon : f.polygons) {
        if (polygon.isEmpty() || !inRing(polygon.front(), p))
            continue;
        bool hole = false;
        for (qsizetype r = 1; r < polygon.size() && !hole; ++r)
            hole = inRing(polygon[r], p);
        if (!hole)
            return true;
    }
    return false;
}

// Uses the first polygon whose exterior ring gives a centroid; later parts of a field with several
// parts are not looked at.
std::optional<QPointF> outlineCentroid(const FieldOutline& f)
{
    for (const auto& polygon : f.polygons)
        if (!polygon.isEmpty())
            if (auto c = ringCentroid(polygon.front()))
                return c;
    return std::nullopt;
}

// Takes the first ring of type 1 that gives a centroid, going through the partfield's polygons in
// order.
std::optional<QPointF> partfieldCentroid(const Partfield* p)
{
    if (!p)
        return std::nullopt;
    for (const Polygon& pg : p->polygons)
        for (const Ring& r : pg.rings)
            if (r.type == 1)
                if (auto c = ringCentroid(r.points))
                    return c;
    return std::nullopt;
}

// The source is part of the booked key, so the same task id coming from another controller or
// software is not seen as already booked.
QString sourceOf(const TaskData& d)
{
    QString s = (d.controllerManufacturer + QLatin1Char(' ') + d.controllerVersion).trimmed();
    if (s.isEmpty())
        s = (d.softwareManufacturer + QLatin1Char(' ') + d.softwareVersion).trimmed();
    return s.isEmpty() ? QStringLiteral("unbekannt") : s;
}

// Largest last value per DDI over the device elements.
void mergeMax(QHash<int, qint64>& into, int ddi, qint64 v)
{
    auto it = into.find(ddi);
    if (it == into.end())
        into.insert(ddi, v);
    else if (v > it.value())
        it.value() = v;
}

// A blank name matches nothing. Both sides are trimmed and case is ignored, and the first match
// wins.
const tOBaseListe* findIn(const toHilfsliste& list, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return nullptr;
    for (const auto& e : list)
        if (e->Name().trimmed().compare(n, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

} // namespace

TaskdataImport::TaskdataImport(const tGesamt_Schlagdaten& store, const QString& dataDir, const THilfslisten& lists,
                               BoundaryLoader boundaries, int defaultYear)
    : store_(store), dataDir_(dataDir), lists_(lists), boundaries_(std::move(boundaries)), defaultYear_(defaultYear)
{
}

ImportPreview TaskdataImport::Read(const QString& path) const
{
    const TaskDataSource s = ReadTaskDataSource(path);
    if (!s.ok) {
        ImportPreview p;
        p.error = s.error;
        return p;
    }
    return Read(s);
}

// has(y) is true when year y exists and, unless schlagNr is negative, holds the field. For
// example, a date in September 2025 for a field that exists only in 2026 gives 2026, and a field
// in neither year gives 0. Without a date, defaultYear_ comes first, then the newest year going
// back to kFirstYear.
int TaskdataImport::yearFor(const QDate& date, int schlagNr, int teil) const
{
    auto has = [&](int y) {
        const TOSchlaege* j = store_.GetYear(y);
        return j && (schlagNr < 0 || j->FindIndex(schlagNr, teil) >= 0);
    };
    if (date.isValid()) {
        // Work of a harvest year lies in that year or, for the next crop, in the autumn before.
        if (has(date.year()))
            return date.year();
        if (has(date.year() + 1))
            return date.year() + 1;
        return 0;
    }
    if (defaultYear_ > 0 && has(defaultYear_))
        return defaultYear_;
    // Without a date: the latest year that has the field.
    for (int y = store_.MaxYear(); y >= tGesamt_Schlagdaten::kFirstYear; --y)
        if (has(y))
            return y;
    return 0;
}

// A negative teil tries parts 0 to 255 and takes the first one that gives a year.
int TaskdataImport::YearOf(const ImportRow& row, int schlagNr, int teil) const
{
    if (teil >= 0)
        return yearFor(row.date, schlagNr, teil);
    for (int t = 0; t < 256; ++t)
        if (const int y = yearFor(row.date, schlagNr, t); y > 0)
            return y;
    return 0;
}

ImportPreview TaskdataImport::Read(const TaskDataSource& src) const
{
    ImportPreview p;
    const TaskData& d = src.data;
    p.source = sourceOf(d);
    for (const QString& x : src.missingExternal)
        p.warnings << QStringLiteral("Die Datei %1.XML, auf die TASKDATA.XML verweist, fehlt.").arg(x);
    // Index errors only become warnings here; BookTaskdataImport refuses to book while they
    // remain.
    const TaskdataIdIndex index = LoadTaskdataIdIndex(dataDir_);
    p.warnings << index.errors;
    std::map<int, QList<FieldOutline>> outlines;
    // Boundaries are loaded at most once per year, and only when a task gets as far as the
    // boundary match.
    auto outlinesOf = [&](int year) -> const QList<FieldOutline>& {
        auto it = outlines.find(year);
        if (it == outlines.end())
            it = outlines.emplace(year, boundaries_ ? boundaries_(year) : QList<FieldOutline>{}).first;
        return it->second;
    };
    // Matches designators such as "12/3 Name" or "12 / 3", capturing NR, TEIL and the rest, which
    // may be empty.
    static const QRegularExpression keyRe(QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)\\b\\s*(.*)$"));

    for (const Task& t : d.tasks) {
        ImportRow row;
        row.taskId = t.id;
        row.designator = t.designator;
        row.status = t.status;

        // Totals and times from the task's own times.
        QHash<int, qint64> totals;
        QDateTime start, anyStart;
        for (const Time& tm : t.times) {
            if (tm.start.isValid()) {
                // start prefers the earliest time of type 4; anyStart is the earliest time of any
                // type and is used when there is no type 4 time.
                if (tm.type == 4 && (!start.isValid() || tm.start < start))
                    start = tm.start;
                if (!anyStart.isValid() || tm.start < anyStart)
                    anyStart = tm.start;
            }
            // perElement keeps the last value for each element and DDI within this time; mergeMax
            // then keeps the largest value across elements and times.
            QHash<QString, QHash<int, qint64>> perElement;
            for (const DataLogValue& v : tm.values)
                perElement[v.elementRef][v.ddi] = v.value;
            for (auto e = perElement.begin(); e != perElement.end(); ++e)
                for (auto v = e.value().begin(); v != e.value().end(); ++v)
                    mergeMax(totals, v.key(), v.value());
        }
        // The binary logs: checked whole even when the times already give the totals.
        QHash<int, qint64> logTotals;
        QDateTime logFirst;
        double latSum = 0, lonSum = 0;
        qint64 positions = 0;
        for (const QString& name : t.timeLogs) {
            const QByteArray headerXml = src.file(name + QStringLiteral(".XML"));
            const QByteArray bin = src.file(name + QStringLiteral(".BIN"));
            // A log counts only when both its XML header and its BIN entry are present; the BIN is
            // checked with contains because file() returns empty both for a missing file and for
            // an empty one.
            if (headerXml.isEmpty() || !src.files.contains((name + QStringLiteral(".BIN")).toUpper())) {
                p.warnings << QStringLiteral("Das Zeitprotokoll %1 des Auftrags %2 fehlt.").arg(name, t.id);
                continue;
            }
            const TimeLogHeader h = ReadTimeLogHeader(headerXml, name + QStringLiteral(".XML"));
            // Positions are averaged over the records, and a record at exactly 0,0 is treated as
            // having no position.
            const TimeLogSummary s = ReadTimeLog(h, bin, name + QStringLiteral(".BIN"), [&](const TimeLogRecord& r) {
                if (h.hasPosition && (r.lat != 0 || r.lon != 0)) {
                    latSum += r.lat;
                    lonSum += r.lon;
                    ++positions;
                }
            });
            // One unreadable log refuses the whole preview, not just this task, so nothing from a
            // damaged source can be booked.
            if (!s.ok) {
                ImportPreview refused;
                refused.error = s.error + QStringLiteral(" Es wird nichts gebucht.");
                LogError(QStringLiteral("[Taskdata] ") + refused.error);
                return refused;
            }
            for (auto it = s.lastByDdi.begin(); it != s.lastByDdi.end(); ++it)
                mergeMax(logTotals, it.key(), it.value());
            if (s.first.isValid() && (!logFirst.isValid() || s.first < logFirst))
                logFirst = s.first;
        }
        // Log totals only fill in DDIs that the times lack, so a total from the times always wins
        // over the log's total.
        for (int ddi : {int(DdiTotalMass), int(DdiTotalVolume), int(DdiTotalArea), int(DdiEffectiveTotalTime)})
            if (!totals.contains(ddi) && logTotals.contains(ddi))
                totals.insert(ddi, logTotals.value(ddi));
        if (totals.contains(DdiTotalMass))
            row.totalKg = double(totals.value(DdiTotalMass));
        if (totals.contains(DdiTotalVolume))
            row.totalL = double(totals.value(DdiTotalVolume));
        if (totals.contains(DdiTotalArea))
            row.areaM2 = double(totals.value(DdiTotalArea));
        if (totals.contains(DdiEffectiveTotalTime))
            row.timeS = double(totals.value(DdiEffectiveTotalTime));
        // The date comes from the earliest type 4 time, else the earliest time, else the earliest
        // log record. With none of these the date is invalid, start is empty, and Refresh reports
        // the missing date.
        const QDateTime when = start.isValid() ? start : anyStart.isValid() ? anyStart : logFirst;
        row.date = when.date();
        row.start = when.isValid() ? when.toString(Qt::ISODate) : QString();

        // Field.
        const Partfield* pfd = d.partfield(t.partfieldRef);
        // Match by stored ids: first the partfield id, then the task id of an exported planned
        // application. Either one counts only if that field still exists in that year.
        if (const auto key = index.field(t.partfieldRef); key && store_.GetYear(key->year)
                                                             && store_.GetYear(key->year)->FindIndex(key->schlagNr, key->teil) >= 0) {
            row.match = FieldMatch::Ids;
            row.year = key->year;
            row.schlagNr = key->schlagNr;
            row.teil = key->teil;
        } else if (const auto tk = index.tasks.find(t.id); tk != index.tasks.end() && store_.GetYear(tk->year)
                                                              && store_.GetYear(tk->year)->FindIndex(tk->schlagNr, tk->teil) >= 0) {
            row.match = FieldMatch::Ids;
            row.year = tk->year;
            row.schlagNr = tk->schlagNr;
            row.teil = tk->teil;
        }
        // Match by designator, tried only when no id matched. In "NR/TEIL name", a given name must
        // equal the field's name when case is ignored; with no name, the numbers alone decide.
        if (!row.hasField() && pfd) {
            const auto m = keyRe.match(pfd->designator);
            if (m.hasMatch()) {
                const int nr = m.captured(1).toInt(), teil = m.captured(2).toInt();
                if (const int y = yearFor(row.date, nr, teil); y > 0) {
                    const TOSchlaege* j = store_.GetYear(y);
                    const QString name = m.captured(3).trimmed();
                    // yearFor has just confirmed that year y holds this field, so FindIndex does
                    // not return -1 here.
                    const TSchlag5* f = j->at(j->FindIndex(nr, teil));
                    if (name.isEmpty() || f->Name().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                        row.match = FieldMatch::Designator;
                        row.year = y;
                        row.schlagNr = nr;
                        row.teil = teil;
                    }
                }
            }
            if (!row.hasField()) {
                // The designator is a field's name.
                if (const int y = yearFor(row.date, -1, 0); y > 0) {
                    const TOSchlaege* j = store_.GetYear(y);
                    for (const auto& f : *j)
                        if (!pfd->designator.trimmed().isEmpty()
                            && f->Name().trimmed().compare(pfd->designator.trimmed(), Qt::CaseInsensitive) == 0) {
                            row.match = FieldMatch::Designator;
                            row.year = y;
                            row.schlagNr = f->SchlagNr();
                            row.teil = f->Teil();
                            break;
                        }
                }
            }
        }
        // Match by boundary, the last resort. It uses the centroid of the partfield's type 1 ring,
        // or else the mean logged position.
        if (!row.hasField() && boundaries_) {
            std::optional<QPointF> centre = partfieldCentroid(pfd);
            if (!centre && positions > 0)
                centre = QPointF(lonSum / double(positions), latSum / double(positions));
            const int y = yearFor(row.date, -1, 0);
            if (centre && y > 0) {
                const QList<FieldOutline>& fields = outlinesOf(y);
                const FieldOutline* best = nullptr;
                double bestDist = kMaxCentroidDistance;
                // A boundary that contains the centre wins at once. Otherwise the nearest boundary
                // centroid under 1000 m wins: centroids at 400 m and 700 m give the one at 400 m,
                // and all beyond 1000 m give no match.
                for (const FieldOutline& f : fields) {
                    if (inOutline(f, *centre)) {
                        best = &f;
                        break;
                    }
                    if (const auto c = outlineCentroid(f)) {
                        const double dist = distanceM(*c, *centre);
                        if (dist < bestDist) {
                            bestDist = dist;
                            best = &f;
                        }
                    }
                }
                // The chosen outline must still name a field of that year.
                if (best && store_.GetYear(y)->FindIndex(best->schlagNr, best->teil) >= 0) {
                    row.match = FieldMatch::Boundary;
                    row.year = y;
                    row.schlagNr = best->schlagNr;
                    row.teil = best->teil;
                }
            }
        }

        // Product: the default zone's first, then any zone's, then the allocations.
        QString productRef;
        // Pass 0 looks only at the default zone and pass 1 at every zone; the first non-empty
        // product reference found is kept.
        for (int pass = 0; pass < 2 && productRef.isEmpty(); ++pass)
            for (const TreatmentZone& z : t.zones) {
                if (pass == 0 && z.code != t.defaultZone)
                    continue;
                for (const ProcessDataValue& v : z.values)
                    if (!v.productRef.isEmpty() && productRef.isEmpty())
                        productRef = v.productRef;
            }
        if (productRef.isEmpty() && !t.productAllocations.isEmpty())
            productRef = t.productAllocations.front();
        if (const Product* pr = d.product(productRef))
            row.productName = pr->designator.trimmed();
        QString ignored;
        // A failed product match is not an error here; Refresh then reports that the product is in
        // no list.
        if (!row.productName.isEmpty())
            ChooseProduct(row, row.productName, &ignored);

        row.booked = index.isBooked(row.taskId, p.source, row.start);
        Refresh(row);
        // A row is pre-selected only when it has no problem, is not booked and is completed;
        // paused tasks can be booked but must be chosen by hand.
        row.selected = row.problem.isEmpty() && !row.booked && row.status == StatusCompleted;
        p.rows.push_back(row);
    }
    p.ok = true;
    return p;
}

bool TaskdataImport::ChooseField(ImportRow& row, int schlagNr, int teil, QString* error) const
{
    // Keeps the row's year when that year has this field, or else searches by date, so choosing a
    // field can move the row into another year.
    const int y = row.year > 0 && store_.GetYear(row.year) && store_.GetYear(row.year)->FindIndex(schlagNr, teil) >= 0
                      ? row.year
                      : yearFor(row.date, schlagNr, teil);
    if (y <= 0) {
        if (error)
            *error = QStringLiteral("Den Schlag %1/%2 gibt es in keinem Erntejahr, in das der Auftrag %3 fällt.").arg(schlagNr).arg(teil).arg(row.taskId);
        return false;
    }
    row.match = FieldMatch::Chosen;
    row.year = y;
    row.schlagNr = schlagNr;
    row.teil = teil;
    Refresh(row);
    return true;
}

bool TaskdataImport::ChooseProduct(ImportRow& row, const QString& name, QString* error, int art) const
{
    struct Candidate {
        const toHilfsliste* list;
        int art;
    };
    // Lists are searched in this order with art 1, 4 and 2, and a given art limits the search to
    // that one list. The first list holding the name wins, so a name in both Duenger and Fruechte
    // goes to Duenger.
    const Candidate lists[] = {{&lists_.Duenger, 1}, {&lists_.Pflanzenschutz, 4}, {&lists_.Fruechte, 2}};
    for (const Candidate& c : lists)
        if (art >= 0 && c.art != art)
            continue;
        else if (const tOBaseListe* e = findIn(*c.list, name)) {
            row.art = c.art;
            row.masterName = e->Name().trimmed();
            Refresh(row);
            return true;
        }
    if (error)
        *error = QStringLiteral("Das Produkt \u201E%1\u201C steht weder in der Dünger- noch in der Pflanzenschutz- noch in der Fruchtliste.").arg(name);
    return false;
}

const tOBaseListe* TaskdataImport::master(const ImportRow& row) const
{
    switch (row.art) {
    case 1: return findIn(lists_.Duenger, row.masterName);
    case 4: return findIn(lists_.Pflanzenschutz, row.masterName);
    case 2: return findIn(lists_.Fruechte, row.masterName);
    default: return nullptr;
    }
}

void TaskdataImport::Refresh(ImportRow& row) const
{
    const tOBaseListe* m = master(row);
    // A total counts as logged when it is at least 0; when both are logged, mass wins over volume.
    const bool mass = row.totalKg >= 0, volume = !mass && row.totalL >= 0;
    row.hasAmount = mass || volume;
    // The unit defaults to kg or l, and the master's unit replaces it only when it is of the same
    // kind.
    row.unit = mass ? int(eKg) : int(eL);
    if (m && ((mass && isMassUnit(m->Einheit())) || (volume && isVolumeUnit(m->Einheit()))))
        row.unit = m->Einheit();
    // The total is scaled by 1000 / unitFactor(unit); per ha then divides by the worked area, so
    // an amount of 300 over 5000 m² (0.5 ha) gives 600.
    row.amount = row.hasAmount ? (mass ? row.totalKg : row.totalL) * 1000.0 / unitFactor(row.unit) : 0;
    row.hasArea = row.areaM2 > 0;
    row.areaHa = row.hasArea ? row.areaM2 / 10000.0 : 0;
    row.perHa = row.hasAmount && row.hasArea ? row.amount / row.areaHa : 0;
    row.fieldName.clear();
    if (row.hasField())
        if (const TOSchlaege* j = store_.GetYear(row.year))
            if (const int i = j->FindIndex(row.schlagNr, row.teil); i >= 0)
                row.fieldName = j->at(i)->Name().trimmed();

    // Only the first problem in this order is kept, and for a date problem only its first line. An
    // empty problem means the row can be booked.
    if (!row.hasField())
        row.problem = QStringLiteral("Kein Schlag zugeordnet.");
    else if (row.productName.isEmpty() && row.masterName.isEmpty())
        row.problem = QStringLiteral("Der Auftrag nennt kein Produkt.");
    else if (!m)
        row.problem = QStringLiteral("Das Produkt \u201E%1\u201C steht in keiner Liste.").arg(row.productName);
    else if (!row.hasAmount)
        row.problem = QStringLiteral("Es ist keine ausgebrachte Menge protokolliert.");
    else if (!row.hasArea)
        row.problem = QStringLiteral("Es ist keine bearbeitete Fläche protokolliert.");
    else if (!row.date.isValid())
        row.problem = QStringLiteral("Der Auftrag hat kein Datum.");
    else if (const QString why = dateProblem(row.date, row.year); !why.isEmpty())
        row.problem = why.section(QLatin1Char('\n'), 0, 0);
    else if (row.status != StatusCompleted && row.status != StatusPaused)
        row.problem = QStringLiteral("Der Auftrag ist %1, nicht abgeschlossen.").arg(TaskStatusText(row.status));
    else
        row.problem.clear();
}

// fieldOpen, when given, says whether a field is open in an input window; such a field stops the
// whole booking.
BookingResult BookTaskdataImport(tGesamt_Schlagdaten& store, const QString& dataDir, const THilfslisten& lists,
                                 ImportPreview& preview, const std::function<bool(int, int, int)>& fieldOpen)
{
    BookingResult result;
    const TaskdataIdIndex index = LoadTaskdataIdIndex(dataDir);
    // Without every id file the booked check would be incomplete, so a single unreadable file
    // refuses the booking.
    if (!index.errors.isEmpty()) {
        result.error = index.errors.join(QLatin1Char('\n')) + QStringLiteral("\nOhne sie lässt sich nicht prüfen, was schon gebucht ist; es wird nichts gebucht.");
        return result;
    }
    std::vector<ImportRow*> todo;
    std::set<std::pair<QString, QString>> seen;
    for (ImportRow& r : preview.rows) {
        if (!r.selected || !r.problem.isEmpty())
            continue;
        // Checked again against the files as they are now. Pairs of (taskId, start) already seen
        // in this run are skipped, so two rows for one task with the same start are booked once.
        r.booked = r.booked || index.isBooked(r.taskId, preview.source, r.start);
        // The same task twice in one source is booked once.
        if (r.booked || !seen.insert({r.taskId, r.start}).second)
            continue;
        todo.push_back(&r);
    }
    // Having nothing to do counts as success, with booked left at 0.
    if (todo.empty()) {
        result.ok = true;
        return result;
    }
    // Every line is worked out before the first goes in.
    struct Planned {
        ImportRow* row;
        TOSchlaege* year;
        TSchlag5* field;
        std::unique_ptr<toArb> op;
    };
    std::vector<Planned> plan;
    // A missing field, an unreadable year, an open field or a product gone from its list each stop
    // the booking before the store is touched.
    for (ImportRow* r : todo) {
        TOSchlaege* y = store.GetYear(r->year);
        const int i = y ? y->FindIndex(r->schlagNr, r->teil) : -1;
        if (i < 0) {
            result.error = QStringLiteral("Den Schlag %1 gibt es im Erntejahr %2 nicht mehr.").arg(r->fieldKey()).arg(r->year);
            return result;
        }
        if (y->Unreadable()) {
            result.error = QStringLiteral("Das Erntejahr %1 konnte nicht vollständig gelesen werden; es wird nichts gebucht.").arg(r->year);
            return result;
        }
        if (fieldOpen && fieldOpen(r->year, r->schlagNr, r->teil)) {
            result.error = QStringLiteral("Der Schlag %1 \u201E%2\u201C ist in einem Eingabefenster geöffnet. Bitte das Eingabefenster "
                                          "zuerst schließen; es wird nichts gebucht.")
                               .arg(r->fieldKey(), r->fieldName);
            return result;
        }
        TSchlag5* f = y->at(i);
        const toHilfsliste& list = r->art == 1 ? static_cast<const toHilfsliste&>(lists.Duenger)
                                   : r->art == 4 ? static_cast<const toHilfsliste&>(lists.Pflanzenschutz)
                                                 : static_cast<const toHilfsliste&>(lists.Fruechte);
        const tOBaseListe* m = findIn(list, r->masterName);
        if (!m) {
            result.error = QStringLiteral("Das Produkt \u201E%1\u201C steht nicht mehr in der Liste.").arg(r->masterName);
            return result;
        }
        auto op = std::make_unique<toArb>(r->art, false, r->teil, r->schlagNr, r->year);
        m->CopyToArbeit(*op, true);
        op->setBelegt(true);
        op->setZeilentyp(0);
        op->setGruppe(newGruppe());
        op->setEinh(std::uint8_t(r->unit));
        op->setMenge(r->perHa);
        op->setDatum(DateToDouble(r->date));
        const double fieldArea = f->Flaeche();
        // Marked as a part-field operation when the field has no area or the worked area is below
        // 99.5 % of it. On a 10 ha field the limit is 9.95 ha, so 9.9 ha is partial and 9.96 ha
        // counts as the whole field.
        if (fieldArea <= 0 || r->areaHa < fieldArea * 0.995) {
            op->setTeilflaeche(true);
            op->setTFGroesse(fieldArea > 0 ? clampWorkedArea(r->areaHa, fieldArea) : r->areaHa);
        }
        // Time is stored only when it is above 0 and below 255 h, so the hours fit in a byte. It
        // is rounded to whole minutes: 5430 s gives 91 min, stored as 1 h 31 min.
        if (r->timeS > 0 && r->timeS < 255.0 * 3600) {
            const int minutes = int(std::lround(r->timeS / 60.0));
            op->setStunden(std::uint8_t(minutes / 60));
            op->setMinuten(std::uint8_t(minutes % 60));
        }
        plan.push_back({r, y, f, std::move(op)});
    }

    struct Inserted {
        TSchlag5* field;
        toArb* op;
    };
    std::vector<Inserted> inserted;
    std::map<TSchlag5*, std::pair<QString, QString>> cropsBefore;
    std::map<int, bool> changedBefore;
    for (Planned& p : plan) {
        // Each year's changed flag and each field's crop and variety are noted once, before the
        // first insert, so that they can be restored if saving fails.
        changedBefore.emplace(p.row->year, p.year->Geaendert);
        cropsBefore.emplace(p.field, std::make_pair(p.field->AnbauFrucht(), p.field->Sorte()));
        // The raw pointer is taken before ownership moves into the year, so that the inserted line
        // can be found again for the undo.
        toArb* raw = p.op.get();
        p.year->InsertCollectiveLine(p.row->schlagNr, p.row->teil, std::move(p.op), p.row->art, false);
        inserted.push_back({p.field, raw});
    }
    std::vector<int> years;
    for (const auto& [y, _] : changedBefore) {
        years.push_back(y);
        store.GetYear(y)->AllOperations();
    }
    // A single year is saved with SaveYear and several together with SaveYears.
    const bool saved = years.size() == 1 ? store.SaveYear(years.front()) : store.SaveYears(years);
    // Undo: each inserted line is removed, crop and variety are restored, and each year is
    // recomputed and given back its changed flag, so the store matches the saved files again.
    if (!saved) {
        for (const Inserted& in : inserted)
            if (const int i = in.field->Arbeiten.IndexOf(in.op); i >= 0)
                in.field->Arbeiten.Delete(i);
        for (const auto& [f, crop] : cropsBefore) {
            f->setAnbauFrucht(crop.first);
            f->setSorte(crop.second);
        }
        for (const auto& [y, changed] : changedBefore) {
            store.GetYear(y)->AllOperations();
            store.GetYear(y)->Geaendert = changed;
        }
        result.error = QStringLiteral("Das Erntejahr konnte nicht gespeichert werden; es wurde nichts gebucht.");
        return result;
    }
    result.ok = true;
    result.booked = int(plan.size());
    // Booked rows are unselected, so a second booking from the same preview skips them.
    for (Planned& p : plan) {
        p.row->booked = true;
        p.row->selected = false;
    }
    QStringList failed;
    // The store is already saved at this point, so a failure to record the bookings per year only
    // becomes a warning.
    for (int y : years) {
        TaskdataZuordnung ids;
        QString error;
        if (!ids.Load(dataDir, y, &error)) {
            failed << error;
            continue;
        }
        for (const Planned& p : plan)
            if (p.row->year == y)
                ids.AddBooked({p.row->taskId, preview.source, p.row->start, p.row->fieldKey(), p.row->date.toString(Qt::ISODate)});
        if (!ids.Save(&error))
            failed << error;
    }
    if (!failed.isEmpty())
        result.warning = QStringLiteral("Gebucht, aber die Liste der gebuchten Aufträge konnte nicht gespeichert werden (%1). "
                                        "Ein erneutes Einlesen würde dieselben Aufträge noch einmal anbieten.")
                             .arg(failed.join(QStringLiteral("; ")));
    LogAblauf(QStringLiteral("[Taskdata] %1 Aufträge von %2 gebucht").arg(result.booked).arg(preview.source));
    return result;
}

} // namespace kw::isoxml
