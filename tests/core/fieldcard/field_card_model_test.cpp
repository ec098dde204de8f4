// The field card's rows, numbers and edits without a window.

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/bodenanalyse.h"
#include "core/fieldcard/field_card_model.h"
#include "core/store/multi_year_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace kw {
namespace {

// Turns a calendar date into the double form that setDatum stores, through DateToDouble.
double day(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

// Builds a booked line of kind art for field 1/1 of 2025; lines that share a Gruppe value form one
// pass, and the tests use Zeilentyp 1 for further fertilisers of a pass and 2 for companions of a
// sowing.
std::unique_ptr<toArb> op(int art, double datum, const QString& name, double gruppe, int zeilentyp = 0)
{
    auto a = std::make_unique<toArb>(art, false, 1, 1, 2025);
    a->setBelegt(true);
    a->setDatum(datum);
    a->setBezeichnung(name);
    a->setGruppe(gruppe);
    a->setZeilentyp(std::uint8_t(zeilentyp));
    return a;
}

// A fertiliser line measured in dt with density 1; nutrient index 0 holds N per dt, so 2 dt of KAS
// at 27 give 54 N.
std::unique_ptr<toArb> fert(double datum, const QString& name, double menge, double nPerDt, int typ, double gruppe,
                            int zeilentyp = 0)
{
    auto a = op(aGRD, datum, name, gruppe, zeilentyp);
    a->setMenge(menge);
    a->setEinh(eDt);
    a->setDichte(1.0);
    a->setNaehrstoffe(0, nPerDt);
    a->setDuengerart(std::uint8_t(typ));
    return a;
}

// Each test starts from reset settings that point at a temporary directory, with year 2025 holding
// field 1/1 "Hofkoppel" of 4 ha and six operations; KAS and Kieserit share Gruppe 0.21 and so form
// one fertiliser pass.
class FieldCardModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetProgramSettings();
        programSettings().DatenDir = dir.path() + "/";
        store.setDataDir(dir.path());
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = 2025;
        year = store.AddYear(std::move(y));
        field = year->Add(std::make_unique<TSchlag5>(1, 2025, 1));
        field->setName(QStringLiteral("Hofkoppel"));
        field->setFlaeche(4.0);
        // Stored grouped by kind.
        field->Arbeiten.Add(op(aBBA, day(2024, 9, 20), "Pflug", 0.11));
        field->Arbeiten.Add(fert(day(2025, 3, 10), "KAS", 2.0, 27, 0, 0.21));
        field->Arbeiten.Add(fert(day(2025, 3, 10), "Kieserit", 1.0, 0, 0, 0.21, 1));
        field->Arbeiten.Add(op(aSAT, day(2024, 9, 25), "Winterweizen", 0.31));
        field->Arbeiten.Add(op(aPFS, day(2025, 4, 15), "Atlantis", 0.41));
        field->Arbeiten.Add(op(aERN, day(2025, 8, 1), "Winterweizen", 0.61));
    }
    void TearDown() override { resetProgramSettings(); }

    // Only the order changes between options; everything else keeps its defaults.
    FieldCardOptions opts(bool chrono = false) const
    {
        FieldCardOptions o;
        o.chronologisch = chrono;
        return o;
    }

    QTemporaryDir dir;
    tGesamt_Schlagdaten store;
    TOSchlaege* year = nullptr;
    TSchlag5* field = nullptr;
};

// Flattens the rows to strings, so the expected lists show the layout: "H<kind>" for a header,
// "><kind>" for a new row, "N:<text>" for a note, the description otherwise.
QStringList names(const FieldCardModel& m)
{
    QStringList out;
    for (int i = 0; i < m.Count(); ++i) {
        const toArb* a = m.at(i);
        switch (m.rowType(i)) {
        case FieldCardRowType::Header:
            out << "H" + QString::number(a->Art());
            break;
        case FieldCardRowType::New:
            out << ">" + QString::number(a->Art());
            break;
        case FieldCardRowType::Note:
            out << "N:" + a->Notiztext();
            break;
        default:
            out << a->Bezeichnung();
        }
    }
    return out;
}

