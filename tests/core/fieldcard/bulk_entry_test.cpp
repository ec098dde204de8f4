/*
 * Tests for bulk entry. RunBulk adds the same operation lines to several fields of one year,
 * shares the main line's times by area, and saves. BulkTimeShare computes one field's share of a
 * time. BulkCommonCrops finds the crop names that all chosen fields share, which a harvest needs.
 * The fixture builds a store in a temporary folder with three fields of 2, 6 and 4 ha, planted
 * with Winterweizen, Wintergerste and nothing, each with Senf as second crop, and saves it once. A
 * failing run must leave both the fields and the operations file unchanged.
 */
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/fieldcard/bulk_entry.h"
#include "core/store/multi_year_store.h"
#include "../store/store_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;

namespace {

constexpr int kYear = 2025;

// Each line is marked used and dated 10 April. TFGroesse is 99 so that the tests can see RunBulk
// replace it with the field's area (2.0).
std::unique_ptr<toArb> line(int art, const char* name, int h = 0, int m = 0)
{
    auto op = std::make_unique<toArb>(art, false, 1, 1, kYear);
    op->setBelegt(true);
    op->setBezeichnung(QString::fromUtf8(name));
    op->setStunden(std::uint8_t(h));
    op->setMinuten(std::uint8_t(m));
    op->setDatum(DateToDouble(QDate(kYear, 4, 10)));
    op->setTFGroesse(99);
    return op;
}

class BulkTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    // A fresh store and folder; table tests call it once per case.
    void reset()
    {
        resetProgramSettings();
        // Backups are reset along with the settings, so one case's saves do not reach the next.
        resetBackups();
        // The old store is released before a new folder replaces the one it pointed to.
        storePtr.reset();
        storePtr = std::make_unique<tGesamt_Schlagdaten>();
        dirPtr = std::make_unique<QTemporaryDir>();
        storePtr->setDataDir(dirPtr->path());
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = kYear;
        y->setDataDir(dirPtr->path());
        year = storePtr->AddYear(std::move(y));
        const double areas[] = {2, 6, 4};
        const char* crops[] = {"Winterweizen", "Wintergerste", ""};
        for (int i = 0; i < 3; ++i) {
            auto f = std::make_unique<TSchlag5>(i + 1, kYear, 1);
            f->setName(QStringLiteral("Schlag %1").arg(i + 1));
            f->setFlaeche(areas[i]);
            f->setAnbauFrucht(QString::fromUtf8(crops[i]));
            f->setZwFrucht(QStringLiteral("Senf"));
            year->Add(std::move(f));
        }
        // This first save writes Arbeiten2025.dat, which the failure tests compare byte for byte.
        ASSERT_TRUE(storePtr->SaveYear(kYear));
    }
    void TearDown() override { resetProgramSettings(); }

    std::vector<TSchlag5*> fields(std::initializer_list<int> idx)
    {
        std::vector<TSchlag5*> v;
        for (int i : idx)
            v.push_back(year->at(i));
        return v;
    }
    // Returns non-owning pointers; lines keeps ownership and must outlive the RunBulk call.
    static std::vector<const toArb*> pass(const std::vector<std::unique_ptr<toArb>>& lines)
    {
        std::vector<const toArb*> v;
        for (const auto& l : lines)
            v.push_back(l.get());
        return v;
    }
    QByteArray operationsFile() const { return test::readBytes(dirPtr->filePath(QStringLiteral("Arbeiten2025.dat"))); }

    std::unique_ptr<tGesamt_Schlagdaten> storePtr = std::make_unique<tGesamt_Schlagdaten>();
    std::unique_ptr<QTemporaryDir> dirPtr = std::make_unique<QTemporaryDir>();
    TOSchlaege* year = nullptr;
};

// Each case shares h:m by area/total over count fields; halves round to even.
TEST(BulkTimeShareTest, SharesByAreaWithHalvesToEven)
{
    struct Case {
        int h, m;
        double area, total;
        int count, wantH, wantM;
    } cases[] = {
        {4, 0, 2, 8, 2, 1, 0},     // 2 of 8 ha of 4 h
        {4, 0, 6, 8, 2, 3, 0},
        {0, 45, 1, 2, 2, 0, 22},   // 22.5 min -> 22
        {0, 47, 1, 2, 2, 0, 24},   // 23.5 min -> 24
        {0, 59, 1, 1, 1, 0, 59},
        {1, 59, 1, 2, 1, 1, 0},    // 59.5 -> 60 carries into the hour
        {3, 0, 0, 0, 3, 1, 0},     // area total 0: by count
        {3, 0, 0, 5, 3, 0, 0},     // a field without area gets no time
    };
    for (const Case& c : cases) {
        int h = -1, m = -1;
        ASSERT_TRUE(BulkTimeShare(c.h, c.m, c.area, c.total, c.count, h, m));
        EXPECT_EQ(h, c.wantH) << c.h << ":" << c.m << " " << c.area << "/" << c.total;
        EXPECT_EQ(m, c.wantM) << c.h << ":" << c.m << " " << c.area << "/" << c.total;
    }
    int h = 0, m = 0;
    // 200 h × 10/1 = 2000 h cannot be stored in the byte-sized hours, so the share is refused.
    EXPECT_FALSE(BulkTimeShare(200, 0, 10, 1, 1, h, m)); // 2000 h do not fit a byte
}

