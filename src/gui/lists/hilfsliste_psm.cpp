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
    Open({QString(), QStringLiteral("Mittel"), QStringLiteral("Art"), QStringLiteral("Preis"), QString(),
          QStringLiteral("Einsatzzweck"), QStringLiteral("Wirkstoffe"), QStringLiteral("WZ")},
         {20, 150, 40, 90, 55, 0, 0, 0});
    numberColumn(3);
    numberColumn(7);
}

bool THilfslistePSM::EditEntry(tOBaseListe& entry, bool load)
{
    THilfPFSItem dlg(this);
    return editWith<THilfPFSItem, tOPSM>(dlg, entry, load);
}

QStringList THilfslistePSM::RowTexts(const tOBaseListe& entry) const
{
    const auto& e = static_cast<const tOPSM&>(entry);
    static const QString arten = QStringLiteral("?HFINWV");
    return {e.Name(), arten.mid(e.PSMArt(), 1), QString::asprintf("%6.2f", e.Preis()),
            CurrencySymbolOf(e.Waehrung()) + QLatin1Char('/') + unitShortName(e.PreisEinheit()),
            e.Einsatzzwecke(), e.Wirkstoffe(), QString::number(e.Wartezeit())};
}

QString THilfslistePSM::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Pflanzenschutzmittelliste \u00FCbernehmen");
}

} // namespace kw