// Ordered by kind, each kind present in the list has its header, its lines and its own new row,
// even a kind without lines (H5); by date there is a single header, all lines by date and one new
// row.
TEST_F(FieldCardModelTest, RowsByKindAndByDate)
{
    FieldCardModel m(*field, &store, opts(false));
    EXPECT_EQ(names(m), (QStringList{"H0", "Pflug", ">0", "H1", "KAS", "Kieserit", ">1", "H2", "Winterweizen", ">2",
                                     "H4", "Atlantis", ">4", "H5", ">5", "H6", "Winterweizen", ">6"}));
    // The first new row is ">0" at index 2, after H0 and Pflug.
    EXPECT_EQ(m.firstNewRow(), 2);
    EXPECT_EQ(m.rowView(3).caption, QStringLiteral("Düngung"));
    EXPECT_EQ(m.rowView(3).nameMark, QStringLiteral("Art"));

    // The sowing of 25.9.24 sorts between Pflug (20.9.24) and KAS (10.3.25).
    m.setChronologisch(true);
    EXPECT_EQ(names(m), (QStringList{"H0", "Pflug", "Winterweizen", "KAS", "Kieserit", "Atlantis", "Winterweizen", ">0"}));
    EXPECT_EQ(m.rowView(0).caption, QStringLiteral("Datum"));
    // The further fertiliser of the pass hides its date.
    EXPECT_TRUE(m.rowView(4).dateHidden);
    EXPECT_FALSE(m.rowView(3).dateHidden);
    EXPECT_EQ(m.rowView(3).cells[fcDatum], QStringLiteral("10.03.25"));

    m.setChronologisch(false);
    // Switching back restores all 18 rows, and changing the order alone does not count as an edit.
    EXPECT_EQ(m.Count(), 18);
    EXPECT_FALSE(m.changed());
}

TEST_F(FieldCardModelTest, SwitchingOrderKeepsUnsavedEdits)
{
    FieldCardModel m(*field, &store, opts(false));
    // The note inserted at row 1 lands after Pflug, at index 2.
    const int n = m.insertNote(1, "Steine gesammelt");
    ASSERT_EQ(n, 2);
    // The note moved every later row down by one, so Atlantis sits at 12 instead of 11.
    ASSERT_EQ(m.at(12)->Bezeichnung(), QStringLiteral("Atlantis"));
    // Atlantis is the only line of its kind, so after deleting its pass H4 keeps just its new row.
    ASSERT_TRUE(m.deletePass(12));
    m.setChronologisch(true);
    m.setChronologisch(false);
    EXPECT_EQ(names(m), (QStringList{"H0", "Pflug", "N:Steine gesammelt", ">0", "H1", "KAS", "Kieserit", ">1", "H2",
                                     "Winterweizen", ">2", "H4", ">4", "H5", ">5", "H6", "Winterweizen", ">6"}));
    EXPECT_TRUE(m.changed());
    // Nothing reached the stored field yet.
    EXPECT_EQ(field->Arbeiten.Count(), 6);
}

// With a 60 % share for fertiliser type 2, 300 dt × 0.5 = 150 N count as 90 only for the October
// date with nEffektiv set; the March date and every run without nEffektiv keep 150.
TEST_F(FieldCardModelTest, NitrogenCreditOfSlurry)
{
    programSettings().NProzent[2] = 60;
    struct Case {
        double date;
        bool effective;
        double n;
    } cases[] = {
        {day(2024, 10, 15), true, 90},
        {day(2024, 10, 15), false, 150},
        {day(2025, 3, 1), true, 150},
        {day(2025, 3, 1), false, 150},
    };
    for (const Case& c : cases) {
        FieldCardOptions o = opts();
        o.nEffektiv = c.effective;
        // No store is passed; nutrients() is checked on a line that is never added to the card.
        FieldCardModel m(*field, nullptr, o);
        auto g = fert(c.date, "Gülle", 300, 0.5, 2, 0.5);
        EXPECT_NEAR(m.nutrients(*g)[0], c.n, 1e-9) << c.effective;
    }
}

