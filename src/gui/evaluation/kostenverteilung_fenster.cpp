/*
 * Shows the cost distribution as a chart in an MDI child. SetData fills m_k from the store through
 * KostenverteilungSetData, and draw turns its slices and title into a chart, flat or 3D as the
 * context menu's checkable action says. Toggling that action redraws from the same data, and
 * printing hands the same data and 3D flag to TFrKVertReport.
 */
#include "gui/evaluation/kostenverteilung_fenster.h"

#include "gui/controls/chart_text_fit.h"
#include "core/base/user_message.h"
#include "report/chart_reports.h"
#include "report/evaluation_charts.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace kw {

TKostenverteilung::TKostenverteilung(const tGesamt_Schlagdaten* store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Kostenverteilung"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    ChartView = new QChartView(this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    keepChartTextsFitted(ChartView);
    l->addWidget(ChartView);
    PopupMenu = new QMenu(this);
    DreiD = PopupMenu->addAction(QStringLiteral("3D Darstellung"));
    DreiD->setCheckable(true);
    DreiD->setChecked(true);
    connect(DreiD, &QAction::toggled, this, [this] { draw(); });
    ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ChartView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(ChartView->mapToGlobal(p)); });
    resize(760, 520);
}

bool TKostenverteilung::SetData(const TSchlag5* field, int kind, const QString& variety, const QStringList& years,
                                const QStringList& crops)
{
    // With no store or nothing to show, the window keeps its old title and chart, and the caller
    // gets false.
    if (!m_store || !KostenverteilungSetData(m_k, *m_store, field, kind, variety, years, crops))
        return false;
    setWindowTitle(m_k.Caption);
    draw();
    return true;
}

void TKostenverteilung::draw()
{
    // The old chart is deleted only after the view holds the new one, so the view is not left
    // pointing at a freed chart.
    QChart* old = ChartView->chart();
    ChartView->setChart(KostenChart(m_k.Scheiben, m_k.Titel, DreiD->isChecked()));
    fitChartTexts(ChartView);
    delete old;
}

void TKostenverteilung::printDocument(bool preview)
{
    TFrKVertReport report;
    QString error;
    // A failed print without error text shows no message.
    if (!report.Execute(preview ? 1 : 0, m_k, DreiD->isChecked(), this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void TKostenverteilung::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the document; every other key goes to MdiChild.
    if (e->key() == Qt::Key_Escape) {
        closeDocument();
        return;
    }
    MdiChild::keyPressEvent(e);
}

} // namespace kw
