#pragma once
// Report templates. A template is written in code (there is no template file format): a page with
// margins, a page header and footer, and one or more sections of bands driven by user data sets.
// Positions and sizes are report units of 1/96 inch, measured from the paper's top left corner for the
// page and from the band's top for the text views ("memos") of a band.
//
// Text views may hold variables in square brackets ("[CELL1]", "[PAGE#]"); they are answered when a band
// is placed on a page, by the built-in names first and then by the report's variable callback.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

constexpr double kReportUnitsPerInch = 96.0;
inline double mmToReportUnits(double mm) { return mm * kReportUnitsPerInch / 25.4; }

struct ReportFont {
    QString family;        // empty: the printer font of the settings ("PRINTERFONT")
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ReportAlign { Left, Center, Right };

// Which edges of a text view carry a line.
enum ReportFrame : unsigned {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15,
};

struct ReportMemo {
    QString name;            // e.g. "Memo4", "BetriebHeader"
    double x = 0, y = 0;     // relative to the band's left page edge and top
    double width = 0, height = 0;
    QStringList lines;       // the memo's text, one entry per line
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    bool alignMiddle = true; // vertical centring of a single line; false puts the text at the top
    unsigned frame = FrameNone;
    double frameWidth = 1;   // in report units
    bool wordWrap = false;
    bool stretch = false;    // grows downwards to hold all its text; the band grows with it
    bool visible = true;
    // A picture element (a chart): drawn scaled into the memo's rectangle, keeping its proportions; the
    // memo's text is then not printed (it may carry the picture's data for readers of the document).
    QImage picture;

    QString text() const { return lines.join(QLatin1Char('\n')); }
    void setText(const QString& t) { lines = t.split(QLatin1Char('\n')); }

    // A memo at its place in the band with a font of pt points.
    static ReportMemo at(const QString& name, double x, double y, double w, double h, double pt, bool bold = false)
    {
        ReportMemo m;
        m.name = name;
        m.x = x;
        m.y = y;
        m.width = w;
        m.height = h;
        m.font.pointSize = pt;
        m.font.bold = bold;
        return m;
    }
};

enum class BandType {
    PageHeader,
    PageFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
};

class ReportBand;
// Called just before a band is placed; it may change the copy of the band that is about to be printed
// (hide a memo, change a text) without touching the template.
using BandBeforePrint = std::function<void(ReportBand& band)>;

class ReportBand {
public:
    ReportBand() = default;
    ReportBand(BandType type, QString name, double height) : type(type), name(std::move(name)), height(height) {}

    BandType type = BandType::MasterData;
    QString name;
    double height = 0;
    bool visible = true;
    bool reprintOnNewPage = false; // headers: repeated at the top of every following page
    bool startNewPage = false;     // begins a new page unless it is already at the page's top
    bool onFirstPage = true;       // page header: printed on the first page too
    std::vector<ReportMemo> memos;
    BandBeforePrint beforePrint;

    ReportMemo& addMemo(const ReportMemo& m)
    {
        memos.push_back(m);
        return memos.back();
    }
    ReportMemo* memo(const QString& memoName);
    const ReportMemo* memo(const QString& memoName) const;
};

// A user data set: the report calls first() once, then next() after each row, until atEnd() answers true.
struct ReportDataSet {
    std::function<void()> first;
    std::function<void()> next;
    std::function<bool()> atEnd;

    // A data set of n rows whose current row is told to the callback (0 to n - 1).
    static ReportDataSet range(int count, std::function<void(int row)> current = {});
};

// A data band with its header and footer; the details run once for every row of the data band.
struct ReportSection {
    ReportBand header{BandType::MasterHeader, QString(), 0};
    ReportBand data{BandType::MasterData, QString(), 0};
    ReportBand footer{BandType::MasterFooter, QString(), 0};
    // Without a data set the data band prints once.
    std::shared_ptr<ReportDataSet> dataSet;
    std::vector<ReportSection> details;
};

class ReportTemplate {
public:
    QString name;
    bool landscape = false;
    double pageWidthMm = 210, pageHeightMm = 297; // portrait size; swapped for landscape
    double leftMargin = mmToReportUnits(10);
    double topMargin = mmToReportUnits(10);
    double rightMargin = mmToReportUnits(10);
    double bottomMargin = mmToReportUnits(10);

    ReportBand pageHeader{BandType::PageHeader, QString(), 0};
    ReportBand pageFooter{BandType::PageFooter, QString(), 0};
    std::vector<ReportSection> sections;

    // Page size in report units, orientation applied.
    double pageWidth() const;
    double pageHeight() const;

    // Every band of the template, in the order of the template, for finding by name.
    ReportBand* band(const QString& bandName);
    // The first memo of that name in any band.
    ReportMemo* memo(const QString& memoName);
};

} // namespace kw
