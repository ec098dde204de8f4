/*
 * Turns master-data entries into named JSON values and, from them, into one JSON document or one
 * semicolon-separated CSV text of all lists. EntryFields is the single source: it writes the base
 * fields, then at most one block for the entry's concrete class found by dynamic_cast. Both
 * EntryToJson and the CSV writer read that field list. Numbers that are not finite become null, so
 * the output stays valid JSON, and flatten spreads arrays and nested objects over CSV columns. The
 * list order and export keys come from namedLists, which both exporters share.
 */
#include "core/lists/entry_fields.h"

#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"

#include <QJsonArray>
#include <cmath>

namespace kw {

namespace {

QJsonValue dateValue(double d)
{
    // A stored 0 means no date, so it yields null just as NaN or infinity do; an invalid QDate
    // from DoubleToDate also gives null, anything else an ISO text "YYYY-MM-DD".
    if (d == 0.0 || !std::isfinite(d))
        return QJsonValue(QJsonValue::Null);
    const QDate date = DoubleToDate(d);
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// JSON has no NaN or infinity; a damaged record may hold them.
QJsonValue num(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

// Builds a JSON array of n numbers read through get(i). Each one passes through num, so a NaN in
// one slot becomes null in that slot without shifting the later ones.
template <class Getter>
QJsonArray doubles(int n, Getter get)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(num(get(i)));
    return a;
}

// Base fields in record order. For a lessor the Maschine and Schlepper fields are exported as
// Vorname and Strasse; only the names change, the values are read the same way.
void addBase(EntryFieldList& f, const tOBaseListe& e, bool lessor)
{
    f.emplace_back(QStringLiteral("Art"), int(e.Art()));
    f.emplace_back(QStringLiteral("Name"), e.Name());
    f.emplace_back(QStringLiteral("Einheit"), int(e.Einheit()));
    f.emplace_back(QStringLiteral("Preis"), num(e.Preis()));
    f.emplace_back(QStringLiteral("PreisEinheit"), int(e.PreisEinheit()));
    f.emplace_back(QStringLiteral("Waehrung"), int(e.Waehrung()));
    f.emplace_back(lessor ? QStringLiteral("Vorname") : QStringLiteral("Maschine"), e.Maschine());
    f.emplace_back(lessor ? QStringLiteral("Strasse") : QStringLiteral("Schlepper"), e.Schlepper());
    f.emplace_back(QStringLiteral("MaschKostenHa"), num(e.MaschKostenHa()));
    f.emplace_back(QStringLiteral("MaschKostenStd"), num(e.MaschKostenStd()));
    f.emplace_back(QStringLiteral("SchlepperKostenStd"), num(e.SchlepperKostenStd()));
    f.emplace_back(QStringLiteral("MaschWaehrung"), int(e.MaschWaehrung()));
    f.emplace_back(QStringLiteral("SchlepperWaehrung"), int(e.SchlepperWaehrung()));
    f.emplace_back(QStringLiteral("MaschBesitzer"), int(e.MaschBesitzer()));
    f.emplace_back(QStringLiteral("SchlepperBesitzer"), int(e.SchlepperBesitzer()));
    f.emplace_back(QStringLiteral("Schlepperzuordnung"), int(e.Schlepperzuordnung()));
    f.emplace_back(QStringLiteral("Umrechnungsfaktor"), num(e.Umrechnungsfaktor()));
    f.emplace_back(QStringLiteral("Aktiv"), e.Aktiv());
}

void addDng(EntryFieldList& f, const toDNG& d)
{
    // 13 matches toDNG::GehalteCount, so every content slot of the record appears, in index order.
    f.emplace_back(QStringLiteral("Gehalte"), doubles(13, [&](int i) { return d.Gehalte(i); }));
    f.emplace_back(QStringLiteral("Herkunft"), int(d.Herkunft()));
    f.emplace_back(QStringLiteral("Duengerart"), int(d.Duengerart()));
    f.emplace_back(QStringLiteral("Geschwindigkeit"), num(d.Geschwindigkeit()));
    f.emplace_back(QStringLiteral("Einstellung"), d.Einstellung());
    f.emplace_back(QStringLiteral("Zuordnung"), int(d.Zuordnung()));
    f.emplace_back(QStringLiteral("ArbWert"), num(d.ArbWert()));
    f.emplace_back(QStringLiteral("NVerlust"), num(d.NVerlust()));
}

void addPsm(EntryFieldList& f, const tOPSM& p)
{
    f.emplace_back(QStringLiteral("Wirkstoffe"), p.Wirkstoffe());
    f.emplace_back(QStringLiteral("Wartezeit"), int(p.Wartezeit()));
    f.emplace_back(QStringLiteral("PSMArt"), int(p.PSMArt()));
    f.emplace_back(QStringLiteral("ZulassungsNr"), p.ZulassungsNr());
    f.emplace_back(QStringLiteral("Wasser"), int(p.Wasser()));
    f.emplace_back(QStringLiteral("Duese"), p.Duese());
    f.emplace_back(QStringLiteral("Druck"), num(p.Druck()));
    f.emplace_back(QStringLiteral("Geschwindigkeit"), num(p.Geschwindigkeit()));
    f.emplace_back(QStringLiteral("Einsatzzwecke"), p.Einsatzzwecke());
    f.emplace_back(QStringLiteral("Anwender"), int(p.Anwender()));
}

// Haupt2Rest is a 32-bit float: shown with the digits it holds (0.8, not 0.800000011920929).
void addFrt(EntryFieldList& f, const toFRT& c)
{
    // Each of the three nutrient arrays is written with all 13 slots, in index order.
    f.emplace_back(QStringLiteral("AltGehalte"), doubles(13, [&](int i) { return c.AltGehalte(i); }));
    f.emplace_back(QStringLiteral("EntzugHaupt"), doubles(13, [&](int i) { return c.EntzugHaupt(i); }));
    f.emplace_back(QStringLiteral("EntzugNeben"), doubles(13, [&](int i) { return c.EntzugNeben(i); }));
    f.emplace_back(QStringLiteral("TS"), num(c.TS()));
    f.emplace_back(QStringLiteral("NBedarf"), num(c.NBedarf()));
    f.emplace_back(QStringLiteral("Kategorie"), int(c.Kategorie()));
    f.emplace_back(QStringLiteral("Leguminose"), c.Leguminose());
    f.emplace_back(QStringLiteral("NBindung"), num(c.NBindung()));
    f.emplace_back(QStringLiteral("Fruchtcode"), int(c.Fruchtcode()));
    f.emplace_back(QStringLiteral("CodeAlt"), c.CodeAlt());
    f.emplace_back(QStringLiteral("Codierung"), c.Codierung());
    f.emplace_back(QStringLiteral("HumusEntzug"), int(c.HumusEntzug()));
    // Example: a stored 0.8f widens to 0.800000011920929; 'g' with 7 significant digits prints
    // "0.8", which parses back to the double 0.8.
    f.emplace_back(QStringLiteral("Haupt2Rest"), num(QString::number(c.Haupt2Rest(), 'g', 7).toDouble()));
    f.emplace_back(QStringLiteral("Niveau"), num(c.Niveau()));
    f.emplace_back(QStringLiteral("ErtragStep"), num(c.ErtragStep()));
    f.emplace_back(QStringLiteral("ErtragNZu"), num(c.ErtragNZu()));
    f.emplace_back(QStringLiteral("ErtragNAb"), num(c.ErtragNAb()));
    f.emplace_back(QStringLiteral("NminTiefe"), num(c.NminTiefe()));
    f.emplace_back(QStringLiteral("FolgeNAbzug"), num(c.FolgeNAbzug()));
    f.emplace_back(QStringLiteral("AltText1"), c.AltText1());
    f.emplace_back(QStringLiteral("AltText2"), c.AltText2());
    // The sowing fields form one nested object, so the CSV shows them as Saatdaten.<key> columns;
    // QJsonObject keeps its keys sorted, so those columns come out alphabetically, not in this
    // insertion order.
    QJsonObject saat;
    saat.insert(QStringLiteral("SatSorte"), c.SatSorte());
    saat.insert(QStringLiteral("Beize"), c.Beize());
    saat.insert(QStringLiteral("BeizMenge"), num(c.BeizMenge()));
    saat.insert(QStringLiteral("BeizEinh"), int(c.BeizEinh()));
    saat.insert(QStringLiteral("BeizPreis"), num(c.BeizPreis()));
    saat.insert(QStringLiteral("BeizPEinh"), int(c.BeizPEinh()));
    saat.insert(QStringLiteral("TKG"), num(c.TKG()));
    saat.insert(QStringLiteral("Keim"), num(c.Keim()));
    saat.insert(QStringLiteral("PflQm"), num(c.PflQm()));
    saat.insert(QStringLiteral("ZulassungsNr"), c.SaatZulassungsNr());
    saat.insert(QStringLiteral("Tiefe"), num(c.Tiefe()));
    f.emplace_back(QStringLiteral("Saatdaten"), saat);
    f.emplace_back(QStringLiteral("AlterName"), c.AlterName());
    f.emplace_back(QStringLiteral("EPPO"), c.EPPO());
}

void addVrp(EntryFieldList& f, const toVRP& v)
{
    f.emplace_back(QStringLiteral("Telefon"), v.Telefon());
    f.emplace_back(QStringLiteral("Fax"), v.Fax());
    f.emplace_back(QStringLiteral("PLZ"), v.PLZ());
    f.emplace_back(QStringLiteral("Ort"), v.Ort());
    f.emplace_back(QStringLiteral("Stichtag1"), dateValue(v.Stichtag1()));
    f.emplace_back(QStringLiteral("Stichtag2"), dateValue(v.Stichtag2()));
    f.emplace_back(QStringLiteral("Modus"), int(v.Modus()));
    f.emplace_back(QStringLiteral("Bank"), v.Bank());
    f.emplace_back(QStringLiteral("IBAN"), v.IBAN());
}

// Quotes a text only when it holds the separator, a quote or a line break, doubling the inner
// quotes: a"b;c becomes "a""b;c". Other texts pass unchanged.
QString csvText(const QString& s)
{
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s.contains(QLatin1Char('\r'))) {
        QString q = s;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}

// Renders one leaf value. Booleans become true/false and numbers get up to 15 significant digits,
// so 0.1 stays "0.1". Texts go through csvText, and null, which num uses for non-finite numbers,
// gives an empty cell.
QString csvValue(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QJsonValue::String:
        return csvText(v.toString());
    default:
        return QString();
    }
}

// Flattens a field list into columns (names and texts) in order.
void flatten(const QString& prefix, const QJsonValue& v, QStringList& names, QStringList& values)
{
    // The recursion builds the column name from the path: Gehalte gives Gehalte[0] to Gehalte[12],
    // and Saatdaten gives Saatdaten.Beize and so on. Only leaves add a name and a value, so both
    // lists grow together.
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            flatten(prefix + QStringLiteral("[%1]").arg(i), a[i], names, values);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            flatten(prefix + QLatin1Char('.') + it.key(), it.value(), names, values);
    } else {
        names << prefix;
        values << csvValue(v);
    }
}

} // namespace

