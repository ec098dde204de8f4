#include "cli/list_tables.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"

namespace kw {

namespace {

const QString kBesitzer = QStringLiteral("ENMLF");

QString price(double v) { return QString::asprintf("%6.2f", v); }

struct Column {
    QString caption;
    int width;
    ReportAlign align = ReportAlign::Left;
};

template <class List, class RowFn>
TitledTable makeTable(const QString& title, const List& list, const std::vector<Column>& columns, RowFn rowTexts)
{
    TitledTable t;
    t.title = title;
    // Column 0 shows whether the entry is active, as in the list windows.
    t.table.headers << QString();
    t.table.widths << 20;
    t.table.alignments << ReportAlign::Left;
    for (const Column& c : columns) {
        t.table.headers << c.caption;
        t.table.widths << c.width;
        t.table.alignments << c.align;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const auto* e = list[i];
        QStringList row{e->Aktiv() ? QStringLiteral("(X)") : QStringLiteral("(  )")};
        row << rowTexts(*e);
        t.table.rows << row;
    }
    return t;
}

constexpr ReportAlign R = ReportAlign::Right;

} // namespace

QList<TitledTable> HilfslistenTables(THilfslisten& h)
{
    QList<TitledTable> out;
    out << makeTable(QStringLiteral("Liste D\u00FCngemittel"), h.Duenger,
                     {{QStringLiteral("D\u00FCnger"), 150}, {QStringLiteral("Art"), 35}, {QStringLiteral("Herk."), 35},
                      {QStringLiteral("Preis"), 65, R}, {QString(), 65}, {QStringLiteral("N"), 45, R},
                      {QStringLiteral("P2O5"), 45, R}, {QStringLiteral("K2O"), 45, R}, {QStringLiteral("MgO"), 45, R},
                      {QStringLiteral("S"), 45, R}, {QStringLiteral("CaO"), 45, R}, {QStringLiteral("Cu"), 45, R},
                      {QStringLiteral("Mn"), 45, R}, {QStringLiteral("B"), 45, R}},
                     [](const toDNG& e) {
                         static const QString arten = QStringLiteral("MWGSB");
                         QStringList t;
                         t << e.Name() << arten.mid(e.Duengerart(), 1) << kBesitzer.mid(e.Herkunft(), 1)
                           << price(e.Preis()) << unitShortName(e.PreisEinheit());
                         for (int i : {0, 2, 3, 4, 5, 6})
                             t << QString::asprintf("%5.1f", e.Gehalte(i));
                         for (int i : {7, 8, 9})
                             t << QString::asprintf("%5.1f", e.Gehalte(i) * 1000.0);
                         return t;
                     });
    out << makeTable(QStringLiteral("Pflanzenschutzmittel"), h.Pflanzenschutz,
                     {{QStringLiteral("Mittel"), 150}, {QStringLiteral("Art"), 40}, {QStringLiteral("Preis"), 90, R},
                      {QString(), 55}, {QStringLiteral("Einsatzzweck"), 0}, {QStringLiteral("Wirkstoffe"), 0},
                      {QStringLiteral("WZ"), 0, R}},
                     [](const tOPSM& e) {
                         static const QString arten = QStringLiteral("?HFINWV");
                         return QStringList{e.Name(), arten.mid(e.PSMArt(), 1), price(e.Preis()),
                                            CurrencySymbolOf(e.Waehrung()) + QLatin1Char('/') +
                                                unitShortName(e.PreisEinheit()),
                                            e.Einsatzzwecke(), e.Wirkstoffe(), QString::number(e.Wartezeit())};
                     });
    out << makeTable(QStringLiteral("Liste Anbaufr\u00FCchte"), h.Fruechte,
                     {{QStringLiteral("Frucht"), 150}, {QStringLiteral("Art"), 90}, {QStringLiteral("N"), 40, R},
                      {QStringLiteral("P2O5"), 40, R}, {QStringLiteral("K2O"), 40, R}, {QStringLiteral("MgO"), 40, R},
                      {QStringLiteral("S"), 40, R}, {QStringLiteral("N-min Soll"), 60, R},
                      {QStringLiteral("Humus"), 45, R}, {QStringLiteral("Std. TS"), 45, R},
                      {QStringLiteral("EPPO"), 0}},
                     [](const toFRT& e) {
                         static const QStringList kategorien{
                             QStringLiteral("Getreide"),    QStringLiteral("Blattfruch"),
                             QStringLiteral("Dauerkultur"), QStringLiteral("Gr\u00FCnd\u00FCngung"),
                             QStringLiteral("Stilllegung"), QStringLiteral("Dauergr\u00FCnland"),
                             QStringLiteral("Sonstiges")};
                         QStringList t;
                         t << e.Name() << kategorien.value(e.Kategorie());
                         for (int i : {0, 2, 3, 4, 5})
                             t << FormatNumber(e.EntzugHaupt(i), 5, 2);
                         t << (e.NBedarf() > 0 ? FormatNumber(e.NBedarf(), 5, 0) : QString());
                         t << QString::asprintf("%3d", int(e.HumusEntzug()));
                         t << FormatNumber(e.TS(), 5, 1) << e.EPPO();
                         return t;
                     });
    out << makeTable(QStringLiteral("Liste Maschinen"), h.Maschinen,
                     {{QStringLiteral("Maschine"), 150}, {QStringLiteral("Bes."), 30}, {QStringLiteral("Preis"), 80, R},
                      {QString(), 30}, {QStringLiteral("Schlepper"), 150}, {QStringLiteral("Bes."), 30},
                      {QStringLiteral("/h"), 80, R}},
                     [](const toMAS& e) {
                         QStringList t;
                         t << e.Maschine() << kBesitzer.mid(e.MaschBesitzer(), 1);
                         const QString symbol = CurrencySymbolOf(e.MaschWaehrung());
                         if (e.MaschKostenHa() > 0)
                             t << price(e.MaschKostenHa()) << symbol + QStringLiteral("/ha");
                         else
                             t << price(e.MaschKostenStd()) << symbol + QStringLiteral("/h ");
                         if (e.Schlepperzuordnung() != szSelbstfahrend)
                             t << e.Schlepper() << kBesitzer.mid(e.SchlepperBesitzer(), 1)
                               << price(e.SchlepperKostenStd());
                         return t;
                     });
    out << makeTable(QStringLiteral("Liste Schlepper"), h.Schlepper,
                     {{QStringLiteral("Schlepper"), 150}, {QStringLiteral("Bes."), 30}, {QStringLiteral("Preis"), 80, R}},
                     [](const toMAS& e) {
                         return QStringList{e.Schlepper(), kBesitzer.mid(e.SchlepperBesitzer(), 1),
                                            price(e.SchlepperKostenStd())};
                     });
    out << makeTable(QStringLiteral("Sonstiges"), h.Sonstiges,
                     {{QStringLiteral("Bezeichnung"), 150}, {QStringLiteral("Preis"), 70, R}},
                     [](const toSOL& e) { return QStringList{e.Name(), price(e.Preis())}; });
    out << makeTable(QStringLiteral("Verp\u00E4chter"), h.Verpaechter,
                     {{QStringLiteral("Vorname"), 120}, {QStringLiteral("Name"), 150}, {QStringLiteral("Stra\u00DFe"), 150},
                      {QStringLiteral("PLZ"), 60}, {QStringLiteral("Ort"), 150}, {QStringLiteral("Telefon"), 90},
                      {QStringLiteral("Art"), 60}, {QStringLiteral("Bank"), 100}, {QStringLiteral("IBAN"), 120}},
                     [](const toVRP& e) {
                         static const QStringList modi{QStringLiteral("Bar"),    QStringLiteral("Dauer"),
                                                       QStringLiteral("Einzug"), QStringLiteral("Scheck"),
                                                       QStringLiteral("\u00DCberw."), QStringLiteral("sonstige")};
                         QStringList t{e.Vorname(), e.Name(), e.Strasse(), e.PLZ(), e.Ort(), e.Telefon(),
                                       modi.value(e.Modus())};
                         if (e.Modus() == 1 || e.Modus() == 2 || e.Modus() == 4)
                             t << e.Bank() << e.IBAN();
                         return t;
                     });
    TitledTable users;
    users.title = QStringLiteral("Pflanzenschutz-Anwender");
    users.table.headers = {QStringLiteral("Nr."), QStringLiteral("Name")};
    users.table.widths = {35, 250};
    users.table.alignments = {ReportAlign::Right, ReportAlign::Left};
    for (int i = 0; i < TPSMAnwender::Count; ++i)
        users.table.rows << QStringList{QString::number(i + 1), h.Anwender.Name(i)};
    out << users;
    return out;
}

} // namespace kw
