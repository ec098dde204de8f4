#include "gui/lists/hilfsliste_frt.h"

#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/frucht_item.h"

namespace kw {

THilfslisteFRT::THilfslisteFRT(QWidget* parent, toFruchtListe* list, const QString& dir)
    : THilfslisteBase(list ? *list : FruchtListe(), caption(), dir, parent), m_fruechte(list ? *list : FruchtListe())
{
    // "Art" gets room for its longest text; the other widths are the classic ones.
    Open({QString(), QStringLiteral("Frucht"), QStringLiteral("Art"), QStringLiteral("N"), QStringLiteral("P2O5"),
          QStringLiteral("K2O"), QStringLiteral("MgO"), QStringLiteral("S"), QStringLiteral("N-min Soll"),
          QStringLiteral("Humus"), QStringLiteral("Std. TS"), QStringLiteral("EPPO")},
         {20, 150, 90, 40, 40, 40, 40, 40, 60, 45, 45, 0});
    for (int c = 3; c <= 10; ++c)
        numberColumn(c);
}

bool THilfslisteFRT::EditEntry(tOBaseListe& entry, bool load)
{
    THilfFruchtItem dlg(this, &m_fruechte);
    return editWith<THilfFruchtItem, toFRT>(dlg, entry, load);
}

QStringList THilfslisteFRT::RowTexts(const tOBaseListe& entry) const
{
    const auto& e = static_cast<const toFRT&>(entry);
    static const QStringList kategorien{QStringLiteral("Getreide"),    QStringLiteral("Blattfruch"),
                                        QStringLiteral("Dauerkultur"), QStringLiteral("Gr\u00FCnd\u00FCngung"),
                                        QStringLiteral("Stilllegung"), QStringLiteral("Dauergr\u00FCnland"),
                                        QStringLiteral("Sonstiges")};
    QStringList t;
    t << e.Name() << kategorien.value(e.Kategorie());
    for (int i : {0, 2, 3, 4, 5})
        t << FormatNumber(e.EntzugHaupt(i), 5, 2);
    t << (e.NBedarf() > 0 ? FormatNumber(e.NBedarf(), 5, 0) : QString());
    t << QString::asprintf("%3d", int(e.HumusEntzug()));
    t << FormatNumber(e.TS(), 5, 1);
    t << e.EPPO();
    return t;
}

QString THilfslisteFRT::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Fruchtliste \u00FCbernehmen");
}

} // namespace kw
