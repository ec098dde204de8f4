// Turns the handbook's Markdown chapters into HTML pages (through cmark), checks every internal link, anchor
// and picture, and writes the table the help window reads plus a Qt resource file of the whole handbook.
//
//   handbook_html CMARK SOURCE_DIR PICTURE_DIR OUT_DIR
//
// Chapters: index.md and every chapter it links, in the order of its links. A heading "## Titel {#anker}" gets
// that anchor; other headings get one made from their text. "<!-- Stichworte: a, b -->" adds index entries
// for the anchor above it. Exit code 1 with one line per fault when anything does not resolve.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace {

// One heading's anchor. All pages' anchors are collected in document order. They are written as
// "anker" rows of the help table and are used to check the fragments of links.
struct Anchor {
    QString name;
    QString file;
    QString title;
    int level = 0;
};

// One chapter on its way from Markdown to HTML. links holds every href after .md targets were
// rewritten to .html, and pictures holds every img src; both are checked once all pages are built.
struct Page {
    QString source;   // index.md
    QString file;     // index.html
    QString title;
    QString html;
    QStringList links;    // hrefs to check
    QStringList pictures; // srcs to check
};

// Problems are collected here instead of stopping at the first one. They are all printed together,
// and no output file is written while any remain.
QStringList faults;

void fault(const QString& text) { faults << text; }

QString plainText(QString html)
{
    // Strips tags and decodes just these four entities, then collapses whitespace. For example,
    // "<code>a &amp; b</code>  x" becomes "a & b x".
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return html.simplified();
}

QString slug(const QString& text)
{
    // Lowercases the text, spells out umlauts and ß, and turns every run of other characters into
    // one hyphen. "Düngung & Kalk!" becomes "duengung-kalk"; text without letters or digits gives
    // an empty slug.
    QString s = text.toLower();
    s.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    s.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    s.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    while (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('-')))
        s.chop(1);
    return s;
}

// Keeps everything before the last dot: "duengung.md" becomes "duengung.html".
QString htmlFileOf(const QString& md) { return QFileInfo(md).completeBaseName() + QStringLiteral(".html"); }

