/*
 * Window of the humus balance over a span of years. registerHumusWindow asks for the span with
 * TAuswertungszeitraum2, then SetYears fills both year boxes and calls Berechnen, which runs
 * ComputeHumusBalance from StartBox to EndBox and keeps the result in m_result. The demand,
 * fertiliser and crop-residue grids and the sum boxes are all filled from m_result; clicking
 * column 4 of a row opens the operations behind that line, and printing uses the same result.
 * Changing a year only enables Aktualisieren; nothing is recomputed until it is pressed.
 */
#include "gui/fertiliser/humus_bilanz.h"
#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/evaluation/betriebsmittel_sub.h"
#include "gui/shell/haupt.h"
#include "report/balance_tables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kw {

namespace {
// Column 0 holds the name, columns 1 to 3 the right-aligned numbers, and the narrow column 4 the "
// [+]" marker that opens the breakdown.
TExStringgrid* makeGrid(QWidget* parent, const QString& name)
{
    auto* g = new TExStringgrid(parent);
    g->setObjectName(name);
    g->SetColCount(5);
    g->SetFixedRows(1);
    g->SetOptions(goRowSelect);
    g->SetOptions2(0);
    for (int c = 1; c <= 3; ++c)
        g->SetColAlignment(c, caRight);
    g->SetColWidths(0, 140);
    for (int c = 1; c <= 3; ++c)
        g->SetColWidths(c, 68);
    g->SetColWidths(4, 36);
    return g;
}

// Read-only, right-aligned display box for one sum.
QLineEdit* makeBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    return e;
}
} // namespace

