/*
 * Provides three list windows and the dialog that feeds the harvest list. TKombiAuswahl2 adds
 * three harvest-part check boxes to TKombiAuswahl. TNachbau and TErntepositionen build their
 * results from the store with BuildNachbau and BuildErnteliste and write them into the grid in
 * Refill; TPFSMassnahmenGesamt lists plant protection measures for a harvest year or a period and
 * exports the matching record as CSV. registerFieldListWindows hooks the three into THaupt, each
 * doing nothing without a store. All three windows delete themselves when closed.
 */
#include "gui/evaluation/field_list_windows.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/records/psm_aufzeichnung.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/betriebsmittel_sub.h"
#include "gui/shell/haupt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kw {

namespace {

// Restores the cursor on every way out of a scope, an exception included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Widths apply by index from column 0; only the columns in right are set to right alignment.
void setColumns(TExStringgrid* g, const QStringList& headings, const std::vector<int>& widths, const std::vector<int>& right)
{
    g->SetColCount(int(headings.size()));
    g->SetFixedRows(1);
    g->SetRows(0, headings);
    for (int c = 0; c < int(widths.size()); ++c)
        g->SetColWidths(c, widths[std::size_t(c)]);
    for (int c : right)
        g->SetColAlignment(c, caRight);
}

} // namespace

// ---- TKombiAuswahl2 -----------------------------------------------------------------------------------

TKombiAuswahl2::TKombiAuswahl2(const tGesamt_Schlagdaten* store, QWidget* parent) : TKombiAuswahl(store, parent)
{
    setWindowTitle(QStringLiteral("Auswahl Ernteliste"));
    auto* box = new QGroupBox(QStringLiteral("Ernteteil"), this);
    auto* l = new QVBoxLayout(box);
    Hauptpflanze = new QCheckBox(QStringLiteral("Hauptpflanze"), box);
    // Main plant starts checked, residue and premium unchecked.
    Hauptpflanze->setChecked(true);
    Restpflanze = new QCheckBox(QStringLiteral("Restpflanze"), box);
    Praemie = new QCheckBox(QStringLiteral("Prämie"), box);
    l->addWidget(Hauptpflanze);
    l->addWidget(Restpflanze);
    l->addWidget(Praemie);
    l->addStretch();
    GroupRow()->addWidget(box);
}

QStringList TKombiAuswahl2::ItemsForYears(const QStringList& years) const
{
    // Crops grown in the years; the harvested ones too, which may carry another name than the sowing.
    QStringList items = TKombiAuswahl::ItemsForYears(years);
    return items;
}

void TKombiAuswahl2::GetSelection(QStringList& years, QStringList& crops, bool& premium, bool& residue, bool& main) const
{
    // Years and crops come from the base dialog; the three flags are read from the check boxes.
    TKombiAuswahl::GetSelection(years, crops);
    premium = Praemie->isChecked();
    residue = Restpflanze->isChecked();
    main = Hauptpflanze->isChecked();
}

// ---- TNachbau -------------------------------------------------------------------------------------------

