/*
 * Builds the plant protection record of a harvest year or a date range and renders its rows as CSV
 * or JSON. collect walks the fields of a year, finds the crop standing at each pass from the
 * field's sowing lines, and turns each product line of a plant protection pass into a row dated by
 * the main line that mains.of returns for it. Lookups resolves user, EPPO code and registration
 * number by name, and fill then lists the missing items through PsmZeileFehlt. Rows gather with
 * their sort keys in Collected, and sorted orders them by day, year, field and line before the
 * builders return them.
 */
#include "core/records/psm_aufzeichnung.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Products match on their first 25 characters, case-folded, so two names differing only after the
// 25th character share one registration number.
QString key(const QString& name) { return name.left(25).toCaseFolded(); }

// The master data a row needs, looked up by name once per build instead of once per row.
struct Lookups {
    QHash<QString, QString> eppo;      // crop name -> EPPO code (first crop of that name)
    QHash<QString, QString> zulassung; // product name -> registration number (first product of that name)
    QStringList users;

    // Crops match on the whole case-folded name; for both lists the first entry of a name wins and
    // later duplicates are ignored.
    explicit Lookups(const THilfslisten& l)
    {
        for (int i = 0; i < l.Fruechte.Count(); ++i) {
            const toFRT* c = l.Fruechte.at(i);
            const QString k = c->Name().toCaseFolded();
            if (!eppo.contains(k))
                eppo.insert(k, c->EPPO().trimmed());
        }
        for (int i = 0; i < l.Pflanzenschutz.Count(); ++i) {
            const tOPSM* p = l.Pflanzenschutz.at(i);
            const QString k = key(p->Name());
            if (!zulassung.contains(k))
                zulassung.insert(k, p->ZulassungsNr().trimmed());
        }
        // Users are held by index; an index outside the list gives an empty user, which then
        // counts as missing.
        for (int i = 0; i < TPSMAnwender::Count; ++i)
            users << l.Anwender.Name(i).trimmed();
    }
    QString user(int i) const { return i >= 0 && i < users.size() ? users[i] : QString(); }

    // The same few crop and product names come back on thousands of rows: each is folded and looked up once.
    QString eppoOf(const QString& crop) const
    {
        // The cache is keyed by the raw, unfolded name and only grows for the lifetime of this
        // Lookups.
        auto it = eppoSeen.constFind(crop);
        if (it == eppoSeen.constEnd())
            it = eppoSeen.insert(crop, eppo.value(crop.toCaseFolded()));
        return *it;
    }
    QString zulassungOf(const QString& product) const
    {
        auto it = zulassungSeen.constFind(product);
        if (it == zulassungSeen.constEnd())
            it = zulassungSeen.insert(product, zulassung.value(key(product)));
        return *it;
    }
    // Mutable so that the const getters can fill the caches.
    mutable QHash<QString, QString> eppoSeen, zulassungSeen;
};

void fill(PsmAufzeichnungZeile& r, const Lookups& lk, int anwender)
{
    r.Anwender = lk.user(anwender);
    r.EPPO = lk.eppoOf(r.Frucht);
    r.Zulassung = lk.zulassungOf(r.Mittel);
    // Must come after the lookups, since it tests the fields they just set.
    PsmZeileFehlt(r);
}

// Rows are sorted through their keys: moving whole rows around is what made the sort slow.
struct SortKey {
    // Day number, year index, 1-based field and line positions, and at, the index of the row in
    // Collected::rows.
    int tag, year, field, line;
    std::size_t at;
};

struct Collected {
    std::vector<SortKey> keys;
    std::vector<PsmAufzeichnungZeile> rows;
    void add(int tag, int year, int field, int line, PsmAufzeichnungZeile&& row)
    {
        // at is taken before the push, so it is the index of the row pushed next.
        keys.push_back({tag, year, field, line, rows.size()});
        rows.push_back(std::move(row));
    }
};

