/*
 * Implements the fertiliser plan window for one field, the dialog for annual nutrient losses and
 * the spreading list for one fertiliser across a harvest year. TDPlanungN keeps one TDuengePlan;
 * Oeffne creates it, and until then every handler returns early. showAll copies the plan into the
 * controls with m_filling set. Edits flow back the other way: field signals go through
 * fieldsToPlan, and grid cell editors go through commitEditor. Both recompute the plan and call
 * changed(), which redraws everything. The plan grid's editors are short-lived widgets on the grid
 * viewport, driven by eventFilter. TDPlanSumme first collects the fertilisers of a year in
 * JahrLesen, then lists the chosen one in Fuellen.
 */
#include "gui/fertiliser/duenge_planung_fenster.h"

#include "core/base/log.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"
#include "gui/fertiliser/erwartung_ernte_fenster.h"
#include "gui/shell/grid_basis.h"
#include "gui/shell/haupt.h"
#include "report/dngplan_report.h"
#include "report/grid_report.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kw {

namespace {

// An empty value (IstLeer) gives an empty cell; otherwise the printf format is applied and its
// padding trimmed, e.g. 12.34 with "%6.1f" gives "  12.3", shown as "12.3".
QString num(double v, const char* fmt = "%6.1f")
{
    if (IstLeer(v))
        return QString();
    return QString::asprintf(fmt, v).trimmed();
}

// A zero, negative or invalid date gives empty text, so a missing date shows as a blank cell or
// label.
QString dateText(double d)
{
    const QDate q = DoubleToDate(d);
    return d > 0 && q.isValid() ? q.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The edit belongs to the parent widget; decimals sets the digits after the point and width fixes
// its pixel width.
TNumEdit* numEdit(QWidget* parent, int decimals, int width = 70)
{
    auto* e = new TNumEdit(parent);
    e->SetNachkomma(decimals);
    e->setFixedWidth(width);
    return e;
}

// Lays out the lead columns followed by PlanSpalten nutrient columns. Row 0 is the fixed header,
// and the row count stays 1 until the grid is filled. A lead column without a width in leadWidths
// gets 70 px; nutrient columns get 56 px and are right-aligned.
void setupNutrientGrid(TExStringgrid* g, const QStringList& lead, const QList<int>& leadWidths)
{
    g->SetColCount(int(lead.size()) + PlanSpalten);
    g->SetFixedRows(1);
    g->SetRowCount(1);
    QStringList heads = lead;
    for (int c = 0; c < PlanSpalten; ++c)
        heads << PlanSpaltenName(c);
    g->SetRows(0, heads);
    for (int c = 0; c < int(lead.size()); ++c)
        g->SetColWidths(c, leadWidths.value(c, 70));
    for (int c = int(lead.size()); c < g->ColCount(); ++c) {
        g->SetColWidths(c, 56);
        g->SetColAlignment(c, caRight);
    }
}

// Units an amount may be planned in: mass and volume.
const QList<int> kPlanUnits{eKg, eDt, eT, eL, eHl, eM3};

} // namespace

// ---- annual losses -----------------------------------------------------------------------------------------

TDPlanVerlust::TDPlanVerlust(const std::array<double, 10>& verluste, QWidget* parent) : QDialog(parent), m_start(verluste)
{
    setObjectName(QStringLiteral("DPlanVerlust"));
    setWindowTitle(QStringLiteral("J\u00E4hliche N\u00E4hrstoffverluste"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Maps a nutrient index to its label and digits after the point. Only these eight of the ten
    // slots get a field, and trace elements are entered with one decimal.
    const struct {
        int n;
        const char* label;
        int decimals;
    } rows[] = {{nsP2O5, "P2O5", 0},        {nsK2O, "K2O", 0},       {nsMgO, "MgO", 0},
                {nsCaO, "CaO", 0},          {nsS, "Schwefel", 0},    {nsCu, "Kupfer", 1},
                {nsMn, "Mangan", 1},        {nsB, "Bor", 1}};
    for (const auto& r : rows) {
        TNumEdit* e = numEdit(this, r.decimals, 90);
        e->SetWert(verluste[std::size_t(r.n)]);
        // m_fields is indexed by nutrient index, not by row, so Verluste() can read each slot back
        // directly.
        m_fields[std::size_t(r.n)] = e;
        auto* line = new QHBoxLayout;
        line->addWidget(e);
        line->addWidget(new QLabel(QStringLiteral("kg/ha"), this));
        form->addRow(QString::fromUtf8(r.label), line);
    }
    lay->addLayout(form);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
}

// Starts from the values the dialog was opened with and overwrites only slots that have a field. A
// slot with no row in the table is returned unchanged.
std::array<double, 10> TDPlanVerlust::Verluste() const
{
    std::array<double, 10> v = m_start;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (m_fields[i])
            v[i] = m_fields[i]->Wert();
    return v;
}

// ---- the plan window ---------------------------------------------------------------------------------------

TDPlanungN::TDPlanungN(tGesamt_Schlagdaten& store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    // Builds the controls only. No plan exists until Oeffne, so every handler below checks m_plan
    // first.
    setObjectName(QStringLiteral("DPlanungN"));
    LogCall(QStringLiteral("[D\u00FCngerberechnung] Start"));
    auto* lay = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("ab :"), this));
    Ab = new QSpinBox(this);
    Ab->setRange(1980, 2060);
    top->addWidget(Ab);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("Fl\u00E4che"), this));
    FlaecheLabel = new QLabel(this);
    top->addWidget(FlaecheLabel);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("Anbaufrucht"), this));
    Anbaufrucht = new QComboBox(this);
    Anbaufrucht->setMinimumWidth(150);
    // The empty first entry allows "no crop". Only active crops are listed; showAll appends a
    // plan's crop when it is missing from the list.
    Anbaufrucht->addItem(QString());
    for (const auto& e : FruchtListe())
        if (e->Aktiv())
            Anbaufrucht->addItem(e->Name());
    top->addWidget(Anbaufrucht);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("Ertragserwartung"), this));
    Ertragserwartung = numEdit(this, 1);
    top->addWidget(Ertragserwartung);
    ErwEinheit = new TEinheitAuswahl(this);
    ErwEinheit->SetEinheiten({eKg, eDt, eT});
    ErwEinheit->SetEinheit(eDt);
    top->addWidget(ErwEinheit, 0, Qt::AlignTop);
    ErwPlus = new QPushButton(QStringLiteral("+"), this);
    ErwPlus->setFixedWidth(26);
    top->addWidget(ErwPlus);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("Basisertrag"), this));
    Basisertrag = new QLabel(this);
    top->addWidget(Basisertrag);
    top->addStretch(1);
    Verluste = new QPushButton(QStringLiteral("j\u00E4hrliche Verluste"), this);
    top->addWidget(Verluste);
    Terminal = new QPushButton(QStringLiteral("An Terminal \u00FCbergeben\u2026"), this);
    // The terminal button depends on the main window having an opener for this key, and this is
    // checked once, when the window is built.
    Terminal->setEnabled(THaupt::hasOpener(QStringLiteral("terminal_export.schlag")));
    top->addWidget(Terminal);
    lay->addLayout(top);

    auto* mid = new QHBoxLayout;
    auto* nBox = new QGroupBox(QStringLiteral("Stickstoff"), this);
    auto* ng = new QGridLayout(nBox);
    NMin = numEdit(nBox, 0);
    NMinDatum = new QLabel(nBox);
    Humus4 = numEdit(nBox, 0);
    NOrgVorjahr = numEdit(nBox, 0);
    NVorZw = numEdit(nBox, 0);
    NBasis = new QLabel(nBox);
    NErtrag = new QLabel(nBox);
    ng->addWidget(new QLabel(QStringLiteral("N-min"), nBox), 0, 0);
    ng->addWidget(NMin, 0, 1);
    ng->addWidget(NMinDatum, 0, 2);
    ng->addWidget(new QLabel(QStringLiteral("Humus > 4%"), nBox), 1, 0);
    ng->addWidget(Humus4, 1, 1);
    ng->addWidget(new QLabel(QStringLiteral("N aus organisch Vorjahr"), nBox), 2, 0);
    ng->addWidget(NOrgVorjahr, 2, 1);
    ng->addWidget(new QLabel(QStringLiteral("N aus Vor-/Zwischenfrucht"), nBox), 3, 0);
    ng->addWidget(NVorZw, 3, 1);
    ng->addWidget(new QLabel(QStringLiteral("N-Bedarf bei Basisertrag"), nBox), 0, 3);
    ng->addWidget(NBasis, 0, 4);
    ng->addWidget(new QLabel(QStringLiteral("ertragsabh\u00E4ngig"), nBox), 1, 3);
    ng->addWidget(NErtrag, 1, 4);
    mid->addWidget(nBox);
    auto* bBox = new QGroupBox(QStringLiteral("Bodenuntersuchung"), this);
    auto* bl = new QVBoxLayout(bBox);
    Boden = new QLabel(bBox);
    Boden->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    bl->addWidget(Boden);
    mid->addWidget(bBox, 1);
    lay->addLayout(mid);

    BilanzGrid = new TExStringgrid(this);
    BilanzGrid->setObjectName(QStringLiteral("BilanzGrid"));
    setupNutrientGrid(BilanzGrid, {QStringLiteral("Datum"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                                   QStringLiteral("/ha")},
                      {78, 170, 60, 40});
    BilanzGrid->SetColAlignment(2, caRight);
    lay->addWidget(BilanzGrid, 3);

    BedarfGrid = new TExStringgrid(this);
    BedarfGrid->setObjectName(QStringLiteral("BedarfGrid"));
    setupNutrientGrid(BedarfGrid, {QString()}, {348});
    // Height for the header plus the five requirement rows at 24 px each: 6 * 24 + 6 = 150.
    BedarfGrid->setFixedHeight(6 * 24 + 6);
    lay->addWidget(BedarfGrid);

    PlanGrid = new TExStringgrid(this);
    PlanGrid->setObjectName(QStringLiteral("PlanGrid"));
    setupNutrientGrid(PlanGrid, {QStringLiteral("Bezeichnung"), QStringLiteral("Preis"), QStringLiteral("Menge"),
                                 QStringLiteral("/ha")},
                      {170, 78, 60, 40});
    // Adds one column after the nutrient columns for the amount already done per hectare;
    // PlanGrid's last column is therefore not a nutrient.
    PlanGrid->SetColCount(PlanGrid->ColCount() + 1);
    PlanGrid->SetCells(PlanGrid->ColCount() - 1, 0, QStringLiteral("erledigt /ha"));
    PlanGrid->SetColAlignment(PlanGrid->ColCount() - 1, caRight);
    PlanGrid->SetColWidths(PlanGrid->ColCount() - 1, 90);
    PlanGrid->SetColAlignment(1, caRight);
    PlanGrid->SetColAlignment(2, caRight);
    PlanGrid->setFixedHeight(7 * 24 + 6);
    // The filter on the viewport catches mouse releases so that clicked cells can open an in-place
    // editor.
    PlanGrid->viewport()->installEventFilter(this);
    lay->addWidget(PlanGrid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("Kosten/ha"), this));
    Kosten = new QLabel(this);
    bottom->addWidget(Kosten);
    lay->addLayout(bottom);

    Popup = new QMenu(this);
    Speichern1 = Popup->addAction(QStringLiteral("Speichern"));
    Laden1 = Popup->addAction(QStringLiteral("Laden"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The window and each of the three grids open the same popup at the click point.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { Popup->popup(mapToGlobal(p)); });
    for (QWidget* g : {static_cast<QWidget*>(BilanzGrid), static_cast<QWidget*>(PlanGrid), static_cast<QWidget*>(BedarfGrid)}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& p) { Popup->popup(g->mapToGlobal(p)); });
    }
    connect(Speichern1, &QAction::triggered, this, [this] { Speichern(); });
    connect(Laden1, &QAction::triggered, this, [this] { Laden(); });

    // m_filling is set while showAll writes into the controls. Without this check, those writes
    // would fire the handlers, which would call changed() and showAll again.
    connect(Ab, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling || !m_plan)
            return;
        m_plan->Ab = v;
        m_plan->NeuBerechnen();
        changed();
    });
    connect(Anbaufrucht, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (m_filling || !m_plan)
            return;
        m_plan->SetzeFrucht(name);
        changed();
    });
    // The five number fields share one handler, which copies all five back into the plan, not only
    // the field just edited.
    for (TNumEdit* e : {Ertragserwartung, NMin, Humus4, NOrgVorjahr, NVorZw})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (m_filling || !m_plan)
                return;
            fieldsToPlan();
        });
    connect(ErwEinheit, &TEinheitAuswahl::EinheitChanged, this, [this](int u) {
        if (m_filling || !m_plan)
            return;
        // The unit is stored before the fields are copied, so the expected yield is taken in the
        // newly chosen unit.
        m_plan->ErwEinh = u;
        fieldsToPlan();
    });
    connect(ErwPlus, &QPushButton::clicked, this, [this] {
        if (!m_plan)
            return;
        // The expected-yield helper is computed for the plan's crop and year and shown modally.
        // Nothing from it is written back into the plan here.
        TErwartungErnteFenster w(this);
        w.Berechne(m_store, FruchtListe(), m_plan->Frucht, m_plan->Jahr);
        w.exec();
    });
    connect(Verluste, &QPushButton::clicked, this, [this] {
        if (!m_plan)
            return;
        // The dialog starts from the plan's losses. Only on OK do its values replace them, after
        // which the plan is recomputed and redrawn.
        TDPlanVerlust d(m_plan->Verluste, this);
        if (d.exec() == QDialog::Accepted) {
            m_plan->Verluste = d.Verluste();
            m_plan->NeuBerechnen();
            showAll();
        }
    });
    connect(Terminal, &QPushButton::clicked, this, [this] { ZumTerminal(); });
    resize(1150, 760);
}

