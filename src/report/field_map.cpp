/*
 * Loads a year's field values and projected boundaries into a FieldMap, then turns it into a
 * graphics scene with one item per drawn field, filled by the chosen theme. The same scene serves
 * the map window and renderMapImage, which renders the scene into an image and draws a scale bar
 * and north arrow on top. mapReport places that image, the legend from mapLegend and the fields
 * without boundary on a landscape page. Crop colours are fixed once in loadFieldMap, so the scene
 * and the legend agree; the class limits of the other themes are read from the map's classes.
 */
#include "report/field_map.h"

#include "core/geo/field_boundaries.h"
#include "core/store/multi_year_store.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_template.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Distinct, print-friendly crop colours; a crop keeps its colour by its name.
const QColor kPalette[] = {
    QColor(0xE6, 0xC2, 0x29), QColor(0x6A, 0xA8, 0x4F), QColor(0xD9, 0x7B, 0x29), QColor(0x4F, 0x8F, 0xC0),
    QColor(0xB5, 0x5D, 0x9E), QColor(0x9C, 0xC9, 0x6B), QColor(0xC9, 0x4C, 0x4C), QColor(0x8C, 0x6D, 0x46),
    QColor(0x5C, 0xB8, 0xB2), QColor(0xF2, 0xA0, 0xA0), QColor(0xA6, 0xA6, 0x3C), QColor(0x7E, 0x7E, 0xD6),
};
// Element count of the palette, used as the modulus for the name hash.
constexpr int kPaletteSize = int(sizeof kPalette / sizeof kPalette[0]);
// Fill of a drawn field with no crop, and the colour of the legend's "ohne Frucht" entry.
const QColor kNoCrop(0xDD, 0xDD, 0xDD);
// Five class colours for the requirement theme, indexed by the class from mapClass; fieldBrush
// clamps the index to 4.
const QColor kBedarf[] = {QColor(0xFF, 0xF5, 0xB8), QColor(0xD6, 0xEB, 0x8C), QColor(0x8E, 0xC8, 0x63),
                          QColor(0x41, 0x9B, 0x45), QColor(0x1B, 0x5E, 0x20)};
// Five class colours for the margin theme, used the same way as kBedarf.
const QColor kDb[] = {QColor(0xD7, 0x30, 0x27), QColor(0xFC, 0xAE, 0x61), QColor(0xFF, 0xFF, 0xBF),
                      QColor(0xA6, 0xD9, 0x6A), QColor(0x1A, 0x98, 0x50)};

