/*
 * Builds the fertiliser record of one harvest year from the store. It walks the year's fields in
 * their order and picks the lines IstDuengerZeile accepts. Each picked line becomes a row with its
 * date, treated area and nutrients per hectare; each field's rows are sorted by date and summed to
 * kg per field and for the whole selection. Rows keep a pointer to their operation, so a
 * DuengeDoku is only meaningful while that year's operations stay unchanged. The same rows are
 * written as CSV in the column order of DuengeDokuSchluessel, or as JSON with rounded numbers.
 */
#include "core/records/duenge_doku.h"

#include "core/base/units.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace kw {

double DuengerKgJeHa(const toArb& op, int slot)
{
    // Nutrient content of the slot times the amount, times the factor that brings the line's unit
    // to dt. Example: content 3.5, amount 30 dt with factor 1 gives 105. A non-finite product
    // becomes 0, so it adds nothing to any sum.
    const double v = op.Naehrstoffe(slot) * op.Menge() * UnitFactor(op.Einh(), eDt, &op);
    return std::isfinite(v) ? v : 0.0;
}

bool IstDuengerZeile(const toArb& op)
{
    return (op.Art() == aGRD || op.Art() == aGRD3) && op.Belegt() && !op.Notiz() && !op.Kopfzeile() && !op.NMin();
}

bool IstOrganisch(const toArb& op) { return op.Duengerart() == 1 || op.Duengerart() == 2 || op.Duengerart() == 4; }

QString DuengeDoku::Titel() const { return QStringLiteral("Düngedokumentation Erntejahr %1").arg(Erntejahr); }

QStringList DuengeDokuSchluessel()
{
    return {QStringLiteral("Datum"), QStringLiteral("Schlag"), QStringLiteral("SchlagNr"), QStringLiteral("Teil"),
            QStringLiteral("FLIK"), QStringLiteral("Flaeche"), QStringLiteral("Duenger"), QStringLiteral("Menge"),
            QStringLiteral("Einheit"), QStringLiteral("NGesamt"), QStringLiteral("NVerfuegbar"), QStringLiteral("P2O5"),
            QStringLiteral("NGesamtKg"), QStringLiteral("NVerfuegbarKg"), QStringLiteral("P2O5Kg")};
}

DuengeDoku BuildDuengeDoku(const tGesamt_Schlagdaten& store, int year, const TSchlag5* onlyField)
{
    DuengeDoku doc;
    doc.Erntejahr = year;
    const TOSchlaege* y = store.GetYear(year);
    if (!y)
        return doc;
    for (const auto& fp : *y) {
        const TSchlag5& f = *fp;
        // Compared by address: onlyField must be the very object in this year's list, or no field
        // matches.
        if (onlyField && &f != onlyField)
            continue;
        std::vector<DuengeDokuZeile> rows;
        const PassMainLines mains(f, -1);
        const QString flik = FlikListe(f);
        for (const auto& p : f.Arbeiten) {
            const toArb& op = *p;
            if (!IstDuengerZeile(op))
                continue;
            DuengeDokuZeile r;
            // A further line without a date of its own was spread with its pass.
            r.Datum = TagNummer(op.Datum()) > 0 ? op.Datum() : mains.of(op)->Datum();
            // When the main line has no valid day either, the date is cleared to 0.
            if (TagNummer(r.Datum) <= 0)
                r.Datum = 0;
            r.Schlag = f.Name().trimmed();
            r.SchlagNr = f.SchlagNr();
            r.Teil = f.Teil();
            r.FLIK = flik;
            // The treated area, not the field area. The kg columns multiply the per-hectare values
            // by it.
            r.Flaeche = WorkedArea(op, f);
            r.Duenger = op.Bezeichnung().trimmed();
            // A non-finite amount is shown as 0; the nutrient values are already 0 in that case.
            r.Menge = std::isfinite(op.Menge()) ? op.Menge() : 0.0;
            r.Einheit = op.Einh();
            r.NGesamt = DuengerKgJeHa(op, 0);
            r.NVerfuegbar = DuengerKgJeHa(op, 1);
            r.P2O5 = DuengerKgJeHa(op, 2);
            r.op = &op;
            rows.push_back(std::move(r));
        }
        // A field without lines gets no sum and adds no area to the total.
        if (rows.empty())
            continue;
        // The stable sort keeps the field's line order among rows with the same day number.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const DuengeDokuZeile& a, const DuengeDokuZeile& b) { return TagNummer(a.Datum) < TagNummer(b.Datum); });
        // Example: 100 kg N/ha on 2 ha plus 50 kg N/ha on 4 ha gives 400 kg. The area, though, is
        // the field's whole area, and the total adds only fields that have rows.
        DuengeDokuSumme s;
        s.SchlagNr = f.SchlagNr();
        s.Teil = f.Teil();
        s.Name = f.Name().trimmed();
        s.Flaeche = f.Flaeche();
        for (const DuengeDokuZeile& r : rows) {
            s.NGesamt += r.NGesamtKg();
            s.NVerfuegbar += r.NVerfuegbarKg();
            s.P2O5 += r.P2O5Kg();
            doc.Zeilen.push_back(r);
        }
        doc.Gesamt.Flaeche += s.Flaeche;
        doc.Gesamt.NGesamt += s.NGesamt;
        doc.Gesamt.NVerfuegbar += s.NVerfuegbar;
        doc.Gesamt.P2O5 += s.P2O5;
        doc.Schlaege.push_back(std::move(s));
    }
    return doc;
}

