/*
 * Computes the cost distribution and the comparisons from contribution margins.
 * KostenverteilungSetData sets the titles for the kind, clears the records, and runs DBBerechnen
 * over the chosen fields, adding each result into Summe. It then converts the results to per
 * hectare and cuts Summe into pie slices with KostenScheiben. VergleichSetData sets the title and
 * calls VergleichSammeln, which sums field results per crop, variety or field name. VergleichWerte
 * turns each group into cost, yield and margin for a display mode.
 */
#include "core/evaluation/kostenverteilung.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/evaluation/db_berechnung.h"
#include "core/store/multi_year_store.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Each entry ties an index of KostenNachArbeit to a slice name and colour. Only the six indices
// listed here feed the pie and the chart text.
struct Kind {
    int slot;
    const char* name;
    const char* farbe;
};
constexpr Kind kKinds[] = {{0, "Bodenbearbeitung", "#008000"}, {1, "Düngung", "#ff0000"}, {2, "Aussaat", "#0000ff"},
                           {4, "Pflanzenschutz", "#ffff00"},   {5, "Sonstiges", "#800080"}, {6, "Ernte", "#00ffff"}};
// Slices below this share of the total are merged into "Andere".
constexpr double kAndereGrenze = 2.0; // percent

QString joined(const QStringList& l) { return l.join(QStringLiteral(", ")); }

int yearOf(const QString& t, bool& ok) { return t.trimmed().toInt(&ok); }

} // namespace

std::vector<KostenScheibe> KostenScheiben(const TDBRec& sum)
{
    // Only positive costs count toward the total, so a negative slot cannot shrink the other
    // percentages.
    double total = 0.0;
    for (const Kind& k : kKinds) {
        const double v = sum.KostenNachArbeit[std::size_t(k.slot)];
        if (v > 0)
            total += v;
    }
    std::vector<KostenScheibe> out;
    KostenScheibe andere{QStringLiteral("Andere"), 0.0, 0.0, QStringLiteral("#808080")};
    int small = 0;
    for (const Kind& k : kKinds) {
        const double v = sum.KostenNachArbeit[std::size_t(k.slot)];
        if (!(v > 0))
            continue;
        // Costs of 500, 300 and 10 give a total of 810. The 10 is 1.23 %, below 2 %, so it goes to
        // "Andere"; the others become their own slices in table order.
        const double pct = total > 0 ? v / total * 100.0 : 0.0;
        if (pct < kAndereGrenze) {
            andere.Wert += v;
            andere.Prozent += pct;
            ++small;
        } else {
            out.push_back(KostenScheibe{QString::fromUtf8(k.name), v, pct, QString::fromLatin1(k.farbe)});
        }
    }
    // "Andere" is appended last, and only when at least one small slice went into it.
    if (small > 0)
        out.push_back(andere);
    return out;
}

QString KostenChartDaten(const TDBRec& sum)
{
    const auto& k = sum.KostenNachArbeit;
    // Slot 3 is skipped to match the six titles. Each value is printed as %5.1f, so 12.345 becomes
    // " 12.3".
    return QStringLiteral("Bodenbearbeitung;Düngung;Aussaat;Pflanzenschutz;Sonstiges;Ernte\n")
        + QString::asprintf("%5.1f; %5.1f; %5.1f; %5.1f; %5.1f; %5.1f", k[0], k[1], k[2], k[4], k[5], k[6]);
}