THumusBilanz::THumusBilanz(tGesamt_Schlagdaten& store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setObjectName(QStringLiteral("HumusBilanz"));
    setWindowTitle(QStringLiteral("Humusbilanz"));
    LogCall(QStringLiteral("[Humusbilanz] Start"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Auswertungszeitraum vom 1.7."), this));
    StartBox = new QComboBox(this);
    StartBox->setObjectName(QStringLiteral("StartBox"));
    top->addWidget(StartBox);
    top->addWidget(new QLabel(QStringLiteral("bis 30.6."), this));
    EndBox = new QComboBox(this);
    EndBox->setObjectName(QStringLiteral("EndBox"));
    top->addWidget(EndBox);
    Aktualisieren = new QPushButton(QStringLiteral("Aktualisieren"), this);
    top->addWidget(Aktualisieren);
    top->addStretch();

    auto* bedarfBox = new QGroupBox(QStringLiteral("Humusbedarf"), this);
    auto* bl = new QVBoxLayout(bedarfBox);
    EG_Bedarf = makeGrid(bedarfBox, QStringLiteral("EG_Bedarf"));
    bl->addWidget(EG_Bedarf);
    auto* zufuhrBox = new QGroupBox(QStringLiteral("Humuszufuhr"), this);
    auto* zl = new QVBoxLayout(zufuhrBox);
    grid2 = makeGrid(zufuhrBox, QStringLiteral("grid2"));
    Grid3 = makeGrid(zufuhrBox, QStringLiteral("Grid3"));
    zl->addWidget(grid2);
    zl->addWidget(Grid3);
    auto* grids = new QHBoxLayout;
    grids->addWidget(bedarfBox);
    grids->addWidget(zufuhrBox);

    auto* sums = new QFormLayout;
    SummeBedarf = makeBox(this, QStringLiteral("SummeBedarf"));
    SummeZufuhr = makeBox(this, QStringLiteral("SummeZufuhr"));
    Bilanz = makeBox(this, QStringLiteral("Bilanz"));
    Flaeche = makeBox(this, QStringLiteral("Flaeche"));
    BilanzJeHa = makeBox(this, QStringLiteral("BilanzJeHa"));
    sums->addRow(QStringLiteral("Summe Humusbedarf (kg C)"), SummeBedarf);
    sums->addRow(QStringLiteral("Summe Humuszufuhr (kg C)"), SummeZufuhr);
    sums->addRow(QStringLiteral("Humusbilanz (kg C)"), Bilanz);
    sums->addRow(QStringLiteral("Fläche (ha)"), Flaeche);
    sums->addRow(QStringLiteral("Humusbilanz kg/ha"), BilanzJeHa);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(grids, 1);
    main->addLayout(sums);

    connect(Aktualisieren, &QPushButton::clicked, this, [this] { Berechnen(); });
    // A year change only enables the button; the grids keep the old figures until it is pressed.
    for (QComboBox* b : {StartBox, EndBox})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { Aktualisieren->setEnabled(true); });
    for (TExStringgrid* g : {EG_Bedarf, grid2, Grid3})
        connect(g, &TExCustomStringgrid::SelectCell, this, [this, g](int col, int row) {
            if (col == 4)
                openBreakdown(g, row);
        });
    resize(900, 480);
}

void THumusBilanz::SetYears(const QStringList& years, const QStringList& chosen)
{
    // Signals are blocked so refilling the boxes does not enable the button; Berechnen below
    // computes once anyway.
    QSignalBlocker a(StartBox), b(EndBox);
    StartBox->clear();
    EndBox->clear();
    StartBox->addItems(years);
    EndBox->addItems(years);
    // The first and last chosen years become start and end; without a choice both boxes stay on
    // their first item.
    if (!chosen.isEmpty()) {
        StartBox->setCurrentText(chosen.first());
        EndBox->setCurrentText(chosen.last());
    }
    Berechnen();
}

void THumusBilanz::Berechnen()
{
    // The years are read from the box text; text that is no number becomes 0 through toInt.
    m_result = ComputeHumusBalance(m_store, FruchtListe(), DuengerListe(), StartBox->currentText().toInt(),
                                   EndBox->currentText().toInt());
    fillGrid(EG_Bedarf, m_result.Bedarf, true);
    fillGrid(grid2, m_result.Zufuhr, false);
    fillGrid(Grid3, m_result.Reste, false);
    grid2->SetCells(0, 0, QStringLiteral("Dünger"));
    Grid3->SetCells(0, 0, QStringLiteral("Erntereste"));
    SummeBedarf->setText(ZahlFormat("%6.0f", m_result.SummeBedarf).trimmed());
    SummeZufuhr->setText(ZahlFormat("%6.0f", m_result.SummeZufuhr).trimmed());
    Bilanz->setText(ZahlFormat("%6.0f", m_result.Bilanz).trimmed());
    Flaeche->setText(QString::number(m_result.Flaeche, 'f', 2));
    // The per-hectare balance is optional in the result; without it the box is left empty.
    BilanzJeHa->setText(m_result.BilanzJeHa ? ZahlFormat("%6.0f", *m_result.BilanzJeHa).trimmed() : QString());
    // Disabled after each computation until a year box changes again.
    Aktualisieren->setEnabled(false);
    // Messages from the computation are shown after the grids are filled, so they appear over
    // current figures.
    for (const auto& m : m_result.Meldungen)
        showUserMessage(m.kind, m.text);
}

void THumusBilanz::fillGrid(TExStringgrid* g, const std::vector<toHumus>& lines, bool demand)
{
    g->BeginUpdate();
    // At least one body row stays under the header even when there are no lines.
    g->SetRowCount(std::max<int>(1, int(lines.size())) + 1);
    g->ClearCells();
    if (demand) {
        g->SetRows(0, {QStringLiteral("Anbaufrucht"), QStringLiteral("ha  "), QStringLiteral("kg/ha  "), QStringLiteral("kg  "), QString()});
    } else {
        // The supply grids get no name header here; Berechnen writes "Dünger" or "Erntereste" into
        // that cell afterwards.
        g->SetRows(0, {QString(), QStringLiteral("dt  "), QStringLiteral("kg/dt  "), QStringLiteral("kg  "), QString()});
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const toHumus& l = lines[i];
        const int row = int(i) + 1;
        if (demand)
            g->SetRows(row, {l.Name, ZahlFormat("%8.4f", l.Flaeche).trimmed(), ZahlFormat("%6.0f", l.WertJeHa).trimmed(),
                             ZahlFormat("%6.0f", l.CSumme).trimmed(), QStringLiteral(" [+]")});
        else
            g->SetRows(row, {l.Name, ZahlFormat("%8.2f", l.Menge).trimmed(), ZahlFormat("%6.1f", l.CJeDt).trimmed(),
                             ZahlFormat("%6.0f", l.CSumme).trimmed(), QStringLiteral(" [+]")});
    }
    g->EndUpdate();
}

void THumusBilanz::openBreakdown(TExStringgrid* g, int row)
{
    // The grid is identified by pointer; any grid other than the first two is taken as the residue
    // grid.
    const std::vector<toHumus>* lines = g == EG_Bedarf ? &m_result.Bedarf : g == grid2 ? &m_result.Zufuhr : &m_result.Reste;
    // The header and the blank body row of an empty grid have no line behind them and are ignored.
    if (row < 1 || row > int(lines->size()))
        return;
    const toHumus& l = (*lines)[std::size_t(row - 1)];
    TArbeiten ops;
    HumusLineOperations(m_store, l, ops);
    // The raw pointers point into ops, which lives until this method ends and so outlasts the
    // dialog's exec.
    std::vector<const toArb*> list;
    for (const auto& op : ops)
        list.push_back(op.get());
    TBetriebsmittelSub sub(this);
    // The dialog is only shown when Fill reports at least one entry.
    if (sub.Fill(l.Name, list, &m_store, 4) > 0)
        sub.exec();
}

void THumusBilanz::printDocument(bool preview)
{
    QString error;
    // A message appears only when printing fails with error text; a failure without text stays
    // silent.
    if (!PrintTitledTables(preview ? 1 : 0, HumusBalanceTables(m_result, windowTitle(), 4), this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void registerHumusWindow()
{
    THaupt::registerWindow(QStringLiteral("humusbilanz"), QStringLiteral("humusbilanz"), [](THaupt& h) {
        if (!h.store())
            return;
        QStringList years;
        h.store()->YearList(years);
        // The span dialog gets the store's years sorted; cancelling it or choosing no year opens
        // no window.
        std::sort(years.begin(), years.end());
        TAuswertungszeitraum2 dlg(&h);
        dlg.setWindowTitle(QStringLiteral("Auswertungszeitraum"));
        dlg.Setup(years, false, false);
        if (dlg.exec() != QDialog::Accepted)
            return;
        QStringList chosen;
        double from = 0, to = 0;
        dlg.GetSelection(chosen, from, to);
        if (chosen.isEmpty())
            return;
        auto* w = new THumusBilanz(*h.store());
        // The size is set only when a sub-window was created; the years are set afterwards, so the
        // first computation happens in the added window.
        if (QMdiSubWindow* sub = h.addChild(w))
            sub->resize(940, 540);
        w->SetYears(years, chosen);
    });
}

} // namespace kw
