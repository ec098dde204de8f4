#pragma once
// The handbook built into the program: its pages, anchors and index words (the table the build writes
// beside the pages) and a full-text search over its sections.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kw {

class Handbook {
public:
    struct Page {
        QString file;  // "schlaege.html"
        QString title;
    };
    struct Anchor {
        QString name;  // "schlaege"
        QString file;
        int level = 0; // heading level 1..6
        QString title;
    };
    struct Keyword {
        QString word;
        QString target; // "file.html#anchor"
    };
    struct Hit {
        QString target; // "file.html#anchor"
        QString title;  // "Section – Page"
        int count = 0;
    };

    // Reads the handbook below root (default: the program's resources). False when it is not there.
    explicit Handbook(const QString& root = QStringLiteral(":/handbuch"));
    bool isAvailable() const { return !m_pages.isEmpty(); }
    QString root() const { return m_root; }

    const QList<Page>& pages() const { return m_pages; }
    const QList<Anchor>& anchors() const { return m_anchors; }
    const QList<Keyword>& keywords() const { return m_keywords; }
    // "file.html#anchor" for an anchor, empty when the handbook has none of that name.
    QString targetOf(const QString& anchor) const;
    QString pageTitle(const QString& file) const;

    // Sections holding every word of the query, most hits first. Case, umlauts written as "ae" and "ß" as
    // "ss" do not matter.
    QList<Hit> search(const QString& query) const;
    static QString fold(const QString& text);

private:
    struct Section {
        QString target;
        QString title;
        QString text; // folded
    };
    void loadSections() const;

    QString m_root;
    QList<Page> m_pages;
    QList<Anchor> m_anchors;
    QList<Keyword> m_keywords;
    QHash<QString, QString> m_targets;
    mutable QList<Section> m_sections;
    mutable bool m_sectionsLoaded = false;
};

} // namespace kw
