/*
 * Copies soil analysis values between the stored field records and flat TBuWerte rows, and checks
 * and writes back edited rows. rowOf maps a field's analysis slots onto named row members.
 * TBuWerte::Wert and setWert reach those members by grid column, and setWert marks the row as
 * edited. BuUebernehmen later copies only the marked rows of its year back into the fields, found
 * again by field number and part, and saves that year.
 */
#include "core/fertiliser/soil_rows.h"

#include "core/base/log.h"
#include "core/store/multi_year_store.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
// Slot positions of the analysis values inside a field record; this order differs from the grid's
// column order (BuSpalte), so every copy goes through these names.
enum BuSlot { slP2O5 = 0, slK2O = 1, slMgO = 2, slCu = 3, slMn = 4, slB = 5, slS = 6, slC = 7, slN = 8, slHumus = 9 };

// Slots 10 and 11 have no name here and are copied raw; C, N, Wert10 and Wert11 are read into the
// row but have no grid column.
TBuWerte rowOf(const TSchlag5& f, int jahr)
{
    TBuWerte r;
    r.Erntejahr = jahr;
    r.SchlagNr = f.SchlagNr();
    r.Teil = f.Teil();
    r.Nummer = f.Nummer();
    r.Name = f.Name();
    r.Datum = f.BU_Datum();
    r.ph = f.ph();
    r.CaOEmpf = f.CaOEmpf();
    r.P2O5 = f.BU(slP2O5);
    r.K2O = f.BU(slK2O);
    r.MgO = f.BU(slMgO);
    r.S = f.BU(slS);
    r.Cu = f.BU(slCu);
    r.Mn = f.BU(slMn);
    r.B = f.BU(slB);
    r.C = f.BU(slC);
    r.N = f.BU(slN);
    r.Humus = f.BU(slHumus);
    r.Wert10 = f.BU(10);
    r.Wert11 = f.BU(11);
    return r;
}
} // namespace

// Unknown columns, including kBuSpalten itself, read as 0.
double TBuWerte::Wert(int s) const
{
    switch (s) {
    case buPH: return ph;
    case buEmpf: return CaOEmpf;
    case buP2O5: return P2O5;
    case buK2O: return K2O;
    case buMgO: return MgO;
    case buS: return S;
    case buCu: return Cu;
    case buMn: return Mn;
    case buB: return B;
    case buHumus: return Humus;
    default: return 0;
    }
}

void TBuWerte::setWert(int s, double v)
{
    switch (s) {
    case buPH: ph = v; break;
    // The liming recommendation is whole-numbered, so the entered value is rounded half away from
    // zero: 2.5 becomes 3 and 2.4 becomes 2.
    case buEmpf: CaOEmpf = int(std::lround(v)); break;
    case buP2O5: P2O5 = v; break;
    case buK2O: K2O = v; break;
    case buMgO: MgO = v; break;
    case buS: S = v; break;
    case buCu: Cu = v; break;
    case buMn: Mn = v; break;
    case buB: B = v; break;
    case buHumus: Humus = v; break;
    // An unknown column changes nothing and leaves the row unmarked, so it is not written back.
    default: return;
    }
    Geaendert = true;
}

// A missing year gives an empty list rather than an error.
std::vector<TBuWerte> BuJahresZeilen(const tGesamt_Schlagdaten& store, int jahr)
{
    std::vector<TBuWerte> rows;
    const TOSchlaege* year = store.GetYear(jahr);
    if (!year)
        return rows;
    rows.reserve(std::size_t(year->Count()));
    for (const auto& f : *year)
        rows.push_back(rowOf(*f, jahr));
    return rows;
}

std::vector<TBuWerte> BuVerlaufZeilen(const tGesamt_Schlagdaten& store, int schlagNr, int teil)
{
    std::vector<int> years;
    for (int i = 0; i < store.YearCount(); ++i)
        years.push_back(store.yearAt(i)->Jahr);
    // Years are sorted ascending so that the date comparison below sees the history in time order.
    std::sort(years.begin(), years.end());
    std::vector<TBuWerte> rows;
    for (const int y : years) {
        const TOSchlaege* year = store.GetYear(y);
        const int i = year->FindIndex(schlagNr, teil);
        LogError(QStringLiteral("EJ: %1 / %2").arg(y).arg(i));
        if (i < 0)
            continue;
        const TSchlag5& f = *year->at(i);
        // Example: analysis date 100 in 2020, still 100 in 2021 and 200 in 2022 gives rows for
        // 2020 and 2022. A date equal to or earlier than the last kept row's date is dropped.
        if (rows.empty() || f.BU_Datum() > rows.back().Datum)
            rows.push_back(rowOf(f, y));
    }
    return rows;
}

QString BuPruefeWert(int spalte, double v)
{
    // NaN and infinity are refused before any range check.
    if (!std::isfinite(v))
        return QStringLiteral("Bitte eine Zahl eingeben.");
    // The pH range is tested before the general sign test, so a negative pH gets the pH message.
    if (spalte == buPH && (v < 0 || v > 14))
        return QStringLiteral("Der pH-Wert muss zwischen 0 und 14 liegen.");
    if (v < 0)
        return QStringLiteral("Negative Werte sind nicht zulässig.");
    // Tested after rounding, as setWert rounds: 32767.4 passes, while 32767.5 rounds to 32768 and
    // is refused.
    if (spalte == buEmpf && std::lround(v) > 32767)
        return QStringLiteral("Die Kalkempfehlung darf höchstens 32767 dt/ha betragen.");
    return QString();
}

bool BuUebernehmen(tGesamt_Schlagdaten& store, int jahr, const std::vector<TBuWerte>& rows, double datum,
                   QString* error)
{
    TOSchlaege* year = store.GetYear(jahr);
    if (!year) {
        if (error)
            *error = QStringLiteral("Das Erntejahr %1 ist nicht mehr vorhanden.").arg(jahr);
        return false;
    }
    bool any = false;
    for (const TBuWerte& r : rows) {
        // Unedited rows and rows of another harvest year are skipped, as are fields no longer
        // found in the year.
        if (!r.Geaendert || r.Erntejahr != jahr)
            continue;
        const int i = year->FindIndex(r.SchlagNr, r.Teil);
        if (i < 0)
            continue;
        TSchlag5& f = *year->at(i);
        f.setBU_Datum(datum);
        f.setph(r.ph);
        // The stored recommendation is 16-bit, so the value is clamped to 0..32767 before
        // narrowing.
        f.setCaOEmpf(std::int16_t(std::clamp(r.CaOEmpf, 0, 32767)));
        f.setBU(slP2O5, r.P2O5);
        f.setBU(slK2O, r.K2O);
        f.setBU(slMgO, r.MgO);
        f.setBU(slS, r.S);
        f.setBU(slCu, r.Cu);
        f.setBU(slMn, r.Mn);
        f.setBU(slB, r.B);
        f.setBU(slHumus, r.Humus);
        any = true;
    }
    // With nothing edited the year is neither marked nor saved, and the call counts as success.
    if (!any)
        return true;
    // The year is marked changed before saving; a failed save leaves the fields and the mark as
    // they are.
    year->Geaendert = true;
    if (!store.SaveYear(jahr)) {
        if (error)
            *error = QStringLiteral("Das Erntejahr %1 konnte nicht gespeichert werden.").arg(jahr);
        return false;
    }
    return true;
}

} // namespace kw