TDPlanungN::~TDPlanungN() = default;

// Returns false when there is no plan, when saving fails, when the top window is not THaupt, or
// when the field is not found in the plan's year.
bool TDPlanungN::ZumTerminal()
{
    if (!m_plan)
        return false;
    // The terminal gets the plan as stored: unsaved rows are saved first.
    if (m_plan->Geaendert && !Speichern())
        return false;
    auto* haupt = qobject_cast<THaupt*>(window());
    const TOSchlaege* y = m_store.GetYear(m_plan->Jahr);
    const int i = y ? y->FindIndex(m_plan->SchlagNr, m_plan->Teil) : -1;
    if (!haupt || i < 0)
        return false;
    return haupt->openFieldWindow(QStringLiteral("terminal_export.schlag"), *y->at(i));
}

// Each call replaces the current plan with a new TDuengePlan. The controls are filled only when
// the plan's own Oeffne succeeds.
bool TDPlanungN::Oeffne(int schlagNr, int teil, int year)
{
    PlanPrompts prompts = PlanPrompts::standard();
    m_plan = std::make_unique<TDuengePlan>(m_store, FruchtListe(), DuengerListe(), m_store.dataDir(),
                                           programSettings().HilfslistenDir, prompts);
    if (!m_plan->Oeffne(schlagNr, teil, year))
        return false;
    showAll();
    return true;
}