bool KostenverteilungSetData(Kostenverteilung& k, const tGesamt_Schlagdaten& store, const TSchlag5* field, int kind,
                             const QString& variety, const QStringList& years, const QStringList& crops)
{
    k.Art = kind;
    k.Erntejahre = years;
    k.Fehler.clear();
    const QString yearText = joined(years);
    // Kinds: 1 one field, 2 the listed crops, 3 one crop and variety, 4 the whole farm. Any other
    // kind, or missing input, returns false before the records are cleared.
    switch (kind) {
    case 1:
        if (!field)
            return false;
        // Name and harvest year are joined without a space.
        k.Titel = QStringLiteral("Kostenverteilung ") + field->Name() + QString::number(field->Erntejahr());
        k.Caption = QStringLiteral("Kostenverteilung");
        break;
    case 2:
        if (years.isEmpty() || crops.isEmpty())
            return false;
        k.Titel = QStringLiteral("Kostenverteilung   ") + joined(crops);
        k.Caption = k.Titel + QStringLiteral("   ") + yearText;
        break;
    case 3:
        if (years.isEmpty() || crops.isEmpty())
            return false;
        k.Titel = QStringLiteral("Kostenverteilung  ") + crops[0] + QStringLiteral(" / ") + variety;
        k.Caption = k.Titel + QStringLiteral("  ") + yearText;
        break;
    case 4:
        if (years.isEmpty())
            return false;
        k.Titel = QStringLiteral("Kostenverteilung Betrieb   ");
        k.Caption = k.Titel + QStringLiteral("   ") + yearText;
        break;
    default:
        return false;
    }
    // All records are cleared in the standard currency before anything is added.
    const int std = programSettings().StandardWaehrung;
    k.Summe.Clear(std);
    for (TDBRec& r : k.Ergebnisse)
        r.Clear(std);
    // Ergebnisse[0] receives each field's computation, which DBAddieren then adds into Summe.
    TDBRec& result = k.Ergebnisse[0];
    const auto add = [&](const TSchlag5& f, const std::optional<QString>& v, const std::optional<QString>& c) {
        DBBerechnen(f, result, nullptr, v, c);
        DBAddieren(k.Summe, result);
    };
    if (kind == 1) {
        // A parked field contributes nothing, so its distribution stays empty.
        if (!field->Geparkt())
            add(*field, std::nullopt, std::nullopt);
    } else {
        // Crop and variety are compared in upper case after trimming, so case and padding do not
        // matter.
        const QString varU = variety.trimmed().toUpper();
        for (const QString& yt : years) {
            bool ok = false;
            const int year = yearOf(yt, ok);
            const TOSchlaege* y = ok ? store.GetYear(year) : nullptr;
            // A year that is not a number, or that the store lacks, adds a message to Fehler; the
            // other years still count.
            if (!y) {
                k.Fehler << QStringLiteral("Das Erntejahr %1 ist nicht vorhanden.").arg(yt.trimmed());
                continue;
            }
            for (const auto& fp : *y) {
                const TSchlag5& f = *fp;
                if (f.Geparkt())
                    continue;
                const QString crop = f.AnbauFrucht().trimmed().toUpper();
                if (kind == 2) {
                    for (const QString& c : crops)
                        if (crop == c.trimmed().toUpper())
                            add(f, std::nullopt, c.trimmed().toUpper());
                } else if (kind == 3) {
                    // Kind 3 uses only the first listed crop, together with the variety.
                    if (crop == crops[0].trimmed().toUpper() && f.Sorte().trimmed().toUpper() == varU)
                        add(f, varU, crops[0].trimmed().toUpper());
                } else {
                    add(f, std::nullopt, std::nullopt);
                }
            }
        }
    }
    // All five result records are converted to per-hectare values.
    for (TDBRec& r : k.Ergebnisse)
        DBJeHektar(r);
    // The slices come from the totals in Summe, not from the per-hectare records.
    k.Scheiben = KostenScheiben(k.Summe);
    return true;
}

QString VergleichModusText(int modus)
{
    switch (modus) {
    case 1: return QStringLiteral("Aufwand/Ertrag ohne Prämie");
    case 2: return QStringLiteral("Aufwand/Ertrag mit Prämie");
    case 3: return QStringLiteral("Deckungsbeitrag Ohne ");
    case 4: return QStringLiteral("Deckungsbeitrag mit Prämie");
    default: return QString();
    }
}

bool VergleichSetData(Vergleich& v, const tGesamt_Schlagdaten& store, int kind, const QStringList& years,
                      const QStringList& crops)
{
    v.Art = kind;
    v.Erntejahre = years;
    // Frucht is the trimmed first crop, or empty when none is given.
    v.Frucht = crops.value(0).trimmed();
    if (years.isEmpty())
        return false;
    switch (kind) {
    case 1:
        v.Titel = QStringLiteral("Frucht-Vergleich ");
        break;
    case 2:
        if (crops.isEmpty())
            return false;
        v.Titel = QStringLiteral("Sortenvergleich ") + v.Frucht;
        break;
    case 3:
        if (crops.isEmpty())
            return false;
        v.Titel = QStringLiteral("Schlagvergleich ") + v.Frucht;
        break;
    default:
        return false;
    }
    v.Caption = v.Titel + QStringLiteral("   ") + joined(years);
    // The groups are filled from the store right away; VergleichSammeln can be called again later
    // to refresh them.
    VergleichSammeln(v, store);
    return true;
}

