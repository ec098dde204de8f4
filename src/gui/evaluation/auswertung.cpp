/*
 * Shows a contribution-margin table in an MDI window. SetData or ShowEinzelschlag fills m_a
 * through the core functions of the same name. FillStringgrid then turns m_a and the display
 * options m_opt into a DBTabelle and copies it into the grid. Three checkable popup actions switch
 * detail options and rebuild the table. A click in the last column opens a TAuswertungSub
 * breakdown, which runs modally unless a runner was installed with setSubRunner. printDocument
 * passes the same results and options to TFrDBReport.
 */
#include "gui/evaluation/auswertung.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/auswertung_sub.h"
#include "report/db_report.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace kw {

namespace {
// A function-local static shared by every window; it is empty until setSubRunner is called.
std::function<void(TAuswertungSub&)>& subRunner()
{
    static std::function<void(TAuswertungSub&)> r;
    return r;
}
} // namespace

void TAuswertung::setSubRunner(std::function<void(TAuswertungSub&)> run) { subRunner() = std::move(run); }

TAuswertung::TAuswertung(const tGesamt_Schlagdaten* store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    LogCall(QStringLiteral("[Auswertung] Start"));
    setWindowTitle(QStringLiteral("Deckungsbeitrag"));
    // The display option is read from the settings once, when the window is built.
    m_opt.DBAnzeige = programSettings().DBAnzeige;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetOptions(goColSizing);
    Grid->SetOptions2(goNoSelect);
    QFont f = Grid->font();
    f.setPointSize(10);
    Grid->setFont(f);
    l->addWidget(Grid);
    connect(Grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { CellClicked(i.column(), i.row() + Grid->FixedRows()); });

    PopupMenu = new QMenu(this);
    PFSDetail = PopupMenu->addAction(QStringLiteral("Pflanzenschutz Detail"));
    MASDetail = PopupMenu->addAction(QStringLiteral("Maschinen Detail"));
    ERNDetail = PopupMenu->addAction(QStringLiteral("Ernte Detail"));
    for (QAction* a : {PFSDetail, MASDetail, ERNDetail})
        a->setCheckable(true);
    // Each toggle rebuilds the whole table with the changed option.
    connect(PFSDetail, &QAction::toggled, this, [this](bool on) {
        m_opt.PSMDetail = on;
        LogAblauf(QStringLiteral("PFS Detail = ") + (on ? QStringLiteral("1") : QStringLiteral("0")));
        FillStringgrid();
    });
    connect(MASDetail, &QAction::toggled, this, [this](bool on) {
        m_opt.MASDetail = on;
        LogAblauf(QStringLiteral("MAS Detail = ") + (on ? QStringLiteral("1") : QStringLiteral("0")));
        FillStringgrid();
    });
    connect(ERNDetail, &QAction::toggled, this, [this](bool on) {
        m_opt.ERNDetail = on;
        LogAblauf(QStringLiteral("ERN Detail = ") + (on ? QStringLiteral("1") : QStringLiteral("0")));
        FillStringgrid();
    });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(Grid->viewport()->mapToGlobal(p)); });
    resize(900, 560);
}

TAuswertung::~TAuswertung()
{
    LogCall(QStringLiteral("[Auswertung] Ende"));
}

void TAuswertung::ShowEinzelschlag(const TSchlag5& field)
{
    kw::ShowEinzelschlag(m_a, field);
    setWindowTitle(m_a.Caption);
    FillStringgrid();
}

bool TAuswertung::SetData(int kind, const QString& variety, const QStringList& crops, const QStringList& years)
{
    // A missing store or a failed computation returns false before anything in the window changes.
    if (!m_store || !kw::SetData(m_a, *m_store, kind, variety, crops, years))
        return false;
    // Harvest detail is unavailable for kind 4.
    ERNDetail->setEnabled(kind != 4);
    setWindowTitle(m_a.Caption);
    FillStringgrid();
    return true;
}

void TAuswertung::FillStringgrid()
{
    const DBTabelle t = DBTabelleFuellen(m_a, m_opt);
    const auto widths = DBTabelle::Breiten();
    Grid->BeginUpdate();
    Grid->SetColCount(DBTabelle::Spalten);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(t.Zeilen());
    for (int c = 0; c < DBTabelle::Spalten; ++c) {
        Grid->SetColWidths(c, widths[std::size_t(c)]);
        Grid->SetColAlignment(c, DBTabelle::Rechts(c) ? caRight : caLeft);
    }
    for (int r = 0; r < t.Zeilen(); ++r) {
        const auto& z = t.Zellen[std::size_t(r)];
        Grid->SetRows(r, QStringList(z.begin(), z.end()));
        // Table row r is shown as grid row r-1, so the header row 0 is never hidden.
        if (r >= 1)
            Grid->setRowHidden(r - 1, !t.Sichtbar[std::size_t(r)]);
    }
    Grid->EndUpdate();
}

void TAuswertung::CellClicked(int col, int row)
{
    try {
        // Column 0 of the plant-protection row toggles PFSDetail, whose toggled handler rebuilds
        // the grid.
        if (col == 0 && row == kDBPsmZeile) {
            PFSDetail->setChecked(!PFSDetail->isChecked());
            return;
        }
        if (col != DBTabelle::Spalten - 1)
            return;
        // Rows that DBKlick maps to no breakdown do nothing.
        const auto ziel = DBKlick(row);
        if (!ziel)
            return;
        TAuswertungSub sub(this);
        const int n = ziel->Maschinen ? sub.FillMachines(ziel->Titel, m_a.Listen, ziel->Liste)
                                      : sub.FillMaterial(ziel->Titel, m_a.Listen, ziel->Liste);
        // No lines: an information message is shown instead of an empty dialog.
        if (n <= 0) {
            showUserMessage(MessageKind::Information, QStringLiteral("Hierzu liegen keine Einzelinformationen vor"));
            return;
        }
        // An installed runner replaces the modal exec.
        if (subRunner())
            subRunner()(sub);
        else
            sub.exec();
    } catch (...) {
    }
}

void TAuswertung::printDocument(bool preview)
{
    LogCall(QStringLiteral("[Auswertung] Ausdruck starten"));
    TFrDBReport report;
    QString error;
    // Mode 1 previews and mode 0 prints. A warning appears only when Execute fails and reports an
    // error text.
    if (!report.Execute(preview ? 1 : 0, m_a.Ergebnisse, m_opt.DBAnzeige == 2, m_opt.ERNDetail, m_opt.MASDetail,
                        m_opt.PSMDetail, m_a.Titel, this, &error)
        && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void TAuswertung::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape closes the document instead of reaching the base class.
        closeDocument();
        return;
    }
    MdiChild::keyPressEvent(e);
}

void TAuswertung::changeEvent(QEvent* e)
{
    // Logs only when the window becomes active, not when it is deactivated.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        LogAblauf(QStringLiteral("[Auswertung] Activate"));
    MdiChild::changeEvent(e);
}

} // namespace kw
