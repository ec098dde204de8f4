#pragma once
// The handbook window: contents, index words and full-text search on the left, the page on the right.
// One window serves the program; while a modal dialog runs, F1 opens a window of its own above it (a
// window outside the dialog would not take input then).

#include <QWidget>
#include <memory>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QLabel;
class QUrl;

namespace kw {

class Handbook;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr, const QString& root = QStringLiteral(":/handbuch"));
    ~HelpWindow() override;

    // Shows the handbook at an anchor (the contents when empty or unknown) and brings it to the front.
    // Returns the window that shows it.
    static HelpWindow* open(const QString& anchor = {});

    void showAnchor(const QString& anchor);
    void showContents();
    void showTarget(const QString& target); // "file.html#anchor"
    QString currentPage() const;   // "schlaege.html"
    QString currentAnchor() const; // anchor of the last target shown, empty for a page's top
    const Handbook& handbook() const { return *m_book; }

    QTextBrowser* browser() const { return m_browser; }
    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* contentsTree() const { return m_contents; }
    QListWidget* indexList() const { return m_index; }
    QLineEdit* indexFilter() const { return m_indexFilter; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QListWidget* searchResults() const { return m_results; }
    void runSearch();

    // Opens every section of the handbook and checks that its page shows, with its pictures. Returns the
    // faults found (none: the handbook is whole); *summary tells what was checked.
    QStringList selfCheck(QString* summary);

private:
    void fillContents();
    void fillIndex();
    void filterIndex(const QString& text);
    void sourceChanged(const QUrl& url);

    std::unique_ptr<Handbook> m_book;
    QString m_root;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QListWidget* m_index = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_resultCount = nullptr;
    QTextBrowser* m_browser = nullptr;
    QString m_page;
    QString m_anchor;
};

} // namespace kw
