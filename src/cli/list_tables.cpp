/*
 * Builds the printable tables of all master lists: one per list, in a fixed order, plus a table of
 * the plant-protection users. makeTable takes headings, widths and alignment from the list's
 * column description, and fills each row with the activity mark followed by the list's row texts.
 */
#include "cli/list_tables.h"

#include "core/lists/hilfslisten.h"
#include "core/lists/list_columns.h"

namespace kw {

namespace {

// Works with any list that has Count(), index access returning a pointer, and entries with
// Aktiv(). Number columns are right-aligned.
template <class List>
TitledTable makeTable(ListKind kind, const List& list)
{
    TitledTable t;
    t.title = ListTitle(kind);
    for (const ListColumn& c : ListColumns(kind)) {
        t.table.headers << c.caption;
        t.table.widths << c.width;
        t.table.alignments << (c.number ? ReportAlign::Right : ReportAlign::Left);
    }
    for (int i = 0; i < list.Count(); ++i) {
        const auto* e = list[i];
        t.table.rows << (QStringList{ListActivityMark(e->Aktiv())} << ListRowTexts(kind, *e));
    }
    return t;
}

} // namespace

QList<TitledTable> HilfslistenTables(THilfslisten& h)
{
    QList<TitledTable> out;
    // The order of this chain is the order in which the tables appear in the result.
    out << makeTable(ListKind::Duenger, h.Duenger) << makeTable(ListKind::Pflanzenschutz, h.Pflanzenschutz)
        << makeTable(ListKind::Fruechte, h.Fruechte) << makeTable(ListKind::Maschinen, h.Maschinen)
        << makeTable(ListKind::Schlepper, h.Schlepper) << makeTable(ListKind::Sonstiges, h.Sonstiges)
        << makeTable(ListKind::Verpaechter, h.Verpaechter);
    TitledTable users;
    users.title = QStringLiteral("Pflanzenschutz-Anwender");
    users.table.headers = {QStringLiteral("Nr."), QStringLiteral("Name")};
    users.table.widths = {35, 250};
    users.table.alignments = {ReportAlign::Right, ReportAlign::Left};
    // Every one of the TPSMAnwender::Count slots gets a row numbered from 1, including slots whose
    // name is empty.
    for (int i = 0; i < TPSMAnwender::Count; ++i)
        users.table.rows << QStringList{QString::number(i + 1), h.Anwender.Name(i)};
    out << users;
    return out;
}

} // namespace kw
