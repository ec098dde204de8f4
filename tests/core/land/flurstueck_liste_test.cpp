/*
 * Exercises TFlurStueckListeDaten, the parcel-share list edited for one field, along with the free
 * functions Flaechenpruefung, FlaechenSchluessig and GesamtflaecheImJahr. Most tests use the
 * fixture's 2024 field 3. It has 5 ha and one share using 3 ha, so a fresh list starts with a 2 ha
 * remainder. A list is bound with SetSchlag, edited with Insert and Delete, and checked with
 * Pruefen. It is written back with Uebernehmen or Abspeichern, which save through the shared
 * tGesamt_Schlagdaten into the temporary directory. Rereading that directory with a second store
 * shows what actually reached the disk.
 */
#include "core/base/program_settings.h"
#include "core/land/flurstueck_liste_daten.h"
#include "core/store/multi_year_store.h"
#include "land_test_support.h"
#include "../store/store_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using kw::test::addField;
using kw::test::makeShare;
using kw::test::ShareSpec;

namespace {

using L = TFlurStueckListeDaten;

class FlurstueckListeTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        // Bak is switched off for every test, and TearDown resets the settings again so no test
        // sees another test's changes.
        programSettings().Bak = false;
        store.setDataDir(dir.path());
        auto y = std::make_unique<TOSchlaege>(&callbacks);
        y->Jahr = 2024;
        // The share spec reads positionally as ShareSpec: parcel G/1/7 in block FB1, 4 ha total
        // and 3 ha used. With the field at 5 ha, this leaves 2 ha unassigned.
        field = addField(*y, 3, "Koppel", "Weizen", 5.0, {{"G", "1", "7", "FB1", 4, 3}});
        field->setSorte(QStringLiteral("Julius"));
        store.AddYear(std::move(y));
    }
    void TearDown() override { resetProgramSettings(); }

    // Declared before store because store is built with this member's address, and members are
    // initialised in declaration order.
    test::RecordingCallbacks callbacks;
    QTemporaryDir dir;
    tGesamt_Schlagdaten store{&callbacks};
    TSchlag5* field = nullptr;
};

TEST_F(FlurstueckListeTest, SaveQuestionByRemainder)
{
    struct Case {
        double second;
        L::Frage frage;
    };
    // The existing 3 ha plus the second share leaves a remainder of 5 - 3 - second. 2.0 gives 0,
    // and 1.99996 and 2.00004 give ±0.00004 and stay silent. ±0.00006 asks whether too little or
    // too much was entered, so the limit lies between the two.
    for (const Case& c : {Case{2.0, L::Frage::Keine}, Case{1.99996, L::Frage::Keine}, Case{2.00004, L::Frage::Keine},
                          Case{1.99994, L::Frage::ZuWenig}, Case{2.00006, L::Frage::ZuViel}}) {
        L l;
        l.SetSchlag(*field);
        l.Insert(1, makeShare(2024, 3, 1, {"G", "1", "8", "FB1", 3, c.second}));
        EXPECT_EQ(l.Pruefen(), c.frage) << c.second;
    }
    L empty;
    // With no shares at all, Pruefen asks nothing, even though 0 ha is far from the field's 5 ha.
    field->Fluren.Clear();
    empty.SetSchlag(*field);
    EXPECT_EQ(empty.Pruefen(), L::Frage::Keine);
    EXPECT_TRUE(L::FrageText(L::Frage::ZuWenig).startsWith(QStringLiteral("Die Summe der Flurstücksflächen erreicht nicht")));
}

TEST_F(FlurstueckListeTest, AdoptingWritesSharesAndAreaOnly)
{
    L l;
    l.SetSchlag(*field);
    l.Insert(1, makeShare(2024, 3, 1, {"G", "1", "8", "FB1", 3, 1.5}));
    // Meanwhile another window changes the field's variety: the list must not write it back.
    field->setSorte(QStringLiteral("Reform"));
    // Uebernehmen sets the field's area to the share sum, 3 + 1.5 = 4.5 ha. The variety set in the
    // meantime must survive it.
    ASSERT_EQ(l.Uebernehmen(store), L::Ergebnis::Gespeichert);
    EXPECT_DOUBLE_EQ(field->Flaeche(), 4.5);
    EXPECT_EQ(field->Sorte(), QStringLiteral("Reform"));
    ASSERT_EQ(field->Fluren.Count(), 2);

    // A second store over the same directory proves the shares and area were saved to disk, not
    // only changed in memory.
    tGesamt_Schlagdaten reread;
    reread.setDataDir(dir.path());
    reread.LoadAll();
    TOSchlaege* y = reread.GetYear(2024);
    ASSERT_TRUE(y);
    TSchlag5* f = y->at(y->FindIndex(3, 1));
    EXPECT_DOUBLE_EQ(f->Flaeche(), 4.5);
    ASSERT_EQ(f->Fluren.Count(), 2);
    EXPECT_EQ(f->Fluren[1]->Flurstueck(), QStringLiteral("8"));
    EXPECT_EQ(f->Sorte(), QStringLiteral("Reform"));
}

