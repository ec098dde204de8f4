#include "gui/lists/hilfsliste_dng.h"

#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/duenger_item.h"

namespace kw {

THilfslisteDNG::THilfslisteDNG(QWidget* parent, toDuengerListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : DuengerListe(), caption(), dir, parent)
{
    Open({QString(), QStringLiteral("D\u00FCnger"), QStringLiteral("Art"), QStringLiteral("Herk."),
          QStringLiteral("Preis"), QString(), QStringLiteral("N"), QStringLiteral("P2O5"), QStringLiteral("K2O"),
          QStringLiteral("MgO"), QStringLiteral("S"), QStringLiteral("CaO"), QStringLiteral("Cu"),
          QStringLiteral("Mn"), QStringLiteral("B")},
         {20, 150, 35, 35, 65, 65, 45, 45, 45, 45, 45, 45, 45, 45, 45});
    for (int c = 4; c < Grid()->ColCount(); ++c) {
        if (c != 5) // the price unit
            numberColumn(c);
    }
}

bool THilfslisteDNG::EditEntry(tOBaseListe& entry, bool load)
{
    THilfDuengerItem dlg(this);
    return editWith<THilfDuengerItem, toDNG>(dlg, entry, load);
}

QStringList THilfslisteDNG::RowTexts(const tOBaseListe& entry) const
{
    const auto& e = static_cast<const toDNG&>(entry);
    static const QString arten = QStringLiteral("MWGSB");
    static const QString herkunft = QStringLiteral("ENMLF");
    QStringList t;
    t << e.Name() << arten.mid(e.Duengerart(), 1) << herkunft.mid(e.Herkunft(), 1)
      << QString::asprintf("%6.2f", e.Preis()) << unitShortName(e.PreisEinheit());
    for (int i : {0, 2, 3, 4, 5, 6})
        t << QString::asprintf("%5.1f", e.Gehalte(i));
    for (int i : {7, 8, 9})
        t << QString::asprintf("%5.1f", e.Gehalte(i) * 1000.0);
    return t;
}

QString THilfslisteDNG::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die D\u00FCngemittelliste \u00FCbernehmen?");
}

} // namespace kw