TEST_F(FieldCardModelTest, NutrientSumsCountPartAreasByShare)
{
    // The part-area line adds 4 dt × 27 = 108 N on 1 of 4 ha, so it counts 108 / 4 = 27 and the
    // sum becomes 54 + 27 = 81; nutrient 2 counts 4 × 10 / 4 = 10.
    FieldCardModel m(*field, nullptr, opts());
    // KAS 2 dt × 27 = 54, Kieserit without N.
    EXPECT_NEAR(m.nutrientSums()[0], 54, 1e-9);
    auto part = fert(day(2025, 4, 1), "KAS", 4.0, 27, 0, 0.7);
    part->setTeilflaeche(true);
    part->setTFGroesse(1.0); // 1 ha of 4 ha
    part->setNaehrstoffe(2, 10);
    TArbeiten lines;
    lines.Add(std::move(part));
    // firstNewRow() is 2, so row 6 is ">1", the new row of the fertiliser kind.
    m.applyPass(m.firstNewRow() + 4, lines); // the fertilisation new row
    EXPECT_NEAR(m.nutrientSums()[0], 54 + 4 * 27 / 4.0, 1e-9);
    EXPECT_NEAR(m.nutrientSums()[2], 4 * 10 / 4.0, 1e-9);
    // Row 7 is now ">1", which carries the sum line of the fertiliser kind.
    const FieldCardRowView sums = m.rowView(7);
    EXPECT_TRUE(sums.sumLine);
    EXPECT_EQ(sums.zusatz.value(0), QStringLiteral("   81 /  0"));
}

// Three lines share Gruppe 0.9, so they form one pass; B and C are further fertilisers.
TEST_F(FieldCardModelTest, DeletingAFurtherFertiliserRemovesTheWholePass)
{
    FieldCardModel m(*field, nullptr, opts());
    TArbeiten lines;
    lines.Add(fert(day(2025, 4, 1), "A", 1, 1, 0, 0.9));
    lines.Add(fert(day(2025, 4, 1), "B", 1, 1, 0, 0.9, 1));
    lines.Add(fert(day(2025, 4, 1), "C", 1, 1, 0, 0.9, 1));
    // Applying at ">1" (row 6) puts the pass where that new row was and returns its first row.
    const int first = m.applyPass(6, lines);
    ASSERT_EQ(first, 6);
    // passStart and passEnd find the bounds of a pass from any of its rows.
    EXPECT_EQ(m.passStart(7), 6);
    EXPECT_EQ(m.passEnd(6), 8);
    // Deleting by the further fertiliser B removes A and C too, leaving the kind as it was.
    ASSERT_TRUE(m.deletePass(7));
    EXPECT_EQ(names(m).mid(3, 4), (QStringList{"H1", "KAS", "Kieserit", ">1"}));
}

// On an empty field by kind the rows are H0 >0 H1 >1 H2 >2 …, so row 5 is the sowing's new row; by
// date the single new row is row 1.
TEST_F(FieldCardModelTest, SowingCompanionsGoToTheirGroupsOrFollowThePass)
{
    for (bool chrono : {false, true}) {
        auto* f = year->Add(std::make_unique<TSchlag5>(chrono ? 3 : 2, 2025, 1));
        f->setFlaeche(2);
        FieldCardModel m(*f, nullptr, opts(chrono));
        const int newRow = chrono ? 1 : 7; // empty field: H0 >0 H1 >1 H2 >2 ...
        TArbeiten lines;
        lines.Add(op(aSAT, day(2024, 10, 1), "Roggen", 0.5));
        lines.Add(op(aBBA, day(2024, 10, 1), "Kreiselegge", 0.5, 2));
        lines.Add(fert(day(2024, 10, 1), "DAP", 1, 18, 0, 0.5, 2));
        // By kind the tillage and fertiliser companions move to their own kinds (rows 1 and 4)
        // while the sowing lands at row 7; by date all three stay together after H0.
        const int first = m.applyPass(chrono ? newRow : 4 + 1, lines);
        if (chrono) {
            EXPECT_EQ(names(m), (QStringList{"H0", "Roggen", "Kreiselegge", "DAP", ">0"}));
            EXPECT_EQ(first, 1);
        } else {
            EXPECT_EQ(names(m).mid(0, 9),
                      (QStringList{"H0", "Kreiselegge", ">0", "H1", "DAP", ">1", "H2", "Roggen", ">2"}));
            EXPECT_EQ(first, 7);
            // The pass of the sowing takes its companions along.
            EXPECT_EQ(m.passRows(7), (std::vector<int>{1, 4, 7}));
        }
        // The crop is written into the model's working copy work(), not into the stored field.
        m.takeSowingCrop(*m.at(first));
        EXPECT_EQ(f->AnbauFrucht(), QString()); // the stored field is untouched
        EXPECT_EQ(m.work().AnbauFrucht(), QStringLiteral("Roggen"));
        (void)newRow;
    }
}