TEST_F(FlurstueckListeTest, ListWithoutSharesKeepsTheArea)
{
    L l;
    l.SetSchlag(*field);
    // Deleting the only share leaves an empty list. Adopting it keeps the 5 ha instead of setting
    // the area to zero.
    l.Delete(0);
    ASSERT_EQ(l.Uebernehmen(store), L::Ergebnis::Gespeichert);
    EXPECT_DOUBLE_EQ(field->Flaeche(), 5.0);
    EXPECT_EQ(field->Fluren.Count(), 0);
}

TEST_F(FlurstueckListeTest, FieldGoneWritesNothing)
{
    L l;
    l.SetSchlag(*field);
    TOSchlaege* y = store.GetYear(2024);
    // The field is removed after the list was bound, so Uebernehmen has no target. No year file
    // may appear in the directory.
    y->RemoveAt(y->FindIndex(3, 1));
    QString fehler;
    EXPECT_EQ(l.Uebernehmen(store, &fehler), L::Ergebnis::SchlagFehlt);
    EXPECT_TRUE(fehler.contains(QStringLiteral("nicht mehr vorhanden")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Fluren2024.dat"))));
}

TEST_F(FlurstueckListeTest, FailedSaveIsReported)
{
    // A data directory two levels below a missing folder makes the year save fail. The error text
    // goes both into fehler and into the callbacks' error list.
    store.setDataDir(dir.filePath(QStringLiteral("fehlt/auch")));
    L l;
    l.SetSchlag(*field);
    QString fehler;
    EXPECT_EQ(l.Uebernehmen(store, &fehler), L::Ergebnis::SpeichernFehlgeschlagen);
    EXPECT_EQ(fehler, QStringLiteral("Fehler beim Speichern des Erntejahres 2024"));
    EXPECT_TRUE(callbacks.errors.contains(QStringLiteral("Fehler beim Speichern des Erntejahres 2024")));
}

TEST_F(FlurstueckListeTest, NewSharesProposeOnlyAPositiveRemainder)
{
    L l;
    l.SetSchlag(*field);
    // NeuFuerLeerzeile proposes a share for the same field, year, Gemarkung and Flur. Its used and
    // total area are both set to the 2 ha remainder.
    auto s = l.NeuFuerLeerzeile();
    EXPECT_EQ(s->SchlagNr(), 3);
    EXPECT_EQ(s->Erntejahr(), 2024);
    EXPECT_EQ(s->Gemarkung(), QStringLiteral("G"));
    EXPECT_EQ(s->Flur(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(s->Flaeche(), 2.0);
    EXPECT_DOUBLE_EQ(s->GesamtFlaeche(), 2.0);
    // After another 3 ha the shares sum to 6 ha against 5, so the remainder is negative. Both
    // proposals then fall back to 0 rather than a negative area.
    l.Insert(1, makeShare(2024, 3, 1, {"G", "1", "8", "FB1", 3, 3}));
    EXPECT_DOUBLE_EQ(l.NeuFuerLeerzeile()->Flaeche(), 0.0);
    EXPECT_DOUBLE_EQ(l.NeuZumEinfuegen()->Flaeche(), 0.0);
    EXPECT_EQ(l.NeuZumEinfuegen()->Feldblock(), QString());
}

TEST_F(FlurstueckListeTest, CellsAndSort)
{
    // With 2 decimals, Cells prints the total as 1.50, leaves the zero used area empty, shows both
    // LE values and marks the leased share with X.
    auto s = makeShare(2024, 3, 1, {"G", "1", "7", "FB1", 1.5, 0, 3, 0.25, true, "Meyer"});
    const QStringList c = L::Cells(*s, 2);
    EXPECT_EQ(c, QStringList({"G", "1", "7", "FB1", "1.50", "", "3", "0.25", "X", "Meyer"}));
    const QStringList a = {"", "", "9", "", "", "9.0000", ""};
    const QStringList b = {"", "", "10", "", "", "10.0000", ""};
    // Column 2 compares as numbers when the numeric flag is set (9 before 10) and as text
    // otherwise (10 before 9). Column 5 holds an area and compares by value even in text mode.
    EXPECT_LT(L::Compare(a, b, 2, true), 0);
    EXPECT_GT(L::Compare(a, b, 2, false), 0);
    EXPECT_LT(L::Compare(a, b, 5, false), 0);
}

// Every number column of the parcel list sorts by value in both sort modes: 4 ha before 10 ha.
TEST_F(FlurstueckListeTest, NumberColumnsSortByValueInBothModes)
{
    auto small = makeShare(2024, 3, 1, {"G", "1", "7", "FB1", 4, 0, 2, 4, false, ""});
    auto large = makeShare(2024, 3, 2, {"G", "1", "8", "FB1", 10, 0, 10, 10.5, false, ""});
    auto usedSmall = makeShare(2024, 3, 3, {"G", "1", "9", "FB1", 10, 4});
    auto usedLarge = makeShare(2024, 3, 4, {"G", "1", "9", "FB1", 10, 10});
    // Both decimal settings are tried because the texts change length with 2 and 4 decimals, which
    // a plain text comparison would get wrong.
    for (int d : {2, 4}) {
        const QStringList a = L::Cells(*small, d), b = L::Cells(*large, d);
        const QStringList ua = L::Cells(*usedSmall, d), ub = L::Cells(*usedLarge, d);
        for (bool numeric : {false, true}) {
            const std::string where = "decimals " + std::to_string(d) + (numeric ? " numeric" : " alphanumeric");
            EXPECT_LT(L::Compare(a, b, 4, numeric), 0) << where << " gesamt";
            EXPECT_LT(L::Compare(ua, ub, 5, numeric), 0) << where << " genutzt";
            EXPECT_LT(L::Compare(a, b, 6, numeric), 0) << where << " LE-Art";
            EXPECT_LT(L::Compare(a, b, 7, numeric), 0) << where << " LandEl.";
            EXPECT_GT(L::Compare(b, a, 4, numeric), 0) << where;
            // small's zero used area gives an empty cell, which must sort before usedSmall's 4 ha.
            EXPECT_LT(L::Compare(a, ua, 5, numeric), 0) << where << " an empty cell first";
        }
    }
}

TEST(Flaechenpruefung, Cases)
{
    // The year holds two shares of parcel G/1/7 (total 4 ha): 3 ha and 0.5 ha used.
    auto s1 = makeShare(2024, 1, 1, {"G", "1", "7", "", 4, 3});
    auto s2 = makeShare(2024, 2, 1, {"G", "1", "7", "", 4, 0.5});
    auto other = makeShare(2024, 2, 1, {"G", "1", "8", "", 9, 9});
    // Parcel G/1/7 already carries 3 + 0.5 = 3.5 ha in two fields. Parcel 8 is separate, with 9 of
    // 9 ha, and never counts towards parcel 7.
    const std::vector<toFlur*> year = {s1.get(), s2.get(), other.get()};
    struct Case {
        const char* what;
        FlurEingabe e;
        bool warnung;
        bool fehler;
        double inUse;
    };
    // ImGebrauch is the parcel's used area with the entry applied. A new 0.5 ha gives 3.5 + 0.5 =
    // 4.0, and the extra 0.2 makes 4.1 and fails. An existing 3 ha share grown to 3.6 gives 3.5 -
    // 3 + 3.6 = 4.1. An unknown parcel counts only the entry's 1 ha. A total differing from the
    // recorded 4 ha warns instead of failing, and the padded Gemarkung still matches.
    const Case cases[] = {
        {"new, fits exactly", {" G ", "1", "7", 4, 0.5, 0, true, 0}, false, false, 4.0},
        {"new, just inside", {"G", "1", "7", 4, 0.50004, 0, true, 0}, false, false, 4.00004},
        {"new, just over", {"G", "1", "7", 4, 0.50006, 0, true, 0}, false, true, 4.00006},
        {"new, element counts", {"G", "1", "7", 4, 0.4, 0.2, true, 0}, false, true, 4.1},
        {"new, other total", {"G", "1", "7", 5, 0.5, 0, true, 0}, true, false, 4.0},
        {"existing, grows", {"G", "1", "7", 4, 3.6, 0, false, 3}, false, true, 4.1},
        {"existing, other total, two shares", {"G", "1", "7", 3.9, 3, 0, false, 3}, true, false, 3.5},
        {"unknown parcel", {"G", "1", "99", 2, 1, 0, true, 0}, false, false, 1.0},
    };
    for (const Case& c : cases) {
        const FlaechenpruefungErgebnis r = Flaechenpruefung(year, c.e);
        EXPECT_EQ(!r.Warnung.isEmpty(), c.warnung) << c.what;
        EXPECT_EQ(!r.Fehler.isEmpty(), c.fehler) << c.what;
        EXPECT_NEAR(r.ImGebrauch, c.inUse, 1e-9) << c.what;
    }
    // A single existing share with another total is its own parcel's only share: no warning.
    const std::vector<toFlur*> one = {s1.get()};
    EXPECT_TRUE(Flaechenpruefung(one, {"G", "1", "7", 5, 3, 0, false, 3}).Warnung.isEmpty());
    // The error states the sum with four decimals in a padded field, here 4.1000 ha.
    EXPECT_TRUE(Flaechenpruefung(year, {"G", "1", "7", 4, 3.6, 0, false, 3})
                    .Fehler.startsWith(QStringLiteral("Die Summe aller Flurstücksteile dieses Flurstücks von   4.1000 ha")));

    // FlaechenSchluessig accepts 1.5 + 0.50009 against 2 but rejects 1.5 + 0.5002.
    EXPECT_TRUE(FlaechenSchluessig(2, 1.5, 0.5));
    EXPECT_TRUE(FlaechenSchluessig(2, 1.5, 0.50009));
    EXPECT_FALSE(FlaechenSchluessig(2, 1.5, 0.5002));
    // Gemarkung is matched after trimming, so "G " finds parcel 8's 9 ha total. A parcel absent
    // from the year yields no value rather than zero.
    EXPECT_EQ(GesamtflaecheImJahr(year, QStringLiteral("G "), QStringLiteral("1"), QStringLiteral("8")), 9.0);
    EXPECT_FALSE(GesamtflaecheImJahr(year, QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("9")).has_value());
}

} // namespace

// The saving path of the window and the command: a question only outside the tolerance; "Nein" and no
// question adopt the sum, "Ja" and "Abbrechen" keep the list open and the field unchanged.
TEST_F(FlurstueckListeTest, SavingAsksOnlyOutsideTheToleranceAndAdoptsTheSum)
{
    // 4.00003 and 3.99996 differ from the 4 ha share by 0.00003 and 0.00004, inside the tolerance.
    // They are squared to 4.0 without calling the answer function, even though its answer would be
    // Ja.
    const struct {
        double area;
        L::Antwort answer;
        bool asked;
        L::Ergebnis result;
        double areaAfter;
    } cases[] = {
        {4.00003, L::Antwort::Ja, false, L::Ergebnis::Gespeichert, 4.0},
        {3.99996, L::Antwort::Ja, false, L::Ergebnis::Gespeichert, 4.0},
        {4.5, L::Antwort::Nein, true, L::Ergebnis::Gespeichert, 4.0},
        {4.5, L::Antwort::Ja, true, L::Ergebnis::WeiterBearbeiten, 4.5},
        {3.5, L::Antwort::Abbrechen, true, L::Ergebnis::WeiterBearbeiten, 3.5},
    };
    for (const auto& c : cases) {
        // Each case builds its own store and field, so an area adopted in one case cannot leak
        // into the next.
        tGesamt_Schlagdaten store(&callbacks);
        store.setDataDir(dir.path());
        auto y = std::make_unique<TOSchlaege>(&callbacks);
        y->Jahr = 2024;
        addField(*y, 1, "Koppel", "Weizen", c.area, {{"G", "1", "7", "FB", 4, 4}});
        TOSchlaege* year = store.AddYear(std::move(y));
        L l;
        l.SetSchlag(*year->at(0));
        bool asked = false;
        L::Frage frage = L::Frage::Keine;
        const L::Ergebnis r = l.Abspeichern(
            store,
            [&](L::Frage) {
                asked = true;
                return c.answer;
            },
            &frage);
        EXPECT_EQ(asked, c.asked) << c.area;
        // frage stays Keine when no question was asked and holds the asked question otherwise.
        EXPECT_EQ(frage != L::Frage::Keine, c.asked) << c.area;
        EXPECT_EQ(r, c.result) << c.area;
        EXPECT_DOUBLE_EQ(year->at(0)->Flaeche(), c.areaAfter) << c.area;
    }
}