void TDPlanungN::showAll()
{
    if (!m_plan)
        return;
    TDuengePlan& p = *m_plan;
    // While m_filling is set, the value signals from the setters below are ignored by the handlers
    // in the constructor.
    m_filling = true;
    setWindowTitle(p.Caption());
    Ab->setValue(p.Ab);
    FlaecheLabel->setText(QString::asprintf("%.2f ha", p.Flaeche));
    // A crop missing from the box, such as an inactive one, is appended so that setCurrentText can
    // select it.
    if (Anbaufrucht->findText(p.Frucht) < 0)
        Anbaufrucht->addItem(p.Frucht);
    Anbaufrucht->setCurrentText(p.Frucht);
    Ertragserwartung->SetWert(p.Ertragserwartung);
    ErwEinheit->SetEinheit(p.ErwEinh);
    Basisertrag->setText(QString::asprintf("%.1f dt/ha", p.Basisertrag));
    NMin->SetWert(p.NMin);
    NMinDatum->setText(dateText(p.NMinDatum));
    Humus4->SetWert(p.Humus4);
    NOrgVorjahr->SetWert(p.NOrgVorjahr);
    NVorZw->SetWert(p.NVorZw);
    NBasis->setText(QString::asprintf("%.0f kg N/ha", p.NBasis));
    NErtrag->setText(QString::asprintf("%.0f kg N/ha", p.NErtrag));
    QString soil;
    // Builds the soil text: the first line holds date, soil type and pH. Then come seven entries
    // of name and value, each with its class in parentheses only when the class is not blank.
    if (p.Boden.vorhanden) {
        soil = dateText(p.Boden.Datum) + QStringLiteral("   Bodenart: ") + p.Boden.Bodenart
            + QString::asprintf("   pH : %4.1f", p.Boden.ph) + QLatin1Char('\n');
        for (int i = 0; i < 7; ++i)
        {
            const QString k = QString(p.Boden.Klasse[std::size_t(i)]).trimmed();
            soil += BodenPanel::Name(i) + QString::asprintf(" %6.0f", p.Boden.Wert[std::size_t(i)])
                + (k.isEmpty() ? QString() : QStringLiteral(" (") + k + QLatin1Char(')')) + QStringLiteral("   ");
        }
    }
    Boden->setText(soil);
    fillBilanz();
    fillBedarf();
    fillPlan();
    m_filling = false;
}