TNachbau::TNachbau(tGesamt_Schlagdaten& store, QWidget* parent) : TGridBasis(parent), m_store(store)
{
    LogCall(QStringLiteral("[Nachbau] Start"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Reads the decimals from section "Nachbau", key "Nachkomma", default 4; any value other than
    // 2 becomes 4, e.g. a stored 3 gives 4. closeEvent writes the value back.
    SetAreaDecimals(settingsStore().readInteger(QStringLiteral("Nachbau"), QStringLiteral("Nachkomma"), 4) == 2 ? 2 : 4);
    LogDetail(QStringLiteral(" * Spaltenweite setzen"));
    // Ten columns; columns 3, 4, 6 and 7 are right-aligned.
    setColumns(Stringgrid1, NachbauHeadings(), {130, 130, 170, 70, 70, 40, 70, 70, 40, 40}, {3, 4, 6, 7});
    // Selecting a cell in column 9 opens the breakdown of that row.
    connect(Stringgrid1, &TExStringgrid::SelectCell, this, [this](int col, int row) {
        if (col == 9)
            showBreakdown(row);
    });
}

TNachbau::~TNachbau() { LogCall(QStringLiteral("[Nachbau] Ende")); }

void TNachbau::SetData(const QStringList& years, const QStringList& crops)
{
    WaitCursor wait;
    // The whole result is replaced and the title taken from its caption.
    m_result = BuildNachbau(m_store, years, crops);
    setWindowTitle(m_result.caption);
    Refill();
}

void TNachbau::Refill()
{
    const int n = int(m_result.rows.size());
    // At least two grid rows, a heading and one empty data row: 0 results give 2 rows, 5 give 6.
    Stringgrid1->SetRowCount(std::max(2, n + 1));
    Stringgrid1->ClearCells();
    Stringgrid1->SetRows(0, NachbauHeadings());
    for (int r = 0; r < n; ++r) {
        const auto cells = NachbauCells(m_result.rows[std::size_t(r)], AreaDecimals());
        // Each row gives ten cells, written to grid row r + 1 below the heading.
        for (int c = 0; c < 10; ++c)
            Stringgrid1->SetCells(c, r + 1, cells[std::size_t(c)]);
    }
    GrowColumnsToTexts(*Stringgrid1);
    TGridBasis::Refill();
}

void TNachbau::showBreakdown(int row)
{
    // Only grid rows from 1 to RowCount - 2 that also have a result pass, e.g. with RowCount 6
    // rows 1 to 4.
    if (row < 1 || row > Stringgrid1->RowCount() - 2 || row - 1 >= int(m_result.rows.size()))
        return;
    const NachbauRow& r = m_result.rows[std::size_t(row - 1)];
    // Sum rows have no breakdown.
    if (r.sum)
        return;
    TBetriebsmittelSub sub(this);
    // The breakdown opens only when it has at least one row.
    if (sub.Fill(r.Frucht, r.Arbeiten, &m_store, AreaDecimals()) > 0)
        sub.exec();
}

void TNachbau::closeEvent(QCloseEvent* e)
{
    // The current decimals are stored for the next TNachbau window.
    settingsStore().writeInteger(QStringLiteral("Nachbau"), QStringLiteral("Nachkomma"), AreaDecimals());
    TGridBasis::closeEvent(e);
}

// ---- TErntepositionen -----------------------------------------------------------------------------------

TErntepositionen::TErntepositionen(tGesamt_Schlagdaten& store, QWidget* parent) : TGridBasis(parent), m_store(store)
{
    LogCall(QStringLiteral("[Ernteliste] Start"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixed at 2 decimals and not stored, unlike TNachbau.
    SetAreaDecimals(2);
    // Nine columns; columns 2 and 6 are right-aligned.
    setColumns(Stringgrid1, ErnteHeadings(), {130, 100, 70, 40, 130, 30, 70, 140, 140}, {2, 6});
}

TErntepositionen::~TErntepositionen() { LogCall(QStringLiteral("[Ernteliste] Ende")); }

void TErntepositionen::SetData(const QStringList& years, const QStringList& crops, bool premium, bool residue, bool main)
{
    m_years = years;
    m_crops = crops;
    // Combines the checked parts as bit flags, e.g. main and premium give hpHaupt | hpPraemie; no
    // check gives 0.
    m_parts = (main ? hpHaupt : 0) | (residue ? hpRest : 0) | (premium ? hpPraemie : 0);
    Recompute();
}

// Rebuilds from the stored years, crops and parts, so it can be repeated without the dialog.
void TErntepositionen::Recompute()
{
    WaitCursor wait;
    m_result = BuildErnteliste(m_store, m_years, m_crops, m_parts);
    setWindowTitle(m_result.caption);
    Refill();
}

void TErntepositionen::Refill()
{
    // Width 0 hides the crop column when the result says so; otherwise it gets back its 130.
    Stringgrid1->SetColWidths(0, m_result.cropColumnHidden ? 0 : 130);
    const int n = int(m_result.rows.size());
    Stringgrid1->SetRowCount(std::max(2, n + 1));
    Stringgrid1->ClearCells();
    Stringgrid1->SetRows(0, ErnteHeadings());
    for (int r = 0; r < n; ++r) {
        const auto cells = ErnteCells(m_result.rows[std::size_t(r)], AreaDecimals());
        for (int c = 0; c < 9; ++c)
            Stringgrid1->SetCells(c, r + 1, cells[std::size_t(c)]);
    }
    GrowColumnsToTexts(*Stringgrid1);
    TGridBasis::Refill();
}

bool TErntepositionen::event(QEvent* e)
{
    // Rebuilds from the store on each activation; before SetData the years are empty and nothing
    // is built.
    if (e->type() == QEvent::WindowActivate && !m_years.isEmpty())
        Recompute();
    return TGridBasis::event(e);
}

// ---- TPFSMassnahmenGesamt ---------------------------------------------------------------------------------

TPFSMassnahmenGesamt::TPFSMassnahmenGesamt(tGesamt_Schlagdaten& store, QWidget* parent) : TGridBasis(parent), m_store(store)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pflanzenschutzmaßnahmen"));
    auto* head = new QWidget(this);
    auto* hl = new QHBoxLayout(head);
    JahrRadio = new QRadioButton(QStringLiteral("Erntejahr"), head);
    JahrRadio->setChecked(true);
    JahrBox = new QComboBox(head);
    QStringList years;
    store.YearList(years);
    JahrBox->addItems(years);
    // The last year is selected; with no years the index is -1 and YearMode shows an empty list.
    JahrBox->setCurrentIndex(int(years.size()) - 1);
    ZeitraumRadio = new QRadioButton(QStringLiteral("Zeitraum von"), head);
    // Date and time are edited; PeriodMode counts the time as a fraction of the day.
    Von = new QDateTimeEdit(QDateTime::currentDateTime(), head);
    Bis = new QDateTimeEdit(QDateTime::currentDateTime(), head);
    for (QDateTimeEdit* d : {Von, Bis}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yy"));
        d->setCalendarPopup(true);
    }
    StartButton = new QPushButton(QStringLiteral("Start"), head);
    ExportButton = new QPushButton(QStringLiteral("Export"), head);
    hl->addWidget(JahrRadio);
    hl->addWidget(JahrBox);
    hl->addSpacing(20);
    hl->addWidget(ZeitraumRadio);
    hl->addWidget(Von);
    hl->addWidget(new QLabel(QStringLiteral("bis"), head));
    hl->addWidget(Bis);
    hl->addWidget(StartButton);
    hl->addStretch();
    hl->addWidget(ExportButton);
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->insertWidget(0, head);
    // Enables the year combo in year mode and the dates and Start in period mode; connect keeps
    // its own copy.
    auto modes = [this] {
        const bool year = JahrRadio->isChecked();
        JahrBox->setEnabled(year);
        Von->setEnabled(!year);
        Bis->setEnabled(!year);
        StartButton->setEnabled(!year);
    };
    modes();
    connect(JahrRadio, &QRadioButton::toggled, this, modes);
    // Connected after the combo was filled, so filling builds nothing; a new year rebuilds at
    // once.
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] { YearMode(); });
    connect(StartButton, &QPushButton::clicked, this, [this] { PeriodMode(); });
    connect(ExportButton, &QPushButton::clicked, this, [this] { exportClicked(); });
    setColumns(Stringgrid1, PsmHeadings(), {20, 75, 30, 120, 70, 120, 140, 45, 30, 300, 140, 130, 60, 60}, {4, 7});
    // The overview has no pop-up menu: no area switch and no column dialog.
    Stringgrid1->setContextMenuPolicy(Qt::NoContextMenu);
}

void TPFSMassnahmenGesamt::showEvent(QShowEvent* e)
{
    TGridBasis::showEvent(e);
    // The first list is built on the first show only, not on every show.
    if (!m_shownOnce) {
        m_shownOnce = true;
        YearMode();
    }
}

void TPFSMassnahmenGesamt::YearMode()
{
    // Without a year the result is empty and the caption ends at "Erntejahr ".
    if (JahrBox->currentIndex() < 0) {
        m_result = PsmResult{};
        m_result.caption = QStringLiteral("Pflanzenschutzmaßnahmen  Erntejahr ");
    } else {
        WaitCursor wait;
        m_result = BuildPsmJahr(m_store, JahrBox->currentText().toInt());
    }
    // Remembers which choice is shown, so the export follows the list and not the radio buttons.
    m_periodShown = false;
    fill();
}

void TPFSMassnahmenGesamt::PeriodMode()
{
    WaitCursor wait;
    // Day number plus time as a fraction of 86400000 ms, e.g. 12:00 adds 0.5.
    m_result = BuildPsmZeitraum(m_store, DateToDouble(Von->date()) + Von->time().msecsSinceStartOfDay() / 86400000.0,
                                DateToDouble(Bis->date()) + Bis->time().msecsSinceStartOfDay() / 86400000.0);
    m_periodShown = true;
    fill();
}

void TPFSMassnahmenGesamt::fill()
{
    setWindowTitle(m_result.caption);
    const int n = int(m_result.rows.size());
    // At least two rows as in TNachbau; each result row fills 14 cells.
    Stringgrid1->SetRowCount(std::max(2, n + 1));
    Stringgrid1->ClearCells();
    Stringgrid1->SetRows(0, PsmHeadings());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 14; ++c)
            Stringgrid1->SetCells(c, r + 1, m_result.rows[std::size_t(r)].cells[std::size_t(c)]);
    // Product names and registration numbers are shown whole.
    GrowColumnsToTexts(*Stringgrid1);
    Refill();
}

