/*
 * Builds Qt Charts objects for the cost pie and the comparison bars, fits their texts to a target
 * size and draws them into images. KostenChart and VergleichChart return a new chart whose series
 * and axes are created with the chart as parent. FitChartTexts can be called again whenever the
 * size changes, because it keeps the title's starting size on the chart itself. ChartBild puts the
 * chart into a temporary scene, fits and sizes it, renders it and takes it out again, so the
 * caller keeps ownership.
 */
#include "report/evaluation_charts.h"

#include "core/base/number_text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kw {


QString KostenScheibenText(const KostenScheibe& s)
{
    return s.Name + QLatin1Char(' ') + ZahlText(s.Prozent, 1) + QStringLiteral("% (") + ZahlText(s.Wert, 2)
        + QLatin1Char(')');
}

QChart* KostenChart(const std::vector<KostenScheibe>& slices, const QString& title, bool dreiD)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    auto* series = new QPieSeries(chart);
    for (const KostenScheibe& s : slices) {
        // The value sets the slice's size; the percentage appears only in the label.
        QPieSlice* slice = series->append(KostenScheibenText(s), s.Wert);
        slice->setColor(QColor(s.Farbe));
        slice->setBorderColor(dreiD ? QColor(s.Farbe).darker(160) : QColor(Qt::white));
        slice->setBorderWidth(dreiD ? 3 : 1);
        slice->setLabelVisible(true);
    }
    // The pie takes half of the chart area, leaving room around it for the visible labels.
    series->setPieSize(0.5);
    chart->addSeries(series);
    // The labels name every slice; a legend would only take their room.
    chart->legend()->hide();
    // No 3D pie in Qt Charts: depth is shown by a drop shadow and darker slice edges.
    chart->setDropShadowEnabled(dreiD);
    return chart;
}

QChart* VergleichChart(const std::vector<VergleichWert>& items, int modus, const QString& title, const QString& achse)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    // Modes 3 and 4 replace the caller's title with "Deckungsbeitrag".
    const bool db = modus == 3 || modus == 4;
    chart->setTitle(db ? QStringLiteral("Deckungsbeitrag") : title);
    auto* series = new QBarSeries(chart);
    QStringList labels;
    // Both limits start at 0, so the value axis always includes zero; non-finite values are left
    // out of the range.
    double lo = 0, hi = 0;
    const auto range = [&](double v) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    if (db) {
        auto* set = new QBarSet(QStringLiteral("Deckungsbeitrag"));
        set->setColor(QColor(0, 128, 0));
        for (const VergleichWert& w : items) {
            set->append(w.Deckungsbeitrag);
            range(w.Deckungsbeitrag);
            labels << w.Name;
        }
        series->append(set);
    } else {
        auto* ertrag = new QBarSet(QStringLiteral("Ertrag"));
        auto* aufwand = new QBarSet(QStringLiteral("Aufwand"));
        ertrag->setColor(Qt::blue);
        aufwand->setColor(Qt::red);
        for (const VergleichWert& w : items) {
            ertrag->append(w.Ertrag);
            aufwand->append(w.Aufwand);
            range(w.Ertrag);
            range(w.Aufwand);
            labels << w.Name;
        }
        series->append(ertrag);
        series->append(aufwand);
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis(chart);
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis(chart);
    y->setTitleText(achse);
    // Five percent headroom above the highest bar. When nothing exceeds the low limit (all zero,
    // or an empty list) the axis spans lo to lo + 1, e.g. 0 to 1; all-negative values give hi = 0
    // and an axis ending at 0.
    y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

void FitChartTexts(QChart* chart, const QSizeF& size)
{
    if (!chart || size.width() < 50)
        return;
    // The title shrinks (down to 7 points) until it fits the width instead of being cut.
    QFont title = chart->titleFont();
    // The starting size is stored once on the chart, so each call shrinks from it afresh and a
    // wider chart lets the title grow back; 10 points are used when the font reports no point
    // size.
    if (!chart->property("kwTitlePoints").isValid())
        chart->setProperty("kwTitlePoints", title.pointSizeF() > 0 ? title.pointSizeF() : 10.0);
    title.setPointSizeF(chart->property("kwTitlePoints").toDouble());
    const double room = size.width() - 30;
    // Steps of half a point: shrinking stops once the title fits the width less 30 or reaches 7
    // points.
    while (title.pointSizeF() > 7 && QFontMetricsF(title).horizontalAdvance(chart->title()) > room)
        title.setPointSizeF(title.pointSizeF() - 0.5);
    chart->setTitleFont(title);
    // Category labels wider than their share of the axis are turned, so whole names show.
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) {
        auto* cat = qobject_cast<QBarCategoryAxis*>(a);
        if (!cat || cat->count() == 0)
            continue;
        const QFontMetricsF fm(cat->labelsFont());
        double widest = 0;
        for (const QString& c : cat->categories())
            widest = std::max(widest, fm.horizontalAdvance(c));
        // Each category gets an equal part of the width less 110: at 800 wide with 5 categories
        // that is 138. A widest label of 100 stays level (106 ≤ 138); 180 is turned to -45 degrees
        // since 180 · 0.71 + 6 ≈ 134 fits; wider labels are turned upright.
        const double share = (size.width() - 110) / cat->count();
        cat->setLabelsAngle(widest + 6 <= share ? 0 : widest * 0.71 + 6 <= share ? -45 : -90);
    }
}

QImage ChartBild(QChart* chart, const QSize& size)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // Without a chart the caller still gets a white image of the requested size.
    if (!chart)
        return img;
    QGraphicsScene scene;
    scene.addItem(chart);
    // Fitted to the same size the chart is given on the next line.
    FitChartTexts(chart, QSizeF(size));
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    {
        // The painter lives in its own block, so it has finished with the image before the chart
        // leaves the scene and the image is returned.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The scene must not free the caller's chart.
    scene.removeItem(chart);
    return img;
}

} // namespace kw