// Row 0 is the header, rows 1 to n hold the entries and the last row holds the balance, so there
// are 2 + n rows; three entries give five rows with the sum in row 4. N-min entries leave amount
// and unit blank, and zero nutrient values show as blank cells.
void TDPlanungN::fillBilanz()
{
    const TDuengePlan& p = *m_plan;
    BilanzGrid->BeginUpdate();
    BilanzGrid->ClearCells();
    BilanzGrid->SetRowCount(2 + int(p.Bilanzliste.size()));
    int r = 1;
    for (const BilanzZeile& z : p.Bilanzliste) {
        QStringList cells{dateText(z.Datum), z.Bezeichnung, z.NMin ? QString() : num(z.Menge),
                          z.NMin ? QString() : unitShortName(z.Einh)};
        for (int c = 0; c < PlanSpalten; ++c)
            cells << (z.Werte[std::size_t(c)] == 0 ? QString() : num(z.Werte[std::size_t(c)]));
        BilanzGrid->SetRows(r++, cells);
    }
    QStringList sum{QString(), QStringLiteral("N\u00E4hrstoffbilanz"), QString(), QString()};
    for (int c = 0; c < PlanSpalten; ++c)
        sum << num(p.Bilanz[std::size_t(c)], "%5.0f");
    BilanzGrid->SetRows(r, sum);
    BilanzGrid->EndUpdate();
}

