/*
 * Lays the bands of a report template out on pages. prepare resets the state, opens the first
 * page, runs each section and closes the last page. A section places its header, then its data
 * band and detail sections once per data set row, then its footer. placeBand resolves a band
 * (beforePrint hook, bracket variables, stretched height) and opens a new page when the band does
 * not fit. newPage closes the old page with its footer at the fixed bottom position, then places
 * the page header and every repeating header still active. Page counts are written as marks and
 * replaced at the end, here or across several documents by NumberPagesAcross.
 */
#include "report/report_engine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTime>
#include <algorithm>

#include "core/base/log.h"
#include "core/base/program_settings.h"

namespace kw {

namespace {
// Stands in for the page count until the last page is known.
const QChar kTotalPagesMark(0xE000);
const QChar kPageMark(0xE001);

// Text is measured at 96 dots per inch so that one pixel is one report unit.
const QImage& measureDevice()
{
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        // Converts units per inch to dots per metre, rounded: 96 / 0.0254 + 0.5 gives 3780.
        const int dpm = int(kReportUnitsPerInch / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}
} // namespace

// The family falls back from the memo, to the printer font of the settings, to Arial. A point size
// of zero or less becomes 10.
QFont ReportEngine::qFont(const ReportFont& f)
{
    QString family = f.family;
    if (family.isEmpty())
        family = programSettings().PrinterFont;
    if (family.isEmpty())
        family = QStringLiteral("Arial");
    QFont font(family);
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // A hair of letter spacing keeps the shaper from joining "fl" and "fi" into ligature glyphs, so the
    // text of a PDF can be searched and copied as written ("Pflanzenschutz", not "P\uFB02anzenschutz").
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

double ReportEngine::textHeight(const ReportMemo& memo, const QString& text)
{
    const QFontMetricsF fm(qFont(memo.font), const_cast<QImage*>(&measureDevice()));
    // Without word wrap, each line counts: 3 lines at a line spacing of 12 give 3 × 12 + 4 = 40.
    // With word wrap, the text is laid out in the memo width minus 4, and the result is at least
    // one line plus 4.
    const int lines = int(std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1));
    if (!memo.wordWrap)
        return lines * fm.lineSpacing() + 4;
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, memo.width - 4), 1e6),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return std::max(r.height(), fm.lineSpacing()) + 4;
}

// Replaces [NAME] by its value: built-in names first, then the variable callback, and an unknown
// name with no callback becomes empty. Unclosed brackets stay as text. "[[x]" keeps the first
// bracket and substitutes x. Without deferral, [PAGE#] is the current page count, which is the
// number of the page being filled.
QString ReportEngine::substitute(const QString& text) const
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        const qsizetype nested = text.indexOf(QLatin1Char('['), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        if (nested >= 0 && nested < close) {
            // "[[" or a stray bracket: keep the bracket as text.
            out += QStringView(text).mid(i, nested - i);
            i = nested;
            continue;
        }
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        if (name == QLatin1String("PAGE#"))
            out += m_deferPages ? QString(kPageMark) : QString::number(m_doc.pages.size());
        else if (name == QLatin1String("TOTALPAGES"))
            out += kTotalPagesMark;
        else if (name == QLatin1String("DATE"))
            out += today().toString(QStringLiteral("dd.MM.yyyy"));
        else if (name == QLatin1String("TIME"))
            out += QTime::currentTime().toString(QStringLiteral("hh:mm"));
        else if (m_vars)
            out += m_vars(name);
        i = close + 1;
    }
    return out;
}