// Fixed-point text with the given number of decimals, e.g. fmt(2.5, 2) gives "2.50".
QString fmt(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// Crop -> colour for the crops of the map, sorted by name: the name picks the slot, a taken slot the next.
QHash<QString, QColor> cropColours(const FieldMap& map)
{
    // Only crops of drawn fields that have a value count, each once; sorting them makes the slot
    // assignment independent of field order.
    QStringList crops;
    for (const ProjectedField& f : map.projected.fields)
        if (const FieldMapValue* v = map.values.find(f.schlagNr, f.teil); v && !v->frucht.isEmpty() && !crops.contains(v->frucht))
            crops << v->frucht;
    crops.sort(Qt::CaseInsensitive);
    QHash<QString, QColor> out;
    bool taken[kPaletteSize] = {};
    int used = 0;
    for (const QString& c : crops) {
        // The name is hashed upper-cased, so its spelling case does not change the slot.
        int slot = int(qHash(c.toUpper(), 0) % kPaletteSize);
        // Linear probing: a crop whose slot is taken moves to the next free one. For example, two
        // crops that both hash to slot 3 get slots 3 and 4, with the one sorted first getting 3.
        // The loop ends because fewer than kPaletteSize slots are taken at this point.
        if (used < kPaletteSize) {
            while (taken[slot])
                slot = (slot + 1) % kPaletteSize;
            taken[slot] = true;
            ++used;
            out.insert(c, kPalette[slot]);
        } else {
            // Once every slot is used, further crops get a darker shade of their hashed slot, so
            // two crops can share a colour then.
            out.insert(c, kPalette[slot].darker(130));
        }
    }
    return out;
}

// Legend text of class c for n limits: class 0 is below the first limit, class n is from the last
// limit, and the others lie between two limits. With limits {100, 150} and "kg N/ha" the classes
// read "unter 100 kg N/ha", "100 bis unter 150 kg N/ha" and "ab 150 kg N/ha".
QString rangeText(const QList<double>& limits, int c, const QString& unit)
{
    if (c == 0)
        return QStringLiteral("unter %1 %2").arg(limits[0]).arg(unit);
    if (c == limits.size())
        return QStringLiteral("ab %1 %2").arg(limits[c - 1]).arg(unit);
    return QStringLiteral("%1 bis unter %2 %3").arg(limits[c - 1]).arg(limits[c]).arg(unit);
}

QPainterPath pathOf(const QList<QList<QList<QPointF>>>& polygons, int step)
{
    QPainterPath path;
    // Odd-even fill makes an inner ring of a polygon a hole in the fill.
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& polygon : polygons)
        for (const auto& ring : polygon) {
            if (ring.isEmpty())
                continue;
            // y is negated because the scene's y grows downwards while projected north grows
            // upwards.
            path.moveTo(ring[0].x(), -ring[0].y());
            // With a step above 1 only every step-th point is kept, e.g. step 25 on a 400-point
            // ring keeps 16 points; closeSubpath joins the last kept point back to the first.
            for (qsizetype i = step; i < ring.size(); i += step)
                path.lineTo(ring[i].x(), -ring[i].y());
            path.closeSubpath();
        }
    return path;
}

// One field: fill, outline, and its label drawn in device pixels while it fits inside the field.
class FieldItem : public QGraphicsItem {
public:
    // Builds the full path, plus a coarse one for rings over 32 points; the key "schlagNr/teil" in
    // data(0) is how FieldMapScene finds the item.
    FieldItem(const ProjectedField& f, QBrush brush)
        : m_brush(std::move(brush))
    {
        m_path = pathOf(f.polygons, 1);
        qsizetype most = 0;
        for (const auto& p : f.polygons)
            for (const auto& r : p)
                most = std::max(most, r.size());
        // Small on screen: a ring of about 16 points is enough.
        m_coarse = most > 32 ? pathOf(f.polygons, int(most / 16)) : m_path;
        // Bounds and centre are fixed at construction; the label is centred on the box centre,
        // which need not lie inside an irregular field.
        m_bounds = m_path.boundingRect();
        m_centre = m_bounds.center();
        setData(0, QStringLiteral("%1/%2").arg(f.schlagNr).arg(f.teil));
        setAcceptHoverEvents(true);
    }
    // The box is widened by 2 scene units on each side beyond the path's bounds.
    QRectF boundingRect() const override { return m_bounds.adjusted(-2, -2, 2, 2); }
    // Hit testing and hover use the exact outline, not the box.
    QPainterPath shape() const override { return m_path; }
    void setLabel(QStringList lines) { m_label = std::move(lines); }
    void setShowLabel(bool on)
    {
        m_showLabel = on;
        update();
    }
    void setLabelPixels(int px)
    {
        m_px = px;
        update();
    }
    void setMarked(bool on)
    {
        m_marked = on;
        update();
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        // lod is the scale from scene metres to device pixels, so screen is the field's larger
        // side in pixels. Below 40 pixels the coarse path is drawn, and labels need at least three
        // times the label height.
        const double lod = option->levelOfDetailFromTransform(p->worldTransform());
        const double screen = std::max(m_bounds.width(), m_bounds.height()) * lod;
        p->setBrush(m_brush);
        QPen pen(m_marked ? QColor(0xD0, 0x00, 0x00) : QColor(0x30, 0x30, 0x30));
        // A cosmetic pen keeps its width in device pixels at any zoom: 3 for the marked field, 1
        // otherwise.
        pen.setCosmetic(true);
        pen.setWidthF(m_marked ? 3 : 1);
        p->setPen(pen);
        p->drawPath(screen < 40 ? m_coarse : m_path);
        // With the default 11-pixel labels, for example, a field must span at least 33 pixels to
        // show its label.
        if (!m_showLabel || m_label.isEmpty() || screen < m_px * 3)
            return;
        // The centre is mapped to device coordinates before the transform is reset, so the text is
        // drawn unscaled in device pixels.
        const QPointF c = p->worldTransform().map(m_centre);
        const QSizeF size(m_bounds.width() * lod, m_bounds.height() * lod);
        p->save();
        p->resetTransform();
        QFont font = p->font();
        font.setPixelSize(m_px);
        p->setFont(font);
        const QFontMetricsF fm(font);
        QStringList lines;
        double h = 0;
        // Lines are taken from the top while each fits within 95 % of the field's width and the
        // running height stays within 90 % of its height. The first line that does not fit ends
        // the label, and all later lines are dropped too.
        for (const QString& l : m_label) {
            if (fm.horizontalAdvance(l) > size.width() * 0.95 || h + fm.height() > size.height() * 0.9)
                break;
            lines << l;
            h += fm.height();
        }
        p->setPen(Qt::black);
        // The kept lines are centred vertically on the field centre, each in a box as wide as the
        // field.
        double y = c.y() - h / 2;
        for (const QString& l : lines) {
            p->drawText(QRectF(c.x() - size.width() / 2, y, size.width(), fm.height()), Qt::AlignCenter, l);
            y += fm.height();
        }
        p->restore();
    }

private:
    QPainterPath m_path, m_coarse;
    QRectF m_bounds;
    QPointF m_centre;
    QBrush m_brush;
    QStringList m_label;
    bool m_showLabel = true;
    bool m_marked = false;
    // Label height in device pixels, changed through setLabelPixels.
    int m_px = 11;
};

