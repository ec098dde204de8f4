/*
 * Reads field boundaries from a vector file, matches each area to a field of a harvest year and
 * stores the chosen ones. readImportFile opens the file through GDAL and takes one layer. It turns
 * every areal feature into WGS 84 rings with RFC 7946 winding and a geodesic area, one ImportRow
 * each; any bad feature discards all rows. matchRows fills in fields by FLIK and number, then by
 * number, then by name, and assignRow lets the user change a row. applyImport checks the whole
 * selection before replacing those fields' boundaries and, where asked, their recorded areas. If
 * the year cannot be saved, it restores the old boundary file.
 */
#include "core/geo/boundary_import.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/geo/gdal_support.h"
#include "core/geo/geodesic_area.h"
#include "core/store/multi_year_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>
#include <gdal_priv.h>
#include <memory>
#include <ogrsf_frmts.h>

namespace kw {

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

DatasetPtr openVector(const QString& file, QString* error)
{
    geo::ensureGdal();
    const geo::QuietGdal quiet;
    // error must point to a string, and it is set whenever the result is empty.
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("Die Datei %1 gibt es nicht.").arg(QDir::toNativeSeparators(file));
        return {};
    }
    QByteArray path = geo::gdalPath(file);
    DatasetPtr ds(GDALDataset::Open(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    // geo::gdalPath gives zip files a /vsizip/ path. When GDAL cannot open the archive as it is,
    // the archive is searched recursively and the first .shp in listing order is opened.
    if (!ds && path.startsWith("/vsizip/")) {
        // A zip whose Shapefile sits in a folder: open the first one found.
        char** list = VSIReadDirRecursive(path.constData());
        for (int i = 0; list && list[i] && !ds; ++i)
            if (QString::fromUtf8(list[i]).endsWith(QLatin1String(".shp"), Qt::CaseInsensitive))
                ds.reset(GDALDataset::Open((path + '/' + list[i]).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        CSLDestroy(list);
    }
    // A dataset without layers also counts as unreadable. GDAL's own message goes only to the log.
    if (!ds || ds->GetLayerCount() == 0) {
        LogError(QStringLiteral("[Schlaggrenzen] ") + file + QStringLiteral(": ") + QString::fromUtf8(CPLGetLastErrorMsg()));
        *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden (kein bekanntes Geodatenformat oder beschädigt).")
                     .arg(QDir::toNativeSeparators(file));
        return {};
    }
    return ds;
}

bool finitePoints(const OGRGeometry* g)
{
    // Polygons are checked point by point and collections part by part; any other type returns
    // true here.
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    if (t == wkbPolygon) {
        for (const OGRLinearRing* r : *g->toPolygon())
            for (const OGRPoint& p : *r)
                if (!std::isfinite(p.getX()) || !std::isfinite(p.getY()))
                    return false;
        return true;
    }
    if (OGR_GT_IsSubClassOf(t, wkbGeometryCollection))
        for (const OGRGeometry* part : *g->toGeometryCollection())
            if (!finitePoints(part))
                return false;
    return true;
}

// The polygons of g (a polygon, a multi-polygon or a collection holding them); curves are linearised.
void collectPolygons(const OGRGeometry* g, std::vector<std::unique_ptr<OGRPolygon>>& out)
{
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    // Empty polygons are dropped. Multi-polygons and multi-surfaces are collections, so their
    // parts go through the last branch, and points and lines add nothing.
    if (t == wkbPolygon) {
        if (!g->IsEmpty())
            out.emplace_back(g->toPolygon()->clone());
    } else if (t == wkbCurvePolygon) {
        std::unique_ptr<OGRGeometry> lin(g->getLinearGeometry());
        if (lin)
            collectPolygons(lin.get(), out);
    } else if (OGR_GT_IsSubClassOf(t, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *g->toGeometryCollection())
            collectPolygons(part, out);
    }
}

bool isAreal(const OGRGeometry* g)
{
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    // A collection counts as areal when any part does, so a mixed collection is read and later
    // only its polygon parts are kept.
    if (t == wkbPolygon || t == wkbCurvePolygon || t == wkbMultiPolygon || t == wkbMultiSurface)
        return true;
    if (OGR_GT_IsSubClassOf(t, wkbGeometryCollection))
        for (const OGRGeometry* part : *g->toGeometryCollection())
            if (isAreal(part))
                return true;
    return false;
}

double signedArea(const QList<QPointF>& ring)
{
    // This is a shoelace sum taken relative to the first point, which keeps the products small for
    // large coordinates. Positive means counter-clockwise: (0,0) (1,0) (1,1) (0,1) (0,0) gives
    // terms 0, 1, 1, 0, 0, so 2 / 2 = 1.
    double s = 0;
    for (qsizetype i = 0, n = ring.size(); i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        s += (a.x() - ring[0].x()) * (b.y() - ring[0].y()) - (b.x() - ring[0].x()) * (a.y() - ring[0].y());
    }
    return s / 2;
}

// RFC 7946 winding: exterior counter-clockwise, holes clockwise.
QList<QPointF> ringPoints(const OGRLinearRing* r, bool exterior)
{
    QList<QPointF> pts;
    pts.reserve(r->getNumPoints());
    for (const OGRPoint& p : *r)
        pts.append(QPointF(p.getX(), p.getY()));
    // An open ring is closed first so that its last edge counts in the area. The ring is then
    // reversed when its direction does not fit its role.
    if (!pts.isEmpty() && pts.first() != pts.last())
        pts.append(pts.first());
    if ((signedArea(pts) > 0) != exterior)
        std::reverse(pts.begin(), pts.end());
    return pts;
}

int numberOf(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Whole-number text is taken as it is, negative values included. Otherwise a whole real from 0
    // to 65535 counts, so "12.0" gives 12. "12.5", empty text and other text give -1.
    const int i = t.toInt(&ok);
    if (ok)
        return i;
    const double d = t.toDouble(&ok);
    if (ok && d >= 0 && d < 65536 && d == std::floor(d))
        return int(d);
    return -1;
}

} // namespace

QString zuordnungText(Zuordnung z)
{
    switch (z) {
    case Zuordnung::FlikNr: return QStringLiteral("FLIK+Nr");
    case Zuordnung::Nr: return QStringLiteral("Nr");
    case Zuordnung::Name: return QStringLiteral("Name");
    case Zuordnung::Manuell: return QStringLiteral("manuell");
    case Zuordnung::Keine: break;
    }
    // Keine and any value outside the enum end here.
    return QStringLiteral("keine");
}

double ImportRow::abweichungProzent() const
{
    // The result is NaN when the row has no field or the recorded area is not positive. Example:
    // recorded 2 ha and measured 2.1 ha give about 5.
    if (!matched() || !(recordedHa > 0))
        return std::numeric_limits<double>::quiet_NaN();
    return (flaecheHa - recordedHa) / recordedHa * 100;
}

QString ImportRow::attribute(const QString& name) const
{
    // Returns the first attribute whose name matches regardless of case. The text is empty when
    // there is no such attribute or its value was null.
    for (const auto& a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    return {};
}

QStringList importLayers(const QString& file, QString* error)
{
    QString why;
    const DatasetPtr ds = openVector(file, &why);
    QStringList layers;
    if (!ds) {
        // error is optional here.
        if (error)
            *error = why;
        return layers;
    }
    for (int i = 0; i < ds->GetLayerCount(); ++i)
        layers << QString::fromUtf8(ds->GetLayer(i)->GetName());
    return layers;
}

ImportSource readImportFile(const QString& file, const QString& layerName, int epsg)
{
    ImportSource src;
    src.file = file;
    const DatasetPtr ds = openVector(file, &src.error);
    if (!ds)
        return src;
    const geo::QuietGdal quiet;
    for (int i = 0; i < ds->GetLayerCount(); ++i)
        src.layers << QString::fromUtf8(ds->GetLayer(i)->GetName());
    // An empty layer name means the first layer. An unknown name reports the existing layers in
    // the error.
    OGRLayer* layer = layerName.isEmpty() ? ds->GetLayer(0) : ds->GetLayerByName(layerName.toUtf8().constData());
    if (!layer) {
        src.error = QStringLiteral("Die Ebene \u201E%1\u201C gibt es in der Datei nicht. Vorhandene Ebenen: %2")
                        .arg(layerName, src.layers.join(QStringLiteral(", ")));
        return src;
    }
    src.layer = QString::fromUtf8(layer->GetName());
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        src.attributeNames << QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef());

    OGRSpatialReference source;
    // A CRS named by the file wins over the epsg argument. Without one the caller must name it,
    // and src.epsg records only a code given that way.
    if (const OGRSpatialReference* own = layer->GetSpatialRef()) {
        source = *own;
        src.crsFromFile = true;
    } else if (epsg == 0) {
        src.needsEpsg = true;
        src.error = QStringLiteral("Die Datei nennt kein Koordinatensystem (keine .prj-Datei). Bitte angeben, ob die Koordinaten "
                                   "in EPSG:25832 (UTM 32), EPSG:25833 (UTM 33) oder EPSG:4326 (Länge/Breite) vorliegen.");
        return src;
    } else if (source.importFromEPSG(epsg) != OGRERR_NONE) {
        src.error = QStringLiteral("Das Koordinatensystem EPSG:%1 ist unbekannt.").arg(epsg);
        return src;
    } else {
        src.epsg = epsg;
    }
    src.crsName = QString::fromUtf8(source.GetName() ? source.GetName() : "");
    geo::useLonLat(source);
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    geo::useLonLat(wgs84);
    // The range check below compares x with west/east and y with south/north. For that reason both
    // references pass through geo::useLonLat before the transformation is built.
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&source, &wgs84));
    if (!ct) {
        src.error = QStringLiteral("Die Koordinaten der Datei lassen sich nicht nach WGS 84 umrechnen (Koordinatensystem %1).").arg(src.crsName);
        return src;
    }
    // Coordinates far outside the CRS's area of use mean the file's CRS is wrong (lon/lat in a UTM file).
    double west = -180, south = -90, east = 180, north = 90;
    const char* areaName = nullptr;
    // An area of use with west greater than east, as for one crossing the antimeridian, is not
    // taken. The fallback lets GDAL identify an EPSG code and tries that code's area instead.
    bool haveArea = source.GetAreaOfUse(&west, &south, &east, &north, &areaName) && west <= east;
    if (!haveArea) {
        OGRSpatialReference guess(source);
        if (guess.AutoIdentifyEPSG() == OGRERR_NONE)
            haveArea = guess.GetAreaOfUse(&west, &south, &east, &north, &areaName) && west <= east;
    }
    // Degrees of tolerance around the area of use, applied to the transformed coordinates.
    constexpr double kMargin = 3.0;

    // A bad row discards every row gathered so far, so the caller gets all areas of the layer or
    // none.
    auto fail = [&src](const QString& text) {
        src.rows.clear();
        src.error = text;
        return src;
    };
    layer->ResetReading();
    int zeile = 0;
    for (std::unique_ptr<OGRFeature> feat(layer->GetNextFeature()); feat; feat.reset(layer->GetNextFeature())) {
        const OGRGeometry* g = feat->GetGeometryRef();
        // Features without an areal geometry are only counted. They take no row number, so "Zeile"
        // counts areal features only.
        if (!g || !isAreal(g)) {
            ++src.skippedFeatures;
            continue;
        }
        ImportRow row;
        row.zeile = ++zeile;
        // Every row holds all layer attributes in layer order, trimmed, with unset or null values
        // as empty text.
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            row.attributes.append({src.attributeNames[i], feat->IsFieldSetAndNotNull(i)
                                                              ? QString::fromUtf8(feat->GetFieldAsString(i)).trimmed()
                                                              : QString()});
        if (!finitePoints(g))
            return fail(QStringLiteral("Zeile %1: Die Fläche hat ungültige Koordinaten (nicht endlich). Es wurde nichts übernommen.").arg(zeile));
        std::unique_ptr<OGRGeometry> geom(g->clone());
        geom->flattenTo2D();
        // Invalid geometry is repaired by MakeValid and the row is marked. If GDAL gives no
        // result, the original geometry is kept.
        if (!geom->IsEmpty() && !geom->IsValid()) {
            std::unique_ptr<OGRGeometry> valid(geom->MakeValid());
            if (valid) {
                geom = std::move(valid);
                row.repaired = true;
            }
        }
        std::vector<std::unique_ptr<OGRPolygon>> polys;
        collectPolygons(geom.get(), polys);
        if (polys.empty())
            return fail(QStringLiteral("Zeile %1: Die Fläche ist leer. Es wurde nichts übernommen.").arg(zeile));
        for (auto& p : polys) {
            if (p->transform(ct.get()) != OGRERR_NONE)
                return fail(QStringLiteral("Zeile %1: Die Koordinaten liegen außerhalb des Gültigkeitsbereichs von %2. Es wurde nichts übernommen.")
                                .arg(zeile).arg(src.crsName));
            QList<QList<QPointF>> polygon;
            for (int r = 0; r <= p->getNumInteriorRings(); ++r) {
                const OGRLinearRing* ring = r == 0 ? p->getExteriorRing() : p->getInteriorRing(r - 1);
                // A closed ring needs at least four points, so shorter rings are skipped.
                if (!ring || ring->getNumPoints() < 4)
                    continue;
                QList<QPointF> pts = ringPoints(ring, r == 0);
                for (const QPointF& pt : pts)
                    if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()) || pt.x() < west - kMargin || pt.x() > east + kMargin
                        || pt.y() < south - kMargin || pt.y() > north + kMargin)
                        return fail(QStringLiteral("Zeile %1: Die Koordinaten liegen außerhalb des Gültigkeitsbereichs von %2. "
                                                   "Stimmt das Koordinatensystem? Es wurde nichts übernommen.")
                                        .arg(zeile).arg(src.crsName));
                // Holes are kept only when the exterior was kept, so a polygon never starts with a
                // hole.
                if (r == 0 || !polygon.isEmpty())
                    polygon.append(pts);
            }
            if (!polygon.isEmpty())
                row.polygons.append(polygon);
        }
        row.flaecheHa = geodesicAreaHa(row.polygons);
        // Areas of 1e-8 ha or less, and NaN, count as empty.
        if (row.polygons.isEmpty() || !(row.flaecheHa > 1e-8))
            return fail(QStringLiteral("Zeile %1: Die Fläche ist leer. Es wurde nichts übernommen.").arg(zeile));
        src.rows.append(std::move(row));
    }
    // The layer list and the attribute names stay filled even with this error.
    if (src.rows.isEmpty())
        src.error = QStringLiteral("Die Ebene \u201E%1\u201C der Datei %2 enthält keine Flächen (Polygone).")
                        .arg(src.layer, QDir::toNativeSeparators(file));
    return src;
}