bool TPFSMassnahmenGesamt::exportTo(const QString& file, QString* error) const
{
    // The export is the plant protection record of what the overview shows: its harvest year, or the days
    // of its period.
    PsmAufzeichnung rec;
    // The period export uses the dates only, without their times; with neither a period nor a year
    // a default-constructed record is written.
    if (m_periodShown)
        rec = BuildPsmAufzeichnung(m_store, Von->date(), Bis->date(), Hilfslisten());
    else if (JahrBox->currentIndex() >= 0)
        rec = BuildPsmAufzeichnung(m_store, JahrBox->currentText().toInt(), Hilfslisten());
    // On failure error holds the message that exportClicked shows.
    return writeFileAtomic(file, PsmAufzeichnungCsv(rec), error);
}

void TPFSMassnahmenGesamt::exportClicked()
{
    // Reads the installed chooser by swapping in an empty one and putting it back at once.
    SaveFileChooser chooser = setSaveFileChooser({});
    setSaveFileChooser(chooser);
    const QString caption = QStringLiteral("Pflanzenschutz-Aufzeichnung exportieren");
    const QString filter = QStringLiteral("CSV-Dateien (*.csv)");
    const QString suggested = QStringLiteral("Pflanzenschutz-Aufzeichnung.csv");
    // A set chooser takes the place of the Qt save dialog.
    QString file = chooser ? chooser(this, caption, suggested, filter) : QFileDialog::getSaveFileName(this, caption, suggested, filter);
    // An empty name means the user cancelled.
    if (file.isEmpty())
        return;
    // A name without suffix gets ".csv", e.g. "liste" becomes "liste.csv"; "liste.txt" is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    QString error;
    // A failed export is logged and shown as a warning; the list stays as it is.
    if (!exportTo(file, &error)) {
        LogError(QStringLiteral("[PFS Gesamt] Export ") + error);
        showUserMessage(MessageKind::Warning, error);
    }
}

