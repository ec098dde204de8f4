/*
 * Shows consumption or machine use as a grid over either one harvest year from a combo box or a
 * range of days. compute turns the chosen period into a BetriebsmittelZeitraum, asks
 * Maschineneinsatz or Verbrauch for rows, keeps them in m_rows and calls Refill. Refill writes the
 * table from BetriebsmittelTabelleFuellen and attaches a pointer to each m_rows entry to its grid
 * row; CellClicked reads that pointer back to open a TBetriebsmittelSub breakdown. A static runner
 * set through setSubRunner can run that breakdown instead of exec.
 */
#include "gui/evaluation/betriebsmittel_fenster.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/betriebsmittel_sub.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kw {

namespace {
// One function-local static shared by every window; while it is empty, the breakdown runs with
// exec.
std::function<void(TBetriebsmittelSub&)>& subRunner()
{
    static std::function<void(TBetriebsmittelSub&)> r;
    return r;
}
} // namespace

void TBetriebsmittel::setSubRunner(std::function<void(TBetriebsmittelSub&)> run) { subRunner() = std::move(run); }

TBetriebsmittel::TBetriebsmittel(const tGesamt_Schlagdaten* store, QWidget* parent) : TGridBasis(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Betriebsmittel"));
    SetAreaDecimals(4);
    auto* top = new QWidget(this);
    auto* h = new QHBoxLayout(top);
    ErntejahrRadio = new QRadioButton(QStringLiteral("Erntejahr"), top);
    JahrBox = new QComboBox(top);
    JahrBox->setObjectName(QStringLiteral("JahrBox"));
    ZeitraumRadio = new QRadioButton(QStringLiteral("Zeitraum von"), top);
    VonDatum = new QDateEdit(today(), top);
    BisDatum = new QDateEdit(today(), top);
    for (QDateEdit* d : {VonDatum, BisDatum}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    StartButton = new QPushButton(QStringLiteral("Start"), top);
    auto* group = new QButtonGroup(this);
    group->addButton(ErntejahrRadio);
    group->addButton(ZeitraumRadio);
    h->addWidget(ErntejahrRadio);
    h->addWidget(JahrBox);
    h->addSpacing(20);
    h->addWidget(ZeitraumRadio);
    h->addWidget(VonDatum);
    h->addWidget(new QLabel(QStringLiteral("bis"), top));
    h->addWidget(BisDatum);
    h->addWidget(StartButton);
    h->addStretch(1);
    // The header row goes to index 0 of the base window's layout, above the grid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, top);

    // Without a store the combo stays empty and compute falls into its no-year case.
    if (m_store) {
        QStringList years;
        m_store->YearList(years);
        JahrBox->addItems(years);
        // Selects the last year; with no years the index is -1, meaning no selection.
        JahrBox->setCurrentIndex(int(years.size()) - 1);
    }
    ErntejahrRadio->setChecked(true);
    periodModeChanged();
    // The two radios share an exclusive group, so any switch toggles ErntejahrRadio and this one
    // connection covers both directions.
    connect(ErntejahrRadio, &QRadioButton::toggled, this, [this] { periodModeChanged(); });
    // Connected after the combo was filled, so filling computes nothing; the first computation
    // comes from SetData.
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] { compute(); });
    // Start is enabled only in range mode; in year mode a change of the combo recomputes at once.
    connect(StartButton, &QPushButton::clicked, this, [this] { compute(); });
    connect(Stringgrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { CellClicked(i.column(), i.row() + Stringgrid1->FixedRows()); });
    QFont f = Stringgrid1->font();
    f.setPointSize(10);
    Stringgrid1->setFont(f);
    resize(720, 480);
}

void TBetriebsmittel::periodModeChanged()
{
    const bool year = ErntejahrRadio->isChecked();
    JahrBox->setEnabled(year);
    VonDatum->setEnabled(!year);
    BisDatum->setEnabled(!year);
    StartButton->setEnabled(!year);
}

void TBetriebsmittel::SetData(int mode)
{
    // The mode decides between machine use and consumption, and which columns Refill builds.
    m_mode = mode;
    LogCall(QStringLiteral("[Betriebsmittel] Setdata"));
    compute();
}

void TBetriebsmittel::compute()
{
    BetriebsmittelZeitraum z;
    if (ErntejahrRadio->isChecked()) {
        bool ok = false;
        // An empty or non-numeric year, e.g. "" from an empty combo, gives ok false and thus 0.
        z.Erntejahr = JahrBox->currentText().toInt(&ok);
        if (!ok)
            z.Erntejahr = 0;
    } else {
        z.Von = DateToDouble(VonDatum->date());
        z.Bis = DateToDouble(BisDatum->date());
    }
    // With no valid year the title is reset, m_rows stays empty and the grid shows only its
    // heading.
    const bool noYear = ErntejahrRadio->isChecked() && z.Erntejahr <= 0;
    setWindowTitle(noYear ? QStringLiteral("Betriebsmittel") : BetriebsmittelCaption(m_mode, z));
    LogCall(QStringLiteral("Berechnung ") + windowTitle());
    m_rows.clear();
    if (m_store && !noYear) {
        // The wait cursor is restored after the try, so an exception from the calculation leaves
        // no cursor set.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_rows = m_mode == bmMaschinen ? Maschineneinsatz(*m_store, z) : Verbrauch(*m_store, m_mode, z);
        } catch (...) {
            // What was collected is shown.
        }
        QApplication::restoreOverrideCursor();
    }
    Refill();
}

void TBetriebsmittel::Refill()
{
    const BetriebsmittelTabelle t = BetriebsmittelTabelleFuellen(m_mode, m_rows, AreaDecimals());
    Stringgrid1->BeginUpdate();
    // Kopf, Breiten and Rechts are read by the same column index, so the model gives one width and
    // one alignment per heading.
    Stringgrid1->SetColCount(int(t.Kopf.size()));
    Stringgrid1->SetFixedRows(1);
    Stringgrid1->SetRowCount(int(t.Zeilen.size()) + 1);
    Stringgrid1->SetRows(0, t.Kopf);
    for (int c = 0; c < int(t.Kopf.size()); ++c) {
        Stringgrid1->SetColWidths(c, t.Breiten[std::size_t(c)]);
        Stringgrid1->SetColAlignment(c, t.Rechts[std::size_t(c)] ? caRight : caLeft);
    }
    for (std::size_t r = 0; r < t.Zeilen.size(); ++r) {
        Stringgrid1->SetRows(int(r) + 1, t.Zeilen[r]);
        // The pointers point into m_rows and stay valid until the next compute replaces the
        // vector; compute always ends with Refill, which sets them anew.
        Stringgrid1->SetRowObject(int(r) + 1, const_cast<toBM*>(&m_rows[r]));
    }
    Stringgrid1->EndUpdate();
    TGridBasis::Refill();
}

void TBetriebsmittel::CellClicked(int col, int row)
{
    // Machine use has no breakdown; only the last column of a data row opens one, the heading row
    // 0 never does.
    if (m_mode == bmMaschinen || col != Stringgrid1->ColCount() - 1 || row < 1)
        return;
    const toBM* bm = Stringgrid1->RowObjectAs<toBM>(row);
    if (!bm)
        return;
    TBetriebsmittelSub sub(this);
    // An empty breakdown opens no window; the dialog lives on the stack and ends with this call.
    if (sub.Fill(bm->Name, bm->ArbeitenListe(), m_store, AreaDecimals()) <= 0)
        return;
    if (subRunner())
        subRunner()(sub);
    else
        sub.exec();
}

} // namespace kw