// The header crop is already Winterweizen, so a sowing of another crop is taken as catch crop with
// its variety, and the main crop stays.
TEST_F(FieldCardModelTest, CatchCropWhenTheSowingDiffersFromTheHeaderCrop)
{
    FieldCardModel m(*field, nullptr, opts());
    m.work().setAnbauFrucht("Winterweizen");
    auto s = op(aSAT, day(2024, 8, 20), "Senf", 0.3);
    s->setSatSorte("Gelbsenf");
    m.takeSowingCrop(*s);
    EXPECT_EQ(m.work().AnbauFrucht(), QStringLiteral("Winterweizen"));
    EXPECT_EQ(m.work().ZwFrucht(), QStringLiteral("Senf"));
    EXPECT_EQ(m.work().ZwSorte(), QStringLiteral("Gelbsenf"));
}

TEST_F(FieldCardModelTest, PasteScalesTimeAndLeavesHarvestOut)
{
    // Source field 5/1 of 2 ha with a 1 h AHL line and a harvest line.
    auto* small = year->Add(std::make_unique<TSchlag5>(5, 2025, 1));
    small->setFlaeche(2.0);
    auto a = fert(day(2025, 3, 20), "AHL", 1, 1, 0, 0.8);
    a->setStunden(1);
    small->Arbeiten.Add(std::move(a));
    small->Arbeiten.Add(op(aERN, day(2025, 8, 1), "Gerste", 0.9));
    FieldCardModel from(*small, nullptr, opts());
    // rows: H0 >0 H1 AHL >1 H2 >2 H4 >4 H5 >5 H6 Gerste >6
    EXPECT_EQ(from.copyRows({3, 12}), 2);
    EXPECT_EQ(FieldCardModel::clipboardCount(), 2);

    FieldCardModel to(*field, nullptr, opts()); // 4 ha
    // Pasting into 4 ha takes only AHL: the harvest line is skipped, so one line is added.
    EXPECT_EQ(to.paste(), 1);
    const int r = 6; // after KAS, Kieserit
    ASSERT_EQ(to.at(r)->Bezeichnung(), QStringLiteral("AHL"));
    // The working time scales with area: 1 h × 4 / 2 = 2 h.
    EXPECT_EQ(to.at(r)->Stunden(), 2);
    EXPECT_EQ(to.at(r)->Minuten(), 0);
    // The pasted line takes the target field's number, a new Gruppe and the target area of 4 ha as
    // part size.
    EXPECT_EQ(to.at(r)->SchlagNr(), 1);
    EXPECT_NE(to.at(r)->Gruppe(), 0.8);
    EXPECT_DOUBLE_EQ(to.at(r)->TFGroesse(), 4.0);
    EXPECT_TRUE(to.changed());
    // The harvest record was not pasted.
    EXPECT_EQ(names(to).count("Winterweizen"), 2);
}

TEST_F(FieldCardModelTest, CutRemovesTheRowsAndPasteByDateFindsItsPlace)
{
    // By date, row 3 is KAS; cutting it takes the whole pass, KAS and Kieserit, and returns 2.
    FieldCardModel m(*field, nullptr, opts(true));
    // H0 Pflug(20.9.24) Winterweizen(25.9.24) KAS Kieserit Atlantis Winterweizen(harvest) >0
    EXPECT_EQ(m.cutRows({3}), 2); // the whole fertiliser pass
    EXPECT_EQ(names(m), (QStringList{"H0", "Pflug", "Winterweizen", "Atlantis", "Winterweizen", ">0"}));
    // The paste finds its place by date again, between the sowing and Atlantis, and both lines
    // keep one shared Gruppe.
    EXPECT_EQ(m.paste(), 2);
    EXPECT_EQ(names(m), (QStringList{"H0", "Pflug", "Winterweizen", "KAS", "Kieserit", "Atlantis", "Winterweizen", ">0"}));
    EXPECT_EQ(m.at(3)->Gruppe(), m.at(4)->Gruppe());
}

TEST_F(FieldCardModelTest, WorkingTimeScaling)
{
    // Cases scale h:m from oldA to newA ha: 1:00 on 2→4 ha gives 2:00, 0:45 on 3→1 ha gives 0:15,
    // an old area of 0 leaves 2:10 as it is, and 200 h doubled to 400 h is capped at 255:59.
    struct Case {
        int h, m;
        double oldA, newA;
        int eh, em;
    } cases[] = {{1, 0, 2, 4, 2, 0}, {0, 45, 3, 1, 0, 15}, {2, 10, 0, 5, 2, 10}, {200, 0, 1, 2, 255, 59}};
    for (const Case& c : cases) {
        int h = 0, m = 0;
        scaleWorkingTime(c.h, c.m, c.oldA, c.newA, h, m);
        EXPECT_EQ(h, c.eh);
        EXPECT_EQ(m, c.em);
    }
}

