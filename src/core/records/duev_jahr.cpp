/*
 * Builds the yearly fertiliser record for one calendar year and renders it as JSON or CSV.
 * BuildDuevJahr first takes the fields of harvest year J and pairs each unparked field with a
 * saved requirement row by name. It then scans the applications of every stored harvest year,
 * keeps those dated in J and adds their N and P2O5 amounts to the matching field of J, or to a
 * separate entry for a field that J lacks. After dropping parked fields with nothing applied, it
 * sums the fields into the farm totals and tests organic N per hectare against the 170 kg limit,
 * which DuevJahrJson and DuevJahrCsv then only read.
 */
#include "core/records/duev_jahr.h"

#include "core/base/utils.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/records/duenge_doku.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <map>

namespace kw {

namespace {

// Any character other than the five upper-case class letters, lower case included, gives no
// factor, so P2O5BedarfJeHa yields no value for it.
std::optional<double> faktor(QChar k)
{
    switch (k.unicode()) {
    case 'A': return 2.0;
    case 'B': return 1.5;
    case 'C': return 1.0;
    case 'D': return 0.5;
    case 'E': return 0.0;
    default: return std::nullopt;
    }
}

// An empty optional becomes JSON null, so the key is still written for a field without a
// requirement.
QJsonValue optional(const std::optional<double>& v, int decimals)
{
    return v ? QJsonValue(Gerundet(*v, decimals)) : QJsonValue();
}

} // namespace

std::optional<double> P2O5BedarfJeHa(const QString& crop, double erwartet, QChar klasse, const toFruchtListe& crops)
{
    const std::optional<double> f = faktor(klasse);
    // A blank crop name skips the lookup; an unknown crop and an unknown class both give no value.
    const toFRT* c = crop.trimmed().isEmpty() ? nullptr : crops.FindFrucht(crop.trimmed());
    if (!f || !c)
        return std::nullopt;
    // Removal times expected yield is rounded half to even before the class factor: removal 0.8 at
    // yield 75 gives 60, and class B makes it 90.
    return roundHalfEven(c->EntzugHaupt(nsP2O5) * erwartet) * *f;
}

std::vector<const DuevSchlag*> DuevJahr::OhneBedarf() const
{
    std::vector<const DuevSchlag*> l;
    // Only fields with something applied in J are listed; a field whose saved row named no crop
    // keeps NBedarf empty and lands here.
    for (const DuevSchlag& s : Schlaege)
        if (s.Geduengt && !s.NBedarf)
            l.push_back(&s);
    return l;
}

QString DuevJahr::Titel() const { return QStringLiteral("Jährliche Aufzeichnung nach DüV %1").arg(Jahr); }

DuevJahr BuildDuevJahr(const tGesamt_Schlagdaten& store, int year, const toFruchtListe& crops)
{
    DuevJahr d;
    d.Jahr = year;
    // Without harvest year J the record keeps only its year, with no fields and zero sums.
    const TOSchlaege* y = store.GetYear(year);
    if (!y)
        return d;

    // The saved requirement: the k-th field of a name takes the k-th saved row of that name (the parts of a
    // split field may share it).
    std::vector<TBedarfItem> saved;
    const QString path = QDir(store.dataDir()).filePath(BedarfFileName(year));
    if (QFileInfo::exists(path)) {
        BedarfFile file = ReadBedarfFile(path);
        // A file flagged foreign still supplies its rows but does not count as saved.
        d.BedarfGespeichert = !file.foreign;
        // An error is reported only when the reader gave a message; whatever rows it returned are
        // still used.
        if (!file.ok && !file.error.isEmpty())
            d.Hinweise << file.error;
        saved = std::move(file.rows);
    }
    QHash<QString, std::vector<const TBedarfItem*>> byName;
    // Rows are grouped per trimmed name in file order and point into saved, which must outlive
    // byName.
    for (const TBedarfItem& r : saved)
        byName[r.SchlagName().trimmed()].push_back(&r);
    // Per name, how many of its saved rows the fields of J have taken so far.
    QHash<QString, std::size_t> usedOfName;

    QHash<quint32, std::size_t> index; // (SchlagNr, Teil) of year J -> position in Schlaege
    // Packs field number and part into one key, each cut to 16 bits: number 3, part 2 gives 3 x
    // 65536 + 2 = 196610.
    auto keyOf = [](int nr, int teil) { return (quint32(quint16(nr)) << 16) | quint16(teil); };
    for (const auto& fp : *y) {
        const TSchlag5& f = *fp;
        DuevSchlag s;
        s.SchlagNr = f.SchlagNr();
        s.Teil = f.Teil();
        s.Name = f.Name().trimmed();
        s.Flaeche = f.Flaeche();
        s.Geparkt = f.Geparkt();
        s.RotesGebiet = f.IsRed();
        // Parked fields take no saved row, so they do not shift the pairing of unparked fields
        // with the same name.
        if (!s.Geparkt) {
            std::size_t& used = usedOfName[s.Name];
            const auto it = byName.constFind(s.Name);
            // With two fields named "Ost" and one saved row of that name, the first field takes it
            // and the second gets no requirement.
            if (it != byName.constEnd() && used < it->size()) {
                const TBedarfItem& row = *(*it)[used];
                ++used;
                // The field counts as red area if either the field or its saved row marks it.
                s.RotesGebiet = s.RotesGebiet || row.RotG();
                if (!row.FruchtName().trimmed().isEmpty())
                    s.NBedarf = double(row.Duengebedarf());
                s.P2O5Bedarf = P2O5BedarfJeHa(row.FruchtName(), row.Erwartet(), row.Klasse(), crops);
            }
        }
        // For a repeated number and part the first field keeps the index, so applications of that
        // key go to it.
        if (!index.contains(keyOf(s.SchlagNr, s.Teil)))
            index.insert(keyOf(s.SchlagNr, s.Teil), d.Schlaege.size());
        d.Schlaege.push_back(std::move(s));
    }

    // Applications dated in J, from every harvest year: a line goes to the field of J with its field and part
    // number, else to part 1 of its number; a field that J does not know gets a line of its own.
    std::map<std::pair<int, quint32>, DuevSchlag> others; // (harvest year, key) -> field of another year
    // The days of J as day numbers: the date test of every line of every year is two comparisons.
    const int first = TagNummer(DateToDouble(QDate(year, 1, 1)));
    const int last = TagNummer(DateToDouble(QDate(year, 12, 31)));
    for (int i = 0; i < store.YearCount(); ++i) {
        const TOSchlaege* yy = store.yearAt(i);
        for (const auto& fp : *yy) {
            const TSchlag5& f = *fp;
            for (const auto& p : f.Arbeiten) {
                const toArb& op = *p;
                const int tag = TagNummer(op.Datum());
                // Undated lines, lines outside J and lines that are not fertiliser lines are
                // skipped.
                if (tag <= 0 || tag < first || tag > last || !IstDuengerZeile(op))
                    continue;
                DuevSchlag* target = nullptr;
                auto it = index.constFind(keyOf(f.SchlagNr(), f.Teil()));
                if (it == index.constEnd())
                    it = index.constFind(keyOf(f.SchlagNr(), 1));
                if (it != index.constEnd()) {
                    // d.Schlaege does not grow during this loop, so the pointer into it stays
                    // valid.
                    target = &d.Schlaege[*it];
                } else {
                    // Keyed by harvest year as well, so the same number in two other years yields
                    // two entries, ordered by year and then key.
                    DuevSchlag& o = others[{yy->Jahr, keyOf(f.SchlagNr(), f.Teil())}];
                    // An entry with no name and no area has just been created by the map and is
                    // filled once from this field.
                    if (o.Name.isEmpty() && o.Flaeche == 0) {
                        o.SchlagNr = f.SchlagNr();
                        o.Teil = f.Teil();
                        o.Name = f.Name().trimmed();
                        o.Flaeche = f.Flaeche();
                        o.Geparkt = f.Geparkt();
                        o.RotesGebiet = f.IsRed();
                        o.ImJahr = false;
                    }
                    target = &o;
                }
                // Per-hectare amounts times the worked area give kg over the field; the three
                // indexes feed total N, available N and P2O5.
                const double area = WorkedArea(op, f);
                const double n = DuengerKgJeHa(op, 0) * area;
                const double p2o5 = DuengerKgJeHa(op, 2) * area;
                target->NGesamtKg += n;
                target->NVerfuegbarKg += DuengerKgJeHa(op, 1) * area;
                target->P2O5Kg += p2o5;
                if (IstOrganisch(op))
                    target->NOrganischKg += n;
                // Only a positive N or P2O5 amount marks the field fertilised; lines with zero
                // amounts leave the mark unset.
                if (n > 0 || p2o5 > 0)
                    target->Geduengt = true;
            }
        }
    }
    // Parked fields stay in the record only when something was spread on them.
    std::vector<DuevSchlag> kept;
    // The fields of J come first in store order, then the fields of other years in year and key
    // order.
    kept.reserve(d.Schlaege.size() + others.size());
    for (DuevSchlag& s : d.Schlaege)
        if (!s.Geparkt || s.Geduengt)
            kept.push_back(std::move(s));
    for (auto& [k, s] : others)
        kept.push_back(std::move(s));
    d.Schlaege = std::move(kept);

    DuevSummen& sum = d.Summen;
    for (const DuevSchlag& s : d.Schlaege) {
        // The area counts only unparked fields of J, while the kg sums also take in fertilised
        // parked fields and fields of other years.
        if (s.ImJahr && !s.Geparkt)
            sum.Flaeche += s.Flaeche;
        // Requirements are per hectare and are summed as kg: 150 kg/ha on 2.5 ha adds 375 kg.
        if (s.NBedarf)
            sum.NBedarf += *s.NBedarf * s.Flaeche;
        if (s.P2O5Bedarf)
            sum.P2O5Bedarf += *s.P2O5Bedarf * s.Flaeche;
        sum.NGesamt += s.NGesamtKg;
        sum.NVerfuegbar += s.NVerfuegbarKg;
        sum.NOrganisch += s.NOrganischKg;
        sum.P2O5 += s.P2O5Kg;
    }
    d.NOrganischJeHa = sum.Flaeche > 0 ? sum.NOrganisch / sum.Flaeche : 0.0;
    // 3400 kg organic N on 20 ha gives exactly 170 kg/ha and still meets the limit; with no area
    // the limit holds only when no organic N was applied.
    d.Grenze170Eingehalten = sum.Flaeche > 0 ? d.NOrganischJeHa <= kGrenzeNOrganisch : sum.NOrganisch <= 0;
    return d;
}

QStringList DuevSchluessel()
{
    // This order is both the JSON key order and the CSV column order of a field line.
    return {QStringLiteral("SchlagNr"), QStringLiteral("Teil"),    QStringLiteral("Name"),
            QStringLiteral("Flaeche"),  QStringLiteral("RotesGebiet"), QStringLiteral("NBedarf"),
            QStringLiteral("P2O5Bedarf"), QStringLiteral("NGesamt"), QStringLiteral("NVerfuegbar"),
            QStringLiteral("NOrganisch"), QStringLiteral("P2O5")};
}

QJsonObject DuevJahrJson(const DuevJahr& d, const BetriebAngaben& betrieb)
{
    QJsonArray schlaege;
    for (const DuevSchlag& s : d.Schlaege) {
        QJsonObject o;
        o.insert(QStringLiteral("SchlagNr"), s.SchlagNr);
        o.insert(QStringLiteral("Teil"), s.Teil);
        o.insert(QStringLiteral("Name"), s.Name);
        // Areas keep four decimals and kg values one, in both the JSON and the CSV output.
        o.insert(QStringLiteral("Flaeche"), Gerundet(s.Flaeche, 4));
        o.insert(QStringLiteral("RotesGebiet"), s.RotesGebiet);
        o.insert(QStringLiteral("NBedarf"), optional(s.NBedarf, 1));
        o.insert(QStringLiteral("P2O5Bedarf"), optional(s.P2O5Bedarf, 1));
        o.insert(QStringLiteral("NGesamt"), Gerundet(s.NGesamt(), 1));
        o.insert(QStringLiteral("NVerfuegbar"), Gerundet(s.NVerfuegbar(), 1));
        o.insert(QStringLiteral("NOrganisch"), Gerundet(s.NOrganisch(), 1));
        o.insert(QStringLiteral("P2O5"), Gerundet(s.P2O5(), 1));
        schlaege.append(o);
    }
    const DuevSummen& m = d.Summen;
    QJsonObject summen{{QStringLiteral("Flaeche"), Gerundet(m.Flaeche, 4)},
                       {QStringLiteral("NBedarf"), Gerundet(m.NBedarf, 1)},
                       {QStringLiteral("P2O5Bedarf"), Gerundet(m.P2O5Bedarf, 1)},
                       {QStringLiteral("NGesamt"), Gerundet(m.NGesamt, 1)},
                       {QStringLiteral("NVerfuegbar"), Gerundet(m.NVerfuegbar, 1)},
                       {QStringLiteral("NOrganisch"), Gerundet(m.NOrganisch, 1)},
                       {QStringLiteral("P2O5"), Gerundet(m.P2O5, 1)}};
    QJsonArray ohne;
    // OhneBedarf points into d.Schlaege, which stays unchanged while the pointers are read here.
    for (const DuevSchlag* s : d.OhneBedarf())
        ohne.append(QJsonObject{{QStringLiteral("SchlagNr"), s->SchlagNr},
                                {QStringLiteral("Teil"), s->Teil},
                                {QStringLiteral("Name"), s->Name}});
    QJsonObject o;
    o.insert(QStringLiteral("Betrieb"), betrieb.json());
    o.insert(QStringLiteral("Jahr"), d.Jahr);
    o.insert(QStringLiteral("Schlaege"), schlaege);
    o.insert(QStringLiteral("Summen"), summen);
    o.insert(QStringLiteral("NOrganischJeHa"), Gerundet(d.NOrganischJeHa, 1));
    o.insert(QStringLiteral("Grenze170Eingehalten"), d.Grenze170Eingehalten);
    o.insert(QStringLiteral("OhneBedarf"), ohne);
    return o;
}

QByteArray DuevJahrCsv(const DuevJahr& d)
{
    // A missing requirement gives an empty cell rather than zero.
    auto opt = [](const std::optional<double>& v) { return v ? CsvZahl(*v, 1) : QString(); };
    QList<QStringList> rows;
    for (const DuevSchlag& s : d.Schlaege)
        rows << QStringList{QString::number(s.SchlagNr), QString::number(s.Teil), s.Name, CsvZahl(s.Flaeche, 4),
                            s.RotesGebiet ? QStringLiteral("ja") : QStringLiteral("nein"), opt(s.NBedarf),
                            opt(s.P2O5Bedarf), CsvZahl(s.NGesamt(), 1), CsvZahl(s.NVerfuegbar(), 1),
                            CsvZahl(s.NOrganisch(), 1), CsvZahl(s.P2O5(), 1)};
    const DuevSummen& m = d.Summen;
    // The sum row leaves number, part and red-area cells empty and puts its label in the Name
    // column.
    rows << QStringList{QString(), QString(), QStringLiteral("Summe Betrieb (kg)"), CsvZahl(m.Flaeche, 4), QString(),
                        CsvZahl(m.NBedarf, 1), CsvZahl(m.P2O5Bedarf, 1), CsvZahl(m.NGesamt, 1), CsvZahl(m.NVerfuegbar, 1),
                        CsvZahl(m.NOrganisch, 1), CsvZahl(m.P2O5, 1)};
    // The organic N per hectare sits in the NOrganisch column, with every other cell empty.
    rows << QStringList{QString(), QString(), QStringLiteral("N organisch je ha Betriebsfläche"), QString(), QString(),
                        QString(), QString(), QString(), QString(), CsvZahl(d.NOrganischJeHa, 1), QString()};
    return CsvDatei(DuevSchluessel(), rows);
}

} // namespace kw
