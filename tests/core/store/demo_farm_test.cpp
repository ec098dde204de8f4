// The demo farm holds what the entry dialogs would have stored, so that evaluations show real numbers on it.

#include "core/base/utils.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/demo_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/store/demo_farm.h"
#include "core/records/psm_aufzeichnung.h"
#include "core/store/multi_year_store.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace kw {
namespace {

TEST(DemoFarm, EveryLineCarriesItsWorkedAreaAndConsistentSowingData)
{
    tGesamt_Schlagdaten store;
    FillDemoFarm(store);
    ASSERT_GT(store.YearCount(), 0);
    THilfslisten lists;
    FillDemoHilfslisten(lists);
    int lines = 0, sowings = 0, withMachine = 0;
    for (int yi = 0; yi < store.YearCount(); ++yi) {
        const TOSchlaege& y = *store.yearAt(yi);
        for (int fi = 0; fi < y.Count(); ++fi) {
            const TSchlag5& f = *y.at(fi);
            // Note lines are skipped. Every other line must cover the whole field, with TFGroesse
            // equal to the field's area.
            for (const auto& a : f.Arbeiten) {
                if (a->Notiz())
                    continue;
                ++lines;
                EXPECT_FALSE(a->Teilflaeche());
                EXPECT_DOUBLE_EQ(a->TFGroesse(), f.Flaeche()) << f.Name().toStdString() << " " << a->Bezeichnung().toStdString();
                // Only main sowing lines, with Zeilentyp 0, must have plants per m² matching
                // Plants computed from amount, unit, TKG and Keim, within 0.01.
                if (a->Art() == aSAT && a->Zeilentyp() == 0) {
                    ++sowings;
                    EXPECT_NEAR(a->PflQm(), Plants(a->Menge(), a->Einh(), a->TKG(), a->Keim()), 0.01)
                        << a->Bezeichnung().toStdString();
                }
                // A line's machine costs are the machine list's, as the dialogs copy them.
                if (!a->Maschine().isEmpty()) {
                    const int m = lists.Maschinen.IndexOfMaschine(a->Maschine());
                    ASSERT_GE(m, 0) << a->Maschine().toStdString();
                    ++withMachine;
                    EXPECT_DOUBLE_EQ(a->MKostenHa(), lists.Maschinen.at(m)->MaschKostenHa()) << a->Maschine().toStdString();
                    EXPECT_DOUBLE_EQ(a->MKostenStd(), lists.Maschinen.at(m)->MaschKostenStd());
                }
            }
        }
    }
    // These lower bounds make sure the checks above ran on a farm of real size and did not pass on
    // an almost empty one.
    EXPECT_GT(lines, 300);
    EXPECT_GT(sowings, 10);
    EXPECT_GT(withMachine, lines / 2);
}

TEST(DemoFarm, ProductsRememberTheirMachineWithItsCosts)
{
    THilfslisten lists;
    FillDemoHilfslisten(lists);
    int remembered = 0;
    for (toHilfsliste* l : lists.Lists()) {
        // Maschinen, Schlepper and Verpaechter are left out. Every entry of the other lists that
        // names a machine must carry that machine's costs and its Schlepper with the Schlepper
        // costs.
        if (l == &lists.Maschinen || l == &lists.Schlepper || l == &lists.Verpaechter)
            continue;
        for (const auto& e : *l) {
            if (e->Maschine().isEmpty())
                continue;
            ++remembered;
            const int m = lists.Maschinen.IndexOfMaschine(e->Maschine());
            ASSERT_GE(m, 0) << e->Maschine().toStdString();
            const toMAS& mas = *lists.Maschinen.at(m);
            EXPECT_DOUBLE_EQ(e->MaschKostenHa(), mas.MaschKostenHa()) << e->Name().toStdString();
            EXPECT_DOUBLE_EQ(e->MaschKostenStd(), mas.MaschKostenStd()) << e->Name().toStdString();
            // The copied costs must not both be zero.
            EXPECT_GT(e->MaschKostenHa() + e->MaschKostenStd(), 0) << e->Name().toStdString();
            EXPECT_EQ(e->Schlepper(), mas.Schlepper()) << e->Name().toStdString();
            EXPECT_DOUBLE_EQ(e->SchlepperKostenStd(), mas.SchlepperKostenStd()) << e->Name().toStdString();
        }
    }
    EXPECT_GE(remembered, 10);
}

// What a new user sees must be plausible: every crop grown is in the crop list, products go on the crops
// they are made for and at their season, the slurry spread comes from animals the farm keeps, and the plant
// protection record of every demo year is complete.
TEST(DemoFarm, CropsProductsAndAnimalsFitTogether)
{
    tGesamt_Schlagdaten store;
    FillDemoFarm(store);
    THilfslisten lists;
    FillDemoHilfslisten(lists);
    bool cattleSlurry = false;
    int grassland = 0, regulators = 0;
    for (int yi = 0; yi < store.YearCount(); ++yi) {
        const TOSchlaege& y = *store.yearAt(yi);
        for (const auto& f : y) {
            // Every crop grown must be in the crop list with a Fruchtcode above zero.
            const toFRT* crop = lists.Fruechte.FindFrucht(f->AnbauFrucht());
            ASSERT_NE(crop, nullptr) << f->AnbauFrucht().toStdString() << " is not in the crop list";
            EXPECT_GT(crop->Fruchtcode(), 0) << f->AnbauFrucht().toStdString();
            grassland += crop->Kategorie() == fkDauergruenland ? 1 : 0;
            for (const auto& a : f->Arbeiten) {
                if (a->Notiz())
                    continue;
                if (a->Art() == aGRD && a->Bezeichnung() == QStringLiteral("Rindergülle"))
                    cattleSlurry = true;
                if (a->Art() != aPFS)
                    continue;
                const QString what = f->Name() + QStringLiteral(": ") + a->Bezeichnung();
                // Every aPFS line must name a product in the Pflanzenschutz list and carry that
                // product's ZulassungsNr.
                const int p = lists.Pflanzenschutz.IndexOfName(a->Bezeichnung());
                ASSERT_GE(p, 0) << what.toStdString();
                const tOPSM& product = *lists.Pflanzenschutz.at(p);
                EXPECT_EQ(a->ZulassungsNr(), product.ZulassungsNr()) << what.toStdString();
                // Growth regulators may appear only on crops of category fkGetreide.
                if (product.PSMArt() == psmWachstumsregler) {
                    ++regulators;
                    EXPECT_EQ(crop->Kategorie(), fkGetreide) << what.toStdString();
                }
                const int month = DoubleToDate(a->Datum()).month();
                // Products whose name starts with Herbst must be applied between August and
                // November.
                if (a->Bezeichnung().startsWith(QStringLiteral("Herbst"))) {
                    EXPECT_TRUE(month >= 8 && month <= 11) << what.toStdString() << " in month " << month;
                }
                if (a->Bezeichnung().contains(QStringLiteral("Getreide"))) {
                    EXPECT_EQ(crop->Kategorie(), fkGetreide) << what.toStdString();
                }
                // On Silomais only herbicides are allowed.
                if (crop->Name() == QStringLiteral("Silomais")) {
                    EXPECT_EQ(product.PSMArt(), psmHerbizid) << what.toStdString();
                }
            }
        }
        // Each year's plant protection record must have no incomplete row.
        const PsmAufzeichnung rec = BuildPsmAufzeichnung(store, y.Jahr, lists);
        EXPECT_EQ(rec.Unvollstaendig(), 0) << y.Jahr;
    }
    EXPECT_GT(grassland, 0);
    EXPECT_GT(regulators, 0);
    ASSERT_TRUE(cattleSlurry);
    const DVListe animals = DemoTierausscheidungen();
    // Since Rindergülle is spread, the excretion list must hold an entry with Zuordnung 0 and N
    // above zero.
    EXPECT_TRUE(std::any_of(animals.begin(), animals.end(), [](const DVDat& d) { return d.Zuordnung() == 0 && d.N() > 0; }))
        << "cattle slurry is spread, so the farm keeps cattle";
}

// The written demo farm plans its fertilisation, so the spreading list of every demo year lists something.
TEST(DemoFarm, WrittenFarmHasFertiliserPlansForTheSpreadingList)
{
    QTemporaryDir dir;
    QString error;
    // The demo farm is written to a fresh temporary directory; a failure is reported through
    // error.
    ASSERT_TRUE(WriteDemoFarm(dir.path(), &error)) << error.toStdString();
    // Writing to a fresh directory must leave no DUENGEPLAN.bak.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("DUENGEPLAN.bak"))));
    tGesamt_Schlagdaten store;
    store.setDataDir(dir.path());
    store.LoadAll();
    for (int y = kDemoFirstYear; y <= kDemoLastYear; ++y) {
        // For every demo year the spreading list for KAS 27 % N must build without an error,
        // contain rows, and name that fertiliser.
        const AusbringListe list = BerechneAusbringListe(store, dir.path(), y, QStringLiteral("KAS 27 % N"));
        EXPECT_TRUE(list.ok) << y << " " << list.error.toStdString();
        EXPECT_FALSE(list.Zeilen.empty()) << y;
        EXPECT_TRUE(list.Duenger.contains(QStringLiteral("KAS 27 % N"))) << y;
    }
}

} // namespace
} // namespace kw
