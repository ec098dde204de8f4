/*
 * Connects the list window base to the Sonstiges list. EditEntry uses THilfSonstigesItem, and the
 * row texts come from ListRowTexts for ListKind::Sonstiges.
 */
#include "gui/lists/hilfsliste_sol.h"

#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/sonstiges_item.h"

namespace kw {

THilfslisteSOL::THilfslisteSOL(QWidget* parent, toSonstigesListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : SonstigesListe(), caption(), dir, parent)
{
    // A null list means SonstigesListe(). Open is called last so that the overrides are in effect.
    Open(ListKind::Sonstiges);
}

bool THilfslisteSOL::EditEntry(tOBaseListe& entry, bool load)
{
    THilfSonstigesItem dlg(this);
    // The entry is cast to toSOL with static_cast before the dialog loads or stores it.
    return editWith<THilfSonstigesItem, toSOL>(dlg, entry, load);
}

QStringList THilfslisteSOL::RowTexts(const tOBaseListe& e) const
{
    return ListRowTexts(ListKind::Sonstiges, e);
}

QString THilfslisteSOL::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Liste Sonstiges \u00FCbernehmen");
}

} // namespace kw
