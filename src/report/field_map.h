#pragma once
// The farm map of a year: the fields drawn from their boundaries in the UTM zone of the farm, filled by a
// theme (crop, fertiliser requirement, contribution margin I per ha), with labels, legend, scale bar and
// north arrow. The map window shows the scene; its printout, the PNG and "krumenwart-cli karte" use the
// same scene and legend.

#include "core/evaluation/field_map_values.h"
#include "core/geo/geo_projection.h"
#include "report/prepared_report.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QGraphicsScene>
#include <QImage>
#include <QStringList>

class QPainter;

namespace kw {

class tGesamt_Schlagdaten;

enum class MapTheme { Frucht, Bedarf, Db };
// "frucht", "bedarf", "db"
bool parseMapTheme(const QString& text, MapTheme* theme);
QString mapThemeTitle(MapTheme theme); // "Frucht", "N-Bedarf", "Deckungsbeitrag"

struct FieldMap {
    int year = 0;
    ProjectedYear projected;
    FieldMapValues values;
    QStringList withoutBoundary; // "Nummer Name" of the year's fields that have none
    QString error;               // boundary file damaged or not projectable (German)
    MapClasses classes;
    QHash<QString, QColor> cropColours; // of the crops drawn; a crop keeps its colour by its name
};
FieldMap loadFieldMap(const tGesamt_Schlagdaten& store, int year);

struct LegendEntry {
    QColor color;
    bool hatched = false;
    QString text;
};
QList<LegendEntry> mapLegend(const FieldMap& map, MapTheme theme);
QBrush fieldBrush(const FieldMap& map, MapTheme theme, const FieldMapValue* value);
// The tooltip of a field: name, number, crop, variety, area, requirement, margin.
QString fieldToolTip(const FieldMapValue& value);

// Scene in metres (x east, y south = -north); one item per field, its data(0) the key "NR/TEIL".
class FieldMapScene : public QGraphicsScene {
public:
    explicit FieldMapScene(QObject* parent = nullptr);
    void build(const FieldMap& map, MapTheme theme, bool labels);
    void setLabels(bool on);
    void setLabelPixels(int px); // label height in device pixels (default 11)
    // The item of a field key; nullptr when the field has no boundary.
    QGraphicsItem* fieldItem(int schlagNr, int teil) const;
    // Marks one field (a thicker outline); -1 clears.
    void setSelectedField(int schlagNr, int teil);
    QRectF fieldsRect() const { return m_rect; }

private:
    QRectF m_rect;
};

// Draws a scale bar and a north arrow onto a map drawn with metresPerPixel into area.
void drawMapDecorations(QPainter& p, const QRectF& area, double metresPerPixel);
// The whole map (every field in view, decorations on top) as an image.
QImage renderMapImage(const FieldMap& map, MapTheme theme, bool labels, QSize size);
// A4 landscape: farm header, title with the year and theme, the map, the legend, fields without boundary.
PreparedReport mapReport(const FieldMap& map, MapTheme theme, bool labels);

} // namespace kw
