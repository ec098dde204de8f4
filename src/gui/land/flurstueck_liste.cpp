/*
 * Edits the parcel shares of one field, held as a working copy in m_daten, in a grid whose row 0
 * is the heading, rows 1..n show one share each and a last row marked ">" carries no share and
 * serves as the input row. Every editing action first calls takeGridOrder so that m_daten follows
 * the order the user sorted into, then changes m_daten, then FillGrid rebuilds grid and footer.
 * Single shares are entered in the TFlurItem dialog, which is given the stored shares of the same
 * year. OK, saveDocument and the close prompt all end in Abspeichern, and m_modified decides
 * whether closing asks first.
 */
#include "gui/land/flurstueck_liste.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/land/flur_item.h"
#include "gui/land/land_grid_fenster.h"
#include "gui/shell/grid_basis.h"
#include "report/grid_report.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kw {

namespace {
const QString kSection = QStringLiteral("Flurstuecke");
const QString kKey = QStringLiteral("NachKomma");
using L = TFlurStueckListeDaten;
} // namespace

TFlurStueckListe::TFlurStueckListe(tGesamt_Schlagdaten* store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Eingabe Flurstücke"));
    // A stored value other than 2 falls back to 4 decimals, so a stored 3 or a missing key both
    // give m² resolution.
    const int d = settingsStore().readInteger(kSection, kKey, 4);
    m_decimals = d == 2 ? 2 : 4;
    m_numeric = programSettings().Flursortierung != 0;

    m_grid = new TExStringgrid(this);
    m_grid->setObjectName(QStringLiteral("FlurGrid"));
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(0);
    m_grid->SetDefaultRowHeight(22);
    m_grid->SetOptions(goRowSelect | goColSizing);
    m_grid->SetOptions2(goHeadsort | goEditLine);
    m_grid->SetColCount(L::kColumnCount);
    // Heading plus input row only; SetSchlag fills the shares in later.
    m_grid->SetRowCount(2);
    // The filter sees Return, Insert and Delete before the grid does, so these keys open the
    // dialog, insert or remove a row.
    m_grid->installEventFilter(this);
    m_grid->OnCompare = [this](TExCustomStringgrid& g, int col, int a, int b) {
        // A row without a share (the input row) compares as equal, so the comparator never reads
        // its cells and the data compare only sees share rows.
        if (!g.RowObject(a) || !g.RowObject(b))
            return 0;
        return L::Compare(g.Rows(a), g.Rows(b), col, m_numeric);
    };
    // A heading sort only reorders grid rows; this takes the new order into m_daten so that later
    // index-based inserts and deletes hit the rows the user sees.
    connect(m_grid, &TExCustomStringgrid::Sorted, this, [this] { takeGridOrder(); });
    connect(m_grid, &TExCustomStringgrid::DblClick, this, [this](int, int) { DatenEingabe(); });

    m_flaeche = new QLabel(this);
    m_flaeche->setObjectName(QStringLiteral("Schlagflaeche"));
    m_differenz = new QLabel(this);
    m_differenz->setObjectName(QStringLiteral("Differenz"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_ok->setAutoDefault(false);
    m_abbrechen->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TFlurStueckListe::okClicked);
    connect(m_abbrechen, &QPushButton::clicked, this, &TFlurStueckListe::abbrechenClicked);

    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("Schlagfläche : "), this));
    footer->addWidget(m_flaeche);
    footer->addSpacing(24);
    footer->addWidget(new QLabel(QStringLiteral("Differenz"), this));
    footer->addWidget(m_differenz);
    footer->addStretch();
    footer->addWidget(m_ok);
    footer->addWidget(m_abbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_grid, 1);
    layout->addLayout(footer);

    m_menu = new QMenu(this);
    connect(m_menu->addAction(QStringLiteral("Zeile einfügen")), &QAction::triggered, this, &TFlurStueckListe::ZeileEinfuegen);
    connect(m_menu->addAction(QStringLiteral("Zeile entfernen")), &QAction::triggered, this, &TFlurStueckListe::ZeileEntfernen);
    m_menu->addSeparator();
    auto* sortGroup = new QActionGroup(this);
    m_nummerisch = m_menu->addAction(QStringLiteral("Flursortierung nummerisch"));
    m_alpha = m_menu->addAction(QStringLiteral("Flursortierung alphanummerisch"));
    for (QAction* a : {m_nummerisch, m_alpha}) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    m_nummerisch->setChecked(m_numeric);
    m_alpha->setChecked(!m_numeric);
    // Only the flag changes; the grid is not sorted again, and the comparator uses the new mode at
    // the next heading click.
    connect(m_nummerisch, &QAction::triggered, this, [this] { SetNumericSort(true); });
    connect(m_alpha, &QAction::triggered, this, [this] { SetNumericSort(false); });
    m_menu->addSeparator();
    auto* areaGroup = new QActionGroup(this);
    m_m2 = m_menu->addAction(QStringLiteral("m² Auflösung"));
    m_ar = m_menu->addAction(QStringLiteral("ar Auflösung"));
    for (QAction* a : {m_m2, m_ar}) {
        a->setCheckable(true);
        areaGroup->addAction(a);
    }
    m_m2->setChecked(m_decimals == 4);
    m_ar->setChecked(m_decimals == 2);
    connect(m_m2, &QAction::triggered, this, [this] { SetAreaDecimals(4); });
    connect(m_ar, &QAction::triggered, this, [this] { SetAreaDecimals(2); });
    m_menu->addSeparator();
    // The callbacks run when an export action fires, so the export holds the grid and title of
    // that moment.
    AddTableExportActions(m_menu, this, [this] { return tableData(); }, [this] { return windowTitle(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works wherever the focus sits inside this window and goes through closeDocument, so
    // unsaved changes still raise the close prompt.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { closeDocument(); });
    resize(760, 360);
}

TFlurStueckListe::~TFlurStueckListe()
{
    // The chosen resolution is kept, so the next list window opens with it.
    settingsStore().writeInteger(kSection, kKey, m_decimals);
    // The field list shows the new area.
    Q_EMIT fieldCardClosed();
}

void TFlurStueckListe::SetSchlag(TSchlag5& field)
{
    LogAblauf(QStringLiteral("[Flurenliste] SetSchlag"));
    // Only the pointer is stored; m_daten takes its own copy of the shares, and the stored field
    // changes only when Abspeichern succeeds.
    m_field = &field;
    m_daten.SetSchlag(field);
    FillGrid();
    // Selects the input row, so Return at once starts a new share.
    m_grid->SetRow(m_grid->RowCount() - 1);
    updateFooter();
    // Wide enough for every shown column where the screen allows.
    int total = 0;
    for (int c = 0; c < m_grid->ColCount(); ++c)
        total += std::max(0, m_grid->ColWidths(c));
    // Width is the sum of column widths plus 40, kept between 600 and 1100: columns summing to 820
    // give 860, a sum of 400 gives 600.
    resize(std::clamp(total + 40, 600, 1100), height());
}

void TFlurStueckListe::FillGrid()
{
    LogAblauf(QStringLiteral("[Flurenliste] Fillgrid Start"));
    m_grid->BeginUpdate();
    m_grid->SetColCount(L::kColumnCount);
    // Shares plus heading plus input row: 3 shares give 5 rows, the input row being row 4.
    m_grid->SetRowCount(m_daten.Count() + 2);
    m_grid->SetRows(0, LandTable{QString(), L::Columns(), {}, {}}.headings());
    for (int c = 0; c < L::kColumnCount; ++c) {
        m_grid->SetColWidths(c, L::Columns()[std::size_t(c)].width);
        m_grid->SetColAlignment(c, L::Columns()[std::size_t(c)].right ? caRight : caLeft);
    }
    for (int i = 0; i < m_daten.Count(); ++i) {
        // Row i+1 because row 0 is the heading; the row object points at the share owned by
        // m_daten, which is how takeGridOrder, DatenEingabe and ZeileEntfernen find it again.
        m_grid->SetRows(i + 1, L::Cells(*m_daten.at(i), m_decimals));
        m_grid->SetRowObject(i + 1, m_daten.at(i));
    }
    const int last = m_daten.Count() + 1;
    QStringList empty(L::kColumnCount);
    empty[0] = QStringLiteral(">");
    m_grid->SetRows(last, empty);
    // The null row object is what marks the input row everywhere else in this class.
    m_grid->SetRowObject(last, nullptr);
    const bool pacht = m_daten.PachtSichtbar();
    // Columns 8 and 9 collapse to width 0 unless PachtSichtbar is set; when shown, column 9 takes
    // the width of column 0.
    m_grid->SetColWidths(8, pacht ? 50 : 0);
    m_grid->SetColWidths(9, pacht ? m_grid->ColWidths(0) : 0);
    FitLandColumns(*m_grid);
    m_grid->EndUpdate();
    updateFooter();
    LogDetail(QStringLiteral("[Flurenliste] Fillgrid Stop"));
}

void TFlurStueckListe::updateFooter()
{
    m_flaeche->setText(AreaText(m_daten.SchlagFlaeche(), m_decimals) + QStringLiteral(" ha"));
    m_differenz->setText(AreaText(m_daten.Restflaeche(), m_decimals) + QStringLiteral(" ha"));
}

void TFlurStueckListe::takeGridOrder()
{
    // Walks rows 1 to the end and keeps only rows carrying a share, so the heading and input row
    // drop out.
    std::vector<toFlur*> order;
    for (int r = 1; r < m_grid->RowCount(); ++r)
        if (auto* s = m_grid->RowObjectAs<toFlur>(r))
            order.push_back(s);
    m_daten.SetOrder(order);
}

std::vector<toFlur*> TFlurStueckListe::jahresFluren() const
{
    // Without a store or a stored year the dialog gets an empty list of shares.
    if (!m_store)
        return {};
    TOSchlaege* y = m_store->GetYear(m_daten.Jahr());
    return y ? y->AllParcels() : std::vector<toFlur*>{};
}

void TFlurStueckListe::SetModified(bool flag)
{
    m_modified = flag;
    Q_EMIT unsavedChangesChanged(flag);
}

void TFlurStueckListe::DatenEingabe()
{
    LogAblauf(QStringLiteral("[Flurstueckliste] DatenEingabe "));
    try {
        takeGridOrder();
        const int row = m_grid->Row();
        // The input row gives null here, which is what decides between a new share and editing an
        // existing one.
        toFlur* share = m_grid->RowObjectAs<toFlur>(row);
        const bool isNew = share == nullptr;
        std::unique_ptr<toFlur> neu;
        if (isNew)
            neu = m_daten.NeuFuerLeerzeile();
        TFlurItem dlg(this);
        dlg.setJahresFluren(jahresFluren());
        dlg.SetData(m_daten.Jahr(), isNew ? *neu : *share, isNew);
        if (dlg.exec() == QDialog::Accepted) {
            SetModified(true);
            if (isNew) {
                dlg.GetData(*neu);
                // A new share is always appended at the end, whatever row was selected.
                m_daten.Insert(m_daten.Count(), std::move(neu));
            } else {
                // An existing share is changed in place and only when the dialog is accepted.
                dlg.GetData(*share);
            }
        }
        // The grid is rebuilt on cancel too, showing the current state either way.
        FillGrid();
        if (isNew)
            m_grid->SetRow(m_grid->RowCount() - 1);
        else
            m_grid->SetRow(std::min(row, m_grid->RowCount() - 1));
    } catch (const std::exception& e) {
        // Errors are logged and not passed on, so the key or menu action that called here simply
        // ends.
        LogError(QStringLiteral("[FlurstückListe] Dateneingabe ") + QString::fromLocal8Bit(e.what()));
    }
}

void TFlurStueckListe::ZeileEinfuegen()
{
    takeGridOrder();
    const int row = m_grid->Row();
    LogDetail(QStringLiteral("Neue Zeile über Zeile%1 einfügen").arg(row));
    // Grid row r shows share r-1, so inserting at index row places the new share one row below the
    // selection: with row 2 selected (share 1) the new share becomes share 2 in grid row 3, which
    // the next SetRow selects.
    m_daten.Insert(row, m_daten.NeuZumEinfuegen());
    FillGrid();
    // Clamping to RowCount-2 keeps the selection on the last share and off the input row.
    m_grid->SetRow(std::min(row + 1, m_grid->RowCount() - 2));
    SetModified(true);
    // The inserted share is already in the data and marked modified, so cancelling this dialog
    // keeps it.
    DatenEingabe();
}

void TFlurStueckListe::ZeileEntfernen()
{
    takeGridOrder();
    const int row = m_grid->Row();
    LogDetail(QStringLiteral("Zeile %1 löschen").arg(row));
    toFlur* share = m_grid->RowObjectAs<toFlur>(row);
    // The input row carries no share, so Delete there does nothing.
    if (!share)
        return;
    m_daten.Delete(m_daten.IndexOf(share));
    SetModified(true);
    FillGrid();
    m_grid->SetRow(std::min(row, m_grid->RowCount() - 1));
}

void TFlurStueckListe::SetAreaDecimals(int n)
{
    // Any value other than 2 selects 4, matching the constructor; the grid order is taken first so
    // that the rebuild keeps the user's sorting.
    m_decimals = n == 2 ? 2 : 4;
    m_m2->setChecked(m_decimals == 4);
    m_ar->setChecked(m_decimals == 2);
    takeGridOrder();
    FillGrid();
}

void TFlurStueckListe::SetNumericSort(bool on)
{
    m_numeric = on;
    m_nummerisch->setChecked(on);
    m_alpha->setChecked(!on);
}

bool TFlurStueckListe::Abspeichern()
{
    takeGridOrder();
    // antwort keeps the last reply given to the callback and frage receives which question was
    // asked, both read by the switch below.
    L::Antwort antwort = L::Antwort::Nein;
    L::Frage frage = L::Frage::Keine;
    QString fehler;
    const L::Ergebnis ergebnis = m_daten.Abspeichern(
        *m_store,
        [&antwort](L::Frage f) {
            const MessageResult r = showUserMessage(MessageKind::Confirmation, L::FrageText(f), MessageButtons::YesNoCancel);
            // No maps to Nein and Yes to Ja; any other result, such as Cancel, maps to Abbrechen.
            antwort = r == MessageResult::No ? L::Antwort::Nein : r == MessageResult::Yes ? L::Antwort::Ja : L::Antwort::Abbrechen;
            return antwort;
        },
        &frage, &fehler);
    switch (ergebnis) {
    case L::Ergebnis::WeiterBearbeiten:
        m_grid->setFocus();
        // When asked about too little area and the user answered Yes, the input row is selected
        // and the dialog opens to add a further share.
        if (frage == L::Frage::ZuWenig && antwort == L::Antwort::Ja) {
            m_grid->SetRow(m_grid->RowCount() - 1);
            DatenEingabe();
        }
        return false;
    case L::Ergebnis::Gespeichert:
        updateFooter();
        SetModified(false);
        return true;
    case L::Ergebnis::SchlagFehlt:
        showUserMessage(MessageKind::Error, fehler);
        return false;
    case L::Ergebnis::SpeichernFehlgeschlagen:
        // The store has shown its message; the list keeps its changes.
        return false;
    }
    return false;
}

void TFlurStueckListe::okClicked()
{
    // The window closes only after a successful save; on any other result it stays open with its
    // changes.
    if (Abspeichern()) {
        m_closing = true;
        closeDocument();
    }
}

void TFlurStueckListe::abbrechenClicked()
{
    // Clearing the flag keeps closeEvent from asking; the changes exist only in m_daten and go
    // with the window.
    SetModified(false);
    m_closing = true;
    closeDocument();
}

void TFlurStueckListe::closeEvent(QCloseEvent* ev)
{
    if (m_modified) {
        const MessageResult r = showUserMessage(MessageKind::Confirmation,
                                                QStringLiteral("Die Flurdaten wurden nicht gespeichert! Daten jetzt speichern?"),
                                                MessageButtons::YesNoCancel);
        // Cancel, or Yes with a failed save, keeps the window open; Yes with a successful save
        // falls through and closes.
        if (r == MessageResult::Cancel || (r == MessageResult::Yes && !Abspeichern())) {
            m_closing = false;
            ev->ignore();
            return;
        }
        // No drops the changes: the flag is cleared so that the closed window reports no unsaved
        // changes.
        if (r == MessageResult::No)
            SetModified(false);
    }
    ev->accept();
}

bool TFlurStueckListe::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == m_grid && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DatenEingabe();
            // Handled keys return true so the grid does not also process them; all other keys and
            // objects go to MdiChild.
            return true;
        case Qt::Key_Insert:
            ZeileEinfuegen();
            return true;
        case Qt::Key_Delete:
            ZeileEntfernen();
            return true;
        default:
            break;
        }
    }
    return MdiChild::eventFilter(watched, ev);
}

