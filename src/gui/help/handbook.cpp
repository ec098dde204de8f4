/*
 * Reads the handbook's tab-separated index of pages, anchors and keywords, resolves anchor names
 * to "file#anchor" targets, and searches the text section by section. The sections are loaded
 * lazily on the first search and cached in mutable members. Both the query and the section text
 * pass through fold(), so matching ignores case and umlaut spelling.
 */
#include "gui/help/handbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <algorithm>

namespace kw {

namespace {
// Returns an empty string when the file cannot be opened, so a missing index simply gives an empty
// handbook.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Lines with too few fields or an unknown first field are skipped. Example:
// "anker\tdueng\tkap3.html\t2\tDüngung" adds an anchor and maps "dueng" to "kap3.html#dueng".
Handbook::Handbook(const QString& root) : m_root(root)
{
    const QString table = readText(m_root + QStringLiteral("/handbuch.index"));
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("seite") && f.size() >= 3)
            m_pages.append({f.at(1), f.at(2)});
        else if (f.value(0) == QLatin1String("anker") && f.size() >= 5) {
            m_anchors.append({f.at(1), f.at(2), f.at(3).toInt(), f.at(4)});
            // When an anchor name appears more than once, the first line with it decides the
            // target.
            if (!m_targets.contains(f.at(1)))
                m_targets.insert(f.at(1), f.at(2) + QLatin1Char('#') + f.at(1));
        } else if (f.value(0) == QLatin1String("stichwort") && f.size() >= 3)
            m_keywords.append({f.at(1), f.at(2)});
    }
}

QString Handbook::targetOf(const QString& anchor) const { return m_targets.value(anchor); }

// Returns the title of the first page with that file, or an empty string when the file is unknown.
QString Handbook::pageTitle(const QString& file) const
{
    for (const Page& p : m_pages)
        if (p.file == file)
            return p.title;
    return {};
}

// Example: "Ärger" case-folds to "ärger" and then becomes "aerger", so it matches a query typed as
// "aerger".
QString Handbook::fold(const QString& text)
{
    QString s = text.toCaseFolded();
    s.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    s.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    s.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return s;
}

// Splits each page at its anchor markers; each section runs from one marker to the next, or to the
// end of the page.
void Handbook::loadSections() const
{
    if (m_sectionsLoaded)
        return;
    // The flag is set before any work is done, so sections are read at most once per Handbook.
    m_sectionsLoaded = true;
    // Each page is cut at its headings' anchors, so a hit leads to its section, not only to its page.
    static const QRegularExpression marker(QStringLiteral(R"re(<a name="([^"]+)" id="[^"]*"></a>)re"));
    for (const Page& p : m_pages) {
        const QString html = readText(m_root + QLatin1Char('/') + p.file);
        QString anchor;
        qsizetype start = 0;
        // Text before a page's first marker has no anchor and is dropped.
        auto flush = [&](qsizetype end) {
            const QString part = html.mid(start, end - start);
            if (anchor.isEmpty())
                return;
            QString title;
            for (const Anchor& a : m_anchors)
                if (a.name == anchor && a.file == p.file)
                    title = a.title;
            // An anchor title that differs from the page title (including an empty one) gets " – "
            // and the page title appended.
            if (title != p.title)
                title += QStringLiteral(" – ") + p.title;
            m_sections.append({p.file + QLatin1Char('#') + anchor, title,
                               fold(QTextDocumentFragment::fromHtml(part).toPlainText())});
        };
        // Each match closes the previous section, and the new section starts at the match itself,
        // so the marker belongs to its own section.
        for (auto it = marker.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            flush(m.capturedStart());
            anchor = m.captured(1);
            start = m.capturedStart();
        }
        flush(html.size());
    }
}

// A section is a hit only if every query word occurs in it; its count is the total number of
// occurrences. Example: "Kalk Boden" against a section with three "kalk" and one "boden" gives 4.
QList<Handbook::Hit> Handbook::search(const QString& query) const
{
    const QStringList words = fold(query).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    loadSections();
    QList<Hit> hits;
    for (const Section& s : std::as_const(m_sections)) {
        int count = 0;
        bool all = true;
        for (const QString& w : words) {
            // Words are counted as substrings, so "kalk" is also counted inside "kalkung".
            const int n = int(s.text.count(w));
            if (n == 0) {
                all = false;
                break;
            }
            count += n;
        }
        if (all)
            hits.append({s.target, s.title, count});
    }
    // The stable sort keeps index order among hits with equal counts.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.count > b.count; });
    return hits;
}

} // namespace kw
