#include "gui/lists/hilfsliste_slp.h"

#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/schlepper_item.h"

namespace kw {

THilfslisteSLP::THilfslisteSLP(QWidget* parent, toSchlepperliste* list, const QString& dir)
    : THilfslisteBase(list ? *list : SchlepperListe(), caption(), dir, parent)
{
    Open({QString(), QStringLiteral("Schlepper"), QStringLiteral("Bes."), QStringLiteral("Preis")},
         {20, 150, 30, 80});
    numberColumn(3);
}

bool THilfslisteSLP::EditEntry(tOBaseListe& entry, bool load)
{
    THilfSchlepperItem dlg(this);
    return editWith<THilfSchlepperItem, toMAS>(dlg, entry, load);
}

QStringList THilfslisteSLP::RowTexts(const tOBaseListe& e) const
{
    static const QString besitzer = QStringLiteral("ENMLF");
    return {e.Schlepper(), besitzer.mid(e.SchlepperBesitzer(), 1), QString::asprintf("%6.2f", e.SchlepperKostenStd())};
}

QString THilfslisteSLP::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Schlepperliste \u00FCbernehmen");
}

} // namespace kw