// Returns the largest of 5, 2 or 1 times a power of ten that is not above approx. For example, 730
// gives e = 100 and returns 500, 180 returns 100, and 0.3 returns 0.2.
double niceLength(double approx)
{
    const double e = std::pow(10.0, std::floor(std::log10(approx)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * e <= approx)
            return m * e;
    // Reached only when rounding makes even e exceed approx.
    return e;
}

} // namespace

bool parseMapTheme(const QString& text, MapTheme* theme)
{
    // The text is trimmed and lower-cased, so " DB " matches too; on no match the theme is left
    // unchanged and false is returned.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("frucht"))
        *theme = MapTheme::Frucht;
    else if (t == QLatin1String("bedarf"))
        *theme = MapTheme::Bedarf;
    else if (t == QLatin1String("db"))
        *theme = MapTheme::Db;
    else
        return false;
    return true;
}

QString mapThemeTitle(MapTheme theme)
{
    switch (theme) {
    case MapTheme::Frucht: return QStringLiteral("Frucht");
    case MapTheme::Bedarf: return QStringLiteral("N-Bedarf");
    // Db falls through to the title after the switch, which also covers a value outside the enum.
    case MapTheme::Db: break;
    }
    return QStringLiteral("Deckungsbeitrag");
}

FieldMap loadFieldMap(const tGesamt_Schlagdaten& store, int year)
{
    FieldMap map;
    map.year = year;
    map.values = fieldMapValues(store, year);
    // Boundaries are read from the store's data directory for the year. A load error is kept in
    // preference to a projection error, so the first failure is the one reported.
    const BoundaryYear b = loadBoundaries(store.dataDir(), year);
    map.error = b.error;
    // Only boundaries of fields the year holds are drawn.
    QList<FieldBoundary> shown;
    // Boundaries of fields absent from the year's values are dropped before projection.
    for (const FieldBoundary& f : b.fields)
        if (map.values.find(f.schlagNr, f.teil))
            shown.append(f);
    map.projected = projectBoundaries(shown);
    if (map.error.isEmpty())
        map.error = map.projected.error;
    // Set of the field keys that got a projected shape, used to list the year's fields that did
    // not.
    QSet<QPair<int, int>> drawn;
    for (const ProjectedField& p : map.projected.fields)
        drawn.insert({p.schlagNr, p.teil});
    for (const FieldMapValue& v : map.values.fields) {
        // A part above 1 is shown as "nummer/teil", e.g. "12/2 Name"; otherwise as "12 Name". The
        // list shows nummer, while drawing is keyed by schlagNr.
        if (!drawn.contains({v.schlagNr, v.teil}))
            map.withoutBoundary << (v.teil > 1 ? QStringLiteral("%1/%2 %3").arg(v.nummer).arg(v.teil).arg(v.name)
                                               : QStringLiteral("%1 %2").arg(v.nummer).arg(v.name));
    }
    // Colours are fixed after projection, so only crops of drawn fields get a palette slot.
    map.cropColours = cropColours(map);
    return map;
}

