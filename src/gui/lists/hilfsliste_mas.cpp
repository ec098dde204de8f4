#include "gui/lists/hilfsliste_mas.h"

#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/maschinen_item.h"

namespace kw {

namespace {
const QString kBesitzer = QStringLiteral("ENMLF");
}

THilfslisteMAS::THilfslisteMAS(QWidget* parent, toMaschinenliste* list, const QString& dir)
    : THilfslisteBase(list ? *list : MaschinenListe(), caption(), dir, parent)
{
    Open({QString(), QStringLiteral("Maschine"), QStringLiteral("Bes."), QStringLiteral("Preis"), QString(),
          QStringLiteral("Schlepper"), QStringLiteral("Bes."), QStringLiteral("/h")},
         {20, 150, 30, 80, 40, 150, 30, 80}); // the unit column holds "€/ha"
    numberColumn(3);
    numberColumn(7);
}

bool THilfslisteMAS::EditEntry(tOBaseListe& entry, bool load)
{
    THilfMaschinenItem dlg(this);
    return editWith<THilfMaschinenItem, tOBaseListe>(dlg, entry, load);
}

QStringList THilfslisteMAS::RowTexts(const tOBaseListe& e) const
{
    QStringList t;
    t << e.Maschine() << kBesitzer.mid(e.MaschBesitzer(), 1);
    const QString symbol = CurrencySymbolOf(e.MaschWaehrung());
    if (e.MaschKostenHa() > 0)
        t << QString::asprintf("%6.2f", e.MaschKostenHa()) << symbol + QStringLiteral("/ha");
    else
        t << QString::asprintf("%6.2f", e.MaschKostenStd()) << symbol + QStringLiteral("/h ");
    if (e.Schlepperzuordnung() != szSelbstfahrend)
        t << e.Schlepper() << kBesitzer.mid(e.SchlepperBesitzer(), 1)
          << QString::asprintf("%6.2f", e.SchlepperKostenStd());
    return t;
}

QString THilfslisteMAS::CloseQuestionText() const
{
    return QStringLiteral("\u00C4nderungen in die Maschinenliste \u00FCbernehmen?");
}

} // namespace kw
