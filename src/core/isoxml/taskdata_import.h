#pragma once
// Completed work from a terminal: every task of a TASKDATA folder or zip with its field, product, date and
// totals, and the booking of the ticked tasks as operations. No widgets: the import window and
// `krumenwart-cli taskdata-import` both end here.
//
// Field of a task: our own partfield id (TaskdataZuordnung), else the partfield's designator ("NR/TEIL Name"
// or the field's name), else the field whose boundary holds (or whose centroid is within 1 km of) the
// partfield's boundary centre or the logged positions, else none. Totals: the DLVs of the task's times,
// else the last value of each total DDI in its time logs. A time log that does not fit its header refuses
// the whole source: nothing is booked from it.

#include "core/isoxml/taskdata_export.h"
#include "core/isoxml/taskdata_files.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace kw {
class tGesamt_Schlagdaten;
class THilfslisten;
class tOBaseListe;
} // namespace kw

namespace kw::isoxml {

enum class FieldMatch { None, Ids, Designator, Boundary, Chosen };
QString FieldMatchText(FieldMatch m);   // "Kennung", "Bezeichnung", "Grenze", "gewählt", "keine"

struct ImportRow {
    QString taskId, designator;
    int status = 0;
    // Field
    FieldMatch match = FieldMatch::None;
    int year = 0, schlagNr = 0, teil = 0;   // valid with match != None
    QString fieldName;
    // Product
    QString productName;                    // as the terminal names it
    int art = -1;                           // 1 fertiliser, 4 plant protection, 2 sowing; -1 not matched
    QString masterName;                     // the list entry's name
    // Work
    QDate date;
    QString start;                          // start of the first time (ISO text), part of the booked-before key
    double totalKg = -1, totalL = -1;       // logged totals (negative: none)
    double areaM2 = -1, timeS = -1;
    bool hasAmount = false, hasArea = false;
    double amount = 0;                      // total in unit
    int unit = 1;                           // unit table index
    double areaHa = 0;
    double perHa = 0;
    bool booked = false;                    // booked before (same task id and source)
    bool selected = false;                  // to be booked
    QString problem;                        // why it cannot be booked (German), empty when it can
    bool hasField() const { return match != FieldMatch::None; }
    QString fieldKey() const { return hasField() ? QStringLiteral("%1/%2").arg(schlagNr).arg(teil) : QString(); }
};

struct ImportPreview {
    bool ok = false;
    QString error;
    QString source;                         // the terminal (task controller) or software that wrote the data
    QStringList warnings;                   // id files not readable, external files missing
    std::vector<ImportRow> rows;
};

// Boundaries of the fields of a harvest year (empty when there are none).
using BoundaryLoader = std::function<QList<FieldOutline>(int year)>;

class TaskdataImport {
public:
    TaskdataImport(const tGesamt_Schlagdaten& store, const QString& dataDir, const THilfslisten& lists,
                   BoundaryLoader boundaries = {}, int defaultYear = 0);

    // Reads the source and fills the rows.
    ImportPreview Read(const QString& path) const;
    ImportPreview Read(const TaskDataSource& source) const;

    // A field chosen by hand ("NR/TEIL"): year from the task's date (the field's year), false with a message
    // when no held year has the field.
    bool ChooseField(ImportRow& row, int schlagNr, int teil, QString* error) const;
    // A product chosen by hand: the first entry of that name in the fertiliser, plant protection or crop
    // list (only in the list of art 1, 4 or 2 when art is given); false when none has it.
    bool ChooseProduct(ImportRow& row, const QString& name, QString* error, int art = -1) const;
    // The harvest year a field of the row falls into (teil -1: any part of the number), 0 when none is held.
    int YearOf(const ImportRow& row, int schlagNr, int teil) const;
    // Works out the row's unit, amount per ha and problem again (after a choice).
    void Refresh(ImportRow& row) const;

private:
    const tOBaseListe* master(const ImportRow& row) const;
    int yearFor(const QDate& date, int schlagNr, int teil) const;
    const tGesamt_Schlagdaten& store_;
    QString dataDir_;
    const THilfslisten& lists_;
    BoundaryLoader boundaries_;
    int defaultYear_ = 0;
};

struct BookingResult {
    bool ok = false;
    QString error;            // German, when not ok; nothing was booked then
    int booked = 0;
    QString warning;          // booked, but the record of booked tasks could not be written
};
// Books the selected rows that can be booked and were not booked before: one operation per task, all of a
// year in one save (several years in one commit). fieldOpen tells of a field open in an entry window; such
// a field refuses the booking.
BookingResult BookTaskdataImport(tGesamt_Schlagdaten& store, const QString& dataDir, const THilfslisten& lists,
                                 ImportPreview& preview,
                                 const std::function<bool(int year, int schlagNr, int teil)>& fieldOpen = {});

} // namespace kw::isoxml
