/*
 * Connects the list window base to the Pflanzenschutz list. EditEntry runs a THilfPFSItem dialog,
 * and the row texts come from ListRowTexts for ListKind::Pflanzenschutz.
 */
#include "gui/lists/hilfsliste_psm.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/pfs_item.h"

namespace kw {

THilfslistePSM::THilfslistePSM(QWidget* parent, toPflanzenschutzListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : PflanzenschutzListe(), caption(), dir, parent)
{
    // A null list means PflanzenschutzListe(). Open is called last so that the overrides of this
    // class are active.
    Open(ListKind::Pflanzenschutz);
}

bool THilfslistePSM::EditEntry(tOBaseListe& entry, bool load)
{
    THilfPFSItem dlg(this);
    // editWith casts the entry to tOPSM with static_cast, so only tOPSM entries may reach this
    // method.
    return editWith<THilfPFSItem, tOPSM>(dlg, entry, load);
}

QStringList THilfslistePSM::RowTexts(const tOBaseListe& entry) const
{
    return ListRowTexts(ListKind::Pflanzenschutz, entry);
}

QString THilfslistePSM::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Pflanzenschutzmittelliste \u00FCbernehmen");
}

} // namespace kw