// The lessor check comes first because addBase needs it to name two base fields. The chain then
// adds at most one class block; an entry of none of these classes gets only the base fields.
EntryFieldList EntryFields(const tOBaseListe& entry)
{
    EntryFieldList f;
    const auto* vrp = dynamic_cast<const toVRP*>(&entry);
    addBase(f, entry, vrp != nullptr);
    if (const auto* d = dynamic_cast<const toDNG*>(&entry))
        addDng(f, *d);
    else if (const auto* p = dynamic_cast<const tOPSM*>(&entry))
        addPsm(f, *p);
    else if (const auto* c = dynamic_cast<const toFRT*>(&entry))
        addFrt(f, *c);
    else if (vrp)
        addVrp(f, *vrp);
    return f;
}

// Field order is lost here, because QJsonObject sorts its keys; a name that appeared twice would
// keep its last value.
QJsonObject EntryToJson(const tOBaseListe& entry)
{
    QJsonObject o;
    for (const auto& [name, value] : EntryFields(entry))
        o.insert(name, value);
    return o;
}

namespace {
// Pairs an export key with one list inside a THilfslisten; the pointer is valid only while that
// object lives.
struct NamedList {
    const char* key;
    toHilfsliste* list;
};

std::vector<NamedList> namedLists(THilfslisten& h)
{
    // This order fixes the order of the CSV blocks. The keys are the export names, so the member
    // Duenger appears as "Duengemittel".
    return {{"Maschinen", &h.Maschinen}, {"Schlepper", &h.Schlepper}, {"Pflanzenschutz", &h.Pflanzenschutz},
        {"Duengemittel", &h.Duenger}, {"Fruechte", &h.Fruechte}, {"Sonstiges", &h.Sonstiges},
        {"Verpaechter", &h.Verpaechter}};
}
} // namespace

