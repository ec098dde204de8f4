/*
 * Computes a crop's expected yield from the field records of earlier harvest years. Berechne walks
 * the six years before the harvest year and, for each year, sums yield times area over the
 * matching main-product harvest lines, then divides by the harvested area. It lifts a year that
 * fell below 80 % of the year before it to that year's average, and averages the counted years
 * into one rounded result. Ertragserwartung returns only that result.
 */
#include "core/fertiliser/ertragserwartung.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <algorithm>

namespace kw {

void TErwartungErnte::Berechne(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const QString& crop,
                               int year)
{
    *this = TErwartungErnte();
    Erntejahr = year;
    Titel = QStringLiteral("Ertragserwartung ") + crop;
    const toFRT* c = crop.isEmpty() ? nullptr : crops.FindFrucht(crop);
    FruchtGefunden = c != nullptr;
    if (!c)
        return;
    const QString name = c->Name();
    const QString alt = c->AlterName();
    // A harvest line matches the crop's name or its non-empty alternative name, ignoring case.
    auto matches = [&](const QString& p) {
        return p.compare(name, Qt::CaseInsensitive) == 0 || (!alt.isEmpty() && p.compare(alt, Qt::CaseInsensitive) == 0);
    };
    for (int k = 0; k < Jahre; ++k) {
        const TOSchlaege* jahr = store.GetYear(year - 1 - k);
        if (!jahr)
            continue;
        for (const auto& fp : *jahr) {
            const TSchlag5& f = *fp;
            if (f.Geparkt())
                continue;
            double geerntet = 0;
            for (const auto& up : f.Arbeiten) {
                const toArb& a = *up;
                // Only lines that are Belegt, not notes or headings, have row type 0 and harvest
                // type 0, and name the crop are taken.
                if (a.Art() != aERN || !a.Belegt() || a.Notiz() || a.Kopfzeile() || a.Zeilentyp() != 0
                    || a.ErnteTyp() != 0 || !matches(a.Bezeichnung()))
                    continue;
                const double ertrag = a.Menge() * MengePreisFaktor(a.Einh(), eDt, a.Dichte());
                // A part-area harvest uses its part size; otherwise the whole field's area is
                // used.
                const double flaeche = a.Teilflaeche() ? a.TFGroesse() : f.Flaeche();
                tErnte e;
                e.Erntejahr = year - 1 - k;
                e.Schlagname = f.Name();
                e.SchlagNr = f.SchlagNr();
                e.Teil = f.Teil();
                e.Produkt = a.Bezeichnung();
                e.Ernteteil = a.ErnteTyp();
                e.Datum = a.Datum();
                e.Ertrag = ertrag;
                e.Flaeche = flaeche;
                Ernten[std::size_t(k)].push_back(e);
                Summe[std::size_t(k)] += ertrag * flaeche;
                geerntet += flaeche;
            }
            // The harvested area per field is capped at the field's area, so several part harvests
            // cannot inflate the divisor; the yield sum is not capped.
            Flaeche[std::size_t(k)] += std::min(geerntet, f.Flaeche());
        }
    }
    for (int k = 0; k < Jahre; ++k)
        if (Flaeche[std::size_t(k)] > 0)
            Schnitt[std::size_t(k)] = Summe[std::size_t(k)] / Flaeche[std::size_t(k)];
    Verwendet = Schnitt;
    // Compares plain averages only, so replacements never chain: e.g. Schnitt 40 after 60 gives
    // 0.8 × 60 = 48 > 40, so Verwendet takes 60. The sixth year is only ever used for this
    // comparison.
    for (std::size_t k = 0; k + 1 < std::size_t(Jahre); ++k)
        if (Flaeche[k] != 0 && Flaeche[k + 1] != 0 && 0.8 * Schnitt[k + 1] > Schnitt[k])
            Verwendet[k] = Schnitt[k + 1];
    double sum = 0;
    int n = 0;
    for (int k = 0; k < Zaehljahre(); ++k) {
        if (Flaeche[std::size_t(k)] > 0) {
            Zaehlt[std::size_t(k)] = true;
            sum += Verwendet[std::size_t(k)];
            ++n;
        }
    }
    // Years without harvested area are left out; e.g. a sum of 182.5 over n = 3 gives 608.3,
    // rounded to 608, for a result of 60.8 dt/ha.
    Ergebnis = n > 0 ? roundHalfEven(10.0 * sum / n) / 10.0 : 0.0;
}

double Ertragserwartung(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const QString& crop, int year)
{
    TErwartungErnte e;
    e.Berechne(store, crops, crop, year);
    return e.Ergebnis;
}

} // namespace kw
