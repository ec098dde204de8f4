#pragma once
// Pieces shared by the land register views (parcel list, area register, lease list, crop list): square
// metres from stored hectares, the parcel key, lease state of a share, the cell comparison of the
// register grids and the tables the windows and the command-line tool show.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kw {

class toFlur;

// Whole square metres of an area in ha, rounded to the nearest. A value that is not finite or whose
// magnitude is above 214,748 ha (beyond a 32-bit count of m²) cannot come from a real parcel: it counts 0
// and an "ERROR" line names it with `what`.
std::int32_t AreaToM2(double ha, const QString& what = QString());

// The display texts of an area: "%8.<decimals>f", trimmed.
QString AreaText(double ha, int decimals);

// A share counts as leased only while Pachtflaeche is ticked; a lessor name left behind in an unticked
// share is not a lease.
QString EffectiveLessor(const toFlur& share);
double EffectiveRentPerHa(const toFlur& share);
// The currency of a rent as shown: indexes above 3 are shown as Euro.
int RentCurrency(const toFlur& share);
// The whole rent of a share in the display currency: rent per ha converted × used area; 0 when unleased.
double WholeRentStandard(const toFlur& share);

// Gemarkung, Flur and Flurstueck identify a parcel. Shares without any of the three texts identify no
// parcel (their key is empty) and never count as the same parcel.
QString ParcelKey(const toFlur& share);
QString ParcelKey(const QString& gemarkung, const QString& flur, const QString& flurstueck);

// The register grids' comparison of two cell texts: with `pad` the shorter text first gets leading
// blanks up to the longer one's length (so "9" sorts before "10"); -1, 0 or 1.
int CompareCellTexts(const QString& a, const QString& b, bool pad);
// Compares two cells of a number column by their values (a leading number, the unit or currency behind it
// ignored), so 4 ha sorts before 10 ha in either sort mode; a cell without a number ("", "-") comes first;
// -1, 0 or 1.
int CompareCellNumbers(const QString& a, const QString& b);

// Names of the landscape element types 1 to 5 in the area register ("Hecken, Knicks" ...); empty else.
QString LandscapeElementName(int leArt);
// The fifteen entries of the parcel dialog's choice, type 0 to 14.
const QStringList& LandscapeElementChoices();

// A table as a register window shows it: headings with built-in widths and alignment, the rows' cell
// texts and the sum line (empty when the window shows none).
struct LandColumn {
    QString title;
    int width = 64;
    bool right = false;
};
struct LandTable {
    QString title;
    std::vector<LandColumn> columns;
    QList<QStringList> rows;
    QStringList sums;
    QStringList headings() const;
};

// A column map of the column dialog (one signed grid position per logical column, hidden when ≤ 0):
// the logical columns shown, in grid order. A map of the wrong size or without any shown column gives
// the built-in order `fallback`.
std::vector<int> ShownColumns(const std::vector<int>& map, const std::vector<int>& fallback);
// The built-in map: the first `shown` of n columns in order, the others hidden.
std::vector<int> DefaultColumnMap(int n, int shown);
// A stored map text ("1,2,-3,") read for n columns; the default when it does not fit.
std::vector<int> ColumnMapFromText(const QString& text, int n, const std::vector<int>& fallback);
QString ColumnMapText(const std::vector<int>& map);

} // namespace kw
