/*
 * Builds the handbook window around a Handbook read from a root path. The left side has a tree of
 * pages and their level-2 sections, a sorted index list with a filter, and a search tab; all of
 * them feed one QTextBrowser. Every list item keeps its "file.html#anchor" target under
 * kTargetRole, and a click or activation hands it to showTarget, which turns it into a qrc or file
 * URL. sourceChanged records the page and anchor shown and marks the matching page in the tree,
 * however the browser moved. open() reuses one shared window, or makes a new one owned by a
 * running modal dialog.
 */
#include "gui/help/help_window.h"

#include "gui/help/handbook.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace kw {

namespace {
// Item data role holding the target string; the tree and both lists use it.
constexpr int kTargetRole = Qt::UserRole + 1;

// Holds the one program-wide window. QPointer becomes null once the window is deleted, which
// WA_DeleteOnClose does on close, so open() then builds a new one.
QPointer<HelpWindow>& sharedWindow()
{
    static QPointer<HelpWindow> w;
    return w;
}
} // namespace

// Widgets are built first, then the connections, and the lists are filled last. Without a handbook
// the lists stay empty and the browser shows a note.
HelpWindow::HelpWindow(QWidget* parent, const QString& root)
    : QWidget(parent, Qt::Window), m_book(std::make_unique<Handbook>(root)), m_root(root)
{
    setWindowTitle(QStringLiteral("Krumenwart – Handbuch"));
    setObjectName(QStringLiteral("Handbuch"));

    auto* bar = new QToolBar(this);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    // Links between handbook pages load inside the browser; external links go to the desktop's
    // handler.
    m_browser->setOpenLinks(true);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Zurück"));
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Vor"));
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Inhalt"));
    // Back and forward start disabled and then follow the browser's history signals.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, &HelpWindow::showContents);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // Catches every page change, including links clicked inside a page, so currentPage and the
    // tree selection stay current.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::sourceChanged);

    m_tabs = new QTabWidget(this);
    m_contents = new QTreeWidget(m_tabs);
    m_contents->setHeaderHidden(true);
    m_tabs->addTab(m_contents, QStringLiteral("Inhalt"));

    auto* indexPage = new QWidget(m_tabs);
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setPlaceholderText(QStringLiteral("Stichwort eingeben"));
    m_index = new QListWidget(indexPage);
    auto* il = new QVBoxLayout(indexPage);
    il->addWidget(m_indexFilter);
    il->addWidget(m_index);
    m_tabs->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget(m_tabs);
    m_searchEdit = new QLineEdit(searchPage);
    m_searchEdit->setPlaceholderText(QStringLiteral("Suchbegriffe"));
    auto* go = new QPushButton(QStringLiteral("Suchen"), searchPage);
    m_resultCount = new QLabel(searchPage);
    m_results = new QListWidget(searchPage);
    auto* row = new QHBoxLayout;
    row->addWidget(m_searchEdit, 1);
    row->addWidget(go);
    auto* sl = new QVBoxLayout(searchPage);
    sl->addLayout(row);
    sl->addWidget(m_resultCount);
    sl->addWidget(m_results);
    m_tabs->addTab(searchPage, QStringLiteral("Suche"));

    auto* split = new QSplitter(this);
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    // Starting split is 260 px for the tabs and 640 for the page; the stretch factor gives any
    // extra width to the page.
    split->setSizes({260, 640});
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(split, 1);

    // Items whose target role is empty are ignored instead of being passed to showTarget.
    auto openItem = [this](const QString& target) {
        if (!target.isEmpty())
            showTarget(target);
    };
    // Both activation (Enter, double-click) and a single click open the item.
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [openItem](QTreeWidgetItem* it) { openItem(it->data(0, kTargetRole).toString()); });
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [openItem](QTreeWidgetItem* it) { openItem(it->data(0, kTargetRole).toString()); });
    // The same pair of signals is wired for the index list and the search results.
    for (auto signal : {&QListWidget::itemActivated, &QListWidget::itemClicked}) {
        connect(m_index, signal, this, [openItem](QListWidgetItem* it) { openItem(it->data(kTargetRole).toString()); });
        connect(m_results, signal, this, [openItem](QListWidgetItem* it) { openItem(it->data(kTargetRole).toString()); });
    }
    connect(m_indexFilter, &QLineEdit::textChanged, this, &HelpWindow::filterIndex);
    // Enter in the index filter opens the first visible entry in list order; nothing happens when
    // every entry is hidden.
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < m_index->count(); ++i)
            if (!m_index->item(i)->isHidden()) {
                showTarget(m_index->item(i)->data(kTargetRole).toString());
                return;
            }
    });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
    connect(go, &QPushButton::clicked, this, &HelpWindow::runSearch);

    fillContents();
    fillIndex();
    resize(960, 680);
    // With no pages, showTarget and showContents return at once, so this note stays in view.
    if (!m_book->isAvailable())
        m_browser->setHtml(QStringLiteral("<h1>Handbuch</h1><p>Das Handbuch ist in diesem Programm nicht enthalten.</p>"));
}

