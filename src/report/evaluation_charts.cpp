#include "report/evaluation_charts.h"

#include "core/base/number_text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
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
        QPieSlice* slice = series->append(KostenScheibenText(s), s.Wert);
        slice->setColor(QColor(s.Farbe));
        slice->setBorderColor(dreiD ? QColor(s.Farbe).darker(160) : QColor(Qt::white));
        slice->setBorderWidth(dreiD ? 3 : 1);
        slice->setLabelVisible(true);
    }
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
    const bool db = modus == 3 || modus == 4;
    chart->setTitle(db ? QStringLiteral("Deckungsbeitrag") : title);
    auto* series = new QBarSeries(chart);
    QStringList labels;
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
    y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QImage ChartBild(QChart* chart, const QSize& size)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    if (!chart)
        return img;
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The scene must not free the caller's chart.
    scene.removeItem(chart);
    return img;
}

} // namespace kw