ReportEngine::Resolved ReportEngine::resolve(const ReportBand& tmplBand) const
{
    Resolved r;
    // beforePrint changes only this copy, so the template band is the same for every row.
    r.band = tmplBand;
    if (r.band.beforePrint)
        r.band.beforePrint(r.band);
    r.height = r.band.height;
    r.texts.reserve(r.band.memos.size());
    for (const ReportMemo& m : r.band.memos) {
        r.texts.push_back(m.visible ? substitute(m.text()) : QString());
        // The height grows to the lowest stretched memo's bottom, but never below the band's own
        // height.
        if (m.visible && m.stretch)
            r.height = std::max(r.height, m.y + std::max(m.height, textHeight(m, r.texts.back())));
    }
    return r;
}

double ReportEngine::contentBottom() const
{
    // The body ends at the bottom margin, less the footer when the footer is shown.
    double bottom = m_doc.pageHeight - m_tmpl.bottomMargin;
    if (m_tmpl.pageFooter.visible)
        bottom -= m_tmpl.pageFooter.height;
    return bottom;
}

void ReportEngine::placeResolved(const Resolved& r)
{
    // An unused band (no height, no views) leaves no trace.
    const bool anyMemo = std::any_of(r.band.memos.begin(), r.band.memos.end(), [](const ReportMemo& m) { return m.visible; });
    if (r.height <= 0 && !anyMemo)
        return;
    PreparedPage& page = m_doc.pages.back();
    // Bands are recorded at their top m_y, and memo positions are relative to that top.
    page.bands.push_back(PlacedBand{r.band.name, r.band.type, m_y, r.height});
    for (std::size_t i = 0; i < r.band.memos.size(); ++i) {
        const ReportMemo& m = r.band.memos[i];
        if (!m.visible)
            continue;
        PreparedItem it;
        it.memoName = m.name;
        it.bandName = r.band.name;
        double h = m.height;
        if (m.stretch)
            h = std::max(h, textHeight(m, r.texts[i]));
        it.rect = QRectF(m.x, m_y + m.y, m.width, h);
        it.text = r.texts[i];
        it.font = m.font;
        if (it.font.family.isEmpty())
            it.font.family = qFont(m.font).family();
        it.align = m.align;
        it.alignMiddle = m.alignMiddle;
        it.frame = m.frame;
        it.frameWidth = m.frameWidth;
        // Stretched memos are always drawn wrapped, because their height was measured that way.
        it.wordWrap = m.wordWrap || m.stretch;
        it.picture = m.picture;
        page.items.push_back(std::move(it));
    }
    m_y += r.height;
}

void ReportEngine::placeRaw(const ReportBand& band)
{
    if (!band.visible)
        return;
    const Resolved r = resolve(band);
    if (r.band.visible)
        placeResolved(r);
}

void ReportEngine::finishPage()
{
    if (!m_pageOpen)
        return;
    if (m_tmpl.pageFooter.visible) {
        // The footer goes to a fixed position at the bottom, however far the body got.
        m_y = m_doc.pageHeight - m_tmpl.bottomMargin - m_tmpl.pageFooter.height;
        placeRaw(m_tmpl.pageFooter);
    }
    m_pageOpen = false;
}

void ReportEngine::newPage()
{
    finishPage();
    // When the page limit is reached, the error is logged once, m_stopped halts all further
    // placing, and the pages so far are kept.
    if (int(m_doc.pages.size()) >= kMaxPages) {
        if (!m_stopped)
            LogError(QStringLiteral("Report ") + m_tmpl.name + QStringLiteral(": mehr als %1 Seiten, Abbruch").arg(kMaxPages));
        m_stopped = true;
        return;
    }
    m_doc.pages.emplace_back();
    m_pageOpen = true;
    m_y = m_tmpl.topMargin;
    // The page header is skipped on page one unless onFirstPage is set.
    if (m_doc.pages.size() > 1 || m_tmpl.pageHeader.onFirstPage)
        placeRaw(m_tmpl.pageHeader);
    for (const ReportBand* h : m_repeatHeaders)
        placeRaw(*h);
    // The body starts below the headers, so a band right after them counts as at the top.
    m_bodyTop = m_y;
}