HelpWindow::~HelpWindow() = default;

HelpWindow* HelpWindow::open(const QString& anchor)
{
    HelpWindow* w = nullptr;
    // A running modal dialog that is not part of a handbook window gets its own handbook window,
    // owned by the dialog. Otherwise, including when the modal belongs to a HelpWindow, the shared
    // window is used.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<HelpWindow*>(modal->window())) {
        // Belongs to the dialog, so it takes input while the dialog runs, and goes with it.
        w = new HelpWindow(modal);
        w->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        if (!sharedWindow()) {
            // Created on first use. It has no parent, so it is deleted when the application is
            // about to quit.
            sharedWindow() = new HelpWindow;
            sharedWindow()->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, sharedWindow(), &QObject::deleteLater);
        }
        w = sharedWindow();
    }
    // An empty anchor shows the first page.
    if (anchor.isEmpty())
        w->showContents();
    else
        w->showAnchor(anchor);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void HelpWindow::showAnchor(const QString& anchor)
{
    // Unknown anchors fall back to the contents page instead of leaving the old page.
    const QString target = m_book->targetOf(anchor);
    if (target.isEmpty())
        showContents();
    else
        showTarget(target);
}

void HelpWindow::showContents()
{
    // The first page of the table is taken as the contents page.
    if (m_book->isAvailable())
        showTarget(m_book->pages().first().file);
}

void HelpWindow::showTarget(const QString& target)
{
    if (!m_book->isAvailable())
        return;
    // A resource root (starting with ':') becomes a "qrc:" URL and a directory becomes a file URL.
    // For example, root ":/handbuch" and target "schlaege.html#schlaege" give
    // "qrc:/handbuch/schlaege.html#schlaege".
    const QString prefix = m_root.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc") + m_root : QUrl::fromLocalFile(m_root).toString();
    const QUrl url(prefix + QLatin1Char('/') + target);
    m_browser->setSource(url);
    // A second visit of the same page keeps the place: jump to the anchor anyway.
    if (!url.fragment().isEmpty())
        m_browser->scrollToAnchor(url.fragment());
    // Called directly so that the page and the tree selection are updated here as well. m_anchor
    // is then taken from the requested URL, overriding what sourceChanged read from the browser's
    // source.
    sourceChanged(m_browser->source());
    m_anchor = url.fragment();
}

void HelpWindow::sourceChanged(const QUrl& url)
{
    // fileName drops the path and the fragment, so "qrc:/handbuch/schlaege.html#x" gives
    // "schlaege.html".
    m_page = url.fileName();
    m_anchor = url.fragment();
    // The contents follow the page shown.
    for (int i = 0; i < m_contents->topLevelItemCount(); ++i) {
        // Only top-level items (the pages) are compared; section items are never selected here.
        QTreeWidgetItem* it = m_contents->topLevelItem(i);
        if (it->data(0, kTargetRole).toString() == m_page) {
            // Blocks the tree's signals so that marking the item sends nothing back into the
            // window.
            const QSignalBlocker block(m_contents);
            m_contents->setCurrentItem(it);
            break;
        }
    }
}

QString HelpWindow::currentPage() const { return m_page; }
QString HelpWindow::currentAnchor() const { return m_anchor; }

