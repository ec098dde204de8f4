#pragma once
// Rows of the breakdown window TBetriebsmittelSub ("Aufschlüsselung " + product): one row per operation
// behind a consumption line, in the order given. Used by the consumption, humus, harvest-list and other
// windows that total operations by product.

#include <QString>
#include <QStringList>
#include <vector>

namespace kw {

class toArb;
class tGesamt_Schlagdaten;

struct BetriebsmittelSubZeile {
    QStringList Zellen; // the eight cells of the grid row
};

class BetriebsmittelSubModel {
public:
    static QString Caption(const QString& name) { return QStringLiteral("Aufschlüsselung ") + name; }
    static QStringList Headings();                // row 0
    static std::vector<int> ColumnWidths();       // 80, 40, 180, 80, 40, 80, 80, 60
    static bool RightAligned(int column);

    // store: for the field names and the area of whole-field lines (may be null); areaDecimals: 2 or 4.
    static std::vector<BetriebsmittelSubZeile> Rows(const std::vector<const toArb*>& ops,
                                                    const tGesamt_Schlagdaten* store, int areaDecimals);
};

} // namespace kw