TEST_F(FieldCardModelTest, NoteOnTheLastRowByDateGetsKeyOneAndStaysAtTheEnd)
{
    // By date the last row is the new row; a note inserted there takes its index and Gruppe 1.0,
    // and the new row moves behind it.
    FieldCardModel m(*field, &store, opts(true));
    const int last = m.Count() - 1;
    const int note = m.insertNote(last, "Ende");
    EXPECT_EQ(note, last);
    EXPECT_DOUBLE_EQ(m.at(note)->Gruppe(), 1.0);
    EXPECT_EQ(m.rowType(m.Count() - 1), FieldCardRowType::New);
    ASSERT_TRUE(m.save());
    // Order by kind put it behind the harvest, and by date it is still last.
    EXPECT_EQ(names(m).mid(m.Count() - 3), (QStringList{"Winterweizen", "N:Ende", ">0"}));
}

TEST_F(FieldCardModelTest, SaveWritesTheYearAndReloadFindsTheRecords)
{
    {
        // The model is scoped so that only the stored field and the reloaded year are checked
        // after it is gone.
        FieldCardModel m(*field, &store, opts());
        m.work().setAnbauFrucht("Winterweizen");
        TArbeiten lines;
        auto s = op(aSON, day(2025, 5, 5), "Beratung", 0.77);
        s->setPreis(12.5);
        lines.Add(std::move(s));
        // Row 14 of the card ordered by kind is ">5", the new row of kind 5.
        m.applyPass(14, lines); // the new row of "Sonstiges"
        ASSERT_TRUE(m.changed());
        ASSERT_TRUE(m.save());
        EXPECT_FALSE(m.changed());
        // Save keeps the rows in the model: 18 plus the added line gives 19, and the model no
        // longer counts as changed.
        EXPECT_EQ(m.Count(), 19);
    }
    // Six stored lines plus Beratung.
    EXPECT_EQ(field->Arbeiten.Count(), 7);
    // A separate year object loads 2025 from the data directory, so the check covers what save
    // wrote to disk.
    TOSchlaege reloaded;
    reloaded.setDataDir(dir.path());
    ASSERT_EQ(reloaded.LoadYear(2025), 1);
    ASSERT_EQ(reloaded.Count(), 1);
    TSchlag5* f = reloaded.at(0);
    EXPECT_EQ(f->AnbauFrucht(), QStringLiteral("Winterweizen"));
    QStringList got;
    for (const auto& a : f->Arbeiten)
        got << a->Bezeichnung();
    // The reloaded lines come back grouped by kind, with Beratung before the harvest line, and
    // keep their price.
    EXPECT_EQ(got, (QStringList{"Pflug", "KAS", "Kieserit", "Winterweizen", "Atlantis", "Beratung", "Winterweizen"}));
    EXPECT_DOUBLE_EQ(f->Arbeiten.at(5)->Preis(), 12.5);
}

TEST_F(FieldCardModelTest, SavingAFieldThatWasDeletedMeanwhileWritesNothing)
{
    QStringList shown;
    // Messages are captured instead of shown, so the test can count them; the earlier handler is
    // put back at the end.
    const auto previous = setUserMessageHandler([&](MessageKind, const QString& text, MessageButtons) {
        shown << text;
        return MessageResult::Ok;
    });
    auto* other = year->Add(std::make_unique<TSchlag5>(9, 2025, 1));
    other->setName("Weg");
    FieldCardModel m(*other, &store, opts());
    m.insertNote(1, "x");
    // The field is removed from the year after the model was built on it, so save has to find it
    // gone.
    year->RemoveAt(year->FindIndex(9, 1)); // frees the field
    // Save fails, the edit stays pending, and exactly one message reports that the field no longer
    // exists.
    EXPECT_FALSE(m.save());
    EXPECT_TRUE(m.changed());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("nicht mehr vorhanden"));
    setUserMessageHandler(previous);
}

