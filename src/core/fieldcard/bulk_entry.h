#pragma once
// Bulk entry ("Sammeleingabe"): one pass entered once goes into many fields of a year. The main window's
// "Start" and `krumenwart-cli sammeleingabe` both end here; no widgets.
//
// The pass holds the lines the operation dialog of its kind wrote (GetData), in the dialog's order:
//   code 0  tillage:           [tillage line]
//   code 1  fertilisation:     [line 1, line 2, line 3]
//   code 2  sowing:            [sowing line, tillage line, fertiliser line]
//   code 4  plant protection:  product lines (kind 4) and up to two fertiliser lines (kind 1)
//   code 5  other work:        [line]
//   code 6  premium:           [line]
//   code 11 harvest:           [main line, single deliveries ...]
// Every field receives its copy or none does: all lines are worked out before the first is inserted, and
// a save that fails takes them out again. The year is then saved once.

#include <QString>
#include <memory>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class TSchlag5;
class toArb;

enum BulkCode : int {
    bcBodenbearbeitung = 0,
    bcDuengung = 1,
    bcSaat = 2,
    bcAusdrucke = 3,
    bcPflanzenschutz = 4,
    bcSonstiges = 5,
    bcPraemie = 6,
    bcErnte = 11
};

struct BulkResult {
    bool ok = false;
    QString message;              // German text for the user when not ok (empty: nothing to do)
    std::vector<toArb*> added;    // the inserted lines, field by field (owned by the fields)
};

// The crops every marked field shares: the first field's trimmed main crop C1 and second crop C2, each
// kept only when every field matches it (case-insensitive; a text of fewer than two characters never
// matches). False with the message of the harvest entry when neither is common.
bool BulkCommonCrops(const std::vector<TSchlag5*>& fields, QString& crop1, QString& crop2, QString* message);
QString BulkNoCommonCropMessage();

// One working time (hours, minutes) shared out to a field of area `area` of the pass total `total`
// (fields `count`): minutes m / (total / area), halves to the even neighbour; with a total of 0 the time
// is shared by count. False when the hours do not fit a byte.
bool BulkTimeShare(int hours, int minutes, double area, double total, int count, int& outHours, int& outMinutes);

// Adds the pass to every field of `fields` (fields of `year`, in grid order); `areaTotal` is the panel's
// area sum. `seed` seeds the group values (0: from the clock).
BulkResult RunBulk(tGesamt_Schlagdaten& store, int year, const std::vector<TSchlag5*>& fields, double areaTotal,
                   int code, const std::vector<const toArb*>& pass, unsigned seed = 0);

} // namespace kw