QBrush fieldBrush(const FieldMap& map, MapTheme theme, const FieldMapValue* v)
{
    // Hatched grey marks a field without a value, or without data for the chosen theme.
    const QBrush none(QColor(0x99, 0x99, 0x99), Qt::BDiagPattern);
    if (!v)
        return none;
    switch (theme) {
    case MapTheme::Frucht:
        // A crop missing from cropColours also falls back to the no-crop colour.
        return v->frucht.isEmpty() ? QBrush(kNoCrop) : QBrush(map.cropColours.value(v->frucht, kNoCrop));
    case MapTheme::Bedarf:
        // The class index from the limits is clamped to 4, so any class beyond the fifth shares
        // the last colour.
        return v->hasBedarf ? QBrush(kBedarf[std::min(4, mapClass(map.classes.bedarfLimits, v->nBedarf))]) : none;
    case MapTheme::Db:
        return v->hasDb ? QBrush(kDb[std::min(4, mapClass(map.classes.dbLimits, v->dbJeHa))]) : none;
    }
    return none;
}

QList<LegendEntry> mapLegend(const FieldMap& map, MapTheme theme)
{
    QList<LegendEntry> out;
    bool withoutData = false;
    if (theme == MapTheme::Frucht) {
        const QHash<QString, QColor>& colours = map.cropColours;
        QMap<QString, double> ha;
        // -1 means no drawn field lacks a crop. The first such field lifts it to 0 before adding,
        // so a crop-less field of 0 ha still gets an entry.
        double noCrop = -1;
        // Areas are summed only over drawn fields, so fields without boundary add no hectares to
        // the legend.
        for (const ProjectedField& f : map.projected.fields)
            if (const FieldMapValue* v = map.values.find(f.schlagNr, f.teil)) {
                if (v->frucht.isEmpty())
                    noCrop = std::max(0.0, noCrop) + v->flaecheHa;
                else
                    ha[v->frucht] += v->flaecheHa;
            }
        QStringList crops = ha.keys();
        // QMap keys come ordered case-sensitively; they are re-sorted case-insensitively for the
        // legend.
        crops.sort(Qt::CaseInsensitive);
        for (const QString& c : crops)
            out.append({colours.value(c), false, QStringLiteral("%1  %2 ha").arg(c, fmt(ha.value(c), 2))});
        if (noCrop >= 0)
            out.append({kNoCrop, false, QStringLiteral("ohne Frucht  %1 ha").arg(fmt(noCrop, 2))});
        return out;
    }
    const bool bedarf = theme == MapTheme::Bedarf;
    const QList<double>& limits = bedarf ? map.classes.bedarfLimits : map.classes.dbLimits;
    const QString unit = bedarf ? QStringLiteral("kg N/ha") : QStringLiteral("€/ha");
    // There is one entry per class, with n limits giving n + 1 classes, but at most five to match
    // the five colours.
    for (int c = 0; c <= limits.size() && c < 5; ++c)
        out.append({bedarf ? kBedarf[c] : kDb[c], false, rangeText(limits, c, unit)});
    // The hatched "ohne Daten" entry appears only if some drawn field lacks the theme's value.
    for (const ProjectedField& f : map.projected.fields)
        if (const FieldMapValue* v = map.values.find(f.schlagNr, f.teil))
            withoutData = withoutData || (bedarf ? !v->hasBedarf : !v->hasDb);
    if (withoutData)
        out.append({QColor(0x99, 0x99, 0x99), true, QStringLiteral("ohne Daten")});
    return out;
}

