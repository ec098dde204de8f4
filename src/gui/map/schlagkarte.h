#pragma once
// "Schlagkarte": the fields of the shown year drawn from their boundaries (UTM of the farm), filled by a
// theme, with labels, wheel zoom, drag pan and "Alles zeigen". A click selects the field in the main
// window's list, a double click opens its field card; the window follows the main window's year.

#include "gui/shell/mdi_child.h"
#include "report/field_map.h"

#include <QGraphicsView>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace kw {

class THaupt;

class FieldMapView : public QGraphicsView {
    Q_OBJECT
public:
    explicit FieldMapView(QWidget* parent = nullptr);
    void showAll();
    double metresPerPixel() const;

Q_SIGNALS:
    void fieldClicked(int schlagNr, int teil);
    void fieldDoubleClicked(int schlagNr, int teil);

protected:
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void drawForeground(QPainter* p, const QRectF& rect) override;

private:
    bool keyAt(const QPoint& pos, int* nr, int* teil) const;
    QPoint m_pressPos;
};

class TSchlagkarte : public MdiChild {
    Q_OBJECT
public:
    explicit TSchlagkarte(THaupt& haupt, QWidget* parent = nullptr);
    void showYear(int year);
    int year() const { return m_map.year; }
    MapTheme theme() const;
    void setTheme(MapTheme theme);
    void setLabels(bool on);
    FieldMapView* view() const { return m_view; }
    FieldMapScene* scene() const { return m_scene; }
    const FieldMap& map() const { return m_map; }
    QListWidget* withoutBoundaryList() const { return m_ohne; }

    void printDocument(bool preview) override;
    // The map as shown (current view) as a PNG file.
    bool savePng(const QString& file, QString* error);

private:
    void rebuild();
    void selectInList(int schlagNr, int teil);
    void openCard(int schlagNr, int teil);
    void askPng();

    THaupt& m_haupt;
    FieldMap m_map;
    FieldMapScene* m_scene = nullptr;
    FieldMapView* m_view = nullptr;
    QComboBox* m_theme = nullptr;
    QCheckBox* m_labels = nullptr;
    QListWidget* m_legend = nullptr;
    QListWidget* m_ohne = nullptr;
    QLabel* m_info = nullptr;
};

} // namespace kw