// Five fixed rows in this order below the header, 6 rows in all. Unlike the other grids, values
// here go through num() directly, so a zero shows as "0" rather than a blank.
void TDPlanungN::fillBedarf()
{
    const TDuengePlan& p = *m_plan;
    const struct {
        const char* name;
        const PlanWerte* w;
    } rows[] = {{"Frucht Bedarf", &p.FruchtBedarf},
                {"BU-Anpassung", &p.BUAnpassung},
                {"Aktueller Bedarf", &p.AktuellerBedarf},
                {"Davon bereits ausgebracht", &p.Ausgebracht},
                {"Verbleibender Plan-Fehlbedarf", &p.Fehlbedarf}};
    BedarfGrid->BeginUpdate();
    BedarfGrid->SetRowCount(6);
    for (int i = 0; i < 5; ++i) {
        QStringList cells{QString::fromUtf8(rows[i].name)};
        for (int c = 0; c < PlanSpalten; ++c)
            cells << num((*rows[i].w)[std::size_t(c)], "%5.0f");
        BedarfGrid->SetRows(i + 1, cells);
    }
    BedarfGrid->EndUpdate();
}

// One row per plan line, plus one empty input row while the plan has fewer than MaxZeilen lines.
// For example, two lines give 1 + 2 + 1 = 4 rows, and row 3 takes a new fertiliser; at MaxZeilen
// there is no input row.
void TDPlanungN::fillPlan()
{
    const TDuengePlan& p = *m_plan;
    PlanGrid->BeginUpdate();
    PlanGrid->ClearCells();
    const int n = int(p.Zeilen.size());
    PlanGrid->SetRowCount(1 + n + (n < TDuengePlan::MaxZeilen ? 1 : 0));
    for (int i = 0; i < n; ++i) {
        const PlanZeile& z = p.Zeilen[std::size_t(i)];
        // The price cell shows the price and its unit, e.g. "12.50/dt"; the last two lead cells
        // are amount and amount unit.
        QStringList cells{z.rec.Name(), QString::asprintf("%.2f/%s", z.rec.Preis(), qPrintable(unitShortName(z.rec.PEinh()))),
                          num(z.rec.Menge()), unitShortName(z.rec.Einh())};
        const PlanWerte w = z.Naehrstoffe();
        for (int c = 0; c < PlanSpalten; ++c)
            cells << (w[std::size_t(c)] == 0 ? QString() : num(w[std::size_t(c)]));
        cells << num(z.Erledigt);
        PlanGrid->SetRows(i + 1, cells);
    }
    PlanGrid->EndUpdate();
    Kosten->setText(QString::asprintf("%.2f ", p.KostenHa()) + CurrencySymbol() + QStringLiteral("/ha"));
}

// Copies the five number fields into the plan, determines the requirement and then the shortfall,
// and marks the plan changed. It needs m_plan to be set, which its callers check.
void TDPlanungN::fieldsToPlan()
{
    TDuengePlan& p = *m_plan;
    p.Ertragserwartung = Ertragserwartung->Wert();
    p.NMin = NMin->Wert();
    p.Humus4 = Humus4->Wert();
    p.NOrgVorjahr = NOrgVorjahr->Wert();
    p.NVorZw = NVorZw->Wert();
    p.BedarfErmitteln();
    p.BerechneFehlbedarf();
    changed();
}

// Marks the plan as edited, redraws every control and tells the shell there are unsaved changes.
// It dereferences m_plan without a check.
void TDPlanungN::changed()
{
    m_plan->Geaendert = true;
    showAll();
    Q_EMIT unsavedChangesChanged(true);
}

bool TDPlanungN::Speichern()
{
    if (!m_plan)
        return false;
    // An open cell editor is committed first, so a value still being typed is saved too.
    commitEditor();
    QString error;
    // On failure the message shows the plan's error text. Geaendert is left as it was, so the
    // window still counts as unsaved.
    if (!m_plan->Speichern(&error)) {
        showUserMessage(MessageKind::Error, QStringLiteral("Der Plan konnte nicht gespeichert werden.\n") + error);
        return false;
    }
    showAll();
    Q_EMIT unsavedChangesChanged(false);
    return true;
}

