// Random operation records through the contribution margin: DBBerechnen with and without filters and
// breakdowns, DBAddieren and DBJeHektar, the grid table, consumption and machine use.

#include "core/evaluation/betriebsmittel.h"
#include "core/evaluation/db_auswertung.h"
#include "core/evaluation/db_berechnung.h"
#include "core/evaluation/db_tabelle.h"
#include "core/store/multi_year_store.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstring>

// The first byte sets the field's area as a seventh of its value, so byte 70 gives 10.0 and an
// empty input gives 5.0; the remaining bytes are cut into toArb::Size-byte operation records, and
// the last one may be short.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The scratch folder is set up first so that the log is quiet before any store code runs.
    kw::fuzz::scratchDir();
    auto year = std::make_unique<kw::TOSchlaege>();
    year->Jahr = 2024;
    auto f = std::make_unique<kw::TSchlag5>(1, 2024, 1);
    f->setFlaeche(size > 0 ? double(data[0]) / 7.0 : 5.0);
    f->setAnbauFrucht(QStringLiteral("Weizen"));
    for (std::size_t off = 1; off < size; off += kw::toArb::Size) {
        auto op = std::make_unique<kw::toArb>();
        // Only the bytes that remain are copied, so a short last chunk leaves the rest of the
        // record as the constructor made it.
        std::memcpy(op->raw.data(), data + off, std::min(size - off, kw::toArb::Size));
        op->SetKeys(1, 1, 2024);
        f->Arbeiten.Add(std::move(op));
    }
    // The returned pointer stays usable after the year, and with it the field, moves into the
    // store.
    kw::TSchlag5* field = year->Add(std::move(f));
    kw::tGesamt_Schlagdaten store;
    store.AddYear(std::move(year));

    kw::TDBRec r, sum;
    kw::DBAufschluesselung lists;
    // The unfiltered result and the filtered result are both added into sum before DBJeHektar
    // turns the total into per-hectare values.
    kw::DBBerechnen(*field, r, &lists, std::nullopt, std::nullopt);
    kw::DBAddieren(sum, r);
    kw::DBBerechnen(*field, r, &lists, QStringLiteral("JULIUS"), QStringLiteral("WEIZEN"));
    kw::DBAddieren(sum, r);
    kw::DBJeHektar(sum);
    for (int l = 0; l < kw::DBAufschluesselung::Anzahl; ++l)
        for (const kw::DBPosten* p : lists.NachDatum(l)) {
            (void)p->Bezeichnung.Text();
            (void)lists.SchlagName(*p);
        }
    kw::DBAuswertung a;
    kw::ShowEinzelschlag(a, *field);
    (void)kw::DBTabelleFuellen(a, kw::DBAnzeigeOptionen{true, true, true, 2});
    (void)kw::DBKennzahlenBerechnen(a);
    kw::SetData(a, store, 4, QString(), {}, {QStringLiteral("2024")});
    const kw::BetriebsmittelZeitraum z{2024, 0, 0};
    // Each of the three input kinds goes through Verbrauch; machines go through Maschineneinsatz
    // instead.
    for (int mode : {kw::bmDuenger, kw::bmSaatgut, kw::bmPflanzenschutz})
        (void)kw::BetriebsmittelTabelleFuellen(mode, kw::Verbrauch(store, mode, z), 4);
    (void)kw::BetriebsmittelTabelleFuellen(kw::bmMaschinen, kw::Maschineneinsatz(store, z), 2);
    return 0;
}