QString fieldToolTip(const FieldMapValue& v)
{
    QStringList lines;
    lines << QStringLiteral("%1 (Nr. %2%3)").arg(v.name).arg(v.nummer).arg(v.teil > 1 ? QStringLiteral("/%1").arg(v.teil) : QString());
    lines << QStringLiteral("Fläche: %1 ha").arg(fmt(v.flaecheHa, 2));
    lines << QStringLiteral("Frucht: %1%2").arg(v.frucht.isEmpty() ? QStringLiteral("-") : v.frucht,
                                                 v.sorte.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(v.sorte));
    lines << QStringLiteral("N-Bedarf: %1").arg(v.hasBedarf ? QStringLiteral("%1 kg N/ha").arg(v.nBedarf) : QStringLiteral("-"));
    lines << QStringLiteral("DB I: %1").arg(v.hasDb ? QStringLiteral("%1 €/ha").arg(fmt(v.dbJeHa, 0)) : QStringLiteral("-"));
    return lines.join(QLatin1Char('\n'));
}

FieldMapScene::FieldMapScene(QObject* parent) : QGraphicsScene(parent) {}

// Each rebuild clears the scene and the fields rect. Items get their brush from the theme; a
// tooltip and a three-line label (name, area, crop) are added only when the field has a value.
void FieldMapScene::build(const FieldMap& map, MapTheme theme, bool labels)
{
    clear();
    m_rect = QRectF();
    for (const ProjectedField& f : map.projected.fields) {
        const FieldMapValue* v = map.values.find(f.schlagNr, f.teil);
        auto* item = new FieldItem(f, fieldBrush(map, theme, v));
        if (v) {
            item->setToolTip(fieldToolTip(*v));
            item->setLabel({v->name, QStringLiteral("%1 ha").arg(fmt(v->flaecheHa, 2)), v->frucht});
        }
        item->setShowLabel(labels);
        addItem(item);
        // m_rect is the union of the item bounding boxes, starting from the first item.
        m_rect = m_rect.isNull() ? item->boundingRect() : m_rect.united(item->boundingRect());
    }
    // A margin around the fields; the scene rect stays fixed so that panning has limits.
    const double m = std::max(m_rect.width(), m_rect.height()) * 0.05 + 10;
    // For example, fields spanning 2000 × 1000 m give a margin of 0.05 × 2000 + 10 = 110 m on each
    // side.
    setSceneRect(m_rect.adjusted(-m, -m, m, m));
}

void FieldMapScene::setLabels(bool on)
{
    // build adds only FieldItems, which the static_cast relies on.
    for (QGraphicsItem* i : items())
        static_cast<FieldItem*>(i)->setShowLabel(on);
}

QGraphicsItem* FieldMapScene::fieldItem(int schlagNr, int teil) const
{
    const QString key = QStringLiteral("%1/%2").arg(schlagNr).arg(teil);
    // Linear search over all items by their data(0) key.
    for (QGraphicsItem* i : items())
        if (i->data(0).toString() == key)
            return i;
    return nullptr;
}

void FieldMapScene::setLabelPixels(int px)
{
    for (QGraphicsItem* i : items())
        static_cast<FieldItem*>(i)->setLabelPixels(px);
}

void FieldMapScene::setSelectedField(int schlagNr, int teil)
{
    // Every item is updated: the matching one is marked and all others are unmarked.
    const QString key = QStringLiteral("%1/%2").arg(schlagNr).arg(teil);
    for (QGraphicsItem* i : items())
        static_cast<FieldItem*>(i)->setMarked(i->data(0).toString() == key);
}

