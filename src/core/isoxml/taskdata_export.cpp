/*
 * Turns one harvest year of the store into TaskData for a terminal. Each chosen field becomes a
 * partfield with its area and, when one is supplied, its boundary. When planning is requested,
 * each non-empty plan row becomes a planned task with one treatment zone holding a per-hectare
 * setpoint. Ids come from a TaskdataZuordnung loaded for the year. RunTaskdataExport loads those
 * ids, builds the data, saves the ids and only then writes the XML to the target.
 */
#include "core/isoxml/taskdata_export.h"

#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/version.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/isoxml/taskdata_files.h"
#include "core/isoxml/taskdata_ids.h"
#include "core/store/multi_year_store.h"

#include <QRegularExpression>

#include <cmath>

namespace kw::isoxml {

// The amount is scaled by unitFactor/1000 and then to the DDI's integer unit. For a mass unit
// whose unitFactor is 1000, 150 per ha gives 150 × 100 = 15000. Units that are neither mass nor
// volume give nullopt.
std::optional<ProcessDataValue> SetpointFor(double amountPerHa, int unit)
{
    ProcessDataValue v;
    if (isMassUnit(unit)) {
        v.ddi = DdiSetpointMassPerArea;
        v.value = std::llround(amountPerHa * unitFactor(unit) / 1000.0 * kMassPerAreaPerKgHa);
    } else if (isVolumeUnit(unit)) {
        v.ddi = DdiSetpointVolumePerArea;
        v.value = std::llround(amountPerHa * unitFactor(unit) / 1000.0 * kVolumePerAreaPerLHa);
    } else {
        return std::nullopt;
    }
    return v;
}

namespace {

QString fieldKeyText(int nr, int teil) { return QStringLiteral("%1/%2").arg(nr).arg(teil); }

// "12345 Musterdorf" -> postal code and place.
std::pair<QString, QString> splitPlace(const QString& text)
{
    // Matches four or five leading digits, then whitespace, then the rest. Otherwise the whole
    // trimmed text becomes the place and the postal code stays empty.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4,5})\\s+(.+)$"));
    const auto m = re.match(text);
    if (m.hasMatch())
        return {m.captured(1), m.captured(2).trimmed()};
    return {QString(), text.trimmed()};
}

} // namespace

ExportResult BuildTaskdataExport(const tGesamt_Schlagdaten& store, const QString& dataDir, const ExportRequest& request,
                                 TaskdataZuordnung& ids)
{
    ExportResult r;
    const TOSchlaege* jahr = store.GetYear(request.year);
    if (!jahr) {
        r.error = QStringLiteral("Das Erntejahr %1 ist nicht vorhanden.").arg(request.year);
        return r;
    }
    std::vector<const TSchlag5*> fields;
    // An empty request list means every field of the year, in store order. Otherwise the request
    // order is used, and the first unknown field aborts the whole export.
    if (request.fields.empty()) {
        for (const auto& f : *jahr)
            fields.push_back(f.get());
    } else {
        for (const auto& [nr, teil] : request.fields) {
            const int i = jahr->FindIndex(nr, teil);
            if (i < 0) {
                r.error = QStringLiteral("Den Schlag %1 gibt es im Erntejahr %2 nicht.").arg(fieldKeyText(nr, teil)).arg(request.year);
                return r;
            }
            fields.push_back(jahr->at(i));
        }
    }
    if (fields.empty()) {
        r.error = QStringLiteral("Im Erntejahr %1 gibt es keinen Schlag zum Übergeben.").arg(request.year);
        return r;
    }

    PlanFile plans;
    if (request.plan) {
        plans = ReadPlanFile(dataDir);
        // Plans are read once for all fields, and both a failed read and an unreadable file abort.
        if (!plans.ok || plans.unreadable) {
            r.error = QStringLiteral("Die Düngeplanung kann nicht gelesen werden: ") + plans.error;
            return r;
        }
    }

    const ProgramSettings& ps = programSettings();
    TaskData& d = r.data;
    d.softwareManufacturer = QStringLiteral("Krumenwart");
    d.softwareVersion = ProgramVersion().trimmed();
    // A blank farm name falls back to "Betrieb". The single customer and farm share it, and every
    // partfield and task refers to CTR1 and FRM1.
    const QString farmName = ps.BetriebName.trimmed().isEmpty() ? QStringLiteral("Betrieb") : ps.BetriebName.trimmed();
    d.customers.append({QStringLiteral("CTR1"), farmName});
    const auto [plz, ort] = splitPlace(ps.BetriebOrt);
    d.farms.append({QStringLiteral("FRM1"), farmName, ps.BetriebStrasse.trimmed(), plz, ort, QStringLiteral("CTR1")});

    // The key "nr/teil" maps to the boundary's index; a later duplicate key overwrites the earlier
    // one.
    QHash<QString, int> outlineIndex;
    for (int i = 0; i < request.boundaries.size(); ++i)
        outlineIndex.insert(fieldKeyText(request.boundaries[i].schlagNr, request.boundaries[i].teil), i);

    QSet<QString> productIds;
    for (const TSchlag5* f : fields) {
        const QString key = fieldKeyText(f->SchlagNr(), f->Teil());
        Partfield p;
        p.id = ids.FieldId(f->SchlagNr(), f->Teil());
        p.designator = key + QLatin1Char(' ') + f->Name().trimmed();
        // Hectares become whole m², with negatives clamped to 0, so 2.35 ha gives 23500.
        p.area = std::llround(std::max(0.0, f->Flaeche()) * 10000.0);
        p.customerRef = QStringLiteral("CTR1");
        p.farmRef = QStringLiteral("FRM1");
        if (auto it = outlineIndex.find(key); it != outlineIndex.end()) {
            for (const auto& polygon : request.boundaries[it.value()].polygons) {
                Polygon pg;
                pg.type = 1;
                // Rings with fewer than three points are left out. Ring 0 becomes exterior (1) and
                // later rings interior (2).
                for (int ri = 0; ri < polygon.size(); ++ri)
                    if (polygon[ri].size() >= 3)
                        pg.rings.append({ri == 0 ? 1 : 2, polygon[ri]});
                // A polygon is kept only if its first kept ring is the exterior, so one whose
                // outer ring was too short is dropped along with its holes.
                if (!pg.rings.isEmpty() && pg.rings.front().type == 1)
                    p.polygons.append(pg);
            }
            // r.boundaries counts the fields that received at least one polygon.
            if (!p.polygons.isEmpty())
                ++r.boundaries;
        }
        d.partfields.append(p);

        if (!request.plan)
            continue;
        const TDuengePlanRecord* plan = FindPlan(plans.records, f->SchlagNr(), f->Teil(), request.year);
        if (!plan)
            continue;
        for (int z = 0; z < TDuengePlanRecord::Zeilen; ++z) {
            const TPlanZeileRecord row = plan->Zeile(z);
            if (row.Leer())
                continue;
            const QString product = row.Name().trimmed();
            const QString where = QStringLiteral("Schlag %1 \u201E%2\u201C, Düngeplan Zeile %3 (\u201E%4\u201C)")
                                      .arg(key, f->Name().trimmed())
                                      .arg(z + 1)
                                      .arg(product);
            // A unit that cannot become a setpoint fails the whole export and clears the data,
            // even when the planned amount is zero, since this check comes first.
            const auto sp = SetpointFor(row.Menge(), row.Einh());
            if (!sp) {
                r.error = where + QStringLiteral(": Eine Menge in \u201E%1\u201C lässt sich nicht als Sollwert je Hektar an ein Terminal "
                                                 "übergeben. Bitte die Zeile in einer Gewichts- (kg, dt, t) oder Volumeneinheit (l, hl, m³) planen.")
                                      .arg(unitShortName(row.Einh()));
                r.data = TaskData{};
                return r;
            }
            // Zero, negative, NaN or infinite amounts only add a note; NaN fails the > 0 test.
            if (!(row.Menge() > 0) || !std::isfinite(row.Menge())) {
                r.notes << where + QStringLiteral(": keine Menge geplant, nicht übergeben.");
                continue;
            }
            ProcessDataValue v = *sp;
            v.productRef = ids.ProductId(product);
            // Each product goes into products once, however many rows use it.
            if (!productIds.contains(v.productRef)) {
                productIds.insert(v.productRef);
                d.products.append({v.productRef, product});
            }
            Task t;
            // The task key joins the field, the row number and the lower-cased product name, so a
            // product name that differs only in case gives the same key.
            t.id = ids.TaskId(QStringLiteral("%1#%2#%3").arg(key).arg(z + 1).arg(product.toLower()));
            t.designator = QStringLiteral("%1 %2 %3").arg(product, key, f->Name().trimmed());
            t.customerRef = QStringLiteral("CTR1");
            t.farmRef = QStringLiteral("FRM1");
            t.partfieldRef = p.id;
            t.status = StatusPlanned;
            t.defaultZone = 1;
            // One zone with code 1, which defaultZone names, holding the single setpoint.
            t.zones.append({1, QString(), {v}});
            d.tasks.append(t);
        }
    }
    r.ok = true;
    return r;
}

ExportResult RunTaskdataExport(const tGesamt_Schlagdaten& store, const QString& dataDir, const ExportRequest& request,
                               const QString& target, QString* keptAs)
{
    TaskdataZuordnung ids;
    ExportResult r;
    // A failed id load returns a result with only its error set.
    if (!ids.Load(dataDir, request.year, &r.error))
        return r;
    r = BuildTaskdataExport(store, dataDir, request, ids);
    if (!r.ok)
        return r;
    QString error;
    // The ids first: a file on the stick must never carry ids the data folder does not know.
    if (!ids.Save(&error) || !WriteTaskDataTarget(target, TaskDataXml(r.data), &error, keptAs)) {
        // Either failure marks the result as failed but keeps the built data.
        r.ok = false;
        r.error = error;
    }
    return r;
}

} // namespace kw::isoxml
