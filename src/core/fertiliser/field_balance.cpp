/*
 * Builds the single-field nutrient balance. For each harvest year of the range it looks up the
 * field, falling back to part 1, and skips missing and parked years with a message. It then walks
 * the field's operations. Fertilisations add nutrient amounts scaled by unit factor and area
 * share, harvest lines subtract crop removals, and Nmin samplings count only in the last year.
 * Every counted line also becomes a display row, so the rows and the sums come from one pass.
 */
#include "core/fertiliser/field_balance.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_amount.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <cmath>
#include <exception>

namespace kw {

namespace {

// Suffix for the harvest row text, chosen by ErnteTyp: 0 and 1 have their own labels, and every
// other value shares the third.
QString harvestTypeText(int t)
{
    switch (t) {
    case 0: return QStringLiteral("Hauptpflanze");
    case 1: return QStringLiteral("Restpflanze");
    default: return QStringLiteral("Prämie");
    }
}

// Share of the field a line covers: a part-area pass counts with its part of the field.
double areaShare(const toArb& op, const TSchlag5& field)
{
    if (!op.Teilflaeche())
        return 1.0;
    // Example: a 2 ha pass on an 8 ha field gives 0.25. A field of area 0 gives 0, so the line
    // adds nothing instead of dividing by zero.
    return field.Flaeche() > 0 ? op.TFGroesse() / field.Flaeche() : 0.0;
}

} // namespace

NaehrstoffWerte FieldBalanceResult::OrganischJaehrlich() const
{
    NaehrstoffWerte r{};
    // Each organic sum is divided by the year count; 2018 to 2020 is 3 years. A refused result,
    // where Bis is before Von, has no positive count and yields all zeros.
    const int n = Jahre();
    for (int k = 0; k < kNaehrstoffCount; ++k)
        r[std::size_t(k)] = n > 0 ? Organisch[std::size_t(k)] / n : 0.0;
    return r;
}

QString FieldBalanceCaption(const QString& name, int teil)
{
    QString c = QStringLiteral("Einzelschlagbilanz ") + name;
    // A part number is appended only when it is positive.
    if (teil > 0)
        c += QStringLiteral(" Teil %1").arg(teil);
    return c;
}

FieldBalanceResult ComputeFieldBalance(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, int schlagNr,
                                       int teil, const QString& name, int von, int bis, bool nminBasiert)
{
    FieldBalanceResult r;
    r.Caption = FieldBalanceCaption(name, teil);
    r.Von = von;
    r.Bis = bis;
    r.NminBasiert = nminBasiert;
    // The refused result still carries the caption and the range, but no rows or sums.
    if (von > bis) {
        r.Abgewiesen = true;
        r.Meldungen.push_back({MessageKind::Error, QStringLiteral("Geben Sie bitte einen gültigen Auswertungszeitraum ein.")});
        return r;
    }
    try {
        for (int y = von; y <= bis; ++y) {
            const TOSchlaege* year = store.GetYear(y);
            const TSchlag5* field = nullptr;
            if (year) {
                // A field missing under its own part falls back to part 1 of the same field
                // number.
                int i = year->FindIndex(schlagNr, teil);
                if (i < 0)
                    i = year->FindIndex(schlagNr, 1);
                if (i >= 0)
                    field = year->at(i);
            }
            if (!field) {
                r.Meldungen.push_back({MessageKind::Warning,
                                       QStringLiteral("Der Schlag %1 ist im Jahr %2 nicht vorhanden!").arg(name).arg(y)});
                continue;
            }
            if (field->Geparkt()) {
                r.Meldungen.push_back({MessageKind::Information,
                                       QStringLiteral("Der Schlag %1 ist im Jahr %2 geparkt").arg(field->Name()).arg(y)});
                continue;
            }
            for (const auto& opPtr : field->Arbeiten) {
                const toArb& op = *opPtr;
                // Note and header lines carry no amounts. Only fertilisation and harvest lines go
                // further.
                if (op.Notiz() || op.Kopfzeile())
                    continue;
                const int art = op.Art();
                if (art != aGRD && art != aGRD3 && art != aERN)
                    continue;
                FieldBalanceRow row;
                row.Erntejahr = y;
                row.Datum = op.Datum();
                row.Art = art;
                row.Bezeichnung = op.Bezeichnung();
                if (art == aERN) {
                    // Further deliveries repeat what their main line already holds; premiums carry no product.
                    if (op.Zeilentyp() != 0 || op.ErnteTyp() > 1)
                        continue;
                    const toFRT* crop = crops.FindFrucht(op.Bezeichnung());
                    // A harvest of a crop that is not in the crop list is reported and contributes
                    // nothing.
                    if (!crop) {
                        r.Meldungen.push_back({MessageKind::Error,
                                               QStringLiteral("Die Frucht %1 konnte in der Fruchtliste nicht gefunden werden.")
                                                   .arg(op.Bezeichnung())});
                        continue;
                    }
                    // c is the harvested quantity from HarvestDtJeHa, scaled by the area share.
                    // Each removal rate multiplies it: with c = 80 and EntzugHaupt(k) = 2.0, the
                    // line subtracts 160 from sum k.
                    const double c = HarvestDtJeHa(op, crop ? crop->TS() : 0.0) * areaShare(op, *field);
                    row.Bezeichnung = op.Bezeichnung() + QStringLiteral("  ") + harvestTypeText(op.ErnteTyp());
                    row.Menge = op.Menge();
                    row.Einheit = unitShortName(op.Einh());
                    // Harvests fill only indexes 0 to 5. ErnteTyp 0 takes the main-product rates
                    // and 1 the by-product rates.
                    for (int k = 0; k <= 5; ++k) {
                        const double removal = op.ErnteTyp() == 0 ? crop->EntzugHaupt(k) : crop->EntzugNeben(k);
                        const double v = -c * removal;
                        r.Summe[std::size_t(k)] += v;
                        // Only non-zero values fill a cell, so a zero removal leaves the column
                        // blank.
                        if (v != 0)
                            row.Werte[std::size_t(k)] = v;
                    }
                    r.Zeilen.push_back(row);
                    continue;
                }
                if (op.NMin()) {
                    row.NMin = true;
                    // Each depth value is rounded before summing: 20.4, 30.6 and 10.5 give 20 + 31
                    // + 11 = 62.
                    const double total = std::round(double(op.GetNMin(0))) + std::round(double(op.GetNMin(1)))
                        + std::round(double(op.GetNMin(2)));
                    if (nminBasiert) {
                        row.Bezeichnung = QStringLiteral("N min");
                        // Only the sampling in the last year of the range counts. Earlier ones
                        // show "-" in the N column.
                        if (y == bis) {
                            // Sums 0 and 1 are overwritten, not added to. Whatever fertilisations
                            // and harvests put there earlier in the walk is replaced by the Nmin
                            // total, while later lines still add on top.
                            r.Summe[0] = total;
                            r.Summe[1] = total;
                            row.Werte[0] = total;
                        } else {
                            row.NText = QStringLiteral("-");
                        }
                    } else {
                        // When the balance is not Nmin-based, the sampling appears as text only
                        // and leaves the sums untouched.
                        row.Bezeichnung = QString::asprintf("N min:  %3.0f/%3.0f/%3.0f", double(op.GetNMin(0)),
                                                            double(op.GetNMin(1)), double(op.GetNMin(2)));
                        if (y == bis)
                            row.Bezeichnung += QString::asprintf(" (%5.0f)", total);
                        else
                            row.NText = QStringLiteral("-");
                    }
                    r.Zeilen.push_back(row);
                    continue;
                }
                // Mass units convert without a density; only volumes need it.
                const double f = UnitFactor(op.Einh(), eDt, &op) * areaShare(op, *field);
                // Duengerart 1, 2 and 4 count as organic and feed the Organisch sums used by
                // OrganischJaehrlich.
                const bool organic = op.Duengerart() == 1 || op.Duengerart() == 2 || op.Duengerart() == 4;
                row.Menge = op.Menge();
                row.Einheit = unitShortName(op.Einh());
                for (int k = 0; k < kNaehrstoffCount; ++k) {
                    // Index 11 is never summed for fertilisations.
                    if (k == 11)
                        continue;
                    const double v = op.Naehrstoffe(k) * op.Menge() * f;
                    r.Summe[std::size_t(k)] += v;
                    if (organic)
                        r.Organisch[std::size_t(k)] += v;
                    if (v != 0)
                        row.Werte[std::size_t(k)] = v;
                }
                // NGesamt collects fertilisation N only. Harvest removals and the Nmin overwrite
                // of sum 0 do not touch it.
                r.NGesamt += op.Naehrstoffe(0) * op.Menge() * f;
                r.Zeilen.push_back(row);
            }
        }
    } catch (const std::exception& e) {
        // An exception stops the walk. The returned result holds whatever was summed before it,
        // and no message is added to Meldungen.
        LogError(QStringLiteral("DBilanzEinzel/AufSummieren ") + QString::fromLocal8Bit(e.what()));
    }
    return r;
}

} // namespace kw
