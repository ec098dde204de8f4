#pragma once
// TEinheitAuswahl: the unit selector of the entry dialogs. Folded (without focus) it shows one unit
// name; with the focus it unfolds downwards over its neighbours into the units allowed at its place.
// Leaving takes the selected unit ("k-" shown and kg reported when none is selected).
//
// Place it where it may grow downwards: it stays in its layout slot and only overlaps the controls
// below it while it is unfolded.

#include <QListWidget>
#include <QSet>
#include <QPointer>
#include <initializer_list>

namespace kw {

class TEinheitAuswahl : public QListWidget {
    Q_OBJECT
public:
    explicit TEinheitAuswahl(QWidget* parent = nullptr);

    // Index into the unit table (0 g ... 14 Einh).
    int Einheit() const { return m_einheit; }
    void SetEinheit(int unit); // shows that unit's name

    QSet<int> Einheiten() const { return m_einheiten; }
    void SetEinheiten(const QSet<int>& units);
    void SetEinheiten(std::initializer_list<int> units) { SetEinheiten(QSet<int>(units)); }

    // Neighbour whose height the folded selector takes.
    QWidget* Zuordnung() const { return m_zuordnung; }
    void SetZuordnung(QWidget* w);

    QString ShownText() const { return m_shown; }
    bool IsUnfolded() const { return m_unfolded; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The unit was changed by the user (on leaving).
    void EinheitChanged(int unit);
    // A mouse click on the selector.
    void Click();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int itemHeight() const;
    int foldedHeight() const;
    void fold();
    void unfold();
    void takeSelection();

    int m_einheit = 1;
    QSet<int> m_einheiten;
    QPointer<QWidget> m_zuordnung;
    QString m_shown;
    bool m_unfolded = false;
    int m_unfoldedHeight = 0;
    bool m_swallowPress = false;
};

} // namespace kw