void TDPlanungN::Laden()
{
    if (!m_plan)
        return;
    // The editor is closed without committing, because its row may no longer exist once another
    // plan is loaded.
    closeEditor();
    const int r = m_plan->Laden();
    // Laden returns 0 when nothing is stored for this field and a negative number when the file
    // cannot be read. Only a positive result replaces the shown plan and clears the changed state.
    if (r == 0) {
        showUserMessage(MessageKind::Information,
                        QStringLiteral("Es sind bisher keine Planungsdaten zu diesem Schlag gespeichert."));
        return;
    }
    if (r < 0) {
        showUserMessage(MessageKind::Error, QStringLiteral("Die Datei DUENGEPLAN.DAT konnte nicht gelesen werden."));
        return;
    }
    m_plan->NeuBerechnen();
    m_plan->Geaendert = false;
    showAll();
    Q_EMIT unsavedChangesChanged(false);
}

// ---- plan grid editors --------------------------------------------------------------------------------------

bool TDPlanungN::eventFilter(QObject* watched, QEvent* ev)
{
    // A left release on a cell below the header is passed to PlanKlick. The event is not consumed,
    // so the grid still handles it as well.
    if (watched == PlanGrid->viewport() && ev->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::LeftButton) {
            int col = -1, row = -1;
            PlanGrid->MouseToCell(me->position().toPoint(), col, row);
            if (col >= 0 && row >= 1)
                PlanKlick(col, row);
        }
    }
    // In the editor, Return or Enter commits and closes, and Escape closes without committing.
    // Losing focus also commits, except while closeEditor is hiding the editor, which itself
    // causes a FocusOut.
    if (m_editor && watched == m_editor) {
        if (ev->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                commitEditor();
                closeEditor();
                PlanGrid->setFocus();
                return true;
            }
            if (ke->key() == Qt::Key_Escape) {
                closeEditor();
                PlanGrid->setFocus();
                return true;
            }
        } else if (ev->type() == QEvent::FocusOut && !m_closingEditor) {
            commitEditor();
            closeEditor();
        }
    }
    return MdiChild::eventFilter(watched, ev);
}

void TDPlanungN::PlanKlick(int col, int gridRow)
{
    // Only the lead columns 0 to 3 (fertiliser, price, amount, unit) can be edited; clicks on
    // nutrient and done columns are ignored.
    if (!m_plan || col > 3)
        return;
    const int i = gridRow - 1;
    // The input row takes a fertiliser first.
    if (i >= int(m_plan->Zeilen.size()) && col != 0)
        return;
    openEditor(col, gridRow);
}

// Column 0 gets a fertiliser list, column 3 a unit list, and columns 1 and 2 a two-decimal number
// edit for price or amount. The editor is placed over the cell, and the fertiliser list is made at
// least 200 px wide.
void TDPlanungN::openEditor(int col, int gridRow)
{
    closeEditor();
    const int i = gridRow - 1;
    const bool exists = i < int(m_plan->Zeilen.size());
    QWidget* ed = nullptr;
    if (col == 0 || col == 3) {
        auto* box = new QComboBox(PlanGrid->viewport());
        if (col == 0) {
            box->addItem(QString());
            for (const auto& e : DuengerListe())
                if (e->Aktiv())
                    box->addItem(e->Name());
            box->setCurrentText(exists ? m_plan->Zeilen[std::size_t(i)].rec.Name() : QString());
        } else {
            for (int u : kPlanUnits)
                box->addItem(unitShortName(u), u);
            // findData gives -1 when the line's unit is not among kPlanUnits; std::max then
            // selects the first unit.
            box->setCurrentIndex(std::max(0, box->findData(m_plan->Zeilen[std::size_t(i)].rec.Einh())));
        }
        // activated fires only on a user choice, so setting the current entry above does not
        // commit anything.
        connect(box, &QComboBox::activated, this, [this] {
            commitEditor();
            closeEditor();
            PlanGrid->setFocus();
        });
        ed = box;
    } else {
        TNumEdit* e = numEdit(PlanGrid->viewport(), 2);
        const TPlanZeileRecord& r = m_plan->Zeilen[std::size_t(i)].rec;
        e->SetWert(col == 1 ? r.Preis() : r.Menge());
        ed = e;
    }
    m_editor = ed;
    m_editCol = col;
    m_editRow = gridRow;
    QRect rect = PlanGrid->CellRect(col, gridRow);
    if (col == 0)
        rect.setWidth(std::max(rect.width(), 200));
    ed->setGeometry(rect);
    ed->installEventFilter(this);
    ed->show();
    ed->setFocus();
}

