/*
 * Connects the list window base to the Fruechte list. The entry dialog, THilfFruchtItem, also gets
 * the fruit list itself, and the row texts come from ListRowTexts for ListKind::Fruechte.
 */
#include "gui/lists/hilfsliste_frt.h"

#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/frucht_item.h"

namespace kw {

// m_fruechte is bound to the given list or, when it is null, to FruchtListe(), the same choice the
// base gets. Open runs last so that the overrides are in effect.
THilfslisteFRT::THilfslisteFRT(QWidget* parent, toFruchtListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : FruchtListe(), caption(), dir, parent), m_fruechte(list ? *list : FruchtListe())
{
    Open(ListKind::Fruechte);
}

bool THilfslisteFRT::EditEntry(tOBaseListe& entry, bool load)
{
    THilfFruchtItem dlg(this, &m_fruechte);
    // The dialog is built anew for each edit and gets m_fruechte; the entry is cast to toFRT.
    return editWith<THilfFruchtItem, toFRT>(dlg, entry, load);
}

QStringList THilfslisteFRT::RowTexts(const tOBaseListe& entry) const
{
    return ListRowTexts(ListKind::Fruechte, entry);
}

QString THilfslisteFRT::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Fruchtliste \u00FCbernehmen");
}

} // namespace kw
