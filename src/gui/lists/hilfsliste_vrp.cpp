/*
 * Connects the list window base to the Verpaechter list. It edits entries with TVerpaechterItem,
 * takes the row texts from ListRowTexts, and sets the grid's row height from the grid font after
 * opening.
 */
#include "gui/lists/hilfsliste_vrp.h"

#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/verpaechter_item.h"

#include <QFontMetrics>

namespace kw {

THilfsListeVRP::THilfsListeVRP(QWidget* parent, toVerpaechterListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : VerpaechterListe(), caption(), dir, parent)
{
    Open(ListKind::Verpaechter);
    // The row height is the height of the text "8" in the grid font plus 5 pixels. For example, a
    // glyph height of 13 gives rows 18 pixels high.
    Grid()->SetDefaultRowHeight(QFontMetrics(Grid()->font()).boundingRect(QStringLiteral("8")).height() + 5);
}

bool THilfsListeVRP::EditEntry(tOBaseListe& entry, bool load)
{
    TVerpaechterItem dlg(this);
    return editWith<TVerpaechterItem, toVRP>(dlg, entry, load);
}

QStringList THilfsListeVRP::RowTexts(const tOBaseListe& entry) const
{
    return ListRowTexts(ListKind::Verpaechter, entry);
}

QString THilfsListeVRP::CloseQuestionText() const
{
    // The closing question is built from caption(), so it follows
    // ListTitle(ListKind::Verpaechter).
    return QStringLiteral("\u00C4nderungen in ") + caption() + QStringLiteral(" \u00FCbernehmen");
}

} // namespace kw