// Rows of one year's fields; inRange decides on the day of each pass.
template <class InRange>
void collect(const TOSchlaege& y, int yearIndex, const Lookups& lk, InRange inRange, Collected& out)
{
    // fi also counts skipped fields, so a field keeps the same position whatever its lines.
    int fi = 0;
    for (const auto& fp : y) {
        const TSchlag5& f = *fp;
        ++fi;
        bool any = false;
        // Fields without any plant protection line that is not a note are skipped before the date
        // sort.
        for (const auto& op : f.Arbeiten)
            if (op->Art() == aPFS && !op->Notiz()) {
                any = true;
                break;
            }
        if (!any)
            continue;
        // The crop on the field at each pass: the main crop until a sowing names another, in date order
        // (a stable sort keeps the entered order within a day), as the overview finds it.
        // Each date is read once: the comparisons of the sort would otherwise decode it again and again.
        std::vector<std::pair<double, const toArb*>> lines;
        lines.reserve(std::size_t(f.Arbeiten.Count()));
        for (const auto& op : f.Arbeiten) {
            const double d = op->Datum();
            // An undated (NaN) line sorts as 0, since NaN in the comparison would break the sort's
            // ordering.
            lines.emplace_back(std::isnan(d) ? 0.0 : d, op.get());
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QHash<const toArb*, QString> cropAt;
        QString crop = f.AnbauFrucht().trimmed();
        // With main crop wheat and a mustard sowing dated after a spraying, that spraying still
        // gets wheat; notes, header lines and unused lines neither switch the crop nor take one.
        for (const auto& [day, op] : lines) {
            if (op->Notiz() || op->Kopfzeile() || !op->Belegt())
                continue;
            if (op->Art() == aSAT && !op->Bezeichnung().trimmed().isEmpty())
                crop = op->Bezeichnung().trimmed();
            else if (op->Art() == aPFS)
                cropAt.insert(op, crop);
        }
        const PassMainLines mains(f, aPFS);
        const QString flik = FlikListe(f);
        const QString name = f.Name().trimmed();
        static const QString freiland = QStringLiteral("Freiland");
        int li = 0;
        for (const auto& p : f.Arbeiten) {
            const toArb& op = *p;
            ++li;
            if (op.Art() != aPFS || op.Notiz() || op.Kopfzeile() || !op.Belegt())
                continue;
            const toArb& main = *mains.of(op);
            // A main line without a valid day falls back to the product line's own date.
            const double datum = TagNummer(main.Datum()) > 0 ? main.Datum() : op.Datum();
            const int tag = TagNummer(datum);
            if (!inRange(tag))
                continue;
            PsmAufzeichnungZeile r;
            // The crop recorded for the main line wins, else that of the line itself, else empty.
            r.Frucht = cropAt.value(&main, cropAt.value(&op));
            // The line's own stage if positive, else the main line's, with negatives turned into
            // 0, meaning none.
            r.BBCH = op.Stadium() > 0 ? op.Stadium() : std::max(0, main.Stadium());
            r.Schlag = name;
            r.SchlagNr = f.SchlagNr();
            r.Teil = f.Teil();
            r.FLIK = flik;
            r.FlikFehlt = flik.isEmpty();
            r.Flaeche = WorkedArea(op, f);
            // Without any valid day the date is 0, so PsmZeileFehlt lists Datum.
            r.Datum = tag > 0 ? datum : 0.0;
            r.Mittel = op.Bezeichnung().trimmed();
            // A non-finite quantity counts as 0; otherwise 2.5 per ha on 4 ha treated gives Menge
            // 10.
            r.Aufwand = std::isfinite(op.Menge()) ? op.Menge() : 0.0;
            r.Einheit = op.Einh();
            r.Menge = r.Aufwand * r.Flaeche;
            r.Anwendungsart = freiland;
            r.Indikation = op.Notiztext().trimmed();
            r.Erntejahr = y.Jahr;
            r.op = &op;
            fill(r, lk, main.Anwender());
            out.add(tag, yearIndex, fi, li, std::move(r));
        }
    }
}

std::vector<PsmAufzeichnungZeile> sorted(Collected& c)
{
    // In year mode undated rows (day 0 or less) sort first; each row's year, field and line are
    // unique within one build, so no two keys tie.
    std::sort(c.keys.begin(), c.keys.end(), [](const SortKey& a, const SortKey& b) {
        return std::tie(a.tag, a.year, a.field, a.line) < std::tie(b.tag, b.year, b.field, b.line);
    });
    std::vector<PsmAufzeichnungZeile> out;
    out.reserve(c.rows.size());
    for (const SortKey& k : c.keys)
        out.push_back(std::move(c.rows[k.at]));
    return out;
}

} // namespace