TableData TFlurStueckListe::tableData() const
{
    TableData t = TGridBasis::tableFromGrid(*m_grid, nullptr);
    if (!t.rows.isEmpty())
        t.rows.removeLast(); // the input row
    // The sum row has one cell per heading: cell 0 shows the field area, cells 4 and 5 the label
    // and value of the remaining area; with 5 or fewer columns only cell 0 is filled.
    QStringList sums(t.headers.size());
    if (!sums.isEmpty())
        sums[0] = QStringLiteral("Schlagfläche : ") + AreaText(m_daten.SchlagFlaeche(), m_decimals);
    if (sums.size() > 5) {
        sums[4] = QStringLiteral("Differenz");
        sums[5] = AreaText(m_daten.Restflaeche(), m_decimals);
    }
    t.sumRows << sums;
    return t;
}

void TFlurStueckListe::printDocument(bool preview)
{
    LogAblauf(QStringLiteral("[Flurstückliste] Drucken"));
    TFrGridReport3 report;
    QString error;
    // Landscape when column 6 is visible (width above 0), portrait otherwise.
    const int layout = m_grid->ColWidths(6) > 0 ? TFrGridReport3::kLayoutLandscape : TFrGridReport3::kLayoutPortrait;
    // A warning appears only when printing fails and the report supplied a message.
    if (!report.PrintGrid(preview ? 1 : 0, tableData(), QString(), windowTitle(), layout, this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

} // namespace kw
