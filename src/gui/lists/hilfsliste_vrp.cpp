#include "gui/lists/hilfsliste_vrp.h"

#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/verpaechter_item.h"

#include <QFontMetrics>

namespace kw {

THilfsListeVRP::THilfsListeVRP(QWidget* parent, toVerpaechterListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : VerpaechterListe(), caption(), dir, parent)
{
    Open({QString(), QStringLiteral("Vorname"), QStringLiteral("Name"), QStringLiteral("Stra\u00DFe"),
          QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("Telefon"), QStringLiteral("Art"),
          QStringLiteral("Bank"), QStringLiteral("IBAN")},
         {20, 120, 150, 150, 60, 150, 90, 60, 100, 120});
    Grid()->SetDefaultRowHeight(QFontMetrics(Grid()->font()).boundingRect(QStringLiteral("8")).height() + 5);
}

bool THilfsListeVRP::EditEntry(tOBaseListe& entry, bool load)
{
    TVerpaechterItem dlg(this);
    return editWith<TVerpaechterItem, toVRP>(dlg, entry, load);
}

QStringList THilfsListeVRP::RowTexts(const tOBaseListe& entry) const
{
    const auto& e = static_cast<const toVRP&>(entry);
    static const QStringList modi{QStringLiteral("Bar"),    QStringLiteral("Dauer"),
                                  QStringLiteral("Einzug"), QStringLiteral("Scheck"),
                                  QStringLiteral("\u00DCberw."), QStringLiteral("sonstige")};
    QStringList t{e.Vorname(), e.Name(), e.Strasse(), e.PLZ(), e.Ort(), e.Telefon(), modi.value(e.Modus())};
    if (e.Modus() == 1 || e.Modus() == 2 || e.Modus() == 4)
        t << e.Bank() << e.IBAN();
    return t;
}

QString THilfsListeVRP::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in ") + caption() + QStringLiteral(" \u00FCbernehmen");
}

} // namespace kw
