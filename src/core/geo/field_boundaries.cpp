/*
 * Reads and writes the GeoJSON file of one year's field boundaries. Loading checks the document
 * feature by feature through readFeature, readPolygon and readRing; each skipped feature adds a
 * reason, and the year comes back with an error while the readable fields are still returned.
 * Writing sorts the fields and builds the text by hand, backs the old file up and replaces it
 * atomically. removeBoundary and rekeyBoundary go through changeYear, which loads first and saves
 * only when the file read whole and the change reports something changed; copyBoundaries does the
 * same across two years.
 */
#include "core/geo/field_boundaries.h"

#include "core/base/file_io.h"
#include "core/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace kw {

namespace {

QString pathOf(const QString& dataDir, int year)
{
    return QDir(dataDir).filePath(boundaryFileName(year));
}

// Each point must be an array whose first two entries are finite numbers within ±180 longitude and
// ±90 latitude; further entries are ignored. At least four points are needed, which is the
// smallest closed ring: a triangle with its first point repeated.
bool readRing(const QJsonValue& v, QList<QPointF>& ring)
{
    if (!v.isArray())
        return false;
    for (const QJsonValue& p : v.toArray()) {
        const QJsonArray a = p.toArray();
        if (a.size() < 2 || !a[0].isDouble() || !a[1].isDouble())
            return false;
        const double lon = a[0].toDouble(), lat = a[1].toDouble();
        if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180 || std::abs(lat) > 90)
            return false;
        ring.append(QPointF(lon, lat));
    }
    return ring.size() >= 4;
}

// An empty coordinate array is refused, and a single bad ring fails the whole polygon.
bool readPolygon(const QJsonValue& v, QList<QList<QPointF>>& polygon)
{
    if (!v.isArray() || v.toArray().isEmpty())
        return false;
    for (const QJsonValue& r : v.toArray()) {
        QList<QPointF> ring;
        if (!readRing(r, ring))
            return false;
        polygon.append(ring);
    }
    return true;
}

// Reads one feature; false (with why) leaves it out.
bool readFeature(const QJsonObject& f, FieldBoundary& b, QString& why)
{
    const QJsonObject props = f.value(QStringLiteral("properties")).toObject();
    const QJsonObject geom = f.value(QStringLiteral("geometry")).toObject();
    const QJsonValue nr = props.value(QStringLiteral("SchlagNr"));
    const QJsonValue teil = props.value(QStringLiteral("Teil"));
    // SchlagNr must be a whole number from 0 to 65535, so 3.5, -1 or a string all leave the
    // feature out.
    if (!nr.isDouble() || nr.toDouble() < 0 || nr.toDouble() > 65535 || nr.toDouble() != std::floor(nr.toDouble())) {
        why = QStringLiteral("SchlagNr fehlt oder ist ungültig");
        return false;
    }
    b.schlagNr = nr.toInt();
    // A missing or non-numeric Teil counts as part 1.
    b.teil = teil.isDouble() ? teil.toInt() : 1;
    if (b.teil < 0 || b.teil > 65535) {
        why = QStringLiteral("Teil ist ungültig");
        return false;
    }
    b.name = props.value(QStringLiteral("Name")).toString();
    b.flik = props.value(QStringLiteral("FLIK")).toString();
    b.quelle = props.value(QStringLiteral("Quelle")).toString();
    // A missing, negative or non-finite area becomes 0 instead of refusing the feature.
    b.flaecheHa = props.value(QStringLiteral("FlaecheHa")).toDouble();
    if (!std::isfinite(b.flaecheHa) || b.flaecheHa < 0)
        b.flaecheHa = 0;
    const QString type = geom.value(QStringLiteral("type")).toString();
    const QJsonValue coords = geom.value(QStringLiteral("coordinates"));
    bool ok = false;
    // Only Polygon and MultiPolygon are accepted; any other type leaves ok false.
    if (type == QLatin1String("Polygon")) {
        QList<QList<QPointF>> p;
        ok = readPolygon(coords, p);
        b.polygons.append(p);
    } else if (type == QLatin1String("MultiPolygon") && coords.isArray() && !coords.toArray().isEmpty()) {
        ok = true;
        for (const QJsonValue& pv : coords.toArray()) {
            QList<QList<QPointF>> p;
            // Once one polygon fails, the && skips reading the rest, and the feature is refused as
            // a whole.
            ok = ok && readPolygon(pv, p);
            b.polygons.append(p);
        }
    }
    if (!ok) {
        // The keys are already read at this point, so the message can name the field.
        why = QStringLiteral("Geometrie fehlt oder ist ungültig (Schlag %1/%2)").arg(b.schlagNr).arg(b.teil);
        return false;
    }
    return true;
}

// Fixed eight decimals (about a millimetre; rounding must not change a hectare in the fourth decimal),
// trailing zeros dropped. Written by hand: a farm's year holds hundreds of thousands of points.
void appendCoordinate(QByteArray& out, double v)
{
    char buf[64];
    // Example: 10.5 gives "10.50000000", and trimming yields "10.5"; 100.0 gives "100.00000000",
    // which is trimmed to "100." and then to "100". Trimming stops at the dot, so integer zeros
    // stay.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8);
    char* end = r.ptr;
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    // A tiny negative such as -0.000000001 formats as "-0.00000000" and trims to "-0", which is
    // written as "0".
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0')
        out.append('0');
    else
        out.append(buf, end - buf);
}

