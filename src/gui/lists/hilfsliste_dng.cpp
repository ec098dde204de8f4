/*
 * Connects the list window base to the Duenger list. EditEntry runs a THilfDuengerItem dialog, and
 * the row texts come from ListRowTexts for ListKind::Duenger.
 */
#include "gui/lists/hilfsliste_dng.h"

#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/duenger_item.h"

namespace kw {

// A null list falls back to DuengerListe(). Open runs here, after the base is built, so that this
// class's overrides are in effect while the rows are filled.
THilfslisteDNG::THilfslisteDNG(QWidget* parent, toDuengerListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : DuengerListe(), caption(), dir, parent)
{
    Open(ListKind::Duenger);
}

bool THilfslisteDNG::EditEntry(tOBaseListe& entry, bool load)
{
    THilfDuengerItem dlg(this);
    // editWith casts the entry to toDNG with static_cast, so every entry passed in must be a
    // toDNG.
    return editWith<THilfDuengerItem, toDNG>(dlg, entry, load);
}

QStringList THilfslisteDNG::RowTexts(const tOBaseListe& entry) const
{
    return ListRowTexts(ListKind::Duenger, entry);
}

QString THilfslisteDNG::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die D\u00FCngemittelliste \u00FCbernehmen?");
}

} // namespace kw