void ReportEngine::placeBand(const ReportBand& band)
{
    if (!band.visible || m_stopped)
        return;
    Resolved r = resolve(band);
    if (!r.band.visible)
        return;
    const bool atTop = m_y <= m_bodyTop + 0.01;
    // A band that is not at the top breaks the page when it asks to or when it would run past
    // contentBottom. At the top it is placed anyway, even if too tall, so a page break cannot
    // repeat forever.
    if ((r.band.startNewPage && !atTop) || (m_y + r.height > contentBottom() + 0.01 && !atTop)) {
        newPage();
        if (m_stopped)
            return;
        // beforePrint runs again, but the cursor has not moved, so it fills the same row with the
        // new page number.
        r = resolve(band); // page numbers changed
    }
    placeResolved(r);
}

void ReportEngine::runSection(const ReportSection& s)
{
    if (m_stopped)
        return;
    placeBand(s.header);
    // The header is pushed only after it has been placed, so it is not printed twice on its first
    // page. It is popped before the footer, so a footer that breaks the page shows no headers of
    // this section.
    const bool repeats = s.header.visible && s.header.reprintOnNewPage;
    if (repeats)
        m_repeatHeaders.push_back(&s.header);

    const auto rowBody = [&] {
        placeBand(s.data);
        for (const ReportSection& d : s.details)
            runSection(d);
    };
    if (!s.dataSet) {
        rowBody();
    } else {
        const ReportDataSet& ds = *s.dataSet;
        if (ds.first)
            ds.first();
        long long rows = 0;
        // A data set without atEnd yields no rows, and one without next yields at most one.
        // kMaxRows stops a data set that never ends.
        while (!m_stopped && ds.atEnd && !ds.atEnd()) {
            if (++rows > kMaxRows) {
                LogError(QStringLiteral("Report ") + m_tmpl.name + QStringLiteral(": Datenquelle endet nicht, Abbruch"));
                m_stopped = true;
                break;
            }
            rowBody();
            if (!ds.next)
                break;
            ds.next();
        }
    }
    if (repeats)
        m_repeatHeaders.pop_back();
    placeBand(s.footer);
}

PreparedReport ReportEngine::prepare()
{
    m_doc = PreparedReport();
    m_doc.title = m_tmpl.name;
    m_doc.landscape = m_tmpl.landscape;
    m_doc.pageWidthMm = m_tmpl.pageWidthMm;
    m_doc.pageHeightMm = m_tmpl.pageHeightMm;
    m_doc.pageWidth = m_tmpl.pageWidth();
    m_doc.pageHeight = m_tmpl.pageHeight();
    m_repeatHeaders.clear();
    m_stopped = false;
    m_pageOpen = false;
    // The first page must be open before any section places bands.
    newPage();
    for (const ReportSection& s : m_tmpl.sections)
        runSection(s);
    finishPage();

    // With deferred pages the marks stay in the text for NumberPagesAcross; otherwise every total
    // mark gets this document's page count.
    if (!m_deferPages) {
        const QString total = QString::number(m_doc.pages.size());
        for (PreparedPage& p : m_doc.pages)
            for (PreparedItem& it : p.items)
                it.text.replace(kTotalPagesMark, total);
    }
    return std::move(m_doc);
}

// Numbers pages straight through all documents: documents of 2 and 3 pages get pages 1 to 5, each
// "of 5". Only marks left by deferred preparation are replaced.
void NumberPagesAcross(std::vector<PreparedReport>& docs)
{
    std::size_t total = 0;
    for (const PreparedReport& d : docs)
        total += d.pages.size();
    const QString totalText = QString::number(total);
    std::size_t page = 0;
    for (PreparedReport& d : docs)
        for (PreparedPage& p : d.pages) {
            const QString number = QString::number(++page);
            for (PreparedItem& it : p.items)
                it.text.replace(kPageMark, number).replace(kTotalPagesMark, totalText);
        }
}

} // namespace kw