// Moves the window through every anchor, changing its page and history, and finishes on the
// contents page. The first pass checks that each anchor lands on its file and name with non-empty
// text. The second pass reads each page file and loads every picture it references. The summary
// counts distinct pictures that loaded.
QStringList HelpWindow::selfCheck(QString* summary)
{
    QStringList faults;
    if (!m_book->isAvailable())
        return {QStringLiteral("Das Handbuch fehlt im Programm.")};
    QSet<QString> pictures;
    for (const Handbook::Anchor& a : m_book->anchors()) {
        showAnchor(a.name);
        if (currentPage() != a.file || currentAnchor() != a.name)
            faults << QStringLiteral("Anker %1: zeigt %2#%3 statt %4").arg(a.name, currentPage(), currentAnchor(), a.file);
        // Whitespace-only text counts as empty. The check runs once per anchor, so a page with
        // several anchors can be reported more than once.
        if (m_browser->document()->toPlainText().trimmed().isEmpty())
            faults << QStringLiteral("Seite %1 ist leer").arg(a.file);
    }
    // Matches only the literal form <img src="..."> with double quotes directly after "img".
    static const QRegularExpression img(QStringLiteral(R"re(<img src="([^"]+)")re"));
    for (const Handbook::Page& p : m_book->pages()) {
        QFile f(m_root + QLatin1Char('/') + p.file);
        if (!f.open(QIODevice::ReadOnly)) {
            faults << QStringLiteral("Seite %1 fehlt").arg(p.file);
            continue;
        }
        const QString html = QString::fromUtf8(f.readAll());
        for (auto it = img.globalMatch(html); it.hasNext();) {
            const QString src = it.next().captured(1);
            // A picture counts as missing when it cannot be loaded as an image, whether the file
            // is absent or cannot be decoded.
            if (QImage(m_root + QLatin1Char('/') + src).isNull())
                faults << QStringLiteral("Bild %1 auf Seite %2 fehlt").arg(src, p.file);
            else
                pictures.insert(src);
        }
    }
    if (summary)
        *summary = QStringLiteral("%1 Seiten, %2 Abschnitte, %3 Bilder")
                       .arg(m_book->pages().size())
                       .arg(m_book->anchors().size())
                       .arg(pictures.size());
    showContents();
    return faults;
}

// Each page becomes a top item that targets its file. Its level-2 anchors, in table order, become
// children that target file#anchor; other levels are left out of the tree.
void HelpWindow::fillContents()
{
    for (const Handbook::Page& p : m_book->pages()) {
        auto* top = new QTreeWidgetItem(m_contents, {p.title});
        top->setData(0, kTargetRole, p.file);
        for (const Handbook::Anchor& a : m_book->anchors())
            if (a.file == p.file && a.level == 2) {
                auto* sub = new QTreeWidgetItem(top, {a.title});
                sub->setData(0, kTargetRole, a.file + QLatin1Char('#') + a.name);
            }
    }
}

// Gathers the keywords and every section title of level 2 or deeper, sorts them case-insensitively
// by German collation, and adds them to the list. The stable sort keeps equal words in gathering
// order, so keywords come before titles.
void HelpWindow::fillIndex()
{
    struct Entry {
        QString word;
        QString target;
    };
    QList<Entry> entries;
    for (const Handbook::Keyword& k : m_book->keywords())
        entries.append({k.word, k.target});
    // Every section title is an index word as well.
    for (const Handbook::Anchor& a : m_book->anchors())
        if (a.level >= 2)
            entries.append({a.title, a.file + QLatin1Char('#') + a.name});
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    german.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return german.compare(a.word, b.word) < 0; });
    QString last;
    for (const Entry& e : entries) {
        // The page title comes from the file part before '#' and also serves as the tooltip.
        const QString title = m_book->pageTitle(e.target.section(QLatin1Char('#'), 0, 0));
        QString text = e.word;
        // Only a word exactly equal to the one before it gets its page title appended, as "Word
        // (Page title)"; the first of a run stays bare.
        if (e.word == last)
            text += QStringLiteral(" (") + title + QLatin1Char(')');
        auto* it = new QListWidgetItem(text, m_index);
        it->setData(kTargetRole, e.target);
        it->setToolTip(title);
        last = e.word;
    }
}

void HelpWindow::filterIndex(const QString& text)
{
    // Compares folded text, so case, "ae" for "ä" and "ss" for "ß" do not matter. An entry stays
    // visible when it contains the filter anywhere. The first visible entry is selected and
    // scrolled to. An empty filter shows everything and leaves the selection alone.
    const QString f = Handbook::fold(text.trimmed());
    bool first = true;
    for (int i = 0; i < m_index->count(); ++i) {
        QListWidgetItem* it = m_index->item(i);
        const bool show = f.isEmpty() || Handbook::fold(it->text()).startsWith(f) || Handbook::fold(it->text()).contains(f);
        it->setHidden(!show);
        if (show && first && !f.isEmpty()) {
            m_index->setCurrentItem(it);
            m_index->scrollToItem(it);
            first = false;
        }
    }
}

void HelpWindow::runSearch()
{
    // Results are rebuilt from scratch in the order Handbook::search returns them.
    m_results->clear();
    const QList<Handbook::Hit> hits = m_book->search(m_searchEdit->text());
    for (const Handbook::Hit& h : hits) {
        auto* it = new QListWidgetItem(h.title, m_results);
        it->setData(kTargetRole, h.target);
    }
    // A blank query clears the count label; otherwise the label reports no hits, "1 Treffer", or
    // the number.
    if (m_searchEdit->text().trimmed().isEmpty())
        m_resultCount->clear();
    else if (hits.isEmpty())
        m_resultCount->setText(QStringLiteral("Keine Treffer."));
    else
        m_resultCount->setText(hits.size() == 1 ? QStringLiteral("1 Treffer") : QStringLiteral("%1 Treffer").arg(hits.size()));
}

} // namespace kw