// Writes the open editor's value into the plan line. An unchanged value returns early, so opening
// and leaving a cell does not mark the plan as changed.
void TDPlanungN::commitEditor()
{
    if (!m_editor || m_closingEditor || !m_plan)
        return;
    const int i = m_editRow - 1;
    const int col = m_editCol;
    TDuengePlan& p = *m_plan;
    const bool exists = i >= 0 && i < int(p.Zeilen.size());
    if (auto* box = qobject_cast<QComboBox*>(m_editor.data())) {
        if (col == 0) {
            const QString name = box->currentText();
            if (exists && name == p.Zeilen[std::size_t(i)].rec.Name())
                return;
            // An empty fertiliser name removes an existing line and does nothing on the input row.
            // A name on the input row appends a line at index Zeilen.size().
            if (name.isEmpty()) {
                if (exists)
                    p.EntferneZeile(i);
            } else {
                // When a line's fertiliser is replaced, its amount is kept; a new line starts at
                // 0.
                const double menge = exists ? p.Zeilen[std::size_t(i)].rec.Menge() : 0.0;
                if (!p.SetzeDuenger(exists ? i : int(p.Zeilen.size()), name))
                    return;
                // After an append the new line is the last one, so its index is Zeilen.size() - 1.
                p.Zeilen[std::size_t(exists ? i : int(p.Zeilen.size()) - 1)].rec.setMenge(menge);
            }
        } else if (exists) {
            const int u = box->currentData().toInt();
            if (u == p.Zeilen[std::size_t(i)].rec.Einh())
                return;
            p.Zeilen[std::size_t(i)].rec.setEinh(u);
        }
    } else if (auto* e = qobject_cast<TNumEdit*>(m_editor.data()); e && exists) {
        TPlanZeileRecord& r = p.Zeilen[std::size_t(i)].rec;
        const double v = e->Wert();
        if ((col == 1 ? r.Preis() : r.Menge()) == v)
            return;
        if (col == 1)
            r.setPreis(v);
        else
            r.setMenge(v);
    } else {
        return;
    }
    // Only a real change reaches this point: the shortfall is recomputed and the window redrawn.
    p.BerechneFehlbedarf();
    changed();
}

void TDPlanungN::closeEditor()
{
    if (!m_editor)
        return;
    // m_editor is cleared before the hide. A FocusOut caused by hiding then finds no editor, and
    // m_closingEditor also blocks commitEditor during this time.
    m_closingEditor = true;
    QWidget* ed = m_editor;
    m_editor = nullptr;
    ed->hide();
    // deleteLater, because closeEditor can run inside the editor's own signal or event handler.
    ed->deleteLater();
    m_closingEditor = false;
    m_editCol = m_editRow = -1;
}

void TDPlanungN::printDocument(bool preview)
{
    if (!m_plan)
        return;
    // A pending cell edit is committed first, so the report prints it. An argument of 1 means
    // preview, and a failure with empty error text is not reported.
    commitEditor();
    TFrDngPlanReport report(*m_plan);
    QString error;
    if (!report.Execute(preview ? 1 : 0, this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Error, error);
}

// Commits and closes any editor, then asks about unsaved edits. Yes saves and keeps the window
// open if saving fails; No clears the changed flag; Cancel keeps the window open.
void TDPlanungN::closeEvent(QCloseEvent* e)
{
    commitEditor();
    closeEditor();
    if (m_plan && m_plan->Geaendert) {
        switch (showUserMessage(MessageKind::Confirmation, QStringLiteral("Abspeichern?"), MessageButtons::YesNoCancel)) {
        case MessageResult::Yes:
            if (!Speichern()) {
                e->ignore();
                return;
            }
            break;
        case MessageResult::No: m_plan->Geaendert = false; break;
        default: e->ignore(); return;
        }
    }
    if (m_plan)
        programSettings().NMinKorrektur = m_plan->Korrektur.Text();
    LogAblauf(QStringLiteral("[D\u00FCngerberechnung] Ende"));
    e->accept();
}

// ---- spreading list ------------------------------------------------------------------------------------------

TDPlanSumme::TDPlanSumme(tGesamt_Schlagdaten& store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setObjectName(QStringLiteral("DPlanSumme"));
    setWindowTitle(QStringLiteral("Ausbringungsliste"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Erntejahr"), this));
    Erntejahr = numEdit(this, 0);
    Erntejahr->SetNumericType(ntInteger);
    // The year starts at the store's highest year, or at the current year when the store reports
    // none.
    Erntejahr->SetWert(store.MaxYear() > 0 ? store.MaxYear() : today().year());
    top->addWidget(Erntejahr);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("D\u00FCnger"), this));
    Duenger = new QComboBox(this);
    Duenger->setMinimumWidth(200);
    top->addWidget(Duenger);
    top->addStretch(1);
    lay->addLayout(top);
    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("AusbringGrid"));
    Grid->SetColCount(7);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(1);
    Grid->SetRows(0, {QStringLiteral("Schlag"), QStringLiteral("Teil"), QStringLiteral("Frucht"), QStringLiteral("ha"),
                      QStringLiteral("/ha"), QStringLiteral("gesamt"), QStringLiteral("erledigt /ha")});
    Grid->SetColWidths(0, 160);
    Grid->SetColWidths(2, 130);
    for (int c : {4, 5, 6})
        Grid->SetColWidths(c, 96);
    for (int c : {1, 3, 4, 5, 6})
        Grid->SetColAlignment(c, caRight);
    lay->addWidget(Grid, 1);
    // A committed year reloads the fertiliser list; a change of fertiliser only refills the grid.
    connect(Erntejahr, &QLineEdit::editingFinished, this, [this] { JahrLesen(); });
    connect(Duenger, &QComboBox::currentTextChanged, this, [this] { Fuellen(); });
    resize(720, 420);
}

