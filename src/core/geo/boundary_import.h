#pragma once
// Importing field boundaries from a file of the area application (any file OGR reads, or a zip holding a
// Shapefile): reading a layer, reprojecting to WGS 84, repairing self-intersections, the geodesic area,
// matching each polygon to a field of the year and writing the boundaries. The dialog and
// "krumenwart-cli grenzen-import" both drive these functions.

#include "core/geo/field_boundaries.h"

#include <QString>
#include <QStringList>
#include <limits>

namespace kw {

class TOSchlaege;
class TSchlag5;
class tGesamt_Schlagdaten;

// How a row found its field.
enum class Zuordnung { Keine, FlikNr, Nr, Name, Manuell };
QString zuordnungText(Zuordnung z); // "keine", "FLIK+Nr", "Nr", "Name", "manuell"

struct ImportRow {
    int zeile = 0;                                 // from 1
    QList<QPair<QString, QString>> attributes;     // name, value (UTF-8 as the driver gives it)
    GeoPolygons polygons;                          // WGS 84 lon/lat
    double flaecheHa = 0;
    bool repaired = false;                         // self-intersection mended (MakeValid)
    // The match.
    int schlagNr = -1;                             // -1: none
    int teil = 0;
    QString schlagName;
    double recordedHa = 0;
    Zuordnung zuordnung = Zuordnung::Keine;
    bool flaecheUebernehmen = false;
    bool matched() const { return schlagNr >= 0; }
    // (polygon area - recorded area) / recorded area * 100; NaN without a match or recorded area.
    double abweichungProzent() const;
    QString attribute(const QString& name) const;
};

struct ImportSource {
    QString file;
    QStringList layers;          // every layer of the file
    QString layer;               // the layer read
    QStringList attributeNames;
    QString crsName;             // of the file, or of the EPSG code given
    bool crsFromFile = false;
    int epsg = 0;                // the code used when the file had none
    QList<ImportRow> rows;
    int skippedFeatures = 0;     // features without an area (points, lines)
    QString error;               // German; rows are empty then
    // The file has no CRS and none was given: the caller must ask for EPSG 25832, 25833 or 4326.
    bool needsEpsg = false;
};

// Opens file (a ".zip" through GDAL's zip reader), reads layer (empty: the first) and reprojects every
// polygon to WGS 84. epsg is used only when the file names no CRS.
ImportSource readImportFile(const QString& file, const QString& layer = QString(), int epsg = 0);
// The layers of a file, or an error.
QStringList importLayers(const QString& file, QString* error);

struct AttributeChoice {
    QString nr, flik, name; // attribute names; empty: not used
};
// The usual names of the area application's exports (SCHLAGNR/SCHLAG_NR/NR, FLIK/FB_FLIK/FEATUREID,
// NAME/BEZEICHNUNG, which a Shapefile cuts to BEZEICHNUN), letter case ignored.
AttributeChoice proposeAttributes(const QStringList& names);

// Every FLIK of a field: the Feldblock of each of its parcel shares, trimmed, in upper case.
QStringList fieldFliks(const TSchlag5& field);
// Matches each row to a field of year: FLIK and number, then number, then name, else none. "Number" is the
// field's user number Nummer. A field is given to one row only; a later row that would take it again stays
// unmatched.
void matchRows(QList<ImportRow>& rows, const AttributeChoice& attrs, const TOSchlaege& year);
// Sets one row's field by hand (SchlagNr/Teil of the year); schlagNr -1 clears it. False with a German
// message when the year has no such field.
bool assignRow(ImportRow& row, const TOSchlaege& year, int schlagNr, int teil, QString* error);

struct ImportResult {
    int uebernommen = 0;
    int flaechen = 0; // fields whose area was set
    QString error;    // German; nothing was written then
};
// Writes the boundaries of the matched rows (replacing those fields' boundaries, keeping the others) and,
// for rows with flaecheUebernehmen, the field's area in one SaveYear. Refuses (nothing written) when two rows
// name one field, a row has no area, the year is not held or its boundary file is damaged.
ImportResult applyImport(tGesamt_Schlagdaten& store, int year, const QList<ImportRow>& rows, const QString& quelle);

} // namespace kw
