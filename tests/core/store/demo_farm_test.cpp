// The demo farm holds what the entry dialogs would have stored, so that evaluations show real numbers on it.

#include "core/fieldcard/operation_calc.h"
#include "core/lists/demo_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/store/demo_farm.h"
#include "core/store/multi_year_store.h"

#include <gtest/gtest.h>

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
            for (const auto& a : f.Arbeiten) {
                if (a->Notiz())
                    continue;
                ++lines;
                EXPECT_FALSE(a->Teilflaeche());
                EXPECT_DOUBLE_EQ(a->TFGroesse(), f.Flaeche()) << f.Name().toStdString() << " " << a->Bezeichnung().toStdString();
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
            EXPECT_GT(e->MaschKostenHa() + e->MaschKostenStd(), 0) << e->Name().toStdString();
            EXPECT_EQ(e->Schlepper(), mas.Schlepper()) << e->Name().toStdString();
            EXPECT_DOUBLE_EQ(e->SchlepperKostenStd(), mas.SchlepperKostenStd()) << e->Name().toStdString();
        }
    }
    EXPECT_GE(remembered, 10);
}

} // namespace
} // namespace kw