void VergleichSammeln(Vergleich& v, const tGesamt_Schlagdaten& store)
{
    v.Posten.clear();
    v.Fehler.clear();
    const QString cropU = v.Frucht.toUpper();
    // One record is reused for every field, and each group copies it or adds it in.
    TDBRec r;
    for (const QString& yt : v.Erntejahre) {
        bool ok = false;
        const int year = yearOf(yt, ok);
        const TOSchlaege* y = ok ? store.GetYear(year) : nullptr;
        if (!y) {
            v.Fehler << QStringLiteral("Das Erntejahr %1 ist nicht vorhanden.").arg(yt.trimmed());
            continue;
        }
        for (const auto& fp : *y) {
            const TSchlag5& f = *fp;
            if (f.Geparkt())
                continue;
            DBBerechnen(f, r, nullptr, std::nullopt, std::nullopt);
            // Fields whose computed crop is empty are left out of every kind.
            if (r.Frucht.trimmed().isEmpty())
                continue;
            const QString frucht = r.Frucht.trimmed();
            // Kind 1 groups by the trimmed crop exactly as written. The first field of a crop
            // supplies the group's base record with its variety cleared.
            if (v.Art == 1) {
                auto it = std::find_if(v.Posten.begin(), v.Posten.end(),
                                       [&](const VergleichPosten& p) { return p.Werte.Frucht == frucht; });
                if (it != v.Posten.end()) {
                    DBAddieren(it->Werte, r);
                } else {
                    VergleichPosten p;
                    p.Werte = r;
                    p.Werte.Frucht = frucht;
                    p.Werte.Sorte.clear();
                    v.Posten.push_back(std::move(p));
                }
            } else if (v.Art == 2) {
                // Kinds 2 and 3 keep only fields of the chosen crop, compared in upper case.
                if (frucht.toUpper() != cropU)
                    continue;
                // Fields of one variety share a group. An empty variety forms its own group.
                const QString sorte = r.Sorte.trimmed();
                auto it = std::find_if(v.Posten.begin(), v.Posten.end(),
                                       [&](const VergleichPosten& p) { return p.Werte.Sorte == sorte; });
                if (it != v.Posten.end()) {
                    DBAddieren(it->Werte, r);
                } else {
                    VergleichPosten p;
                    p.Werte = r;
                    p.Werte.Frucht = v.Frucht;
                    p.Werte.Sorte = sorte;
                    v.Posten.push_back(std::move(p));
                }
            } else if (v.Art == 3) {
                // Compared in upper case like the other kinds: "Weizen" and "WEIZEN" are one crop.
                if (frucht.toUpper() != cropU)
                    continue;
                // Kind 3 stores the field name in Sorte, so fields of the same name across years
                // are summed into one bar.
                const QString name = f.Name();
                auto it = std::find_if(v.Posten.begin(), v.Posten.end(),
                                       [&](const VergleichPosten& p) { return p.Werte.Sorte == name; });
                if (it != v.Posten.end()) {
                    DBAddieren(it->Werte, r);
                } else {
                    VergleichPosten p;
                    p.Werte = r;
                    p.Werte.Frucht = v.Frucht;
                    p.Werte.Sorte = name;
                    v.Posten.push_back(std::move(p));
                }
            }
        }
    }
    // Per-hectare values are computed only after all fields are summed into their groups.
    for (VergleichPosten& p : v.Posten)
        DBJeHektar(p.Werte);
}

std::vector<VergleichWert> VergleichWerte(const Vergleich& v, int modus)
{
    std::vector<VergleichWert> out;
    // Modes 2 and 4 add the premium yield Ertrag[2]; modes 1 and 3 leave it out.
    const bool premium = modus == 2 || modus == 4;
    for (const VergleichPosten& p : v.Posten) {
        const TDBRec& r = p.Werte;
        VergleichWert w;
        w.Frucht = r.Frucht;
        w.Sorte = r.Sorte;
        // Kind 1 labels bars by crop; kinds 2 and 3 by Sorte, which holds the variety or the field
        // name.
        w.Name = v.Art == 1 ? r.Frucht : r.Sorte;
        w.Aufwand = ToStandard(r.Waehrung, DBKosten(r));
        w.Ertrag = ToStandard(r.Waehrung, r.Ertrag[0] + r.Ertrag[1] + (premium ? r.Ertrag[2] : 0.0));
        // Both terms are in the standard currency already: a yield of 1200 and costs of 900 give a
        // margin of 300.
        w.Deckungsbeitrag = w.Ertrag - w.Aufwand;
        out.push_back(w);
    }
    return out;
}

QString VergleichAchse()
{
    return CurrencySymbol() + QStringLiteral("/ha");
}

} // namespace kw
