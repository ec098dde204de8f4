/*
 * Shows a comparison chart in an MDI child and keeps its display mode, 1 to 4, in the settings.
 * The mode is read at construction, chosen from a context menu of exclusive actions, and written
 * back on each change and on destruction. SetData computes the comparison once. After that, each
 * activation of the enclosing MDI sub window collects the values again through Neuaufbau and
 * redraws.
 */
#include "gui/evaluation/vergleichen.h"

#include "gui/controls/chart_text_fit.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "report/chart_reports.h"
#include "report/evaluation_charts.h"

#include <QAction>
#include <QActionGroup>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

namespace kw {

int VergleichanzeigeLesen()
{
    const int m = settingsStore().readInteger(QStringLiteral("Einstellungen"), QStringLiteral("Vergleichanzeige"), 1);
    // A stored value outside 1..4, such as 0 or 7, falls back to 1.
    return m >= 1 && m <= 4 ? m : 1;
}

void VergleichanzeigeSchreiben(int modus)
{
    settingsStore().writeInteger(QStringLiteral("Einstellungen"), QStringLiteral("Vergleichanzeige"), modus);
}

TVergleichen::TVergleichen(const tGesamt_Schlagdaten* store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Vergleichen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    ChartView = new QChartView(this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    keepChartTextsFitted(ChartView);
    l->addWidget(ChartView);
    PopupMenu = new QMenu(this);
    auto* group = new QActionGroup(this);
    m_modus = VergleichanzeigeLesen();
    // ModusActions is indexed by mode minus one, so mode 3 sits at index 2. The action group keeps
    // only one action checked.
    for (int m = 1; m <= 4; ++m) {
        QAction* a = PopupMenu->addAction(VergleichModusText(m));
        a->setCheckable(true);
        a->setChecked(m == m_modus);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { SetModus(m); });
        ModusActions[std::size_t(m - 1)] = a;
    }
    ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ChartView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(ChartView->mapToGlobal(p)); });
    resize(760, 520);
}

TVergleichen::~TVergleichen()
{
    // The mode is saved once more when the window is destroyed.
    VergleichanzeigeSchreiben(m_modus);
}

bool TVergleichen::SetData(int kind, const QStringList& years, const QStringList& crops)
{
    if (!m_store || !VergleichSetData(m_v, *m_store, kind, years, crops))
        return false;
    setWindowTitle(m_v.Caption);
    // m_ready gates Neuaufbau: an activation before the first successful SetData rebuilds nothing.
    m_ready = true;
    draw();
    return true;
}

void TVergleichen::SetModus(int modus)
{
    // Out-of-range modes are ignored, which keeps modus - 1 a valid index into ModusActions.
    if (modus < 1 || modus > 4)
        return;
    m_modus = modus;
    ModusActions[std::size_t(modus - 1)]->setChecked(true);
    // Kept at once, so that a comparison opened while this one is still open shows it too.
    VergleichanzeigeSchreiben(modus);
    draw();
}

void TVergleichen::Neuaufbau()
{
    if (!m_ready || !m_store)
        return;
    VergleichSammeln(m_v, *m_store);
    draw();
}

void TVergleichen::draw()
{
    QChart* old = ChartView->chart();
    // VergleichWerte picks the values for the current mode from m_v. The old chart is freed only
    // after the view holds the new one.
    ChartView->setChart(VergleichChart(VergleichWerte(m_v, m_modus), m_modus, m_v.Titel, VergleichAchse()));
    fitChartTexts(ChartView);
    delete old;
}

void TVergleichen::printDocument(bool preview)
{
    TFrVergleichReport report;
    QString error;
    if (!report.Execute(preview ? 1 : 0, m_v, m_modus, this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void TVergleichen::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        closeDocument();
        return;
    }
    MdiChild::keyPressEvent(e);
}

bool TVergleichen::event(QEvent* e)
{
    // The field record may have changed while another window was active: each activation of the sub
    // window rebuilds the items.
    if (e->type() == QEvent::ParentChange || (e->type() == QEvent::Show && !m_hooked)) {
        // The parent is checked on reparenting and on the first show, because the sub window can
        // be assigned after construction. m_hooked makes the connection happen once, so that one
        // activation runs Neuaufbau a single time.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            if (!m_hooked)
                connect(sub, &QMdiSubWindow::aboutToActivate, this, &TVergleichen::Neuaufbau);
            m_hooked = true;
        }
    }
    return MdiChild::event(e);
}

} // namespace kw