int PsmAufzeichnung::Unvollstaendig() const
{
    return int(std::count_if(Zeilen.begin(), Zeilen.end(), [](const PsmAufzeichnungZeile& r) { return r.Unvollstaendig(); }));
}

QString PsmAufzeichnung::Titel() const
{
    if (!Zeitraum)
        return QStringLiteral("Pflanzenschutz-Aufzeichnung Erntejahr %1").arg(Erntejahr);
    return QStringLiteral("Pflanzenschutz-Aufzeichnung %1 - %2")
        .arg(Von.toString(QStringLiteral("dd.MM.yyyy")), Bis.toString(QStringLiteral("dd.MM.yyyy")));
}

QStringList PsmAufzeichnungSchluessel()
{
    return {QStringLiteral("Anwender"), QStringLiteral("Frucht"), QStringLiteral("EPPO"), QStringLiteral("BBCH"),
            QStringLiteral("Schlag"), QStringLiteral("SchlagNr"), QStringLiteral("Teil"), QStringLiteral("FLIK"),
            QStringLiteral("Flaeche"), QStringLiteral("Datum"), QStringLiteral("Uhrzeit"), QStringLiteral("Mittel"),
            QStringLiteral("Zulassung"), QStringLiteral("Aufwand"), QStringLiteral("Einheit"), QStringLiteral("Menge"),
            QStringLiteral("Anwendungsart"), QStringLiteral("Indikation"), QStringLiteral("Fehlt")};
}

PsmAufzeichnung BuildPsmAufzeichnung(const tGesamt_Schlagdaten& store, int year, const THilfslisten& lists)
{
    PsmAufzeichnung rec;
    rec.Erntejahr = year;
    const TOSchlaege* y = store.GetYear(year);
    if (!y)
        return rec;
    const Lookups lk(lists);
    Collected rows;
    // Year mode takes every line of the year, undated ones included, all under year index 0.
    collect(*y, 0, lk, [](int) { return true; }, rows);
    rec.Zeilen = sorted(rows);
    return rec;
}

PsmAufzeichnung BuildPsmAufzeichnung(const tGesamt_Schlagdaten& store, const QDate& von, const QDate& bis,
                                     const THilfslisten& lists)
{
    PsmAufzeichnung rec;
    rec.Zeitraum = true;
    rec.Von = von;
    rec.Bis = bis;
    const int from = int(DateToDouble(von));
    const int to = int(DateToDouble(bis));
    const Lookups lk(lists);
    std::vector<const TOSchlaege*> years;
    for (int i = 0; i < store.YearCount(); ++i)
        years.push_back(store.yearAt(i));
    // Sorting by harvest year makes the year index order rows of the same day by harvest year.
    std::sort(years.begin(), years.end(), [](const TOSchlaege* a, const TOSchlaege* b) { return a->Jahr < b->Jahr; });
    Collected rows;
    for (std::size_t i = 0; i < years.size(); ++i)
        collect(*years[i], int(i), lk, [from, to](int tag) { return tag > 0 && tag >= from && tag <= to; }, rows);
    rec.Zeilen = sorted(rows);
    return rec;
}

void PsmZeileNachschlagen(PsmAufzeichnungZeile& row, const THilfslisten& lists)
{
    // Builds a full Lookups for this one row, so each call scans all master lists.
    const Lookups lk(lists);
    // A row without op uses user index -1, which gives an empty user and lists Anwender as
    // missing.
    fill(row, lk, row.op ? row.op->Anwender() : -1);
}

void PsmZeileFehlt(PsmAufzeichnungZeile& r)
{
    // Cleared first so that a repeated check does not list an item twice.
    r.Fehlt.clear();
    auto need = [&r](bool missing, const QString& item) {
        if (missing)
            r.Fehlt << item;
    };
    need(r.Anwender.isEmpty(), QStringLiteral("Anwender"));
    need(r.EPPO.isEmpty(), QStringLiteral("EPPO"));
    need(r.Schlag.isEmpty(), QStringLiteral("Schlag"));
    // The negated test also catches NaN, unlike Flaeche <= 0.
    need(!(r.Flaeche > 0), QStringLiteral("Flaeche"));
    need(TagNummer(r.Datum) <= 0, QStringLiteral("Datum"));
    need(r.Mittel.isEmpty(), QStringLiteral("Mittel"));
    need(r.Zulassung.isEmpty(), QStringLiteral("Zulassung"));
    need(!(r.Aufwand > 0), QStringLiteral("Aufwand"));
}