TEST_F(FieldCardModelTest, ColumnCellsOfAnOperationRow)
{
    // Field 7/1 of 2 ha with one fully filled fertiliser line, to check each column cell.
    auto* f = year->Add(std::make_unique<TSchlag5>(7, 2025, 1));
    f->setFlaeche(2.0);
    auto a = fert(day(2025, 3, 10), "KAS", 3.0, 27, 0, 0.3);
    a->setStadium(25);
    a->setPreis(30);
    a->setPEinh(eDt);
    a->setMaschine("Streuer");
    a->setMKostenHa(8);
    a->setStunden(1);
    a->setMinuten(30);
    f->Arbeiten.Add(std::move(a));
    FieldCardModel m(*f, nullptr, opts());
    const FieldCardRowView v = m.rowView(3);
    // The date cell appends the growth stage after a slash; N is 3 dt × 27 = 81.
    EXPECT_EQ(v.cells[fcDatum], QStringLiteral("10.03.25/25"));
    EXPECT_EQ(v.cells[fcMenge], QStringLiteral("3.0 dt"));
    EXPECT_EQ(v.cells[fcPreis], QStringLiteral("30.00 dt"));
    EXPECT_EQ(v.zusatz.value(0), QStringLiteral("  81 /  0"));
    EXPECT_EQ(v.cells[fcMaschine], QStringLiteral("Streuer"));
    // Machine costs of 8 per ha count for the whole 2 ha: 16.00.
    EXPECT_EQ(v.cells[fcMaschinenkosten], QStringLiteral("16.00"));
    EXPECT_EQ(v.cells[fcZeit], QStringLiteral("1:30"));
    // 3 dt × 30 + 8 /ha = 98 per ha, 196 for 2 ha.
    EXPECT_EQ(v.cells[fcSummeHa], QStringLiteral("98.00"));
    EXPECT_EQ(v.cells[fcGesamtSumme], QStringLiteral("196.00"));
}

TEST(FieldCardColumns, MapTextRoundTripAndBadText)
{
    // Each positive entry n of the map is a shown column n−1, in the order of the map; the
    // negative entry is left out.
    const std::vector<int> map{2, 1, -3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(parseFieldCardColumnMap(fieldCardColumnMapText(map)), map);
    EXPECT_EQ(shownFieldCardColumns(map), (std::vector<int>{1, 0, 3, 4, 5, 6, 7, 8, 9}));
    // Text with a non-number or with too few entries falls back to the default map.
    EXPECT_EQ(parseFieldCardColumnMap("1,2,x,"), defaultFieldCardColumnMap());
    EXPECT_EQ(parseFieldCardColumnMap("1,2,3,"), defaultFieldCardColumnMap());
}

} // namespace
} // namespace kw

namespace kw {
namespace {

// The soil line of the header: nothing measured shows blanks; measured values keep their decimals.
TEST(FieldCardHeader, SoilValuesAreBlankWhenNotMeasuredAndNeverRoundedAway)
{
    TSchlag5 f(1, 2025, 1);
    FieldCardModel none(f, nullptr, FieldCardOptions{});
    // A field without an analysis must show neither "0.0" nor ": 0", only blank values after the
    // labels.
    const QString empty = none.headerLine2();
    EXPECT_FALSE(empty.contains(QStringLiteral("0.0"))) << empty.toStdString();
    EXPECT_FALSE(empty.contains(QStringLiteral(": 0"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral("ph-Wert :    CaO-Empf: "))) << empty.toStdString();

    TBodenanalyseDaten d;
    d.ph = 6.4;
    d.P2O5 = 18;
    d.S = 2.5;
    d.B = 0.4;
    d.Mn = 12.25;
    d.Cu = 1;
    // toField copies the analysis values into the field, which the header then reads.
    d.toField(f);
    FieldCardModel some(f, nullptr, FieldCardOptions{});
    const QString line = some.headerLine2();
    for (const char* part : {"ph-Wert : 6.4", "18 mg", "S: 2.5 mg", "B: 0.4", "Mn: 12.25", "Cu: 1 ppm"})
        EXPECT_TRUE(line.contains(QString::fromLatin1(part))) << part << " in " << line.toStdString();

    const struct {
        double v;
        const char* text;
    } cases[] = {{0, ""}, {0.4, "0.4"}, {6.0, "6"}, {12.25, "12.25"}, {2.999, "3"}, {-1.5, "-1.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(soilValueText(c.v), QString::fromLatin1(c.text)) << c.v;
}

} // namespace
} // namespace kw