// ---- registration -----------------------------------------------------------------------------------------

void registerFieldListWindows()
{
    THaupt::registerWindow(QStringLiteral("nachbau"), QStringLiteral("nachbau"), [](THaupt& h) {
        if (!h.store())
            return;
        QStringList years;
        h.store()->YearsWithOperations(years);
        TKombiAuswahl dlg(h.store(), &h);
        dlg.Setup(years, nullptr, true, true, QStringLiteral("Frucht"));
        // Runs with exec directly, not through the evaluation dialog runner.
        if (dlg.exec() != QDialog::Accepted)
            return;
        QStringList chosenYears, crops;
        dlg.GetSelection(chosenYears, crops);
        auto* w = new TNachbau(*h.store());
        w->SetData(chosenYears, crops);
        // The window deletes itself on close, so it is not deleted here.
        h.addChild(w);
    });
    THaupt::registerWindow(QStringLiteral("ernteliste"), QStringLiteral("ernteliste"), [](THaupt& h) {
        if (!h.store())
            return;
        QStringList years;
        h.store()->YearsWithOperations(years);
        TKombiAuswahl2 dlg(h.store(), &h);
        dlg.Setup(years, nullptr, true, true, QStringLiteral("Frucht"));
        if (dlg.exec() != QDialog::Accepted)
            return;
        QStringList chosenYears, crops;
        bool premium = false, residue = false, main = false;
        dlg.GetSelection(chosenYears, crops, premium, residue, main);
        auto* w = new TErntepositionen(*h.store());
        w->SetData(chosenYears, crops, premium, residue, main);
        h.addChild(w);
    });
    THaupt::registerWindow(QStringLiteral("pfs_uebersicht"), QStringLiteral("pflanzenschutz-uebersicht"), [](THaupt& h) {
        if (!h.store())
            return;
        // An exception while building the window is logged and no window is added.
        try {
            h.addChild(new TPFSMassnahmenGesamt(*h.store()));
        } catch (const std::exception& e) {
            LogError(QStringLiteral("[PFS Gesamt] ") + QString::fromUtf8(e.what()));
        }
    });
}

} // namespace kw
