/*
 * Refits a chart view's texts whenever the view is resized, through an event filter that the view
 * owns, and once when the filter is installed.
 */
#include "gui/controls/chart_text_fit.h"

#include "report/evaluation_charts.h"

#include <QChartView>
#include <QEvent>
#include <QObject>

namespace kw {

namespace {

class ChartTextFitter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override
    {
        if (ev->type() == QEvent::Resize)
            if (auto* view = qobject_cast<QChartView*>(watched))
                fitChartTexts(view);
        // The event is passed on, so the view still handles its own resize.
        return QObject::eventFilter(watched, ev);
    }
};

} // namespace

void fitChartTexts(QChartView* view)
{
    // Fits to the viewport, the area the chart is drawn in, not the whole widget with its frame.
    if (view && view->chart())
        FitChartTexts(view->chart(), QSizeF(view->viewport()->size()));
}

void keepChartTextsFitted(QChartView* view)
{
    if (!view)
        return;
    // The filter is parented to the view and is deleted with it; each call installs one more
    // filter.
    view->installEventFilter(new ChartTextFitter(view));
    fitChartTexts(view);
}

} // namespace kw