QJsonObject HilfslistenToJson(THilfslisten& lists)
{
    QJsonObject root;
    for (const NamedList& nl : namedLists(lists)) {
        QJsonArray a;
        for (const auto& e : *nl.list)
            a.append(EntryToJson(*e));
        root.insert(QLatin1String(nl.key), a);
    }
    QJsonArray users;
    for (int i = 0; i < TPSMAnwender::Count; ++i)
        users.append(lists.Anwender.Name(i));
    root.insert(QStringLiteral("Anwender"), users);
    return root;
}

QString HilfslistenToCsv(THilfslisten& lists)
{
    QString out;
    for (const NamedList& nl : namedLists(lists)) {
        QStringList names;
        QStringList values;
        // The header comes from a fresh entry of the list's class, so an empty list still has its columns.
        const auto proto = nl.list->NewEntry();
        for (const auto& [name, value] : EntryFields(*proto))
            flatten(name, value, names, values);
        out += QStringLiteral("Liste;") + names.join(QLatin1Char(';')) + QLatin1Char('\n');
        for (const auto& e : *nl.list) {
            QStringList n;
            QStringList v;
            // Only the values are written; the names gathered in n are dropped, so each line
            // relies on the entry giving its fields in the prototype's order.
            for (const auto& [name, value] : EntryFields(*e))
                flatten(name, value, n, v);
            // Each line starts with the list key, which stands under the header's "Liste" column.
            out += QLatin1String(nl.key) + QLatin1Char(';') + v.join(QLatin1Char(';')) + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    // The users form their own block, numbered from 1: index 0 is written as "Anwender;1;<name>".
    out += QStringLiteral("Liste;Nummer;Name\n");
    for (int i = 0; i < TPSMAnwender::Count; ++i)
        out += QStringLiteral("Anwender;%1;%2\n").arg(i + 1).arg(csvText(lists.Anwender.Name(i)));
    return out;
}

} // namespace kw
