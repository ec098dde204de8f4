/*
 * Connects the list window base to the Schlepper list. Entries are edited in a THilfSchlepperItem
 * dialog, and their row texts come from ListRowTexts for ListKind::Schlepper.
 */
#include "gui/lists/hilfsliste_slp.h"

#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/schlepper_item.h"

namespace kw {

THilfslisteSLP::THilfslisteSLP(QWidget* parent, toSchlepperliste* list, const QString& dir)
    : THilfslisteBase(list ? *list : SchlepperListe(), caption(), dir, parent)
{
    // A null list means SchlepperListe(). Open is called last so that the overrides are used.
    Open(ListKind::Schlepper);
}

bool THilfslisteSLP::EditEntry(tOBaseListe& entry, bool load)
{
    THilfSchlepperItem dlg(this);
    // Entries of this list are toMAS, the same type the machine dialog reads tractors from.
    return editWith<THilfSchlepperItem, toMAS>(dlg, entry, load);
}

QStringList THilfslisteSLP::RowTexts(const tOBaseListe& e) const
{
    return ListRowTexts(ListKind::Schlepper, e);
}

QString THilfslisteSLP::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Schlepperliste \u00FCbernehmen");
}

} // namespace kw
