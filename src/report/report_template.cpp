/*
 * Looks up bands and memos by name and builds the counting data set. Both lookups walk the page
 * header, then the page footer, then each section depth-first: header, data and footer, then its
 * details. They return the first match or null.
 */
#include "report/report_template.h"

namespace kw {

ReportMemo* ReportBand::memo(const QString& memoName)
{
    for (ReportMemo& m : memos)
        if (m.name == memoName)
            return &m;
    return nullptr;
}

const ReportMemo* ReportBand::memo(const QString& memoName) const
{
    for (const ReportMemo& m : memos)
        if (m.name == memoName)
            return &m;
    return nullptr;
}

ReportDataSet ReportDataSet::range(int count, std::function<void(int row)> current)
{
    // The row counter sits in a shared_ptr, so all three closures and every copy of the data set
    // see the same row.
    auto row = std::make_shared<int>(0);
    ReportDataSet ds;
    // first() resets to row 0, so the set can run again for each master row. With count 3, current
    // receives 0, 1 and 2, and then 3 from the last next(), after which atEnd is true. With count
    // 0, current still receives row 0.
    ds.first = [row, current] {
        *row = 0;
        if (current)
            current(*row);
    };
    ds.next = [row, current] {
        ++*row;
        if (current)
            current(*row);
    };
    ds.atEnd = [row, count] { return *row >= count; };
    return ds;
}

double ReportTemplate::pageWidth() const
{
    // Landscape swaps the portrait millimetre sizes: A4 landscape is 297 mm wide, about 1122.5
    // units.
    return mmToReportUnits(landscape ? pageHeightMm : pageWidthMm);
}

double ReportTemplate::pageHeight() const
{
    return mmToReportUnits(landscape ? pageWidthMm : pageHeightMm);
}

namespace {
ReportBand* findInSection(ReportSection& s, const QString& name)
{
    for (ReportBand* b : {&s.header, &s.data, &s.footer})
        if (b->name == name)
            return b;
    for (ReportSection& d : s.details)
        if (ReportBand* b = findInSection(d, name))
            return b;
    return nullptr;
}

ReportMemo* memoInSection(ReportSection& s, const QString& name)
{
    for (ReportBand* b : {&s.header, &s.data, &s.footer})
        if (ReportMemo* m = b->memo(name))
            return m;
    for (ReportSection& d : s.details)
        if (ReportMemo* m = memoInSection(d, name))
            return m;
    return nullptr;
}
} // namespace

ReportBand* ReportTemplate::band(const QString& bandName)
{
    if (pageHeader.name == bandName)
        return &pageHeader;
    if (pageFooter.name == bandName)
        return &pageFooter;
    for (ReportSection& s : sections)
        if (ReportBand* b = findInSection(s, bandName))
            return b;
    return nullptr;
}

ReportMemo* ReportTemplate::memo(const QString& memoName)
{
    if (ReportMemo* m = pageHeader.memo(memoName))
        return m;
    if (ReportMemo* m = pageFooter.memo(memoName))
        return m;
    for (ReportSection& s : sections)
        if (ReportMemo* m = memoInSection(s, memoName))
            return m;
    return nullptr;
}

} // namespace kw
