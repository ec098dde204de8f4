/*
 * Tests for ReportEngine, which lays a ReportTemplate of page header, page footer and sections of
 * header, data, footer and detail bands onto pages and returns a PreparedReport of placed bands
 * and items. Memo texts hold bracketed variables that the engine answers itself (DATE, PAGE#,
 * TOTALPAGES) or passes to the variable callback. Data bands repeat once per row of a section's
 * ReportDataSet, whose first, next and atEnd functions the engine drives while the callback reads
 * the current row through shared captured variables. The tests check page breaking, reprinted
 * headers, detail bands, visibility, forced page breaks, oversized bands and stretching memos.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/base/program_settings.h"
#include "report/report_engine.h"

using namespace kw;

namespace {

// Makes a memo at x 40, 300 wide, with the given vertical offset within its band and height.
ReportMemo memo(const QString& name, const QString& text, double y = 0, double h = 20)
{
    ReportMemo m;
    m.name = name;
    m.x = 40;
    m.y = y;
    m.width = 300;
    m.height = h;
    m.setText(text);
    return m;
}

// A small page (about 100 x 100 mm) keeps page breaks easy to count.
ReportTemplate smallPage()
{
    ReportTemplate t;
    t.name = QStringLiteral("Test");
    t.pageWidthMm = 100;
    t.pageHeightMm = 100;
    t.topMargin = 10;
    t.bottomMargin = 10;
    t.pageHeader = ReportBand(BandType::PageHeader, QStringLiteral("PH"), 30);
    t.pageHeader.addMemo(memo(QStringLiteral("Kopf"), QStringLiteral("Liste")));
    t.pageFooter = ReportBand(BandType::PageFooter, QStringLiteral("PF"), 20);
    t.pageFooter.addMemo(memo(QStringLiteral("Seite"), QStringLiteral("Seite [PAGE#] von [TOTALPAGES]")));
    return t;
}

// Lists the names of the bands placed on one page, top to bottom, so layout can be compared as a
// string list.
QStringList bandNames(const PreparedPage& p)
{
    QStringList out;
    for (const PlacedBand& b : p.bands)
        out << b.name;
    return out;
}

} // namespace

TEST(ReportEngine, VariablesAnsweredByBuiltinsThenCallback)
{
    // Fixes the date that DATE prints so the expected text is stable; the end of the test clears
    // it again so later tests see the real date.
    setToday(QDate(2026, 3, 5));
    ReportTemplate t = smallPage();
    ReportSection s;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("D"), 20);
    s.data.addMemo(memo(QStringLiteral("V"), QStringLiteral("[Titel] am [DATE], Seite [PAGE#]/[TOTALPAGES] [a[b] x]")));
    t.sections.push_back(s);
    ReportEngine e(t);
    QStringList asked;
    e.setVariableCallback([&](const QString& n) {
        asked << n;
        return n == QLatin1String("Titel") ? QStringLiteral("Düngung") : QStringLiteral("<%1>").arg(n);
    });
    const PreparedReport doc = e.prepare();
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.items(QStringLiteral("V")).size(), 1u);
    // Only the innermost brackets form a variable: in "[a[b] x]" just "b" is replaced and the
    // outer brackets stay literal.
    EXPECT_EQ(doc.items(QStringLiteral("V")).front()->text, QStringLiteral("Düngung am 05.03.2026, Seite 1/1 [a<b> x]"));
    // The built-in variables never reach the callback; it is asked only for "Titel" and "b", once
    // each, in text order.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Titel"), QStringLiteral("b")}));
    setToday(QDate());
}

TEST(ReportEngine, DataSetLongerThanAPageBreaksPagesAndRepeatsHeaders)
{
    ReportTemplate t = smallPage();
    int row = -1;
    ReportSection s;
    s.header = ReportBand(BandType::MasterHeader, QStringLiteral("MH"), 20);
    s.header.reprintOnNewPage = true;
    s.header.addMemo(memo(QStringLiteral("Spalte"), QStringLiteral("Name")));
    s.data = ReportBand(BandType::MasterData, QStringLiteral("MD"), 25);
    s.data.addMemo(memo(QStringLiteral("Zeile"), QStringLiteral("[ROW]")));
    s.footer = ReportBand(BandType::MasterFooter, QStringLiteral("MF"), 25);
    s.footer.addMemo(memo(QStringLiteral("Summe"), QStringLiteral("Summe")));
    // The data set runs rows 0 to 39 and reports each current row through the captured variable,
    // which the callback below prints for "[ROW]".
    s.dataSet = std::make_shared<ReportDataSet>(ReportDataSet::range(40, [&](int r) { row = r; }));
    t.sections.push_back(s);

    ReportEngine e(t);
    e.setVariableCallback([&](const QString& n) { return n == QLatin1String("ROW") ? QString::number(row) : QString(); });
    const PreparedReport doc = e.prepare();

    // 378 units of page: body from 10 + 30 + 20 = 60 to 378 - 10 - 20 = 348, i.e. 11 rows of 25 a page.
    ASSERT_EQ(doc.pages.size(), 4u);
    QStringList rows;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const QStringList names = bandNames(doc.pages[p]);
        EXPECT_EQ(names.first(), QStringLiteral("PH")) << p;
        EXPECT_EQ(names.at(1), QStringLiteral("MH")) << p;
        // Each page starts with the page header and the reprinted master header and ends with the
        // page footer; the master footer appears only on the last page.
        EXPECT_EQ(names.last(), QStringLiteral("PF")) << p;
        EXPECT_EQ(names.contains(QStringLiteral("MF")), p == 3) << p;
        for (const PlacedBand& b : doc.pages[p].bands) {
            if (b.type != BandType::PageFooter) {
                // No band except the page footer may reach into the bottom margin and footer area;
                // 0.01 allows for rounding.
                EXPECT_LE(b.top + b.height, doc.pageHeight - 10 - 20 + 0.01) << p;
            }
        }
        for (const PreparedItem& it : doc.pages[p].items) {
            if (it.memoName == QLatin1String("Zeile"))
                rows << it.text;
            if (it.memoName == QLatin1String("Seite")) {
                EXPECT_EQ(it.text, QStringLiteral("Seite %1 von 4").arg(p + 1));
            }
        }
    }
    QStringList expected;
    for (int i = 0; i < 40; ++i)
        expected << QString::number(i);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(bandNames(doc.pages[0]).count(QStringLiteral("MD")), 11);
    // The footer comes right after the last row.
    const QStringList last = bandNames(doc.pages[3]);
    EXPECT_EQ(last.at(last.size() - 2), QStringLiteral("MF"));
    EXPECT_EQ(last.at(last.size() - 3), QStringLiteral("MD"));
}

TEST(ReportEngine, DetailBandsRunForEveryMasterRow)
{
    ReportTemplate t = smallPage();
    // A tall page keeps the whole master/detail output on one page.
    t.pageHeightMm = 400;
    int master = -1, detail = -1;
    ReportSection s;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("MD"), 20);
    s.data.addMemo(memo(QStringLiteral("M"), QStringLiteral("M[m]")));
    s.dataSet = std::make_shared<ReportDataSet>(ReportDataSet::range(2, [&](int r) { master = r; }));
    ReportSection d;
    d.header = ReportBand(BandType::DetailHeader, QStringLiteral("DH"), 10);
    d.data = ReportBand(BandType::DetailData, QStringLiteral("DD"), 10);
    d.data.addMemo(memo(QStringLiteral("D"), QStringLiteral("D[m].[d]")));
    d.footer = ReportBand(BandType::DetailFooter, QStringLiteral("DF"), 10);
    // The detail rows depend on the master row: row 0 has three, row 1 none.
    auto pos = std::make_shared<int>(0);
    d.dataSet = std::make_shared<ReportDataSet>();
    d.dataSet->first = [&, pos] { *pos = 0; detail = 0; };
    d.dataSet->next = [&, pos] { detail = ++*pos; };
    // The end test reads the master row, which gives three detail rows for master row 0 and none
    // for master row 1.
    d.dataSet->atEnd = [&, pos] { return *pos >= (master == 0 ? 3 : 0); };
    s.details.push_back(d);
    t.sections.push_back(s);

    ReportEngine e(t);
    e.setVariableCallback([&](const QString& n) { return QString::number(n == QLatin1String("m") ? master : detail); });
    const PreparedReport doc = e.prepare();
    ASSERT_EQ(doc.pages.size(), 1u);
    // The detail header and footer are printed for master row 1 even though it has no detail rows.
    EXPECT_EQ(bandNames(doc.pages[0]), (QStringList{"PH", "MD", "DH", "DD", "DD", "DD", "DF", "MD", "DH", "DF", "PF"}));
    EXPECT_EQ(doc.pageText(0).split(QLatin1Char('\n')).mid(1, 5),
              (QStringList{"M0", "D0.0", "D0.1", "D0.2", "M1"}));
}

TEST(ReportEngine, HiddenBandsAndMemosPrintNothing)
{
    ReportTemplate t = smallPage();
    ReportSection s;
    s.header = ReportBand(BandType::MasterHeader, QStringLiteral("MH"), 20);
    s.header.visible = false;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("MD"), 20);
    s.data.addMemo(memo(QStringLiteral("A"), QStringLiteral("sichtbar")));
    s.data.addMemo(memo(QStringLiteral("B"), QStringLiteral("versteckt")));
    s.data.memos.back().visible = false;
    // beforePrint works on a copy: the template keeps its texts.
    s.data.beforePrint = [](ReportBand& b) { b.memo(QStringLiteral("A"))->setText(QStringLiteral("geändert")); };
    t.sections.push_back(s);
    ReportEngine e(t);
    const PreparedReport doc = e.prepare();
    // The hidden master header takes no place on the page at all.
    EXPECT_EQ(bandNames(doc.pages[0]), (QStringList{"PH", "MD", "PF"}));
    EXPECT_TRUE(doc.items(QStringLiteral("B")).empty());
    ASSERT_EQ(doc.items(QStringLiteral("A")).size(), 1u);
    EXPECT_EQ(doc.items(QStringLiteral("A")).front()->text, QStringLiteral("geändert"));
    // The change made in beforePrint reaches the printed item but not the template the engine was
    // built from.
    EXPECT_EQ(t.sections[0].data.memos[0].text(), QStringLiteral("sichtbar"));
}

TEST(ReportEngine, StartNewPageAndOversizedBands)
{
    ReportTemplate t = smallPage();
    ReportSection a;
    a.data = ReportBand(BandType::MasterData, QStringLiteral("A"), 20);
    ReportSection b;
    b.data = ReportBand(BandType::MasterData, QStringLiteral("B"), 20);
    b.data.startNewPage = true;
    // Taller than any page: printed once on a page of its own, no endless page breaking.
    ReportSection c;
    c.data = ReportBand(BandType::MasterData, QStringLiteral("C"), 1000);
    ReportSection d;
    d.data = ReportBand(BandType::MasterData, QStringLiteral("D"), 20);
    t.sections = {a, b, c, d};
    ReportEngine e(t);
    const PreparedReport doc = e.prepare();
    // B forces a new page; C is printed alone on the next; D cannot follow on C's overfull page
    // and moves to a fourth.
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_EQ(bandNames(doc.pages[0]), (QStringList{"PH", "A", "PF"}));
    EXPECT_EQ(bandNames(doc.pages[1]), (QStringList{"PH", "B", "PF"}));
    EXPECT_EQ(bandNames(doc.pages[2]), (QStringList{"PH", "C", "PF"}));
    EXPECT_EQ(bandNames(doc.pages[3]), (QStringList{"PH", "D", "PF"}));
}

TEST(ReportEngine, StretchedMemoGrowsItsBand)
{
    ReportTemplate t = smallPage();
    ReportSection s;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("MD"), 20);
    // The memo starts 5 units into the band with height 0, so only stretching gives it any height.
    ReportMemo m = memo(QStringLiteral("Lang"), QStringLiteral("eins\nzwei\ndrei\nvier"), 5, 0);
    m.stretch = true;
    s.data.addMemo(m);
    s.footer = ReportBand(BandType::MasterFooter, QStringLiteral("MF"), 10);
    t.sections.push_back(s);
    ReportEngine e(t);
    const PreparedReport doc = e.prepare();
    const PlacedBand& md = doc.pages[0].bands.at(1);
    const PlacedBand& mf = doc.pages[0].bands.at(2);
    EXPECT_GT(md.height, 4 * 12.0); // four lines of a 10 pt font
    // The following footer starts right at the grown band's bottom edge.
    EXPECT_DOUBLE_EQ(mf.top, md.top + md.height);
    // The stretched memo fills the band below its offset of 5.
    EXPECT_GE(doc.items(QStringLiteral("Lang")).front()->rect.height(), md.height - 5 - 0.01);
}
