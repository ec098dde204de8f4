/*
 * Tests for the grid report, which turns a TableData of headings, rows, widths, alignments and sum
 * rows into a PreparedReport. The static helpers columnPlaces, layoutFor and layoutTemplate are
 * checked directly, and prepare is checked through the named memos it emits: Memo4 for the title,
 * Memo3 for the date, HeaderN, CellN, SumN and SumBN per column, and BetriebHeader for the farm
 * lines. The farm header reads the global program settings, so the fixture resets them before and
 * after every test to keep the tests independent.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/base/program_settings.h"
#include "report/grid_report.h"

using namespace kw;

namespace {

// Builds a table of the given size with headings "Spalte 1".., widths 60, 70, 80.., the first
// column left-aligned and the rest right-aligned, and cells named by row and column, e.g. row 2
// column 3 gives "Z2S3".
TableData sampleTable(int columns, int rows)
{
    TableData t;
    for (int c = 0; c < columns; ++c) {
        t.headers << QStringLiteral("Spalte %1").arg(c + 1);
        t.widths << 60 + 10 * c;
        t.alignments << (c == 0 ? ReportAlign::Left : ReportAlign::Right);
    }
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("Z%1S%2").arg(r + 1).arg(c + 1);
        t.rows << row;
    }
    return t;
}

// Collects, in document order, the text of every prepared item made from the named memo, so one
// column can be compared as a list.
QStringList texts(const PreparedReport& doc, const QString& memo)
{
    QStringList out;
    for (const PreparedItem* it : doc.items(memo))
        out << it->text;
    return out;
}

class GridReportTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramSettings(); }
    void TearDown() override { resetProgramSettings(); }
};

} // namespace

// Each column starts where the previous one ends: 20 + 261 = 281 and 281 + 131 = 412, so the x
// values are a running sum of the scaled widths from the left margin.
TEST_F(GridReportTest, ColumnScalingOfTheWorkedExample)
{
    const auto places = TFrGridReport3::columnPlaces({100, 50, 50}, 600, 20);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].x, 20);
    EXPECT_EQ(places[1].x, 281);
    EXPECT_EQ(places[2].x, 412);
    EXPECT_EQ(places[0].width, 261);
    EXPECT_EQ(places[1].width, 131);
    EXPECT_EQ(places[2].width, 131);
    // A hidden column (width -1) takes no room and shifts nothing.
    const auto hidden = TFrGridReport3::columnPlaces({100, -1, 50, 50}, 600, 20);
    // The hidden column is still returned with width 0, which keeps the result indexed like the
    // input.
    EXPECT_EQ(hidden[1].width, 0);
    EXPECT_EQ(hidden[2].x, 281);
    EXPECT_EQ(hidden[3].x, 412);
    // No widths give no places, not an error.
    EXPECT_TRUE(TFrGridReport3::columnPlaces({}, 600, 0).empty());
}

TEST_F(GridReportTest, LayoutByColumnCount)
{
    // Six columns still fit portrait; seven switch to landscape.
    EXPECT_EQ(TFrGridReport3::layoutFor(6), TFrGridReport3::kLayoutPortrait);
    EXPECT_EQ(TFrGridReport3::layoutFor(7), TFrGridReport3::kLayoutLandscape);
    const ReportTemplate portrait = TFrGridReport3::layoutTemplate(1);
    const ReportTemplate landscape = TFrGridReport3::layoutTemplate(2);
    EXPECT_FALSE(portrait.landscape);
    EXPECT_TRUE(landscape.landscape);
    EXPECT_GT(landscape.pageWidth(), landscape.pageHeight());
    EXPECT_LT(portrait.pageWidth(), portrait.pageHeight());
    // Both layouts must offer every memo and band that prepare fills, otherwise prepare would have
    // nowhere to put the title, farm lines, date, headings, rows or footer.
    for (const ReportTemplate* t : {&portrait, &landscape}) {
        ReportTemplate c = *t;
        // The loop works on a copy because memo and band are called on a non-const template.
        for (const char* m : {"Memo4", "BetriebHeader", "Memo3"})
            EXPECT_NE(c.memo(QString::fromLatin1(m)), nullptr) << m;
        for (const char* b : {"Masterheader1", "Masterdata1", "Masterfooter1"})
            EXPECT_NE(c.band(QString::fromLatin1(b)), nullptr) << b;
    }
    // The columns fill the landscape page wider than the portrait one.
    TFrGridReport3 r;
    const TableData t = sampleTable(7, 2);
    const PreparedReport p1 = r.prepare(t, QString(), QStringLiteral("T"), 1);
    const PreparedReport p2 = r.prepare(t, QString(), QStringLiteral("T"), 2);
    EXPECT_FALSE(p1.landscape);
    EXPECT_TRUE(p2.landscape);
    // The same seven columns are prepared once in each layout; the last column's right edge moves
    // out on the wider landscape page.
    EXPECT_GT(p2.items(QStringLiteral("Cell7")).front()->rect.right(), p1.items(QStringLiteral("Cell7")).front()->rect.right());
}

TEST_F(GridReportTest, ColumnsRowsAndTitle)
{
    TableData t = sampleTable(3, 4);
    t.font.pointSize = 8;
    TFrGridReport3 r;
    const PreparedReport doc = r.prepare(t, QString(), QStringLiteral("Düngebedarfsermittlung"), 1);
    ASSERT_EQ(doc.pages.size(), 1u);
    // An empty date string still yields one Memo3 item, with empty text.
    EXPECT_EQ(texts(doc, QStringLiteral("Memo4")), QStringList{QStringLiteral("Düngebedarfsermittlung")});
    EXPECT_EQ(texts(doc, QStringLiteral("Memo3")), QStringList{QString()});
    EXPECT_EQ(texts(doc, QStringLiteral("Header2")), QStringList{QStringLiteral("Spalte 2")});
    EXPECT_EQ(texts(doc, QStringLiteral("Cell3")),
              (QStringList{"Z1S3", "Z2S3", "Z3S3", "Z4S3"}));
    const PreparedItem* cell = doc.items(QStringLiteral("Cell2")).front();
    EXPECT_EQ(cell->align, ReportAlign::Right);
    EXPECT_EQ(cell->font.pointSize, 8);
    // The cell takes the alignment of its column and the table's font size; the row height is
    // expected to be 25 units here.
    EXPECT_DOUBLE_EQ(cell->rect.height(), 25);
    // Layout 1: A4 portrait, left margin 10 mm.
    const double W = mmToReportUnits(210), L = mmToReportUnits(10);
    // Recomputes the expected column places from the A4 portrait width and 10 mm margin, so the
    // prepared cells must match columnPlaces exactly.
    const auto places = TFrGridReport3::columnPlaces(t.widths, W, L);
    EXPECT_DOUBLE_EQ(cell->rect.left(), places[1].x);
    EXPECT_DOUBLE_EQ(cell->rect.width(), places[1].width);
    // A table without sum rows produces no Sum items.
    EXPECT_TRUE(doc.items(QStringLiteral("Sum1")).empty());
    // After four data rows the report is expected to give 5 as its current row.
    EXPECT_EQ(r.currentRow(), 5);

    const PreparedReport dated = r.prepare(t, QStringLiteral("12.12.2026"), QStringLiteral("X"), 1);
    // A given date is written into Memo3 behind the prefix exactly as shown.
    EXPECT_EQ(texts(dated, QStringLiteral("Memo3")), QStringList{QStringLiteral("DAtum: 12.12.2026")});
}

TEST_F(GridReportTest, SumRowsInTheFooter)
{
    TableData t = sampleTable(2, 3);
    TFrGridReport3 r;
    t.sumRows = {{QStringLiteral("Summe"), QStringLiteral("12,50")}};
    PreparedReport doc = r.prepare(t, QString(), QStringLiteral("T"), 1);
    // One sum row fills only the first footer line (SumN); SumBN items appear only for a second
    // sum row.
    EXPECT_EQ(texts(doc, QStringLiteral("Sum2")), QStringList{QStringLiteral("12,50")});
    EXPECT_TRUE(doc.items(QStringLiteral("SumB1")).empty());
    const PreparedItem* s1 = doc.items(QStringLiteral("Sum1")).front();
    const PreparedItem* lastCell = doc.items(QStringLiteral("Cell1")).back();
    // The first sum line starts 4 units below the bottom of the last data cell and is 22 units
    // high.
    EXPECT_DOUBLE_EQ(s1->rect.top(), lastCell->rect.bottom() + 4);
    EXPECT_DOUBLE_EQ(s1->rect.height(), 22);

    t.sumRows << QStringList{QStringLiteral("je ha"), QStringLiteral("3,10")};
    doc = r.prepare(t, QString(), QStringLiteral("T"), 1);
    EXPECT_EQ(texts(doc, QStringLiteral("Sum2")), QStringList{QStringLiteral("12,50")});
    EXPECT_EQ(texts(doc, QStringLiteral("SumB2")), QStringList{QStringLiteral("3,10")});
    // The second sum row goes into SumBN, 20 units below the first.
    EXPECT_DOUBLE_EQ(doc.items(QStringLiteral("SumB1")).front()->rect.top(), s1->rect.top() + 20);
}

TEST_F(GridReportTest, FarmHeaderFollowsTheSetting)
{
    ProgramSettings& s = programSettings();
    s.BetriebName = QStringLiteral("Gut Mühlenhof");
    s.BetriebNummer = QStringLiteral("276 09 123 4567");
    s.BetriebStrasse = QStringLiteral("Dorfstraße 3");
    s.BetriebOrt = QStringLiteral("Wörth");
    TFrGridReport3 r;
    const TableData t = sampleTable(2, 1);

    s.BetriebReport = false;
    // With the setting off, no farm header is printed even though farm data is set.
    EXPECT_TRUE(r.prepare(t, QString(), QStringLiteral("T"), 1).items(QStringLiteral("BetriebHeader")).empty());

    s.BetriebReport = true;
    PreparedReport doc = r.prepare(t, QString(), QStringLiteral("T"), 1);
    ASSERT_EQ(doc.items(QStringLiteral("BetriebHeader")).size(), 1u);
    // Two lines: name and farm number on the first, street and place on the second.
    EXPECT_EQ(doc.items(QStringLiteral("BetriebHeader")).front()->text,
              QStringLiteral("Betrieb   : Gut Mühlenhof           Betriebsnummer  276 09 123 4567\n"
                             "Anschrift: Dorfstraße 3, Wörth"));
    // The heading row moves down below the two farm lines.
    const double headerTop = doc.items(QStringLiteral("Header1")).front()->rect.top();
    EXPECT_GE(headerTop, doc.items(QStringLiteral("BetriebHeader")).front()->rect.bottom());

    s.BetriebName.clear();
    s.BetriebStrasse.clear();
    doc = r.prepare(t, QString(), QStringLiteral("T"), 1);
    // With name and street empty, the first line is dropped although the farm number is still set,
    // and the second keeps its ", " separator.
    EXPECT_EQ(doc.items(QStringLiteral("BetriebHeader")).front()->text, QStringLiteral("Anschrift: , Wörth"));
    s.BetriebOrt.clear();
    // Once name, street and place are all empty, no farm header is printed at all.
    EXPECT_TRUE(r.prepare(t, QString(), QStringLiteral("T"), 1).items(QStringLiteral("BetriebHeader")).empty());
}

TEST_F(GridReportTest, LongTableRepeatsHeadingsOnEveryPage)
{
    const TableData t = sampleTable(3, 120);
    TFrGridReport3 r;
    const PreparedReport doc = r.prepare(t, QString(), QStringLiteral("Lange Liste"), 1);
    // 120 rows of 3 columns need at least three portrait pages.
    ASSERT_GE(doc.pages.size(), 3u);
    QStringList cells;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        int headings = 0;
        for (const PreparedItem& it : doc.pages[p].items) {
            if (it.memoName == QLatin1String("Header1"))
                ++headings;
            if (it.memoName == QLatin1String("Cell1"))
                cells << it.text;
            if (it.memoName == QLatin1String("Memo2")) {
                EXPECT_EQ(it.text, QStringLiteral("Seite %1 von %2").arg(p + 1).arg(doc.pages.size()));
            }
            // Every item, footer included, must end within the page height.
            EXPECT_LE(it.rect.bottom(), doc.pageHeight) << it.memoName.toStdString();
        }
        // The heading row is printed exactly once on each page, while the data rows appear once in
        // total, in order, across all pages.
        EXPECT_EQ(headings, 1) << p;
    }
    ASSERT_EQ(cells.size(), 120);
    EXPECT_EQ(cells.first(), QStringLiteral("Z1S1"));
    EXPECT_EQ(cells.last(), QStringLiteral("Z120S1"));
}