void drawMapDecorations(QPainter& p, const QRectF& area, double metresPerPixel)
{
    // A zero, negative or NaN scale draws nothing.
    if (!(metresPerPixel > 0))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    // Text and sizes scale with the area height, e.g. a 1200-pixel-high image gives 20-pixel text
    // and a unit of 30 pixels.
    font.setPixelSize(std::max(10, int(area.height() / 60)));
    p.setFont(font);
    const double unit = area.height() / 40; // a size that scales with the picture
    // Scale bar: a round length of about a fifth of the width, bottom left.
    const double metres = niceLength(area.width() / 5 * metresPerPixel);
    const double len = metres / metresPerPixel;
    const QPointF o(area.left() + unit, area.bottom() - unit);
    p.setPen(QPen(Qt::black, std::max(1.0, unit / 8)));
    p.setBrush(Qt::white);
    // The bar is drawn white over its full length, then black over its left half.
    p.drawRect(QRectF(o.x(), o.y() - unit / 2, len, unit / 2));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(o.x(), o.y() - unit / 2, len / 2, unit / 2));
    // Lengths of 1000 m and more are shown in km, e.g. 2000 m as "2 km".
    const QString text = metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000) : QStringLiteral("%1 m").arg(metres);
    p.drawText(QRectF(o.x(), o.y() - unit * 2, len * 2, unit * 1.4), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("0      ") + text);
    // North arrow, top right.
    const QPointF tip(area.right() - unit * 1.5, area.top() + unit);
    // The arrow is a four-point polygon pointing up from tip, filled with the black brush still
    // set from the scale bar.
    QPolygonF arrow{tip, tip + QPointF(unit * 0.6, unit * 2), tip + QPointF(0, unit * 1.5), tip + QPointF(-unit * 0.6, unit * 2)};
    p.drawPolygon(arrow);
    p.drawText(QRectF(tip.x() - unit, tip.y() + unit * 2, unit * 2, unit * 1.3), Qt::AlignCenter, QStringLiteral("N"));
    p.restore();
}

QImage renderMapImage(const FieldMap& map, MapTheme theme, bool labels, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    FieldMapScene scene;
    scene.build(map, theme, labels);
    // Labels grow with the picture (a print image is three times the screen's resolution).
    scene.setLabelPixels(std::max(11, size.height() / 60));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF source = scene.sceneRect();
    // With no drawn field, a centred message naming the year replaces the map.
    if (map.projected.fields.isEmpty() || source.isEmpty()) {
        p.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter,
                   QStringLiteral("Für das Erntejahr %1 sind keine Schlaggrenzen gespeichert.").arg(map.year));
        return img;
    }
    const QRectF target(QPointF(0, 0), QSizeF(size));
    // KeepAspectRatio fits the scene into the image with a single factor. Scene units are metres,
    // so scale is that factor in pixels per metre, and its inverse feeds the scale bar.
    scene.render(&p, target, source, Qt::KeepAspectRatio);
    const double scale = std::min(target.width() / source.width(), target.height() / source.height());
    drawMapDecorations(p, target, 1 / scale);
    return img;
}