bool TDPlanSumme::JahrLesen()
{
    // AusbringJahr may change the typed year; the box is then updated so that Fuellen reads the
    // same year.
    const int year = AusbringJahr(int(Erntejahr->Wert()));
    if (year != int(Erntejahr->Wert()))
        Erntejahr->SetWert(year);
    const AusbringListe l = BerechneAusbringListe(m_store, m_store.dataDir(), year);
    // A failed list shows its error and closes the window. A non-empty error on a successful list
    // is only shown as a warning.
    if (!l.ok) {
        showUserMessage(MessageKind::Error, l.error);
        closeDocument();
        return false;
    }
    if (!l.error.isEmpty())
        showUserMessage(MessageKind::Warning, l.error);
    // The blocker stops clear and addItems from each calling Fuellen. The old fertiliser stays
    // selected if the year still has it, and the grid is then filled once.
    const QSignalBlocker block(Duenger);
    const QString old = Duenger->currentText();
    Duenger->clear();
    Duenger->addItems(l.Duenger);
    if (l.Duenger.contains(old))
        Duenger->setCurrentText(old);
    Fuellen();
    return true;
}

// With no fertiliser chosen only the header remains. Otherwise there is one row per field part
// plus a total row, 2 + n rows, whose totals are area and overall amount.
void TDPlanSumme::Fuellen()
{
    const int year = int(Erntejahr->Wert());
    const QString d = Duenger->currentText();
    Grid->BeginUpdate();
    Grid->ClearCells();
    if (d.isEmpty()) {
        Grid->SetRowCount(1);
        Grid->EndUpdate();
        return;
    }
    const AusbringListe l = BerechneAusbringListe(m_store, m_store.dataDir(), year, d);
    Grid->SetRowCount(2 + int(l.Zeilen.size()));
    int r = 1;
    for (const AusbringZeile& z : l.Zeilen)
        Grid->SetRows(r++, {z.Schlag, QString::number(z.Teil), z.Frucht, QString::asprintf("%.2f", z.Flaeche),
                            QString::asprintf("%.1f %s", z.MengeHa, qPrintable(unitShortName(z.Einh))),
                            QString::asprintf("%.1f %s", z.Gesamt, qPrintable(unitShortName(z.Einh))),
                            QString::asprintf("%.1f", z.ErledigtHa)});
    Grid->SetRows(r, {QStringLiteral("Gesamt"), QString(), QString(), QString::asprintf("%.2f", l.SummeFlaeche), QString(),
                      QString::asprintf("%.1f", l.SummeGesamt), QString()});
    Grid->EndUpdate();
}

void TDPlanSumme::printDocument(bool preview)
{
    // Prints the grid exactly as shown, titled with the chosen fertiliser, with a layout chosen by
    // its column count.
    const TableData t = TGridBasis::tableFromGrid(*Grid, nullptr);
    TFrGridReport3 report;
    QString error;
    if (!report.PrintGrid(preview ? 1 : 0, t, today().toString(QStringLiteral("dd.MM.yyyy")),
                          QStringLiteral("Ausbringungsliste ") + Duenger->currentText(),
                          TFrGridReport3::layoutFor(t.columnCount()), this, &error)
        && !error.isEmpty())
        showUserMessage(MessageKind::Error, error);
}

} // namespace kw