TEST_F(BulkTest, EveryCodeAddsItsLinesWithKeysAreaGroupAndTimeShare)
{
    struct Expect {
        int art;
        const char* name;
        // Field 0 has 2 ha of the 8 ha total, so a shared time shrinks to a quarter: 4:00 → 1:00,
        // 8:00 → 2:00.
        int h, m; // time on the 2-ha field (of 8 ha)
    };
    struct Case {
        const char* title;
        int code;
        std::function<std::vector<std::unique_ptr<toArb>>()> make;
        std::vector<Expect> want;
    };
    // Unused lines (Belegt false) are left out. The expected order on the field need not match the
    // input order, as the Saat and Pflanzenschutz cases show. Some lines keep their full time,
    // such as DAP, Bittersalz, Sonstiges and Prämie, while the others are shared by area.
    const std::vector<Case> cases = {
        {"Bodenbearbeitung", bcBodenbearbeitung,
         [] {
             std::vector<std::unique_ptr<toArb>> v;
             v.push_back(line(aBBA, "Pflug", 4, 0));
             return v;
         },
         {{aBBA, "Pflug", 1, 0}}},
        {"Duengung, zweite Zeile leer", bcDuengung,
         [] {
             std::vector<std::unique_ptr<toArb>> v;
             v.push_back(line(aGRD, "KAS", 4, 0));
             auto empty = line(aGRD, "", 0, 0);
             empty->setBelegt(false);
             v.push_back(std::move(empty));
             v.push_back(line(aGRD, "Kieserit", 0, 0));
             return v;
         },
         {{aGRD, "KAS", 1, 0}, {aGRD, "Kieserit", 0, 0}}},
        {"Saat mit Begleitzeilen", bcSaat,
         [] {
             std::vector<std::unique_ptr<toArb>> v;
             auto s = line(aSAT, "Winterraps", 4, 0);
             s->setSatSorte(QStringLiteral("Avatar"));
             v.push_back(std::move(s));
             v.push_back(line(aBBA, "Kreiselegge", 8, 0));
             v.push_back(line(aGRD, "DAP", 4, 0));
             return v;
         },
         {{aBBA, "Kreiselegge", 2, 0}, {aGRD, "DAP", 4, 0}, {aSAT, "Winterraps", 1, 0}}},
        {"Pflanzenschutz", bcPflanzenschutz,
         [] {
             std::vector<std::unique_ptr<toArb>> v;
             v.push_back(line(aPFS, "Herbizid", 4, 0));
             auto mix = line(aPFS, "Netzmittel", 0, 0);
             mix->setZeilentyp(1);
             v.push_back(std::move(mix));
             v.push_back(line(aGRD, "Bittersalz", 4, 0));
             auto none = line(aGRD, "", 0, 0);
             none->setBelegt(false);
             v.push_back(std::move(none));
             return v;
         },
         {{aGRD, "Bittersalz", 4, 0}, {aPFS, "Herbizid", 1, 0}, {aPFS, "Netzmittel", 0, 0}}},
        {"Sonstiges ohne Zeitanteil", bcSonstiges,
         [] {
             std::vector<std::unique_ptr<toArb>> v;
             v.push_back(line(aSON, "Steine lesen", 4, 0));
             return v;
         },
         {{aSON, "Steine lesen", 4, 0}}},
        {"Praemie", bcPraemie,
         [] {
             std::vector<std::unique_ptr<toArb>> v;
             v.push_back(line(aSON, "Flächenprämie", 4, 0));
             return v;
         },
         {{aERN, "Flächenprämie", 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        reset();
        const auto lines = c.make();
        // The 8.0 total is passed separately from the fields, and the shares use it (see
        // AFailureOnTheThirdFieldChangesNothing).
        const BulkResult r = RunBulk(*storePtr, kYear, fields({0, 1}), 8.0, c.code, pass(lines), 7);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        TSchlag5* f = year->at(0);
        ASSERT_EQ(f->Arbeiten.Count(), int(c.want.size()));
        // All lines of one field share one group value in [0, 1), while the second field gets a
        // different one.
        const double group = f->Arbeiten[0]->Gruppe();
        EXPECT_GE(group, 0.0);
        EXPECT_LT(group, 1.0);
        for (int i = 0; i < f->Arbeiten.Count(); ++i) {
            const toArb* op = f->Arbeiten[i];
            SCOPED_TRACE(op->Bezeichnung().toStdString());
            EXPECT_EQ(op->Art(), c.want[std::size_t(i)].art);
            EXPECT_EQ(op->Bezeichnung(), QString::fromUtf8(c.want[std::size_t(i)].name));
            EXPECT_EQ(op->Stunden(), c.want[std::size_t(i)].h);
            EXPECT_EQ(op->Minuten(), c.want[std::size_t(i)].m);
            EXPECT_EQ(op->SchlagNr(), 1);
            EXPECT_EQ(op->Teil(), 1);
            EXPECT_EQ(op->Erntejahr(), kYear);
            EXPECT_DOUBLE_EQ(op->TFGroesse(), 2.0);
            EXPECT_DOUBLE_EQ(op->Gruppe(), group);
        }
        EXPECT_EQ(year->at(1)->Arbeiten.Count(), int(c.want.size()));
        EXPECT_NE(year->at(1)->Arbeiten[0]->Gruppe(), group);
        EXPECT_EQ(year->at(2)->Arbeiten.Count(), 0);
        // A premium is stored as a harvest line (aERN) with these ErnteTyp and PEinh values.
        if (c.code == bcPraemie) {
            EXPECT_EQ(f->Arbeiten[0]->ErnteTyp(), 2);
            EXPECT_EQ(f->Arbeiten[0]->PEinh(), 13);
        }
        // Reloaded from the files, every line is found on its own field.
        tGesamt_Schlagdaten again;
        again.setDataDir(dirPtr->path());
        ASSERT_EQ(again.LoadAll(), 1);
        TOSchlaege* y = again.GetYear(kYear);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->at(0)->Arbeiten.Count(), int(c.want.size()));
        EXPECT_EQ(y->at(1)->Arbeiten.Count(), int(c.want.size()));
        EXPECT_EQ(y->at(2)->Arbeiten.Count(), 0);
        // No operation is left without a matching field after the reload.
        EXPECT_TRUE(y->OrphanOperations().Count() == 0);
    }
}

TEST_F(BulkTest, SowingRecordsTheCropAsMainOrSecondCrop)
{
    auto sow = line(aSAT, "Winterweizen", 1, 0);
    sow->setSatSorte(QStringLiteral("Julius"));
    std::vector<std::unique_ptr<toArb>> lines;
    lines.push_back(std::move(sow));
    // The variety on field 1 is blanked; the outcome checked below still comes out of the sowing.
    year->at(1)->setSorte(QStringLiteral(""));
    // The 4-ha field 2 has no main crop yet, which leads to the third outcome below.
    const BulkResult r = RunBulk(*storePtr, kYear, fields({0, 1, 2}), 12.0, bcSaat, pass(lines), 3);
    ASSERT_TRUE(r.ok);
    // Same crop as planned: stays the main crop, no second crop made of it.
    EXPECT_EQ(year->at(0)->AnbauFrucht(), "Winterweizen");
    EXPECT_EQ(year->at(0)->ZwFrucht(), "Senf");
    // Another main crop: the sowing becomes the second crop.
    EXPECT_EQ(year->at(1)->AnbauFrucht(), "Wintergerste");
    EXPECT_EQ(year->at(1)->ZwFrucht(), "Winterweizen");
    EXPECT_EQ(year->at(1)->ZwSorte(), "Julius");
    // No main crop yet: the sowing is the main crop.
    EXPECT_EQ(year->at(2)->AnbauFrucht(), "Winterweizen");
    EXPECT_EQ(year->at(2)->Sorte(), "Julius");
    EXPECT_EQ(year->at(2)->ZwFrucht(), "Senf");
}

// Each case sets up the crops of fields 0 and 1, checks BulkCommonCrops, and then runs a harvest
// that must be refused exactly when no common crop is found.
TEST_F(BulkTest, HarvestNeedsACommonCrop)
{
    struct Case {
        const char* title;
        std::vector<int> fields;
        std::function<void(TOSchlaege&)> prepare;
        bool ok;
        const char* c1;
        const char* c2;
    } cases[] = {
        {"gemeinsame Hauptfrucht", {0, 1}, [](TOSchlaege& y) { y.at(1)->setAnbauFrucht(QStringLiteral(" winterweizen")); },
         true, "Winterweizen", "Senf"},
        {"nur Zwischenfrucht", {0, 1}, [](TOSchlaege&) {}, true, "", "Senf"},
        {"keine", {0, 1}, [](TOSchlaege& y) { y.at(1)->setZwFrucht(QStringLiteral("Phacelia")); }, false, "", ""},
        {"ein Buchstabe", {0, 1},
         [](TOSchlaege& y) {
             for (int i : {0, 1}) {
                 y.at(i)->setAnbauFrucht(QStringLiteral("W"));
                 y.at(i)->setZwFrucht(QStringLiteral("S"));
             }
         },
         false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        reset();
        c.prepare(*year);
        std::vector<TSchlag5*> fs;
        for (int i : c.fields)
            fs.push_back(year->at(i));
        QString c1, c2, msg;
        EXPECT_EQ(BulkCommonCrops(fs, c1, c2, &msg), c.ok);
        EXPECT_EQ(c1, QString::fromUtf8(c.c1));
        EXPECT_EQ(c2, QString::fromUtf8(c.c2));
        std::vector<std::unique_ptr<toArb>> lines;
        auto h = line(aERN, "Senf", 2, 0);
        // A second time of 1:00 shares too: 60 min × 2/8 = 15 min.
        h->setStunden2(1);
        lines.push_back(std::move(h));
        // An unused secondary line (Zeilentyp 1); in the successful cases it is still stored on
        // the field, marked used.
        auto d = line(aERN, "Senf", 0, 0);
        d->setZeilentyp(1);
        d->setBelegt(false);
        lines.push_back(std::move(d));
        const QByteArray before = operationsFile();
        const BulkResult r = RunBulk(*storePtr, kYear, fs, 8.0, bcErnte, pass(lines), 5);
        EXPECT_EQ(r.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.message, BulkNoCommonCropMessage());
            EXPECT_EQ(operationsFile(), before);
            EXPECT_EQ(year->at(0)->Arbeiten.Count(), 0);
        } else {
            ASSERT_EQ(year->at(0)->Arbeiten.Count(), 2);
            const toArb* m = year->at(0)->Arbeiten[0];
            EXPECT_EQ(m->Stunden(), 0);
            // 2:00 × 2/8 = 30 min.
            EXPECT_EQ(m->Minuten(), 30);
            EXPECT_EQ(m->Stunden2(), 0);  // transport time shared too: 60 min × 2/8
            EXPECT_EQ(m->Minuten2(), 15);
            EXPECT_TRUE(year->at(0)->Arbeiten[1]->Belegt());
        }
    }
}

TEST_F(BulkTest, AFailureOnTheThirdFieldChangesNothing)
{
    // 255 h over a panel total of 12 ha: the 2- and 6-ha fields' shares fit, the third field (its area
    // grown to 1000 ha since the panel summed) would need far more than 255 h.
    year->at(2)->setFlaeche(1000);
    std::vector<std::unique_ptr<toArb>> lines;
    lines.push_back(line(aBBA, "Pflug", 255, 0));
    const QByteArray before = operationsFile();
    // Even the shares that fit are not kept: no field gets a line, and the file stays byte for
    // byte the same.
    const BulkResult r = RunBulk(*storePtr, kYear, fields({0, 1, 2}), 12.0, bcBodenbearbeitung, pass(lines), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(year->at(i)->Arbeiten.Count(), 0);
    EXPECT_EQ(operationsFile(), before);
}

TEST_F(BulkTest, AnEmptyMainLineAddsNothing)
{
    std::vector<std::unique_ptr<toArb>> lines;
    // The first line, the main one, is unused, so the run fails even though a filled line follows
    // it.
    lines.push_back(line(aGRD, "", 0, 0));
    lines[0]->setBelegt(false);
    lines.push_back(line(aGRD, "KAS", 0, 0));
    const BulkResult r = RunBulk(*storePtr, kYear, fields({0, 1}), 8.0, bcDuengung, pass(lines), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(year->at(0)->Arbeiten.Count(), 0);
    EXPECT_EQ(year->at(1)->Arbeiten.Count(), 0);
}

TEST_F(BulkTest, AFailedSaveTakesThePassOutAgain)
{
    std::vector<std::unique_ptr<toArb>> lines;
    lines.push_back(line(aSAT, "Hafer", 1, 0));
    // The store and the year both point to a folder path that does not exist, so saving fails.
    storePtr->setDataDir(dirPtr->filePath(QStringLiteral("fehlt/nicht/da")));
    year->setDataDir(dirPtr->filePath(QStringLiteral("fehlt/nicht/da")));
    const BulkResult r = RunBulk(*storePtr, kYear, fields({2}), 4.0, bcSaat, pass(lines), 1);
    EXPECT_FALSE(r.ok);
    // The lines added in memory are taken out again, and the sowing no longer sets Hafer as field
    // 3's main crop.
    EXPECT_EQ(year->at(2)->Arbeiten.Count(), 0);
    EXPECT_EQ(year->at(2)->AnbauFrucht(), "");
}

} // namespace
