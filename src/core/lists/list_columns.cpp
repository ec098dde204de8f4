/*
 * Defines, for each kind of master-data list, its title, its column layout and the texts an entry
 * shows in those columns. Column layouts are built once in function-local statics, each with an
 * empty-caption mark column put in front by withMark, so ListRowTexts fills columns from 1 on. Row
 * texts come from the entry after a static_cast chosen by the kind, with codes turned into letters
 * or words by indexing into fixed strings and lists. Prices and contents are formatted to fixed
 * widths so the columns line up.
 */
#include "core/lists/list_columns.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"

namespace kw {

namespace {

// Owner letters indexed by an owner value; mid(i, 1) gives one letter, and an index past the end
// gives empty text.
const QString kBesitzer = QStringLiteral("ENMLF");

// Fixed width of six: 12.5 becomes " 12.50".
QString price(double v) { return QString::asprintf("%6.2f", v); }

ListColumn text(const QString& caption, int width) { return {caption, width, false}; }
ListColumn number(const QString& caption, int width) { return {caption, width, true}; }

// Inserts the 20-pixel activity-mark column at position 0, shifting every given column one place
// right.
std::vector<ListColumn> withMark(std::vector<ListColumn> columns)
{
    columns.insert(columns.begin(), text(QString(), 20));
    return columns;
}

} // namespace

// Each known kind has a fixed title; a value outside the enum falls through to the empty text at
// the end.
QString ListTitle(ListKind kind)
{
    switch (kind) {
    case ListKind::Duenger: return QStringLiteral("Liste D\u00FCngemittel");
    case ListKind::Pflanzenschutz: return QStringLiteral("Pflanzenschutzmittel");
    case ListKind::Fruechte: return QStringLiteral("Liste Anbaufr\u00FCchte");
    case ListKind::Maschinen: return QStringLiteral("Liste Maschinen");
    case ListKind::Schlepper: return QStringLiteral("Liste Schlepper");
    case ListKind::Sonstiges: return QStringLiteral("Sonstiges");
    case ListKind::Verpaechter: return QStringLiteral("Verp\u00E4chter");
    }
    return QString();
}

QString ListActivityMark(bool aktiv) { return aktiv ? QStringLiteral("(X)") : QStringLiteral("(  )"); }

// The vectors are built on the first call and kept, so the returned references stay valid for the
// whole run.
const std::vector<ListColumn>& ListColumns(ListKind kind)
{
    static const std::vector<ListColumn> duenger = withMark(
        {text(QStringLiteral("D\u00FCnger"), 150), text(QStringLiteral("Art"), 35), text(QStringLiteral("Herk."), 35),
         number(QStringLiteral("Preis"), 65), text(QString(), 65), number(QStringLiteral("N"), 45),
         number(QStringLiteral("P2O5"), 45), number(QStringLiteral("K2O"), 45), number(QStringLiteral("MgO"), 45),
         number(QStringLiteral("S"), 45), number(QStringLiteral("CaO"), 45), number(QStringLiteral("Cu"), 45),
         number(QStringLiteral("Mn"), 45), number(QStringLiteral("B"), 45)});
    static const std::vector<ListColumn> psm = withMark(
        {text(QStringLiteral("Mittel"), 150), text(QStringLiteral("Art"), 40), number(QStringLiteral("Preis"), 90),
         text(QString(), 55), text(QStringLiteral("Einsatzzweck"), 0), text(QStringLiteral("Wirkstoffe"), 0),
         number(QStringLiteral("WZ"), 0)});
    // "Art" gets room for its longest text.
    static const std::vector<ListColumn> fruechte = withMark(
        {text(QStringLiteral("Frucht"), 150), text(QStringLiteral("Art"), 90), number(QStringLiteral("N"), 40),
         number(QStringLiteral("P2O5"), 40), number(QStringLiteral("K2O"), 40), number(QStringLiteral("MgO"), 40),
         number(QStringLiteral("S"), 40), number(QStringLiteral("N-min Soll"), 60), number(QStringLiteral("Humus"), 45),
         number(QStringLiteral("Std. TS"), 45), text(QStringLiteral("EPPO"), 0)});
    // The unit column holds "€/ha".
    static const std::vector<ListColumn> maschinen = withMark(
        {text(QStringLiteral("Maschine"), 150), text(QStringLiteral("Bes."), 30), number(QStringLiteral("Preis"), 80),
         text(QString(), 40), text(QStringLiteral("Schlepper"), 150), text(QStringLiteral("Bes."), 30),
         number(QStringLiteral("/h"), 80)});
    static const std::vector<ListColumn> schlepper = withMark(
        {text(QStringLiteral("Schlepper"), 150), text(QStringLiteral("Bes."), 30), number(QStringLiteral("Preis"), 80)});
    static const std::vector<ListColumn> sonstiges =
        withMark({text(QStringLiteral("Bezeichnung"), 150), number(QStringLiteral("Preis"), 70)});
    static const std::vector<ListColumn> verpaechter = withMark(
        {text(QStringLiteral("Vorname"), 120), text(QStringLiteral("Name"), 150), text(QStringLiteral("Stra\u00DFe"), 150),
         text(QStringLiteral("PLZ"), 60), text(QStringLiteral("Ort"), 150), text(QStringLiteral("Telefon"), 90),
         text(QStringLiteral("Art"), 60), text(QStringLiteral("Bank"), 100), text(QStringLiteral("IBAN"), 120)});
    switch (kind) {
    case ListKind::Duenger: return duenger;
    case ListKind::Pflanzenschutz: return psm;
    case ListKind::Fruechte: return fruechte;
    case ListKind::Maschinen: return maschinen;
    case ListKind::Schlepper: return schlepper;
    case ListKind::Sonstiges: return sonstiges;
    case ListKind::Verpaechter: return verpaechter;
    }
    // A value outside the enum gets the "Sonstiges" layout.
    return sonstiges;
}

// The entry must be of the class that kind implies; the static_casts below do not check it.
QStringList ListRowTexts(ListKind kind, const tOBaseListe& entry)
{
    QStringList t;
    switch (kind) {
    case ListKind::Duenger: {
        const auto& e = static_cast<const toDNG&>(entry);
        // Duengerart indexes this string: 0 gives "M", 4 gives "B", and any other value gives
        // empty text.
        static const QString arten = QStringLiteral("MWGSB");
        t << e.Name() << arten.mid(e.Duengerart(), 1) << kBesitzer.mid(e.Herkunft(), 1) << price(e.Preis())
          << unitShortName(e.PreisEinheit());
        // Content index 1 is skipped; 0 and 2 to 6 feed the N to CaO columns in that order.
        for (int i : {0, 2, 3, 4, 5, 6})
            t << QString::asprintf("%5.1f", e.Gehalte(i));
        // trace elements are kept per kg and shown per t
        for (int i : {7, 8, 9})
            t << QString::asprintf("%5.1f", e.Gehalte(i) * 1000.0);
        break;
    }
    case ListKind::Pflanzenschutz: {
        const auto& e = static_cast<const tOPSM&>(entry);
        // PSMArt 0 shows "?", the values 1 to 6 of TPSMArt show H, F, I, N, W and V.
        static const QString arten = QStringLiteral("?HFINWV");
        t << e.Name() << arten.mid(e.PSMArt(), 1) << price(e.Preis())
          << CurrencySymbolOf(e.Waehrung()) + QLatin1Char('/') + unitShortName(e.PreisEinheit()) << e.Einsatzzwecke()
          << e.Wirkstoffe() << QString::number(e.Wartezeit());
        break;
    }
    case ListKind::Fruechte: {
        const auto& e = static_cast<const toFRT&>(entry);
        // value() gives empty text for a Kategorie outside 0 to 6.
        static const QStringList kategorien{QStringLiteral("Getreide"),    QStringLiteral("Blattfruch"),
                                            QStringLiteral("Dauerkultur"), QStringLiteral("Gr\u00FCnd\u00FCngung"),
                                            QStringLiteral("Stilllegung"), QStringLiteral("Dauergr\u00FCnland"),
                                            QStringLiteral("Sonstiges")};
        t << e.Name() << kategorien.value(e.Kategorie());
        // Index 1 is skipped; 0 and 2 to 5 feed the N, P2O5, K2O, MgO and S columns.
        for (int i : {0, 2, 3, 4, 5})
            t << FormatNumber(e.EntzugHaupt(i), 5, 2);
        // A zero or negative N-min target leaves the cell empty.
        t << (e.NBedarf() > 0 ? FormatNumber(e.NBedarf(), 5, 0) : QString());
        // The humus value is truncated to an integer, so 12.7 shows as " 12".
        t << QString::asprintf("%3d", int(e.HumusEntzug()));
        t << FormatNumber(e.TS(), 5, 1) << e.EPPO();
        break;
    }
    case ListKind::Maschinen: {
        t << entry.Maschine() << kBesitzer.mid(entry.MaschBesitzer(), 1);
        const QString symbol = CurrencySymbolOf(entry.MaschWaehrung());
        // A positive per-hectare rate is shown in preference to the hourly rate; "/h " keeps the
        // unit text three characters wide like "/ha".
        if (entry.MaschKostenHa() > 0)
            t << price(entry.MaschKostenHa()) << symbol + QStringLiteral("/ha");
        else
            t << price(entry.MaschKostenStd()) << symbol + QStringLiteral("/h ");
        // A self-propelled machine gives only four texts, leaving the tractor columns without
        // text.
        if (entry.Schlepperzuordnung() != szSelbstfahrend)
            t << entry.Schlepper() << kBesitzer.mid(entry.SchlepperBesitzer(), 1) << price(entry.SchlepperKostenStd());
        break;
    }
    case ListKind::Schlepper:
        t << entry.Schlepper() << kBesitzer.mid(entry.SchlepperBesitzer(), 1) << price(entry.SchlepperKostenStd());
        break;
    case ListKind::Sonstiges:
        t << entry.Name() << price(entry.Preis());
        break;
    case ListKind::Verpaechter: {
        const auto& e = static_cast<const toVRP&>(entry);
        // Abbreviated mode names indexed by Modus; an unknown mode gives empty text.
        static const QStringList modi{QStringLiteral("Bar"),    QStringLiteral("Dauer"),        QStringLiteral("Einzug"),
                                      QStringLiteral("Scheck"), QStringLiteral("\u00DCberw."), QStringLiteral("sonstige")};
        t << e.Vorname() << e.Name() << e.Strasse() << e.PLZ() << e.Ort() << e.Telefon() << modi.value(e.Modus());
        // bank data only where money moves through a bank
        if (e.Modus() == 1 || e.Modus() == 2 || e.Modus() == 4)
            t << e.Bank() << e.IBAN();
        break;
    }
    }
    return t;
}

} // namespace kw