QString escapeTsv(QString s)
{
    // Tabs and newlines would split a row of the tab-separated help table, so they become spaces.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// This sheet is embedded in the style element of every page, so the pages need no stylesheet file.
const char* const kStyle =
    "body { font-family: 'DejaVu Sans', sans-serif; line-height: 1.4; max-width: 52em; margin: 1em; }\n"
    "h1 { color: #35562a; } h2 { color: #35562a; margin-top: 1.4em; } h3 { color: #4a6b3a; }\n"
    "table { border-collapse: collapse; } th, td { border: 1px solid #b8c4b0; padding: 3px 6px; vertical-align: top; }\n"
    "th { background: #e6eee0; } code { background: #f2f2ee; }\n"
    "p.nav { font-size: small; color: #555; border-bottom: 1px solid #ccc; padding-bottom: 4px; }\n"
    "img { max-width: 100%; border: 1px solid #999; }\n";

// cmark knows no tables: pipe tables ("| a | b |" rows under a "|---|---|" line) become HTML tables whose
// cells hold placeholders; the cells themselves are Markdown, converted in one more cmark run.
bool isTableRow(const QString& line) { return line.trimmed().startsWith(QLatin1Char('|')); }

bool isSeparatorRow(const QString& line)
{
    // Each column needs at least three hyphens, optionally framed by alignment colons, with outer
    // pipes optional. "|---|:---:|" matches but "|--|" does not. The alignment itself is not used.
    static const QRegularExpression sep(QStringLiteral(R"re(^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$)re"));
    return sep.match(line).hasMatch();
}

QStringList splitRow(QString line)
{
    line = line.trimmed();
    // An escaped "\|" is parked as \x01 so it does not split the cell, and it is restored after
    // the split. For example, "| a \| b | c |" gives ["a | b", "c"].
    line.replace(QStringLiteral("\\|"), QStringLiteral("\x01"));
    if (line.startsWith(QLatin1Char('|')))
        line.remove(0, 1);
    if (line.endsWith(QLatin1Char('|')))
        line.chop(1);
    QStringList cells;
    // A cell is inline text: what would open a list or a heading at its start is escaped.
    static const QRegularExpression marker(QStringLiteral(R"re(^([-+*#>])(\s|$))re"));
    static const QRegularExpression number(QStringLiteral(R"re(^(\d+)([.)])(\s|$))re"));
    for (QString c : line.split(QLatin1Char('|'))) {
        c = c.replace(QLatin1Char('\x01'), QLatin1Char('|')).trimmed();
        if (marker.match(c).hasMatch())
            c.prepend(QLatin1Char('\\'));
        c.replace(number, QStringLiteral("\\1\\\\\\2\\3"));
        cells << c;
    }
    return cells;
}

// The placeholder for cell k is a plain word that cmark leaves untouched inside the raw HTML
// block.
QString cellToken(qsizetype k) { return QStringLiteral("KWZELLE%1X").arg(k); }

// Replaces the pipe tables of a chapter by HTML blocks; their cells go to cells, in token order.
QString tablesToHtml(const QString& markdown, QStringList& cells)
{
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A table only starts where a pipe row is directly followed by a separator row; every
        // other line is copied unchanged.
        if (!(isTableRow(lines.at(i)) && i + 1 < lines.size() && isSeparatorRow(lines.at(i + 1)))) {
            out << lines.at(i);
            continue;
        }
        // A cell's token number is its index in cells, so the tokens and the cell texts stay
        // aligned across all tables of the chapter.
        auto row = [&](const QString& line, const char* tag) {
            QString html = QStringLiteral("<tr>");
            for (const QString& c : splitRow(line)) {
                html += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), cellToken(cells.size()));
                cells << c;
            }
            return html + QStringLiteral("</tr>");
        };
        // One HTML block: no blank line inside, one after.
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QString();
        out << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">") << row(lines.at(i), "th");
        // This skips the header and the separator. The body runs until the first line that does
        // not start with a pipe.
        i += 2;
        for (; i < lines.size() && isTableRow(lines.at(i)); ++i)
            out << row(lines.at(i), "td");
        // The blank line after the table ends cmark's HTML block, so the Markdown that follows is
        // parsed again.
        out << QStringLiteral("</table>") << QString();
        // This undoes the loop's ++i, which would otherwise skip the line that ended the table.
        // With header 0, separator 1, row 2 and text 3, i reaches 3, drops back to 2, and then 3
        // is read normally.
        --i;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "Aufruf: handbook_html CMARK QUELLORDNER BILDERORDNER ZIELORDNER\n");
        return 2;
    }
    const QString cmark = args.at(1);
    const QDir src(args.at(2));
    const QDir pictures(args.at(3));
    QDir out(args.at(4));
    // Both the target folder and its bilder subfolder must exist before any page or picture is
    // written.
    if (!QDir().mkpath(out.absolutePath()) || !QDir().mkpath(out.filePath(QStringLiteral("bilder")))) {
        std::fprintf(stderr, "Zielordner %s nicht anlegbar\n", qPrintable(out.absolutePath()));
        return 1;
    }

    // Returns false when the file cannot be opened and otherwise decodes it as UTF-8.
    auto readFile = [](const QString& path, QString* text) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        *text = QString::fromUtf8(f.readAll());
        return true;
    };

    // Chapter order: the entry page, then the chapters in the order the entry page links them.
    QString indexText;
    // Without index.md there is no chapter order, so the run stops here instead of recording a
    // fault.
    if (!readFile(src.filePath(QStringLiteral("index.md")), &indexText)) {
        std::fprintf(stderr, "%s fehlt\n", qPrintable(src.filePath(QStringLiteral("index.md"))));
        return 1;
    }
    QStringList order{QStringLiteral("index.md")};
    // Matches "](name.md)" and "](name.md#anchor)". "[Kalk](duengung.md#kalk)" yields
    // "duengung.md". A chapter linked twice keeps the place of its first link.
    static const QRegularExpression mdLink(QStringLiteral(R"re(\]\(([A-Za-z0-9_-]+\.md)(#[^)]*)?\))re"));
    for (auto it = mdLink.globalMatch(indexText); it.hasNext();) {
        const QString f = it.next().captured(1);
        if (!order.contains(f))
            order << f;
    }
    // Only the links in index.md count, so a chapter reached only from another chapter is still
    // reported.
    for (const QString& f : src.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        if (!order.contains(f))
            fault(f + QStringLiteral(": Kapitel steht nicht im Inhaltsverzeichnis (index.md)"));

    // The backreference closes the heading at the same level, and the non-greedy, dot-all match
    // ends each heading at its own closing tag even across lines.
    static const QRegularExpression heading(QStringLiteral(R"re(<h([1-6])>(.*?)</h\1>)re"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Matches "{#name}" at the end of the heading text, as cmark passes it through. "Kalk {#kalk}"
    // gives the anchor "kalk" and the title "Kalk".
    static const QRegularExpression explicitAnchor(QStringLiteral(R"re(\s*\{#([a-z0-9][a-z0-9-]*)\}\s*$)re"));
    static const QRegularExpression keywords(QStringLiteral(R"re(<!--\s*Stichworte:\s*(.*?)\s*-->)re"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression href(QStringLiteral(R"re(href="([^"]*)")re"));
    static const QRegularExpression imgSrc(QStringLiteral(R"re(<img src="([^"]*)")re"));

    QList<Page> pages;
    QList<Anchor> anchors;
    // Holds the first page that defined each anchor name, for finding names that clash across
    // pages.
    QHash<QString, QString> anchorFile; // anchor -> file
    // Holds the keywords in order of appearance; duplicates are kept.
    QList<QPair<QString, QString>> keywordList; // keyword -> file#anchor

    for (const QString& md : order) {
        Page page;
        page.source = md;
        page.file = htmlFileOf(md);
        QString text;
        if (!readFile(src.filePath(md), &text)) {
            // A chapter that is missing is skipped, so the links to it are reported again later as
            // a missing page.
            fault(md + QStringLiteral(": Datei fehlt (im Inhaltsverzeichnis verlinkt)"));
            continue;
        }
        // --unsafe lets raw HTML, such as the table blocks and the keyword comments, through
        // unchanged. A cmark failure ends the whole run with exit 1 instead of becoming a fault.
        auto runCmark = [&](const QString& input, QString* output) {
            QProcess proc;
            proc.start(cmark, {QStringLiteral("--unsafe")});
            if (!proc.waitForStarted()) {
                std::fprintf(stderr, "%s lässt sich nicht starten\n", qPrintable(cmark));
                return false;
            }
            proc.write(input.toUtf8());
            proc.closeWriteChannel();
            if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
                std::fprintf(stderr, "%s: cmark scheiterte: %s\n", qPrintable(md), proc.readAllStandardError().constData());
                return false;
            }
            *output = QString::fromUtf8(proc.readAllStandardOutput());
            return true;
        };
        QStringList cells;
        QString html;
        if (!runCmark(tablesToHtml(text, cells), &html))
            return 1;
        if (!cells.isEmpty()) {
            // All cells in one run, each its own paragraph between separators.
            const QString sep = QStringLiteral("KWZELLENENDE");
            QString cellHtml;
            // The separator between two cells becomes its own paragraph "<p>KWZELLENENDE</p>".
            // ["a", "*b*"] gives "<p>a</p>\n<p>KWZELLENENDE</p>\n<p><em>b</em></p>\n", which
            // splits back into two parts.
            if (!runCmark(cells.join(QStringLiteral("\n\n") + sep + QStringLiteral("\n\n")), &cellHtml))
                return 1;
            const QStringList parts = cellHtml.split(QStringLiteral("<p>") + sep + QStringLiteral("</p>\n"));
            // If a cell's Markdown changed the separator paragraphs, the parts no longer match the
            // tokens one to one, and the run stops.
            if (parts.size() != cells.size()) {
                std::fprintf(stderr, "%s: Tabellenzellen nicht zuzuordnen\n", qPrintable(md));
                return 1;
            }
            // Replaced from the last token down, so KWZELLE1X never meets the start of KWZELLE12X.
            for (qsizetype k = parts.size() - 1; k >= 0; --k) {
                QString c = parts.at(k).trimmed();
                if (c.startsWith(QStringLiteral("<p>")) && c.endsWith(QStringLiteral("</p>")))
                    c = c.mid(3, c.size() - 7);
                html.replace(cellToken(k), c);
            }
        }

        // Headings: anchors, in document order, with the keywords that follow each.
        QString result;
        // pos is the end of the last heading handled; the text between headings is copied
        // unchanged into result.
        qsizetype pos = 0;
        QString lastAnchor;
        QSet<QString> pageAnchors;
        // Keywords belong to the nearest heading above them. The list is split at commas and
        // trimmed, and empty entries are dropped. "<!-- Stichworte: Kalk, pH -->" under anchor
        // "kalk" on duengung.html gives ("Kalk", "duengung.html#kalk") and ("pH",
        // "duengung.html#kalk").
        auto takeKeywords = [&](const QString& part) {
            for (auto k = keywords.globalMatch(part); k.hasNext();) {
                const QString list = k.next().captured(1);
                if (lastAnchor.isEmpty()) {
                    fault(md + QStringLiteral(": Stichworte vor der ersten Überschrift"));
                    continue;
                }
                for (const QString& w : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (!w.trimmed().isEmpty())
                        keywordList.append({w.trimmed(), page.file + QLatin1Char('#') + lastAnchor});
            }
        };
        for (auto it = heading.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const QString before = html.mid(pos, m.capturedStart() - pos);
            // The text before a heading is scanned before lastAnchor moves, so its keywords still
            // go to the previous heading.
            takeKeywords(before);
            result += before;
            const int level = m.captured(1).toInt();
            QString inner = m.captured(2);
            QString name;
            if (const auto a = explicitAnchor.match(inner); a.hasMatch()) {
                name = a.captured(1);
                inner.truncate(a.capturedStart());
            } else {
                // Made-up anchors carry the page's name, so they never meet another page's anchors.
                const QString base = QFileInfo(md).completeBaseName() + QLatin1Char('-') + slug(plainText(inner));
                name = base;
                for (int n = 2; pageAnchors.contains(name); ++n)
                    name = base + QLatin1Char('-') + QString::number(n);
            }
            const QString title = plainText(inner);
            // The page title is the text of the first level-1 heading.
            if (level == 1 && page.title.isEmpty())
                page.title = title;
            // An explicit anchor repeated on this page, or one already taken by another page, is a
            // fault naming the page that has it first. The anchor is still recorded so that the
            // rest of the page is checked.
            if (pageAnchors.contains(name) || anchorFile.contains(name)) {
                if (anchorFile.value(name) != page.file || pageAnchors.contains(name))
                    fault(md + QStringLiteral(": Anker \"") + name + QStringLiteral("\" gibt es schon in ")
                          + anchorFile.value(name, page.file));
            }
            pageAnchors.insert(name);
            if (!anchorFile.contains(name))
                anchorFile.insert(name, page.file);
            anchors.append({name, page.file, title, level});
            lastAnchor = name;
            // An empty a element carrying both name and id is put in front of the heading text,
            // and the "{#...}" suffix no longer shows.
            result += QStringLiteral("<h%1><a name=\"%2\" id=\"%2\"></a>%3</h%1>").arg(level).arg(name, inner);
            pos = m.capturedEnd();
        }
        const QString rest = html.mid(pos);
        // Keywords after the last heading are taken as well.
        takeKeywords(rest);
        result += rest;
        if (page.title.isEmpty())
            fault(md + QStringLiteral(": keine Überschrift erster Ebene"));

        // Links between chapters point at the HTML pages.
        QString linked;
        pos = 0;
        // Every href is recorded for checking; only .md targets are rewritten. "duengung.md#kalk"
        // becomes "duengung.html#kalk", and the fragment is kept.
        for (auto it = href.globalMatch(result); it.hasNext();) {
            const auto m = it.next();
            QString target = m.captured(1);
            static const QRegularExpression mdTarget(QStringLiteral(R"re(^([A-Za-z0-9_-]+)\.md(#.*)?$)re"));
            if (const auto t = mdTarget.match(target); t.hasMatch())
                target = t.captured(1) + QStringLiteral(".html") + t.captured(2);
            page.links << target;
            linked += result.mid(pos, m.capturedStart() - pos) + QStringLiteral("href=\"") + target + QLatin1Char('"');
            pos = m.capturedEnd();
        }
        linked += result.mid(pos);
        // Only matches an img whose first attribute is src.
        for (auto it = imgSrc.globalMatch(linked); it.hasNext();)
            page.pictures << it.next().captured(1);
        page.html = linked;
        pages.append(page);
    }

    // Every link, anchor and picture resolves.
    QSet<QString> files;
    // Only the pages that were actually read count as link targets.
    for (const Page& p : pages)
        files.insert(p.file);
    QHash<QString, QSet<QString>> anchorsOfFile;
    for (const Anchor& a : anchors)
        anchorsOfFile[a.file].insert(a.name);
    QSet<QString> usedPictures;
    for (const Page& p : pages) {
        for (const QString& link : p.links) {
            // External web and mail links are not checked.
            if (link.startsWith(QStringLiteral("http://")) || link.startsWith(QStringLiteral("https://"))
                || link.startsWith(QStringLiteral("mailto:")))
                continue;
            const qsizetype hash = link.indexOf(QLatin1Char('#'));
            const QString file = hash < 0 ? link : link.left(hash);
            const QString frag = hash < 0 ? QString() : link.mid(hash + 1);
            // A link that is only "#kalk" points into its own page.
            const QString target = file.isEmpty() ? p.file : file;
            if (!files.contains(target)) {
                fault(p.source + QStringLiteral(": Verweis auf \"") + link + QStringLiteral("\": Seite fehlt"));
                continue;
            }
            // The fragment must be an anchor defined on the target page.
            if (!frag.isEmpty() && !anchorsOfFile.value(target).contains(frag))
                fault(p.source + QStringLiteral(": Verweis auf \"") + link + QStringLiteral("\": Anker fehlt"));
        }
        for (const QString& pic : p.pictures) {
            // Pictures must sit under bilder/ and must not contain "..", so that nothing outside
            // PICTURE_DIR is looked up.
            if (!pic.startsWith(QStringLiteral("bilder/")) || pic.contains(QStringLiteral(".."))) {
                fault(p.source + QStringLiteral(": Bild \"") + pic + QStringLiteral("\" liegt nicht in bilder/"));
                continue;
            }
            // "bilder/" has 7 characters, so "bilder/duengung.png" is looked up as "duengung.png"
            // in PICTURE_DIR.
            const QString name = pic.mid(7);
            if (!QFileInfo::exists(pictures.filePath(name)))
                fault(p.source + QStringLiteral(": Bild \"") + pic
                      + QStringLiteral("\" wurde nicht erzeugt (Fenster ohne Bildschirmfoto)"));
            else
                usedPictures.insert(name);
        }
    }

    // Every fault is printed, and no file is written or removed.
    if (!faults.isEmpty()) {
        for (const QString& f : std::as_const(faults))
            std::fprintf(stderr, "Handbuch: %s\n", qPrintable(f));
        return 1;
    }

    // Pages with navigation.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(out.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "%s nicht schreibbar\n", qPrintable(f.fileName()));
            std::exit(1);
        }
    };
    // Old pages are removed first, so a chapter dropped from the handbook does not linger in the
    // target folder.
    for (const QString& old : out.entryList({QStringLiteral("*.html")}, QDir::Files))
        out.remove(old);
    // The navigation links to the contents page and to the previous and next chapters in chapter
    // order. The first page has no back link and the last has no forward link, and titles are
    // escaped because they are plain text.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const Page& p = pages.at(i);
        QString nav = QStringLiteral("<p class=\"nav\"><a href=\"index.html\">Inhalt</a>");
        if (i > 0)
            nav += QStringLiteral(" · <a href=\"%1\">Zurück: %2</a>").arg(pages.at(i - 1).file, pages.at(i - 1).title.toHtmlEscaped());
        if (i + 1 < pages.size())
            nav += QStringLiteral(" · <a href=\"%1\">Weiter: %2</a>").arg(pages.at(i + 1).file, pages.at(i + 1).title.toHtmlEscaped());
        nav += QStringLiteral("</p>\n");
        const QString doc = QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">\n<title>")
                            + p.title.toHtmlEscaped() + QStringLiteral(" – Krumenwart-Handbuch</title>\n<style>\n")
                            + QString::fromLatin1(kStyle) + QStringLiteral("</style></head>\n<body>\n") + nav + p.html
                            + QStringLiteral("</body></html>\n");
        write(p.file, doc.toUtf8());
    }

    // Pictures the pages use.
    QDir(out.filePath(QStringLiteral("bilder"))).removeRecursively();
    QDir().mkpath(out.filePath(QStringLiteral("bilder")));
    QStringList pictureList(usedPictures.begin(), usedPictures.end());
    // Sorted, so the picture order in the resource file stays stable from run to run.
    pictureList.sort();
    for (const QString& name : pictureList)
        if (!QFile::copy(pictures.filePath(name), out.filePath(QStringLiteral("bilder/") + name))) {
            std::fprintf(stderr, "Bild %s nicht kopierbar\n", qPrintable(name));
            return 1;
        }

    // The table of the help window: pages, anchors, keywords.
    QString table;
    // The rows are tab-separated: "seite file title", "anker name file level title", and
    // "stichwort word file#anchor".
    for (const Page& p : pages)
        table += QStringLiteral("seite\t%1\t%2\n").arg(p.file, escapeTsv(p.title));
    for (const Anchor& a : anchors)
        table += QStringLiteral("anker\t%1\t%2\t%3\t%4\n").arg(a.name, a.file).arg(a.level).arg(escapeTsv(a.title));
    for (const auto& [word, target] : keywordList)
        table += QStringLiteral("stichwort\t%1\t%2\n").arg(escapeTsv(word), target);
    write(QStringLiteral("handbuch.index"), table.toUtf8());

    // Every path is relative to the target folder and lies under the /handbuch prefix: the table,
    // each page and each copied picture.
    QString qrc = QStringLiteral("<RCC>\n<qresource prefix=\"/handbuch\">\n<file>handbuch.index</file>\n");
    for (const Page& p : pages)
        qrc += QStringLiteral("<file>%1</file>\n").arg(p.file);
    for (const QString& name : pictureList)
        qrc += QStringLiteral("<file>bilder/%1</file>\n").arg(name);
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    write(QStringLiteral("handbuch.qrc"), qrc.toUtf8());
    std::printf("Handbuch: %d Seiten, %d Anker, %d Bilder\n", int(pages.size()), int(anchors.size()), int(pictureList.size()));
    return 0;
}
