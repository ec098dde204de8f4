/*
 * Turns a prepared page back into plain text and finds items by memo name; both only read the
 * placed pages.
 */
#include "report/prepared_report.h"

#include <algorithm>
#include <cmath>

namespace kw {

QString PreparedReport::pageText(int page) const
{
    if (page < 0 || page >= int(pages.size()))
        return QString();
    std::vector<const PreparedItem*> sorted;
    for (const PreparedItem& it : pages[std::size_t(page)].items)
        if (!it.text.isEmpty())
            sorted.push_back(&it);
    // Tops within 0.5 units count as one row, ordered by left edge; stable_sort keeps item order
    // for equal positions.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PreparedItem* a, const PreparedItem* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QString out;
    double rowTop = -1e9;
    bool firstInRow = true;
    for (const PreparedItem* it : sorted) {
        // A row starts when a top differs by more than 0.5 from the row's first top, e.g. tops
        // 10.0 and 10.3 share a row, joined by a tab.
        if (std::abs(it->rect.top() - rowTop) > 0.5) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            rowTop = it->rect.top();
            firstInRow = true;
        }
        if (!firstInRow)
            out += QLatin1Char('\t');
        out += it->text;
        firstInRow = false;
    }
    return out;
}

std::vector<const PreparedItem*> PreparedReport::items(const QString& memoName) const
{
    std::vector<const PreparedItem*> out;
    for (const PreparedPage& p : pages)
        for (const PreparedItem& it : p.items)
            if (it.memoName == memoName)
                out.push_back(&it);
    return out;
}

} // namespace kw