void appendRing(QByteArray& out, const QList<QPointF>& ring)
{
    out.append('[');
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (i)
            out.append(',');
        out.append('[');
        appendCoordinate(out, ring[i].x());
        out.append(',');
        appendCoordinate(out, ring[i].y());
        out.append(']');
    }
    out.append(']');
}

void appendPolygon(QByteArray& out, const QList<QList<QPointF>>& polygon)
{
    out.append('[');
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        if (i)
            out.append(',');
        appendRing(out, polygon[i]);
    }
    out.append(']');
}

// Writes after reading the file: a damaged one stays as it is.
template <typename Change>
bool changeYear(const QString& dataDir, int year, QString* error, Change change)
{
    // With no file there is nothing to keep in step, and no file is created. A damaged file is
    // never saved, because saving would drop the features that could not be read.
    if (!QFileInfo::exists(pathOf(dataDir, year)))
        return true;
    BoundaryYear y = loadBoundaries(dataDir, year);
    if (!y.error.isEmpty()) {
        if (error)
            *error = y.error;
        return false;
    }
    // A change that touched nothing writes nothing, so no backup or rewrite happens.
    if (!change(y.fields))
        return true;
    return saveBoundaries(dataDir, year, y.fields, error);
}

} // namespace

// Returns the first match; parseBoundaries refuses duplicate keys, so that match is the only one
// in a loaded year.
const FieldBoundary* BoundaryYear::find(int schlagNr, int teil) const
{
    for (const FieldBoundary& f : fields)
        if (f.schlagNr == schlagNr && f.teil == teil)
            return &f;
    return nullptr;
}

QString boundaryFileName(int year)
{
    return QStringLiteral("Schlaggrenzen%1.geojson").arg(year);
}

BoundaryYear parseBoundaries(const QByteArray& data, int year)
{
    BoundaryYear y;
    const QString file = boundaryFileName(year);
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    // The root must be an object with type FeatureCollection and a features array. Otherwise the
    // year has no fields, and the message gives the parser's reason or "keine FeatureCollection".
    if (doc.isNull() || !doc.isObject()
        || doc.object().value(QStringLiteral("type")).toString() != QLatin1String("FeatureCollection")
        || !doc.object().value(QStringLiteral("features")).isArray()) {
        y.error = QStringLiteral("Die Datei %1 ist beschädigt und konnte nicht gelesen werden (%2). Sie wird nicht überschrieben.")
                      .arg(file, doc.isNull() ? pe.errorString() : QStringLiteral("keine FeatureCollection"));
        LogError(QStringLiteral("[Schlaggrenzen] ") + y.error);
        return y;
    }
    QStringList skipped;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("features")).toArray()) {
        FieldBoundary b;
        QString why;
        if (!readFeature(v.toObject(), b, why)) {
            skipped << why;
            continue;
        }
        // One boundary per field: a second feature of the same field would be lost on the next save.
        if (y.find(b.schlagNr, b.teil)) {
            skipped << QStringLiteral("Schlag %1/%2 doppelt").arg(b.schlagNr).arg(b.teil);
            continue;
        }
        y.fields.append(b);
    }
    // The readable fields are still returned next to the error; writers refuse on any error, so
    // the file stays as it is.
    if (!skipped.isEmpty()) {
        y.error = QStringLiteral("Die Datei %1 ist teilweise beschädigt; nicht gelesen: %2. Sie wird nicht überschrieben.")
                      .arg(file, skipped.join(QStringLiteral("; ")));
        LogError(QStringLiteral("[Schlaggrenzen] ") + y.error);
    }
    return y;
}

BoundaryYear loadBoundaries(const QString& dataDir, int year)
{
    const QString path = pathOf(dataDir, year);
    QFile f(path);
    // A missing file is an empty year without error; only a file that exists but cannot be opened
    // is an error.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        BoundaryYear y;
        y.error = QStringLiteral("Die Datei %1 konnte nicht geöffnet werden: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        LogError(QStringLiteral("[Schlaggrenzen] ") + y.error);
        return y;
    }
    return parseBoundaries(f.readAll(), year);
}

