#pragma once
// A prepared report: the pages with every text view placed and every variable answered. The same
// document goes to the printer, the preview and a PDF file, and tests read it directly.

#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

#include "report/report_template.h"

namespace kw {

struct PreparedItem {
    QString memoName;
    QString bandName;
    QRectF rect;       // report units, from the paper's top left corner
    QString text;
    ReportFont font;   // family resolved
    ReportAlign align = ReportAlign::Left;
    bool alignMiddle = true;
    unsigned frame = FrameNone;
    double frameWidth = 1;
    bool wordWrap = false;
    QImage picture; // a picture element; its text is not drawn
};

struct PlacedBand {
    QString name;
    BandType type = BandType::MasterData;
    double top = 0, height = 0;
};

struct PreparedPage {
    std::vector<PreparedItem> items;
    std::vector<PlacedBand> bands; // in the order they were placed
};

struct PreparedReport {
    QString title;
    bool landscape = false;
    double pageWidthMm = 210, pageHeightMm = 297; // portrait size, as in the template
    double pageWidth = 0, pageHeight = 0;         // report units, orientation applied
    std::vector<PreparedPage> pages;

    // The texts of a page, top to bottom and left to right, one line per row of items.
    QString pageText(int page) const;
    // Every item of that memo name over all pages, in page order.
    std::vector<const PreparedItem*> items(const QString& memoName) const;
};

} // namespace kw