AttributeChoice proposeAttributes(const QStringList& names)
{
    // Candidates are tried in the order given, so "SCHLAGNR" beats "NR". The file's own spelling
    // is returned, or empty text when nothing fits.
    auto pick = [&names](std::initializer_list<const char*> wanted) {
        for (const char* w : wanted)
            for (const QString& n : names)
                if (n.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                    return n;
        return QString();
    };
    return {pick({"SCHLAGNR", "SCHLAG_NR", "NR"}), pick({"FLIK", "FB_FLIK", "FEATUREID"}), pick({"NAME", "BEZEICHNUNG", "BEZEICHNUN"})};
}

QStringList fieldFliks(const TSchlag5& field)
{
    QStringList fliks;
    for (const auto& s : field.Fluren) {
        // FLIKs are trimmed, upper-cased and listed once each in share order. applyImport stores
        // the first one with a boundary.
        const QString f = s->Feldblock().trimmed().toUpper();
        if (!f.isEmpty() && !fliks.contains(f))
            fliks << f;
    }
    return fliks;
}

void matchRows(QList<ImportRow>& rows, const AttributeChoice& attrs, const TOSchlaege& year)
{
    struct Candidate {
        TSchlag5* field;
        QStringList fliks;
        bool taken = false;
    };
    std::vector<Candidate> fields;
    for (const auto& f : year)
        fields.push_back({f.get(), fieldFliks(*f)});
    // Every earlier assignment, manual ones included, is cleared, so matching always starts
    // afresh.
    for (ImportRow& r : rows)
        r.schlagNr = -1, r.teil = 0, r.schlagName.clear(), r.recordedHa = 0, r.zuordnung = Zuordnung::Keine;

    // Several parts of one number: the name decides, else the user does.
    auto settle = [](std::vector<Candidate*> c, const QString& name) -> Candidate* {
        // Example of name narrowing: with candidates 12/0 "Acker" and 12/1 "Hofacker", a row named
        // "hofacker" gets 12/1. When no candidate or more than one survives, the row stays
        // unassigned.
        if (c.size() > 1 && !name.isEmpty())
            std::erase_if(c, [&](Candidate* x) { return x->field->Name().trimmed().compare(name, Qt::CaseInsensitive) != 0; });
        return c.size() == 1 ? c.front() : nullptr;
    };
    auto take = [](ImportRow& r, Candidate* c, Zuordnung z) {
        c->taken = true;
        r.schlagNr = c->field->SchlagNr();
        r.teil = c->field->Teil();
        r.schlagName = c->field->Name();
        r.recordedHa = c->field->Flaeche();
        r.zuordnung = z;
    };
    // FLIK + number first over all rows, so that a name elsewhere can never take that field away.
    for (const Zuordnung pass : {Zuordnung::FlikNr, Zuordnung::Nr, Zuordnung::Name})
        for (ImportRow& r : rows) {
            if (r.matched())
                continue;
            const int nr = attrs.nr.isEmpty() ? -1 : numberOf(r.attribute(attrs.nr));
            const QString flik = attrs.flik.isEmpty() ? QString() : r.attribute(attrs.flik).trimmed().toUpper();
            const QString name = attrs.name.isEmpty() ? QString() : r.attribute(attrs.name).trimmed();
            std::vector<Candidate*> c;
            for (Candidate& f : fields) {
                if (f.taken)
                    continue;
                // Only a positive number can match, so a missing or unreadable number never
                // matches by number.
                const bool sameNr = nr > 0 && f.field->Nummer() == nr;
                if ((pass == Zuordnung::FlikNr && sameNr && !flik.isEmpty() && f.fliks.contains(flik))
                    || (pass == Zuordnung::Nr && sameNr)
                    || (pass == Zuordnung::Name && !name.isEmpty()
                        && f.field->Name().trimmed().compare(name, Qt::CaseInsensitive) == 0))
                    c.push_back(&f);
            }
            // The name pass does not narrow by name again, so two fields with the same name leave
            // the row unassigned. Within a pass rows are handled in order, so an earlier row takes
            // a field before a later row with the same match.
            if (Candidate* one = settle(c, pass == Zuordnung::Name ? QString() : name))
                take(r, one, pass);
        }
}

bool assignRow(ImportRow& row, const TOSchlaege& year, int schlagNr, int teil, QString* error)
{
    // A negative number removes the assignment and the area transfer with it.
    if (schlagNr < 0) {
        row.schlagNr = -1;
        row.teil = 0;
        row.schlagName.clear();
        row.recordedHa = 0;
        row.zuordnung = Zuordnung::Keine;
        row.flaecheUebernehmen = false;
        return true;
    }
    const int i = year.FindIndex(schlagNr, teil);
    // An unknown field leaves the row unchanged. A field already held by another row may be
    // assigned here; applyImport refuses such a pair.
    if (i < 0) {
        if (error)
            *error = QStringLiteral("Den Schlag %1/%2 gibt es im Erntejahr %3 nicht.").arg(schlagNr).arg(teil).arg(year.Jahr);
        return false;
    }
    const TSchlag5* f = year.at(i);
    row.schlagNr = schlagNr;
    row.teil = teil;
    row.schlagName = f->Name();
    row.recordedHa = f->Flaeche();
    row.zuordnung = Zuordnung::Manuell;
    return true;
}

ImportResult applyImport(tGesamt_Schlagdaten& store, int jahr, const QList<ImportRow>& rows, const QString& quelle)
{
    ImportResult res;
    TOSchlaege* year = store.GetYear(jahr);
    if (!year) {
        res.error = QStringLiteral("Das Erntejahr %1 ist nicht vorhanden.").arg(jahr);
        return res;
    }
    QHash<QPair<int, int>, int> seen;
    std::vector<const ImportRow*> used;
    // Every matched row is checked before anything is written: one row per field, the field
    // present, at least one polygon. Unmatched rows are ignored.
    for (const ImportRow& r : rows) {
        if (!r.matched())
            continue;
        const QPair<int, int> key(r.schlagNr, r.teil);
        if (seen.contains(key)) {
            res.error = QStringLiteral("Die Zeilen %1 und %2 sind demselben Schlag %3/%4 zugeordnet. Es wurde nichts übernommen.")
                            .arg(seen.value(key)).arg(r.zeile).arg(r.schlagNr).arg(r.teil);
            return res;
        }
        seen.insert(key, r.zeile);
        if (year->FindIndex(r.schlagNr, r.teil) < 0) {
            res.error = QStringLiteral("Den Schlag %1/%2 gibt es im Erntejahr %3 nicht. Es wurde nichts übernommen.")
                            .arg(r.schlagNr).arg(r.teil).arg(jahr);
            return res;
        }
        if (r.polygons.isEmpty()) {
            res.error = QStringLiteral("Zeile %1: Die Fläche ist leer. Es wurde nichts übernommen.").arg(r.zeile);
            return res;
        }
        used.push_back(&r);
    }
    // When nothing is matched, the result is empty, has no error and no file is touched.
    if (used.empty())
        return res;
    const QString dir = store.dataDir();
    BoundaryYear existing = loadBoundaries(dir, jahr);
    if (!existing.error.isEmpty()) {
        res.error = existing.error;
        return res;
    }
    const QString path = QDir(dir).filePath(boundaryFileName(jahr));
    // The old file's bytes are kept so that the boundaries can be put back if saving the year
    // fails later.
    QByteArray before;
    const bool hadFile = QFileInfo::exists(path);
    if (hadFile) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            before = f.readAll();
    }
    for (const ImportRow* r : used) {
        const TSchlag5* field = year->at(year->FindIndex(r->schlagNr, r->teil));
        // Each imported field replaces any earlier boundary with the same number and part. The
        // year's other boundaries stay.
        existing.fields.removeIf([&](const FieldBoundary& b) { return b.schlagNr == r->schlagNr && b.teil == r->teil; });
        FieldBoundary b;
        b.schlagNr = r->schlagNr;
        b.teil = r->teil;
        b.name = field->Name();
        const QStringList fliks = fieldFliks(*field);
        b.flik = fliks.isEmpty() ? QString() : fliks.first();
        b.quelle = quelle;
        b.flaecheHa = r->flaecheHa;
        b.polygons = r->polygons;
        existing.fields.append(b);
    }
    if (!saveBoundaries(dir, jahr, existing.fields, &res.error))
        return res;
    res.uebernommen = int(used.size());

    std::vector<std::pair<TSchlag5*, double>> oldAreas;
    for (const ImportRow* r : used)
        if (r->flaecheUebernehmen) {
            TSchlag5* field = year->at(year->FindIndex(r->schlagNr, r->teil));
            oldAreas.emplace_back(field, field->Flaeche());
            // The area is rounded to four decimals, so 3.14159 ha is stored as 3.1416.
            field->setFlaeche(std::round(r->flaecheHa * 1e4) / 1e4);
        }
    if (!oldAreas.empty()) {
        year->Geaendert = true;
        // The areas were already changed in memory, so a failed save must undo them as well as the
        // boundary file.
        if (!store.SaveYear(jahr)) {
            for (auto& [field, area] : oldAreas)
                field->setFlaeche(area);
            // All or nothing: the boundaries go back to what they were.
            if (hadFile)
                writeFileAtomic(path, before);
            else
                QFile::remove(path);
            res.uebernommen = 0;
            res.error = QStringLiteral("Das Erntejahr %1 konnte nicht gespeichert werden; es wurde nichts übernommen.").arg(jahr);
            return res;
        }
        res.flaechen = int(oldAreas.size());
    }
    LogAblauf(QStringLiteral("[Schlaggrenzen] %1 Grenzen aus %2 übernommen").arg(res.uebernommen).arg(quelle));
    return res;
}

} // namespace kw
