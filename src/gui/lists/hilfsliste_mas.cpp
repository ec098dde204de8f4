/*
 * Connects the list window base to the Maschinen list. EditEntry uses THilfMaschinenItem, and the
 * row texts come from ListRowTexts for ListKind::Maschinen.
 */
#include "gui/lists/hilfsliste_mas.h"

#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/maschinen_item.h"

namespace kw {

namespace {
}

THilfslisteMAS::THilfslisteMAS(QWidget* parent, toMaschinenliste* list, const QString& dir)
    : THilfslisteBase(list ? *list : MaschinenListe(), caption(), dir, parent)
{
    // Open runs in this constructor, not in the base one, so that RowTexts and EditEntry resolve
    // to this class.
    Open(ListKind::Maschinen);
}

bool THilfslisteMAS::EditEntry(tOBaseListe& entry, bool load)
{
    THilfMaschinenItem dlg(this);
    // The entry is passed on as a tOBaseListe without a cast; the dialog's Store checks for toMAS
    // itself.
    return editWith<THilfMaschinenItem, tOBaseListe>(dlg, entry, load);
}

QStringList THilfslisteMAS::RowTexts(const tOBaseListe& e) const
{
    return ListRowTexts(ListKind::Maschinen, e);
}

QString THilfslisteMAS::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Maschinenliste \u00FCbernehmen?");
}

} // namespace kw