QStringList PsmZeileCsv(const PsmAufzeichnungZeile& r)
{
    // The Uhrzeit cell is always empty and BBCH 0 gives an empty cell, keeping the order of
    // PsmAufzeichnungSchluessel.
    return {r.Anwender,
            r.Frucht,
            r.EPPO,
            r.BBCH > 0 ? QString::number(r.BBCH) : QString(),
            r.Schlag,
            QString::number(r.SchlagNr),
            QString::number(r.Teil),
            r.FLIK,
            CsvZahl(r.Flaeche, 4),
            IsoDatum(r.Datum),
            QString(),
            r.Mittel,
            r.Zulassung,
            CsvZahl(r.Aufwand, 4),
            unitShortName(r.Einheit),
            CsvZahl(r.Menge, 4),
            r.Anwendungsart,
            r.Indikation,
            r.Fehlt.join(QLatin1Char(','))};
}

QJsonObject PsmZeileJson(const PsmAufzeichnungZeile& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("Anwender"), r.Anwender);
    o.insert(QStringLiteral("Frucht"), r.Frucht);
    o.insert(QStringLiteral("EPPO"), r.EPPO);
    // No stage is written as JSON null rather than 0.
    o.insert(QStringLiteral("BBCH"), r.BBCH > 0 ? QJsonValue(r.BBCH) : QJsonValue());
    o.insert(QStringLiteral("Schlag"), r.Schlag);
    o.insert(QStringLiteral("SchlagNr"), r.SchlagNr);
    o.insert(QStringLiteral("Teil"), r.Teil);
    o.insert(QStringLiteral("FLIK"), r.FLIK);
    o.insert(QStringLiteral("Flaeche"), Gerundet(r.Flaeche, 4));
    o.insert(QStringLiteral("Datum"), IsoDatum(r.Datum));
    o.insert(QStringLiteral("Uhrzeit"), QString());
    o.insert(QStringLiteral("Mittel"), r.Mittel);
    o.insert(QStringLiteral("Zulassung"), r.Zulassung);
    o.insert(QStringLiteral("Aufwand"), Gerundet(r.Aufwand, 4));
    o.insert(QStringLiteral("Einheit"), unitShortName(r.Einheit));
    o.insert(QStringLiteral("Menge"), Gerundet(r.Menge, 4));
    o.insert(QStringLiteral("Anwendungsart"), r.Anwendungsart);
    o.insert(QStringLiteral("Indikation"), r.Indikation);
    o.insert(QStringLiteral("Fehlt"), QJsonArray::fromStringList(r.Fehlt));
    return o;
}

QJsonObject PsmAufzeichnungJson(const PsmAufzeichnung& rec, const BetriebAngaben& betrieb)
{
    QJsonObject zeitraum;
    // Zeitraum holds either the ISO dates of the range or the harvest year, never both.
    if (rec.Zeitraum) {
        zeitraum.insert(QStringLiteral("Von"), rec.Von.toString(Qt::ISODate));
        zeitraum.insert(QStringLiteral("Bis"), rec.Bis.toString(Qt::ISODate));
    } else {
        zeitraum.insert(QStringLiteral("Erntejahr"), rec.Erntejahr);
    }
    QJsonArray zeilen;
    for (const PsmAufzeichnungZeile& r : rec.Zeilen)
        zeilen.append(PsmZeileJson(r));
    QJsonObject o;
    o.insert(QStringLiteral("Betrieb"), betrieb.json());
    o.insert(QStringLiteral("Zeitraum"), zeitraum);
    o.insert(QStringLiteral("Zeilen"), zeilen);
    // The number of rows with at least one missing item.
    o.insert(QStringLiteral("Unvollstaendig"), rec.Unvollstaendig());
    return o;
}

QByteArray PsmAufzeichnungCsv(const PsmAufzeichnung& rec)
{
    QList<QStringList> rows;
    rows.reserve(qsizetype(rec.Zeilen.size()));
    for (const PsmAufzeichnungZeile& r : rec.Zeilen)
        rows << PsmZeileCsv(r);
    return CsvDatei(PsmAufzeichnungSchluessel(), rows);
}

} // namespace kw
