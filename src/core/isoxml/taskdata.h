#pragma once
// ISO 11783-10 task data ("ISOXML", version 4) as the program writes and reads it: customer, farm,
// partfields with boundaries, products and tasks with their treatment zones, times and time logs.
// Only the elements and attributes below are kept; anything else in a file is skipped when read.
// Process data values stay the integers of the file (resolution of the DDI); see the Ddi constants.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>

namespace kw::isoxml {

// Data dictionary identifiers used here.
enum Ddi : int {
    DdiSetpointVolumePerArea = 0x0001,   // 0.01 mm³/m²: 1 l/ha = 10,000
    DdiSetpointMassPerArea = 0x0006,     // mg/m²: 1 kg/ha = 100
    DdiTotalVolume = 0x0050,             // l
    DdiTotalMass = 0x0051,               // kg
    DdiTotalArea = 0x0074,               // m²
    DdiEffectiveTotalTime = 0x0077,      // s
};
// Value of a setpoint DDI per unit of amount per ha.
constexpr double kMassPerAreaPerKgHa = 100.0;
constexpr double kVolumePerAreaPerLHa = 10000.0;

enum TaskStatus : int { StatusPlanned = 1, StatusRunning = 2, StatusPaused = 3, StatusCompleted = 4, StatusTemplate = 5,
                        StatusCanceled = 6 };
QString TaskStatusText(int status);   // "geplant", "laufend", ... ; "unbekannt (n)"

struct Customer {
    QString id, name;
};
struct Farm {
    QString id, name, street, postalCode, city, customerRef;
};
struct Ring {
    int type = 1;                    // 1 exterior, 2 interior
    QList<QPointF> points;           // x = longitude, y = latitude (WGS 84, degrees)
};
struct Polygon {
    int type = 1;                    // 1 partfield boundary
    QList<Ring> rings;
};
struct Partfield {
    QString id, designator, customerRef, farmRef;
    qint64 area = 0;                 // m²
    QList<Polygon> polygons;
};
struct Product {
    QString id, designator;
};
struct ProcessDataValue {
    int ddi = 0;
    qint64 value = 0;
    QString productRef;
};
struct TreatmentZone {
    int code = 0;
    QString designator;
    QList<ProcessDataValue> values;
};
struct DataLogValue {
    int ddi = 0;
    qint64 value = 0;
    QString elementRef;
};
struct Time {
    QDateTime start, stop;           // invalid when not given
    int type = 0;                    // 4 effective
    QList<DataLogValue> values;
};
struct Task {
    QString id, designator, customerRef, farmRef, partfieldRef;
    int status = 0;
    int defaultZone = -1;            // H; -1 when not given
    QList<TreatmentZone> zones;
    QList<Time> times;
    QStringList timeLogs;            // file names without extension ("TLG00001")
    QStringList productAllocations;  // PAN product refs
};
struct TaskData {
    int versionMajor = 4, versionMinor = 3;
    QString softwareManufacturer, softwareVersion;       // management software
    QString controllerManufacturer, controllerVersion;   // task controller (written by a terminal)
    int dataTransferOrigin = 1;
    QList<Customer> customers;
    QList<Farm> farms;
    QList<Partfield> partfields;
    QList<Product> products;
    QList<Task> tasks;

    const Partfield* partfield(const QString& id) const;
    const Product* product(const QString& id) const;
};

// TASKDATA.XML of the data (UTF-8). Designators are cut to the 32 characters the format allows.
QByteArray TaskDataXml(const TaskData& data);

struct ReadResult {
    bool ok = false;
    QString error;                   // German, when not ok
    TaskData data;
    QStringList externalFiles;       // XFR references met (file names without extension) that were not given
};
// Reads TASKDATA.XML. external returns the bytes of an external file named by XFR ("PFD00001"), or an
// empty array when there is none; its elements count as if they stood in the main file.
using ExternalFileFn = std::function<QByteArray(const QString& name)>;
ReadResult ReadTaskDataXml(const QByteArray& xml, const ExternalFileFn& external = {});

// "2026-04-12T08:30:00" and the other forms of xs:dateTime; invalid when the text is none.
QDateTime ParseXmlDateTime(const QString& text);

} // namespace kw::isoxml