QByteArray boundariesJson(int year, const QList<FieldBoundary>& fields)
{
    // Sorting pointers orders the output by SchlagNr, then Teil, without copying the polygons, so
    // the text does not depend on the order in memory.
    QList<const FieldBoundary*> sorted;
    for (const FieldBoundary& f : fields)
        sorted.append(&f);
    std::sort(sorted.begin(), sorted.end(), [](const FieldBoundary* a, const FieldBoundary* b) {
        return a->schlagNr != b->schlagNr ? a->schlagNr < b->schlagNr : a->teil < b->teil;
    });
    QByteArray out;
    out.append("{\"type\":\"FeatureCollection\",\"features\":[");
    bool first = true;
    for (const FieldBoundary* f : sorted) {
        // Properties go through QJsonDocument so names get proper escaping; only coordinates are
        // formatted by hand. An empty FLIK is written as null, and the area is rounded to four
        // decimals, so 12.345678 becomes 12.3457.
        const QJsonObject props{{QStringLiteral("Erntejahr"), year},
                                {QStringLiteral("SchlagNr"), f->schlagNr},
                                {QStringLiteral("Teil"), f->teil},
                                {QStringLiteral("Name"), f->name},
                                {QStringLiteral("FLIK"), f->flik.isEmpty() ? QJsonValue() : QJsonValue(f->flik)},
                                {QStringLiteral("Quelle"), f->quelle},
                                {QStringLiteral("FlaecheHa"), std::round(f->flaecheHa * 1e4) / 1e4}};
        // Each feature starts on its own line.
        out.append(first ? "\n" : ",\n");
        first = false;
        out.append("{\"type\":\"Feature\",\"properties\":");
        out.append(QJsonDocument(props).toJson(QJsonDocument::Compact));
        out.append(",\"geometry\":{\"type\":");
        // A field with exactly one polygon is written as a Polygon; any other count is written as
        // a MultiPolygon.
        if (f->polygons.size() == 1) {
            out.append("\"Polygon\",\"coordinates\":");
            appendPolygon(out, f->polygons.first());
        } else {
            out.append("\"MultiPolygon\",\"coordinates\":[");
            for (qsizetype i = 0; i < f->polygons.size(); ++i) {
                if (i)
                    out.append(',');
                appendPolygon(out, f->polygons[i]);
            }
            out.append(']');
        }
        out.append("}}");
    }
    out.append("\n]}\n");
    return out;
}

bool saveBoundaries(const QString& dataDir, int year, const QList<FieldBoundary>& fields, QString* error)
{
    const QString path = pathOf(dataDir, year);
    LogIO(QStringLiteral("Schreiben von ") + path);
    // The backup is made before the atomic write, so the previous text survives even if writing
    // fails.
    MakeBackup(path);
    QString why;
    if (!writeFileAtomic(path, boundariesJson(year, fields), &why)) {
        const QString text = QStringLiteral("Die Schlaggrenzen konnten nicht gespeichert werden (%1): %2")
                                 .arg(QDir::toNativeSeparators(path), why);
        LogError(QStringLiteral("[Schlaggrenzen] ") + text);
        if (error)
            *error = text;
        return false;
    }
    return true;
}

bool removeBoundary(const QString& dataDir, int year, int schlagNr, int teil, QString* error)
{
    return changeYear(dataDir, year, error, [&](QList<FieldBoundary>& fields) {
        // The file is saved only when at least one feature was removed.
        return fields.removeIf([&](const FieldBoundary& f) { return f.schlagNr == schlagNr && f.teil == teil; }) > 0;
    });
}

bool rekeyBoundary(const QString& dataDir, int year, int schlagNr, int teil, int newNr, int newTeil, QString* error)
{
    // Unchanged keys return at once without loading the file.
    if (schlagNr == newNr && teil == newTeil)
        return true;
    return changeYear(dataDir, year, error, [&](QList<FieldBoundary>& fields) {
        bool changed = false;
        // A boundary left under the new keys belonged to a field that no longer has them.
        fields.removeIf([&](const FieldBoundary& f) { return f.schlagNr == newNr && f.teil == newTeil; });
        for (FieldBoundary& f : fields)
            if (f.schlagNr == schlagNr && f.teil == teil) {
                f.schlagNr = newNr;
                f.teil = newTeil;
                changed = true;
            }
        return changed;
    });
}

bool copyBoundaries(const QString& dataDir, int fromYear, int toYear, const QList<QPair<int, int>>& keys, QString* error)
{
    // A source year without a file copies nothing and succeeds.
    if (!QFileInfo::exists(pathOf(dataDir, fromYear)))
        return true;
    const BoundaryYear from = loadBoundaries(dataDir, fromYear);
    if (!from.error.isEmpty()) {
        if (error)
            *error = from.error;
        return false;
    }
    // A target year without a file loads as empty, so the first copied boundary creates the file.
    BoundaryYear to = loadBoundaries(dataDir, toYear);
    if (!to.error.isEmpty()) {
        if (error)
            *error = to.error;
        return false;
    }
    bool changed = false;
    for (const auto& k : keys)
        if (const FieldBoundary* b = from.find(k.first, k.second)) {
            // A key copied from the source replaces the target's boundary for that key. Keys
            // missing from the source leave the target untouched, and a key listed twice still
            // ends up with one feature.
            to.fields.removeIf([&](const FieldBoundary& f) { return f.schlagNr == k.first && f.teil == k.second; });
            to.fields.append(*b);
            changed = true;
        }
    // The target is saved only when at least one boundary was copied.
    return !changed || saveBoundaries(dataDir, toYear, to.fields, error);
}

bool deleteBoundaryFile(const QString& dataDir, int year)
{
    const QString path = pathOf(dataDir, year);
    // A missing file counts as success; otherwise the result is whether the removal worked.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace kw