PreparedReport mapReport(const FieldMap& map, MapTheme theme, bool labels)
{
    ReportTemplate t;
    t.name = QStringLiteral("Schlagkarte");
    t.landscape = true;
    // Positions are in report units from the left margin; W is the printable width.
    const double L = t.leftMargin;
    const double W = t.pageWidth() - t.leftMargin - t.rightMargin;
    const QString title = QStringLiteral("Schlagkarte %1 \u2013 %2").arg(map.year).arg(mapThemeTitle(theme));
    ReportBand& ph = t.pageHeader;
    ph.height = 24;
    ph.addMemo(ReportMemo::at(QStringLiteral("Programm"), L, 0, 200, 18, 9)).setText(QStringLiteral("Krumenwart"));
    auto& seite = ph.addMemo(ReportMemo::at(QStringLiteral("Seite"), L + W - 200, 0, 200, 18, 9));
    seite.setText(QStringLiteral("Seite : [PAGE#]   Datum : [DATE]"));
    seite.align = ReportAlign::Right;

    ReportSection head;
    const QStringList farm = BetriebHeaderLines(FarmHeaderStyle::NameOnly);
    head.data = ReportBand(BandType::MasterData, QStringLiteral("Kopf"), 34 + 16 * farm.size());
    head.data.addMemo(ReportMemo::at(QStringLiteral("Titel"), L, 0, W, 28, 14, true)).setText(title);
    if (!farm.isEmpty()) {
        auto& b = head.data.addMemo(ReportMemo::at(QStringLiteral("BetriebHeader"), L, 30, W, 16.0 * farm.size(), 9));
        b.lines = farm;
        b.alignMiddle = false;
    }
    t.sections.push_back(std::move(head));

    // The map at 3x the report resolution, the legend to its right.
    const double usedTop = t.topMargin + 24 + 34 + 16 * farm.size();
    const double mapH = t.pageHeight() - usedTop - t.topMargin - 30;
    const double mapW = W * 0.74;
    ReportSection body;
    body.data = ReportBand(BandType::MasterData, QStringLiteral("Karte"), mapH);
    auto& pic = body.data.addMemo(ReportMemo::at(QStringLiteral("Karte"), L, 0, mapW, mapH, 8));
    // For example, a 500 × 400 memo gives a 1500 × 1200 image.
    pic.picture = renderMapImage(map, theme, labels, QSize(int(mapW * 3), int(mapH * 3)));
    pic.frame = FrameAll;
    const double lx = L + mapW + 12;
    const double lw = W - mapW - 12;
    double y = 0;
    body.data.addMemo(ReportMemo::at(QStringLiteral("LegendeTitel"), lx, y, lw, 18, 10, true))
        .setText(QStringLiteral("Legende: %1").arg(mapThemeTitle(theme)));
    y += 22;
    int n = 0;
    for (const LegendEntry& e : mapLegend(map, theme)) {
        // Entries stop once the next 16-unit row would pass the map's height; rows are 17 units
        // apart.
        if (y + 16 > mapH)
            break;
        // Each swatch is drawn into a small image with a 1-pixel frame, hatched when the entry is.
        QImage swatch(36, 24, QImage::Format_ARGB32_Premultiplied);
        swatch.fill(Qt::white);
        {
            QPainter sp(&swatch);
            sp.setPen(QPen(Qt::black, 1));
            sp.setBrush(e.hatched ? QBrush(e.color, Qt::BDiagPattern) : QBrush(e.color));
            sp.drawRect(QRectF(0.5, 0.5, 35, 23));
        }
        auto& sw = body.data.addMemo(ReportMemo::at(QStringLiteral("Farbe%1").arg(n), lx, y + 2, 18, 12, 8));
        sw.picture = swatch;
        body.data.addMemo(ReportMemo::at(QStringLiteral("Legende%1").arg(n), lx + 24, y, lw - 24, 16, 9)).setText(e.text);
        y += 17;
        ++n;
    }
    // The list is added only if it has entries and at least 40 units remain below the legend.
    if (!map.withoutBoundary.isEmpty() && y + 40 < mapH) {
        y += 10;
        body.data.addMemo(ReportMemo::at(QStringLiteral("OhneGrenzeTitel"), lx, y, lw, 16, 9, true))
            .setText(QStringLiteral("Ohne Schlaggrenze:"));
        y += 18;
        // room lines of 14 units fit, and one is kept for the overflow line. For example, room 5
        // with 10 fields lists 4 and then "... und 6 weitere".
        const int room = int((mapH - y) / 14);
        QStringList list = map.withoutBoundary.mid(0, std::max(0, room - 1));
        if (list.size() < map.withoutBoundary.size())
            list << QStringLiteral("... und %1 weitere").arg(map.withoutBoundary.size() - list.size());
        auto& m = body.data.addMemo(ReportMemo::at(QStringLiteral("OhneGrenze"), lx, y, lw, 14.0 * list.size(), 8));
        m.lines = list;
        m.alignMiddle = false;
    }
    t.sections.push_back(std::move(body));
    ReportEngine engine(t);
    // The engine lays the template out into pages; the title is set on the result afterwards.
    PreparedReport doc = engine.prepare();
    doc.title = title;
    return doc;
}

} // namespace kw
