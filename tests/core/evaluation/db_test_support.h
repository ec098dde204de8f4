/*
 * Builds test fixtures for contribution-margin tests and compares two TDBRec results. `field`
 * makes a named field with an area, a crop and a variety. `line` attaches a counted operation to
 * that field which covers the whole field area, then applies an optional setter last. `values`
 * flattens every numeric member of a result into name/value pairs in a fixed order. `diff` walks
 * two such flattenings position by position, then compares the crop and variety strings.
 */
#pragma once
// Small builders for contribution-margin tests: a field with lines, and a readable diff of two results.

#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/evaluation/db_rec.h"
#include "core/store/field_record.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <functional>
#include <memory>

namespace kw::dbtest {

// The name is always "Schlag " plus the number: field(3, 2) gives "Schlag 3" with 2 ha. The third
// constructor argument is fixed at 1.
inline std::unique_ptr<TSchlag5> field(int nr, double ha, const char* frucht = "Weizen", const char* sorte = "",
                                       int jahr = 2025)
{
    auto f = std::make_unique<TSchlag5>(nr, jahr, 1);
    f->setName(QStringLiteral("Schlag %1").arg(nr));
    f->setFlaeche(ha);
    f->setAnbauFrucht(QString::fromUtf8(frucht));
    f->setSorte(QString::fromUtf8(sorte));
    return f;
}

// A counted line of the field (Belegt, the field's keys, whole-field area).
inline toArb& line(TSchlag5& f, int art, const std::function<void(toArb&)>& set = {})
{
    // Taking the field's Teil, number and year ties the line to that field. TFGroesse is set to
    // the whole area before `set` runs, so a callback can still narrow it to a part area.
    auto op = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
    op->setBelegt(true);
    op->setTFGroesse(f.Flaeche());
    if (set)
        set(*op);
    // Ownership moves into the field's Arbeiten list, and the caller gets a reference to the
    // stored line.
    return *f.Arbeiten.Add(std::move(op));
}

// Names and values of every number of a result, for comparing whole records.
inline std::vector<std::pair<QString, double>> values(const TDBRec& r)
{
    std::vector<std::pair<QString, double>> v{{"Maschinen", r.Maschinen},       {"Duengemittel", r.Duengemittel},
                                              {"Saatgut", r.Saatgut},           {"Pflanzenschutz", r.Pflanzenschutz},
                                              {"Sonstiges", r.Sonstiges},       {"Aufbereitung", r.Aufbereitung},
                                              {"Flaeche", r.Flaeche},           {"SaatFlaeche", r.SaatFlaeche},
                                              {"Waehrung", double(r.Waehrung)}};
    // Appends one entry per array element, named with its index such as "Ertrag[0]" and
    // "Ertrag[1]", so a diff points at the exact slot.
    const auto arr = [&v](const char* n, const auto& a) {
        for (std::size_t i = 0; i < a.size(); ++i)
            v.emplace_back(QStringLiteral("%1[%2]").arg(QLatin1String(n)).arg(i), double(a[i]));
    };
    arr("PSMGruppe", r.PSMGruppe);
    arr("MaschinenNachArt", r.MaschinenNachArt);
    arr("Ertrag", r.Ertrag);
    arr("Menge", r.Menge);
    arr("Qualitaet", r.Qualitaet);
    arr("Schmutz", r.Schmutz);
    arr("Feuchte", r.Feuchte);
    arr("MengenEinheit", r.MengenEinheit);
    arr("KostenNachArbeit", r.KostenNachArbeit);
    arr("StundenNachArt", r.StundenNachArt);
    arr("ErnteFlaeche", r.ErnteFlaeche);
    return v;
}

// Empty when equal (1e-6 relative); else one line per differing value.
inline QString diff(const TDBRec& got, const TDBRec& want)
{
    // Both lists come from `values` in the same member order, so position i names the same number
    // in each.
    const auto g = values(got), w = values(want);
    QStringList out;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const double a = g[i].second, b = w[i].second;
        // The tolerance is relative but never below 1e-6 absolute. A wanted 500 allows up to
        // 0.0005, and a wanted 0.2 allows 1e-6. Two NaNs count as equal.
        if (std::fabs(a - b) > 1e-6 * std::max(1.0, std::fabs(b)) && !(std::isnan(a) && std::isnan(b)))
            out << QStringLiteral("%1: %2 statt %3").arg(g[i].first).arg(a, 0, 'g', 12).arg(b, 0, 'g', 12);
    }
    // Text fields are compared exactly, so a difference in case alone is reported.
    if (got.Frucht != want.Frucht)
        out << QStringLiteral("Frucht: %1 statt %2").arg(got.Frucht, want.Frucht);
    if (got.Sorte != want.Sorte)
        out << QStringLiteral("Sorte: %1 statt %2").arg(got.Sorte, want.Sorte);
    return out.join(QLatin1Char('\n'));
}

} // namespace kw::dbtest
