// The picture element of the report engine: carried into the prepared page and drawn in its rectangle
// instead of the memo's text.

#include "report/report_engine.h"
#include "report/report_output.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace kw;

TEST(ReportPicture, DrawnScaledIntoItsMemo)
{
    QImage pic(40, 20, QImage::Format_ARGB32);
    pic.fill(QColor(0, 128, 0));
    ReportTemplate t;
    ReportSection s;
    s.data = ReportBand(BandType::MasterData, QStringLiteral("Bild"), 160);
    ReportMemo& m = s.data.addMemo(ReportMemo::at(QStringLiteral("Chart1"), 100, 0, 200, 150, 10));
    m.picture = pic;
    m.setText(QStringLiteral("Bodenbearbeitung;Düngung\n 1.0;  2.0"));
    t.sections.push_back(s);
    ReportEngine e(t);
    const PreparedReport doc = e.prepare();
    const auto items = doc.items(QStringLiteral("Chart1"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->picture.size(), QSize(40, 20));
    EXPECT_TRUE(items[0]->text.contains(QStringLiteral("Düngung"))); // the data stays readable in the document

    QImage page(int(doc.pageWidth), int(doc.pageHeight), QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        renderReportPage(p, doc, 0, kReportUnitsPerInch);
    }
    const QRectF r = items[0]->rect;
    EXPECT_EQ(page.pixelColor(r.center().toPoint()), QColor(0, 128, 0));
    // Proportions kept: the 2:1 picture fills the width of the 4:3 box and leaves a white strip above it.
    EXPECT_EQ(page.pixelColor(QPoint(int(r.center().x()), int(r.top()) + 2)), QColor(Qt::white));
}