QStringList DuengeDokuZeileCsv(const DuengeDokuZeile& r)
{
    // The order must match DuengeDokuSchluessel, since CsvDatei writes these values under those
    // column names.
    return {IsoDatum(r.Datum),          r.Schlag,
            QString::number(r.SchlagNr), QString::number(r.Teil),
            r.FLIK,                      CsvZahl(r.Flaeche, 4),
            r.Duenger,                   CsvZahl(r.Menge, 4),
            unitShortName(r.Einheit),    CsvZahl(r.NGesamt, 2),
            CsvZahl(r.NVerfuegbar, 2),   CsvZahl(r.P2O5, 2),
            CsvZahl(r.NGesamtKg(), 2),   CsvZahl(r.NVerfuegbarKg(), 2),
            CsvZahl(r.P2O5Kg(), 2)};
}

namespace {

// withField is false for the grand total, which has no field number or name.
QJsonObject summeJson(const DuengeDokuSumme& s, bool withField)
{
    QJsonObject o;
    if (withField) {
        o.insert(QStringLiteral("SchlagNr"), s.SchlagNr);
        o.insert(QStringLiteral("Teil"), s.Teil);
        o.insert(QStringLiteral("Name"), s.Name);
    }
    o.insert(QStringLiteral("Flaeche"), Gerundet(s.Flaeche, 4));
    o.insert(QStringLiteral("NGesamt"), Gerundet(s.NGesamt, 2));
    o.insert(QStringLiteral("NVerfuegbar"), Gerundet(s.NVerfuegbar, 2));
    o.insert(QStringLiteral("P2O5"), Gerundet(s.P2O5, 2));
    return o;
}

} // namespace

// Uses the same keys and rounding as the CSV columns, and adds the farm data, the per-field sums
// and the totals.
QJsonObject DuengeDokuJson(const DuengeDoku& doc, const BetriebAngaben& betrieb)
{
    QJsonArray zeilen;
    for (const DuengeDokuZeile& r : doc.Zeilen) {
        QJsonObject o;
        o.insert(QStringLiteral("Datum"), IsoDatum(r.Datum));
        o.insert(QStringLiteral("Schlag"), r.Schlag);
        o.insert(QStringLiteral("SchlagNr"), r.SchlagNr);
        o.insert(QStringLiteral("Teil"), r.Teil);
        o.insert(QStringLiteral("FLIK"), r.FLIK);
        o.insert(QStringLiteral("Flaeche"), Gerundet(r.Flaeche, 4));
        o.insert(QStringLiteral("Duenger"), r.Duenger);
        o.insert(QStringLiteral("Menge"), Gerundet(r.Menge, 4));
        o.insert(QStringLiteral("Einheit"), unitShortName(r.Einheit));
        o.insert(QStringLiteral("NGesamt"), Gerundet(r.NGesamt, 2));
        o.insert(QStringLiteral("NVerfuegbar"), Gerundet(r.NVerfuegbar, 2));
        o.insert(QStringLiteral("P2O5"), Gerundet(r.P2O5, 2));
        o.insert(QStringLiteral("NGesamtKg"), Gerundet(r.NGesamtKg(), 2));
        o.insert(QStringLiteral("NVerfuegbarKg"), Gerundet(r.NVerfuegbarKg(), 2));
        o.insert(QStringLiteral("P2O5Kg"), Gerundet(r.P2O5Kg(), 2));
        zeilen.append(o);
    }
    QJsonArray schlaege;
    for (const DuengeDokuSumme& s : doc.Schlaege)
        schlaege.append(summeJson(s, true));
    QJsonObject o;
    o.insert(QStringLiteral("Betrieb"), betrieb.json());
    o.insert(QStringLiteral("Erntejahr"), doc.Erntejahr);
    o.insert(QStringLiteral("Zeilen"), zeilen);
    o.insert(QStringLiteral("Schlaege"), schlaege);
    o.insert(QStringLiteral("Summen"), summeJson(doc.Gesamt, false));
    return o;
}

QByteArray DuengeDokuCsv(const DuengeDoku& doc)
{
    QList<QStringList> rows;
    for (const DuengeDokuZeile& r : doc.Zeilen)
        rows << DuengeDokuZeileCsv(r);
    return CsvDatei(DuengeDokuSchluessel(), rows);
}

} // namespace kw
