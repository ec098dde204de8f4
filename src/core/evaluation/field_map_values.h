#pragma once
// The numbers the farm map shows per field of a year: crop and area, the saved fertiliser requirement
// (Duenger_Bedarf<J>.dat, kg N/ha) and the contribution margin I per ha. The map window, its printout and
// "krumenwart-cli karte" take them from here and compute nothing themselves.

#include <QHash>
#include <QList>
#include <QString>

namespace kw {

class tGesamt_Schlagdaten;

struct FieldMapValue {
    int schlagNr = 0;
    int teil = 1;
    int nummer = 0;
    QString name, frucht, sorte;
    double flaecheHa = 0;
    bool hasBedarf = false;
    int nBedarf = 0;        // kg N/ha, the saved "Düngebedarf"
    bool hasDb = false;     // the field has operations to compute a margin from
    double dbJeHa = 0;      // contribution margin I per ha
};

struct FieldMapValues {
    int year = 0;
    QList<FieldMapValue> fields; // in the year's order
    QString bedarfError;         // the requirement file could not be read whole (German)
    QHash<quint32, int> index;   // (SchlagNr << 16 | Teil) -> position in fields
    const FieldMapValue* find(int schlagNr, int teil) const;
};

FieldMapValues fieldMapValues(const tGesamt_Schlagdaten& store, int year);

// Classes of the themes: upper limits of every class but the last (data-driven so that a farm can move them).
struct MapClasses {
    QList<double> bedarfLimits{50, 100, 150, 200};   // kg N/ha
    QList<double> dbLimits{0, 250, 500, 1000};        // €/ha
};
// Index of the class of value: 0 .. limits.size().
int mapClass(const QList<double>& limits, double value);

} // namespace kw
