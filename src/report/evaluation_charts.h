#pragma once
// The cost pie and the comparison bars as Qt charts, shared by the chart windows, their printouts and the
// command line. Rendering needs a QApplication (the offscreen platform is enough).

#include "core/evaluation/kostenverteilung.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace kw {

// A new chart (the caller owns it): one slice per entry, labelled with name, percentage and value.
QChart* KostenChart(const std::vector<KostenScheibe>& slices, const QString& title, bool dreiD);
// Modes 1 and 2: bars "Ertrag" (blue) and "Aufwand" (red); 3 and 4: "Deckungsbeitrag" (green).
QChart* VergleichChart(const std::vector<VergleichWert>& items, int modus, const QString& title, const QString& achse);
// Fits the chart's texts to a chart of that size: a smaller title font instead of a cut title, turned
// category labels instead of cut ones. ChartBild does it; a chart window calls it on every resize.
void FitChartTexts(QChart* chart, const QSizeF& size);
// Draws the chart into an image of that size (white background).
QImage ChartBild(QChart* chart, const QSize& size);

// Label texts: percentages "##0,0%", values "#####0,00".
QString KostenScheibenText(const KostenScheibe& s);

} // namespace kw
