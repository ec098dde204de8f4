#pragma once
// What a master-data list shows: its title, its columns and the cell texts of an entry. The list windows
// and the command-line printout take them from here, so screen and paper always agree.

#include <QString>
#include <QStringList>
#include <vector>

namespace kw {

class tOBaseListe;

enum class ListKind { Duenger, Pflanzenschutz, Fruechte, Maschinen, Schlepper, Sonstiges, Verpaechter };

struct ListColumn {
    QString caption;
    int width = 0;       // pixels at the classic font; 0 keeps the column out of sight and print
    bool number = false; // right-aligned and sorted by value
};

QString ListTitle(ListKind kind);
// Every column of the list, column 0 being the activity mark "(X)" / "(  )".
const std::vector<ListColumn>& ListColumns(ListKind kind);
// The texts of columns 1.. for an entry of that kind.
QStringList ListRowTexts(ListKind kind, const tOBaseListe& entry);
// The text of column 0.
QString ListActivityMark(bool aktiv);

} // namespace kw
