#pragma once
// Keeps a chart view's title and category labels whole at every size of the view (see FitChartTexts).

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace kw {

// Fits the texts of the view's chart now and after every resize of the view.
void keepChartTextsFitted(QChartView* view);
// After a new chart was set on the view.
void fitChartTexts(QChartView* view);

} // namespace kw
