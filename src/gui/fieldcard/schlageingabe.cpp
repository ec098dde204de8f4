/*
 * Shows the field card of one field as an MDI child window. Header labels, a note and crop boxes
 * sit above a grid whose rows come from a FieldCardModel; edits go to the model's work() record of
 * the field. Grid row 0 is the caption row, so grid row = model row + 1. After every model change
 * Refill rebuilds m_views and the grid rows. Commands from the menu, keys and double clicks go
 * through openPass: it clones the rows of a pass, runs the dialog of its kind and hands the result
 * to applyPass. m_filling keeps signal handlers quiet while the code itself fills controls. Column
 * settings are read at construction and written back on destruction.
 */
#include "gui/fieldcard/schlageingabe.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/fertiliser/bodenanalyse.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/fertiliser/bodenanalyse_dlg.h"
#include "gui/fertiliser/humus_dlg.h"
#include "gui/fieldcard/aussaat_item.h"
#include "gui/fieldcard/bodenbearbeitung_item.h"
#include "gui/fieldcard/duengung_item.h"
#include "gui/fieldcard/ernte_item.h"
#include "gui/fieldcard/pflanzenschutz_item.h"
#include "gui/fieldcard/schlageingabe_quick.h"
#include "report/field_record_report.h"
#include "gui/fieldcard/sonstige_item.h"
#include "gui/shell/haupt.h"
#include "gui/shell/spalten_cfg.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kw {

namespace {

// Decodes an exception's text with the local 8-bit codec for the log.
QString errText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// Backgrounds for caption rows, for the rows of the selected pass, and for note rows.
const QColor kHeaderColor(0xD8, 0xD8, 0xD8);
const QColor kPassColor(0xFF, 0xF6, 0xC8);
const QColor kNoteColor(0xFA, 0xFA, 0xF0);

// The six logical columns listed here are right-aligned, both in applyColumns and when cells and
// caption rows are drawn.
bool rightAligned(int logical)
{
    return logical == fcMenge || logical == fcPreis || logical == fcZeit || logical == fcMaschinenkosten
        || logical == fcSummeHa || logical == fcGesamtSumme;
}

// Builds the editable crop boxes. NoInsert keeps typed names out of the list, and the 25-character
// limit matches left(25) in headerToWork.
QComboBox* cropCombo(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(140);
    c->lineEdit()->setMaxLength(25);
    return c;
}

} // namespace

// loadColumns must run before the first Refill, which happens only when SetSchlag is called.
TSchlageingabe::TSchlageingabe(tGesamt_Schlagdaten* store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Schlageingabe"));
    buildUi();
    buildMenu();
    loadColumns();
    resize(1180, 620);
}

TSchlageingabe::~TSchlageingabe()
{
    // saveColumns runs inside try so that no exception leaves the destructor; a failure is only
    // logged.
    try {
        saveColumns();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Schlageingabe] Destroy ") + errText(e));
    }
}

void TSchlageingabe::buildUi()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(3);

    // Header bar: area and soil, soil analysis with the two analysis buttons.
    auto* bar = new QHBoxLayout;
    auto* lines = new QVBoxLayout;
    m_line1 = new QLabel(this);
    QFont f1 = m_line1->font();
    f1.setBold(true);
    m_line1->setFont(f1);
    m_line2 = new QLabel(this);
    QFont f2 = m_line2->font();
    f2.setPointSizeF(f2.pointSizeF() * 0.9);
    m_line2->setFont(f2);
    lines->addWidget(m_line1);
    lines->addWidget(m_line2);
    bar->addLayout(lines, 1);
    m_buButton = new QPushButton(QStringLiteral("BU"), this);
    m_buButton->setToolTip(QStringLiteral("Bodenuntersuchung"));
    m_humusButton = new QPushButton(QStringLiteral("Humus"), this);
    m_humusButton->setToolTip(QStringLiteral("Humusanalyse"));
    for (QPushButton* b : {m_buButton, m_humusButton}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    top->addLayout(bar);

    // Note, crops.
    auto* data = new QGridLayout;
    data->setHorizontalSpacing(6);
    data->setVerticalSpacing(2);
    m_memo = new QLineEdit(this);
    m_memo->setMaxLength(255);
    m_crop = cropCombo(this);
    m_variety = cropCombo(this);
    m_catchCrop = cropCombo(this);
    data->addWidget(new QLabel(QStringLiteral("Anmerkung:"), this), 0, 0);
    data->addWidget(m_memo, 0, 1, 1, 5);
    data->addWidget(new QLabel(QStringLiteral("Frucht:"), this), 1, 0);
    data->addWidget(m_crop, 1, 1);
    data->addWidget(new QLabel(QStringLiteral("Sorte:"), this), 1, 2);
    data->addWidget(m_variety, 1, 3);
    data->addWidget(new QLabel(QStringLiteral("Zwischenfrucht:"), this), 1, 4);
    data->addWidget(m_catchCrop, 1, 5);
    data->setColumnStretch(1, 1);
    data->setColumnStretch(3, 1);
    data->setColumnStretch(5, 1);
    top->addLayout(data);

    m_vorfruchtBar = new QWidget(this);
    auto* vb = new QHBoxLayout(m_vorfruchtBar);
    vb->setContentsMargins(0, 0, 0, 0);
    m_vorfrucht = cropCombo(m_vorfruchtBar);
    m_vorVorfrucht = cropCombo(m_vorfruchtBar);
    m_vorZwFrucht = cropCombo(m_vorfruchtBar);
    vb->addWidget(new QLabel(QStringLiteral("Vorfrucht:"), m_vorfruchtBar));
    vb->addWidget(m_vorfrucht, 1);
    vb->addWidget(new QLabel(QStringLiteral("Vor-Vorfrucht:"), m_vorfruchtBar));
    vb->addWidget(m_vorVorfrucht, 1);
    vb->addWidget(new QLabel(QStringLiteral("Vor-Zwischenfrucht:"), m_vorfruchtBar));
    vb->addWidget(m_vorZwFrucht, 1);
    top->addWidget(m_vorfruchtBar);

    m_grid = new TExStringgrid(this);
    m_grid->SetFixedRows(1);
    m_grid->SetOptions(goRowSelect | goColSizing);
    m_grid->SetOptions2(goMultiselect);
    m_grid->SetDefaultDrawing(false);
    m_grid->SetDefaultRowHeight(20);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid's key presses go to gridKey; on the viewport the filter catches resizes, for
    // fitColumns, and mouse presses.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    // Default drawing is off, so every cell is painted by drawCell.
    m_grid->OnDrawCell = [this](TExCustomStringgrid&, int col, int row, QPainter& p, const QRect& r,
                                const TGridDrawState& st) { drawCell(col, row, p, r, st); };
    top->addWidget(m_grid, 1);

    // Parented to the viewport, so the rectangles from visualRect position it directly over a row;
    // it stays hidden until editNote.
    m_noteEditor = new QLineEdit(m_grid->viewport());
    m_noteEditor->setMaxLength(255);
    m_noteEditor->hide();
    m_noteEditor->installEventFilter(this);
    m_quick = new TSchlagQuickBar(m_grid->viewport());

    // A double click passes the cursor position, where the kind menu of the chronological view
    // opens.
    connect(m_grid, &TExCustomStringgrid::DblClick, this, [this](int, int row) { activateRow(row, QCursor::pos()); });
    connect(m_grid, &TExCustomStringgrid::SelectCell, this, [this](int, int row) { onCellSelected(row); });
    connect(m_grid, &TExCustomStringgrid::MarksChanged, this, [this] {
        updateCopyState();
        m_grid->viewport()->update();
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    // A width the user drags is stored under the logical column, so it survives a reconfiguration
    // of the columns. m_filling keeps the widths set by applyColumns and fitColumns from
    // overwriting the configured ones.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int w) {
        if (!m_filling && col >= 0 && col < int(m_cols.size()) && w > 0)
            m_widths[std::size_t(m_cols[std::size_t(col)])] = w;
    });
    connect(m_noteEditor, &QLineEdit::editingFinished, this, &TSchlageingabe::finishNoteEdit);
    // The row is taken before the bar hides. Cancel only hides it. A problem text keeps the bar
    // open. A committed record is applied only when the current row is still a New row; after
    // Refill the first applied row is selected.
    connect(m_quick, &TSchlagQuickBar::finished, this, [this](bool commit) {
        const int row = currentModelRow();
        if (!commit) {
            m_quick->hide();
            m_grid->setFocus();
            return;
        }
        const QString problem = m_quick->problem();
        if (!problem.isEmpty()) {
            showUserMessage(MessageKind::Error, problem);
            return; // the bar stays open with what was typed
        }
        m_quick->hide();
        std::unique_ptr<toArb> rec = m_quick->result(m_model->work().SchlagNr(), m_model->work().Teil(),
                                                     m_model->work().Erntejahr());
        if (rec && row >= 0 && m_model->rowType(row) == FieldCardRowType::New) {
            TArbeiten lines;
            lines.Add(std::move(rec));
            const int first = m_model->applyPass(row, lines);
            setChanged(true);
            Refill();
            selectModelRow(first);
        }
        m_grid->setFocus();
    });

    connect(m_buButton, &QPushButton::clicked, this, &TSchlageingabe::editSoilAnalysis);
    connect(m_humusButton, &QPushButton::clicked, this, &TSchlageingabe::editHumus);

    // Header edits reach work() only when the user typed them; programmatic fills run with
    // m_filling set.
    auto edited = [this] {
        if (!m_filling && m_model) {
            headerToWork();
            setChanged(true);
        }
    };
    connect(m_memo, &QLineEdit::textEdited, this, edited);
    // The filter is installed on the boxes and their line edits so that Enter moves to the next
    // control and Escape closes the card.
    for (QComboBox* c : {m_crop, m_variety, m_catchCrop, m_vorfrucht, m_vorVorfrucht, m_vorZwFrucht}) {
        connect(c, &QComboBox::editTextChanged, this, edited);
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    m_memo->installEventFilter(this);
    // Leaving the crop box reloads the variety list for the crop now typed.
    connect(m_crop->lineEdit(), &QLineEdit::editingFinished, this, &TSchlageingabe::fillVarieties);
}

void TSchlageingabe::buildMenu()
{
    m_menu = new QMenu(this);
    // Each action shows its shortcut in the context menu and calls slot when triggered.
    auto add = [this](const QString& text, auto slot, const QKeySequence& key = {}) {
        QAction* a = m_menu->addAction(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Zeile einfügen"), [this] { insertRowCommand(); }, QKeySequence(Qt::Key_Insert));
    add(QStringLiteral("Zeile entfernen"), [this] { deleteRowCommand(); }, QKeySequence(Qt::Key_Delete));
    add(QStringLiteral("Notizzeile einfügen"), [this] { insertNoteCommand(); });
    m_menu->addSeparator();
    add(QStringLiteral("Kopieren"), [this] { copySelection(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    add(QStringLiteral("Ausschneiden"), [this] { cutSelection(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    add(QStringLiteral("Einfügen"), [this] { pasteClipboard(); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    m_menu->addSeparator();
    add(QStringLiteral("Darstellung sortiert"), [this] { setChronologisch(false); });
    add(QStringLiteral("Darstellung chronologisch"), [this] { setChronologisch(true); });
    add(QStringLiteral("Spalten Einstellung"), [this] { configureColumns(); });
}

// ---- columns --------------------------------------------------------------------------------------------

void TSchlageingabe::loadColumns()
{
    // The column map comes from "Spalten", unless a named configuration chosen last still exists
    // in the column section. Widths are read per logical column as Breite1, Breite2 and so on; a
    // value outside 10..2000, such as 5, falls back to the default width. A map that shows no
    // column is replaced by the default map.
    SettingsStore& s = settingsStore();
    m_map = parseFieldCardColumnMap(s.readString(settingsSection(), QStringLiteral("Spalten")));
    // A named configuration chosen last wins over the plain map.
    const QString active = s.readString(settingsSection(), QStringLiteral("Konfiguration"));
    if (!active.isEmpty() && s.valueExists(columnSection(), active))
        m_map = parseFieldCardColumnMap(s.readString(columnSection(), active));
    const auto& def = fieldCardDefaultWidths();
    m_widths.assign(def.begin(), def.end());
    for (int i = 0; i < fcColumnCount; ++i) {
        const int w = s.readInteger(settingsSection(), QStringLiteral("Breite%1").arg(i + 1), def[std::size_t(i)]);
        m_widths[std::size_t(i)] = w >= 10 && w <= 2000 ? w : def[std::size_t(i)];
    }
    m_cols = shownFieldCardColumns(m_map);
    if (m_cols.empty()) {
        m_map = defaultFieldCardColumnMap();
        m_cols = shownFieldCardColumns(m_map);
    }
}

void TSchlageingabe::saveColumns() const
{
    SettingsStore& s = settingsStore();
    // Writes the map and all widths; the configuration name is written only by configureColumns.
    s.writeString(settingsSection(), QStringLiteral("Spalten"), fieldCardColumnMapText(m_map));
    for (int i = 0; i < fcColumnCount; ++i)
        s.writeInteger(settingsSection(), QStringLiteral("Breite%1").arg(i + 1), m_widths[std::size_t(i)]);
}

std::vector<int> TSchlageingabe::columnWidths() const { return m_widths; }

// Sets the column count, captions, widths and alignment from the logical columns. m_filling is set
// so that sectionResized does not take these widths as user changes; fitColumns then shrinks them
// for a narrow window.
void TSchlageingabe::applyColumns()
{
    m_filling = true;
    m_grid->SetColCount(int(m_cols.size()));
    QStringList names;
    for (std::size_t c = 0; c < m_cols.size(); ++c) {
        const int logical = m_cols[c];
        names << fieldCardColumnNames().at(logical);
        m_grid->SetColWidths(int(c), m_widths[std::size_t(logical)]);
        m_grid->SetColAlignment(int(c), rightAligned(logical) ? caRight : caLeft);
    }
    m_grid->SetRows(0, names);
    m_filling = false;
    fitColumns();
}

void TSchlageingabe::configureColumns()
{
    // Works on a copy of the map, so cancelling the dialog or choosing a map without shown columns
    // leaves the card as it was.
    std::vector<int> map = m_map;
    QString name;
    if (!TSpaltenCfg::Execute(this, settingsStore(), columnSection(), map, fieldCardColumnNames(), &name))
        return;
    if (shownFieldCardColumns(map).empty()) {
        showUserMessage(MessageKind::Error, QStringLiteral("Mindestens eine Spalte muss angezeigt werden."));
        return;
    }
    m_map = map;
    // Stores the chosen name so that loadColumns prefers that configuration next time.
    settingsStore().writeString(settingsSection(), QStringLiteral("Konfiguration"), name);
    m_cols = shownFieldCardColumns(m_map);
    saveColumns();
    Refill();
}

// ---- opening ----------------------------------------------------------------------------------------------

void TSchlageingabe::SetSchlag(TSchlag5& field, bool chronologisch)
{
    LogCall(QStringLiteral("[Schlageingabe] SetSchlag "));
    try {
        // Each call builds a new model from the settings' options, with the view mode overridden.
        // It also resets the reported change state.
        m_field = &field;
        FieldCardOptions opt = FieldCardOptions::fromSettings();
        opt.chronologisch = chronologisch;
        m_model = std::make_unique<FieldCardModel>(field, m_store, opt);
        m_changedReported = false;
        setWindowTitle(QStringLiteral("Eingabe ") + field.Caption());
        fillCropLists();
        fillHeader();
        m_vorfruchtBar->setVisible(opt.vorfruchtanzeige);
        Refill();
        // Puts the cursor on the model's first New row.
        selectModelRow(m_model->firstNewRow());
        // The window is not at its size yet: start at the top, where the selected row is anyway.
        m_grid->SetTopRow(1);
        m_grid->setFocus();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Schlageingabe] Setschlag ") + errText(e));
    }
}

void TSchlageingabe::fillCropLists()
{
    // Only active crops are offered. Each box keeps its typed text across the clear, and m_filling
    // stops the edited handler from marking the card changed.
    QStringList crops;
    for (const auto& e : FruchtListe())
        if (e->Aktiv())
            crops << e->Name();
    m_filling = true;
    for (QComboBox* c : {m_crop, m_catchCrop, m_vorfrucht, m_vorVorfrucht, m_vorZwFrucht}) {
        const QString t = c->currentText();
        c->clear();
        c->addItems(crops);
        c->setEditText(t);
    }
    m_filling = false;
}

void TSchlageingabe::fillVarieties()
{
    // The list comes from the store for the trimmed crop text; errors are logged and leave the box
    // as it was.
    if (!m_store || !m_model)
        return;
    try {
        QStringList list;
        m_store->GetSortenliste(m_crop->currentText().trimmed(), list);
        const QString t = m_variety->currentText();
        // The previous m_filling value is restored rather than cleared, so a caller that is itself
        // filling stays in that state.
        const bool was = m_filling;
        m_filling = true;
        m_variety->clear();
        m_variety->addItems(list);
        m_variety->setEditText(t);
        m_filling = was;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[GetSortenliste] ") + errText(e));
    }
}

void TSchlageingabe::fillHeader()
{
    // Copies the work record into the header controls with m_filling set, then loads the varieties
    // and the header lines.
    const TSchlag5& w = m_model->work();
    m_filling = true;
    m_memo->setText(w.SchlagMemo());
    m_crop->setEditText(w.AnbauFrucht());
    m_variety->setEditText(w.Sorte());
    m_catchCrop->setEditText(w.ZwFrucht());
    m_vorfrucht->setEditText(w.GetVorfrucht());
    m_vorVorfrucht->setEditText(w.VorVorFrucht());
    m_vorZwFrucht->setEditText(w.VorZwFrucht());
    m_filling = false;
    fillVarieties();
    updateHeaderLines();
}

void TSchlageingabe::headerToWork()
{
    // Writes the trimmed header texts back to work(), cut to 255 characters for the note and 25
    // for the crops.
    TSchlag5& w = m_model->work();
    w.setSchlagMemo(m_memo->text().trimmed().left(255));
    w.setAnbauFrucht(m_crop->currentText().trimmed().left(25));
    w.setSorte(m_variety->currentText().trimmed().left(25));
    w.setZwFrucht(m_catchCrop->currentText().trimmed().left(25));
    w.SetVorfrucht(m_vorfrucht->currentText().trimmed().left(25));
    w.setVorVorFrucht(m_vorVorfrucht->currentText().trimmed().left(25));
    w.setVorZwFrucht(m_vorZwFrucht->currentText().trimmed().left(25));
}

void TSchlageingabe::updateHeaderLines()
{
    m_line1->setText(m_model->headerLine1());
    const THumusDaten h = THumusDaten::fromField(m_model->work());
    // When soilValueText gives no text for the humus value, the % sign is left out too.
    const QString humus = soilValueText(h.Humus);
    m_line2->setText(m_model->headerLine2() + QStringLiteral("   Humus: ") + humus
                     + (humus.isEmpty() ? QString() : QStringLiteral(" %")));
}

// ---- grid -------------------------------------------------------------------------------------------------

void TSchlageingabe::Refill()
{
    if (!m_model)
        return;
    // The current and top rows are kept so the view does not jump after an edit; they are restored
    // only when the row still exists.
    const int keepRow = m_grid->Row();
    const int keepTop = m_grid->TopRow();
    m_filling = true;
    applyColumns();
    const int n = m_model->Count();
    // m_views holds one row view per model row; drawCell and drawSpannedRow read only this
    // snapshot until the next Refill.
    m_views.clear();
    m_views.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        m_views.push_back(m_model->rowView(i));
    m_grid->BeginUpdate();
    m_grid->clearSpans();
    // One more grid row than model rows, for the caption row; each grid row also carries its model
    // record as row object.
    m_grid->SetRowCount(n + 1);
    const int cols = int(m_cols.size());
    for (int i = 0; i < n; ++i) {
        const FieldCardRowView& v = m_views[std::size_t(i)];
        QStringList texts;
        for (int c = 0; c < cols; ++c)
            texts << v.cells[std::size_t(m_cols[std::size_t(c)])];
        m_grid->SetRows(i + 1, texts);
        m_grid->SetRowObject(i + 1, m_model->at(i));
    }
    m_grid->EndUpdate();
    for (int i = 0; i < n; ++i) {
        const FieldCardRowView& v = m_views[std::size_t(i)];
        if ((v.type == FieldCardRowType::Header || v.type == FieldCardRowType::Note) && cols > 1)
            m_grid->setSpan(i, 0, 1, cols);
        int h = m_grid->DefaultRowHeight();
        // Caption rows get 3 extra pixels for the 2-pixel line drawn by drawSpannedRow.
        if (v.type == FieldCardRowType::Header)
            h += 3; // room for the thick line
        const toArb* a = m_model->at(i);
        // A further harvest record (Zeilentyp 1) of a folded group gets height 0, which hides it;
        // moveCurrent skips such rows.
        if (v.type == FieldCardRowType::Operation && a->Art() == aERN && a->Zeilentyp() == 1
            && m_folded.count(a->Gruppe()))
            h = 0;
        if (m_grid->rowHeight(i) != h)
            m_grid->setRowHeight(i, h);
    }
    m_filling = false;
    if (keepRow >= 1 && keepRow <= n) {
        m_grid->SetRow(keepRow);
        m_grid->SetTopRow(std::max(1, keepTop));
    }
    m_grid->viewport()->update();
    updateCopyState();
}

int TSchlageingabe::currentModelRow() const
{
    // Returns -1 without a model, on the caption row or beyond the last model row.
    if (!m_model)
        return -1;
    const int r = m_grid->Row() - 1;
    return r >= 0 && r < m_model->Count() ? r : -1;
}

void TSchlageingabe::selectModelRow(int modelRow)
{
    // An out-of-range row is ignored, which covers the Count() - 1 == -1 that callers compute on
    // an empty card. Otherwise exactly this row is current and marked, and the pass highlight
    // follows it.
    if (!m_model || modelRow < 0 || modelRow >= m_model->Count())
        return;
    m_grid->ClearMarks();
    m_grid->SetRow(modelRow + 1);
    m_grid->SetMark(modelRow + 1, true);
    onCellSelected(modelRow + 1);
}

void TSchlageingabe::selectGridRow(int gridRow) { selectModelRow(gridRow - 1); }

std::vector<int> TSchlageingabe::selectedModelRows() const
{
    std::vector<int> rows;
    // Marked rows count first, the caption row excluded. Without marks the current row alone is
    // selected.
    for (int r : m_grid->MarkedRows())
        if (r >= 1)
            rows.push_back(r - 1);
    const int cur = currentModelRow();
    if (rows.empty() && cur >= 0)
        rows.push_back(cur);
    return rows;
}

void TSchlageingabe::onCellSelected(int row)
{
    if (m_filling || !m_model)
        return;
    const int i = row - 1;
    // Operation rows highlight every row whose Gruppe matches the Gruppe of their pass start; any
    // other row clears the highlight with -1.
    m_selGruppe = -1;
    if (m_model->isOperation(i))
        m_selGruppe = m_model->at(m_model->passStart(i))->Gruppe();
    updateCopyState();
    m_grid->viewport()->update();
}

void TSchlageingabe::onGridClicked(int col, int row)
{
    const int i = row - 1;
    if (!m_model || !m_model->isOperation(i))
        return;
    // The first column of a harvest pass folds or unfolds its further records.
    if (col == 0 && i < int(m_views.size()) && m_views[std::size_t(i)].foldable) {
        const double g = m_model->at(i)->Gruppe();
        // erase returns 0 when the group was not folded, so one click folds and the next unfolds.
        if (!m_folded.erase(g))
            m_folded.insert(g);
        Refill();
        return;
    }
    const int s = m_model->passStart(i);
    // A click inside a pass moves selection and mark to the pass start, so a pass is always
    // selected from its first row.
    if (s != i) {
        m_grid->SetRow(s + 1);
        m_grid->ClearMarks();
        m_grid->SetMark(s + 1, true);
    }
    onCellSelected(s + 1);
}

void TSchlageingabe::drawSpannedRow(int i, QPainter& p, const QRect& rect, const QColor& bg)
{
    const FieldCardRowView& v = m_views[std::size_t(i)];
    p.fillRect(rect, bg);
    p.setPen(palette().color(QPalette::WindowText));
    // A note row shows its text from the date cell, in italics, elided to the row width.
    if (v.type == FieldCardRowType::Note) {
        QFont f = p.font();
        f.setItalic(true);
        p.setFont(f);
        p.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(v.cells[fcDatum], Qt::ElideRight, rect.width() - 8));
        return;
    }
    // Header row: every column's caption at its place; the group caption bold over the first columns.
    const QRect textRect = rect.adjusted(0, 0, 0, -3);
    for (std::size_t c = 0; c < m_cols.size(); ++c) {
        const int logical = m_cols[c];
        const int x = m_grid->columnViewportPosition(int(c));
        const int w = m_grid->columnWidth(int(c));
        QRect cell(x + 2, textRect.top(), w - 4, textRect.height());
        if (logical == fcDatum) {
            // The caption may run over the name column when that follows.
            int width = w;
            if (c + 1 < m_cols.size() && m_cols[c + 1] == fcBezeichnung)
                width += m_grid->columnWidth(int(c) + 1);
            QFont fb = p.font();
            fb.setBold(true);
            p.save();
            p.setFont(fb);
            p.drawText(QRect(x + 2, textRect.top(), width - 4, textRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       v.caption);
            p.restore();
            continue;
        }
        if (logical == fcBezeichnung) {
            p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, v.nameMark);
            continue;
        }
        // The extras caption is split by weights, and a missing weight counts 1. Example: weights
        // 2, 1, 1 over 200 pixels give parts of 100, 50 and 50 pixels. The first part is
        // left-aligned and the rest right-aligned.
        if (logical == fcZusatz) {
            int total = 0;
            for (qsizetype k = 0; k < v.zusatz.size(); ++k)
                total += std::size_t(k) < v.zusatzWeights.size() ? v.zusatzWeights[std::size_t(k)] : 1;
            int sx = cell.left();
            for (int k = 0; k < v.zusatz.size(); ++k) {
                const int wk = total > 0 ? cell.width() * (std::size_t(k) < v.zusatzWeights.size() ? v.zusatzWeights[std::size_t(k)] : 1) / total : 0;
                p.drawText(QRect(sx, cell.top(), wk - 2, cell.height()),
                           (k == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, v.zusatz[k]);
                sx += wk;
            }
            continue;
        }
        p.drawText(cell, (rightAligned(logical) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   v.cells[std::size_t(logical)]);
    }
    // This line uses the 3 pixels Refill added to caption rows.
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    p.drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
}

void TSchlageingabe::drawCell(int col, int row, QPainter& p, const QRect& rect, const TGridDrawState& st)
{
    const int i = row - 1;
    if (i < 0 || i >= int(m_views.size()) || col < 0 || col >= int(m_cols.size()))
        return;
    const FieldCardRowView& v = m_views[std::size_t(i)];
    const toArb* a = m_model->at(i);
    const bool current = st.selected;
    // Colour precedence: caption rows stay grey; other rows take the selection colour when current
    // or marked, and otherwise the pass colour when they belong to the selected group.
    QColor bg = Qt::white;
    if (v.type == FieldCardRowType::Header)
        bg = kHeaderColor;
    else if (v.type == FieldCardRowType::Note)
        bg = kNoteColor;
    if (v.type != FieldCardRowType::Header) {
        if (current || st.marked)
            bg = TExCustomStringgrid::SelectedColor();
        else if (v.type == FieldCardRowType::Operation && m_selGruppe >= 0 && a->Gruppe() == m_selGruppe)
            bg = kPassColor;
    }
    if (v.type == FieldCardRowType::Header || v.type == FieldCardRowType::Note) {
        // Caption and note rows paint the whole row at once; with a single column only column 0
        // exists.
        if (m_cols.size() > 1 || col == 0)
            drawSpannedRow(i, p, rect, bg);
        return;
    }
    const int logical = m_cols[std::size_t(col)];
    p.fillRect(rect, bg);
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = rect.adjusted(3, 0, -3, 0);

    // New rows show only the > marker in the first column. The one exception is the extras cell of
    // a sum line, which gets a rule at its top and then its text through the switch below.
    if (v.type == FieldCardRowType::New) {
        if (col == 0)
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(">"));
        if (v.sumLine && logical == fcZusatz) {
            p.drawLine(rect.left() + 2, rect.top() + 1, rect.right() - 2, rect.top() + 1);
        } else if (!(v.sumLine && logical == fcZusatz)) {
            return;
        }
    }

    switch (logical) {
    case fcDatum: {
        QRect tr = r;
        // Marks use a font 80% of the normal size at the right; a foldable row prefixes [+] when
        // folded and [--] when open. The date text is confined to the space left of the mark.
        if (!v.dateMark.isEmpty() || v.foldable) {
            QFont small = p.font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            p.save();
            p.setFont(small);
            QString mark = v.dateMark;
            if (v.foldable)
                mark = (m_folded.count(a->Gruppe()) ? QStringLiteral("[+]") : QStringLiteral("[--]"))
                    + (mark.isEmpty() ? QString() : QStringLiteral(" ") + mark);
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, mark);
            tr.setRight(r.right() - p.fontMetrics().horizontalAdvance(mark) - 2);
            p.restore();
        }
        if (!v.dateHidden)
            p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, v.cells[fcDatum]);
        return;
    }
    // A bold mark sits at the right; the name is elided into the width that is left.
    case fcBezeichnung: {
        QRect tr = r;
        if (!v.nameMark.isEmpty()) {
            QFont fb = p.font();
            fb.setBold(true);
            p.save();
            p.setFont(fb);
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, v.nameMark);
            tr.setRight(r.right() - p.fontMetrics().horizontalAdvance(v.nameMark) - 4);
            p.restore();
        }
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(v.cells[fcBezeichnung], Qt::ElideRight, tr.width()));
        return;
    }
    case fcZusatz: {
        // With one part or no weights the cell shows plain elided text. Otherwise the parts share
        // the width by weight, and a part without a weight gets no width. The first part is
        // left-aligned only for plant protection and harvest records.
        if (v.zusatz.size() <= 1 || v.zusatzWeights.empty()) {
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(v.cells[fcZusatz], Qt::ElideRight, r.width()));
            return;
        }
        int total = 0;
        for (int w : v.zusatzWeights)
            total += w;
        int sx = r.left();
        for (int k = 0; k < v.zusatz.size(); ++k) {
            const int wk = std::size_t(k) < v.zusatzWeights.size() ? r.width() * v.zusatzWeights[std::size_t(k)] / total : 0;
            const QRect sub(sx, r.top(), wk - 2, r.height());
            const bool text = k == 0 && (a->Art() == aPFS || a->Art() == aERN);
            p.drawText(sub, (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(v.zusatz[k], Qt::ElideRight, sub.width()));
            sx += wk;
        }
        return;
    }
    default:
        p.drawText(r, (rightAligned(logical) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(v.cells[std::size_t(logical)], Qt::ElideRight, r.width()));
    }
}

// ---- state and signals --------------------------------------------------------------------------------

void TSchlageingabe::setChanged(bool on)
{
    if (!m_model)
        return;
    // The model flag is always set; the signal fires only when the reported state changes, so a
    // run of edits emits once.
    m_model->setChanged(on);
    if (m_changedReported != on) {
        m_changedReported = on;
        Q_EMIT unsavedChangesChanged(on);
    }
}

bool TSchlageingabe::hasUnsavedChanges() const { return m_model && m_model->changed(); }

bool TSchlageingabe::canCopy() const
{
    // Copying needs at least one operation row among the selected rows.
    if (!m_model)
        return false;
    for (int r : selectedModelRows())
        if (m_model->isOperation(r))
            return true;
    return false;
}

// The clipboard count is static on FieldCardModel and does not depend on this card's model.
bool TSchlageingabe::canPaste() const { return FieldCardModel::clipboardCount() > 0; }

void TSchlageingabe::updateCopyState()
{
    Q_EMIT copyPossibleChanged(canCopy());
    Q_EMIT pastePossibleChanged(canPaste());
}

// ---- commands -----------------------------------------------------------------------------------------

bool TSchlageingabe::runDialog(int kind, TArbeiten& lines)
{
    TSchlag5& w = m_model->work();
    switch (kind) {
    case aBBA:
        return TBodenbearbeitungItem::edit(this, w, lines);
    case aGRD:
    case aGRD3:
        return TDuengungItem::edit(this, w, lines);
    case aSAT: {
        // Variety proposals from the sowings of every loaded year, for this dialog only.
        if (m_store) {
            tGesamt_Schlagdaten* store = m_store;
            // The proposal source reads the operations of every loaded year through the store
            // pointer taken here.
            TAussaatItem::setProposalSource([store] { return TAussaatItem::ProposalsFrom(store->AllOperations()); });
        }
        // Reset's destructor clears the proposal source on every way out of this case, including
        // an exception thrown by the dialog.
        struct Reset {
            ~Reset() { TAussaatItem::setProposalSource({}); }
        } reset;
        return TAussaatItem::edit(this, w, lines);
    }
    case aPFS:
        return TPflanzenschutzItem::edit(this, w, lines);
    case aSON:
        return TSonstigeItem::edit(this, w, lines);
    case aERN:
        // The harvest dialog also receives the crop currently set in the card's work record.
        return TErnte2Item::edit(this, w, lines, w.AnbauFrucht());
    default:
        return false;
    }
}

void TSchlageingabe::openPass(int start, int kind, bool freshInserted)
{
    try {
        // The dialog works on clones, so cancelling leaves the model untouched.
        TArbeiten lines;
        for (int r : m_model->passRows(start))
            lines.Add(m_model->at(r)->Clone());
        if (!runDialog(kind, lines)) {
            // On cancel a row that insertRowCommand created just for this dialog is removed again.
            if (freshInserted) {
                m_model->removeRow(start);
                Refill();
            }
            return;
        }
        std::unique_ptr<toArb> sowing;
        // The sowing is cloned before applyPass, so its crop can be taken into the header and the
        // header refilled afterwards.
        if (lines.Count() > 0 && lines.at(0)->Art() == aSAT)
            sowing = lines.at(0)->Clone();
        const int first = m_model->applyPass(start, lines, !freshInserted);
        if (sowing) {
            m_model->takeSowingCrop(*sowing);
            fillHeader();
        }
        setChanged(true);
        Refill();
        // Selects the first applied row; if applyPass returns a negative value, the start row
        // clamped to the last row is selected instead.
        selectModelRow(first >= 0 ? first : std::min(start, m_model->Count() - 1));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Schlageingabe] Dateneingabe ") + errText(e));
    }
}

void TSchlageingabe::activateRow(int gridRow, const QPoint& pos)
{
    if (!m_model)
        return;
    const int i = gridRow - 1;
    if (i < 0 || i >= m_model->Count())
        return;
    try {
        const FieldCardRowType t = m_model->rowType(i);
        const toArb* a = m_model->at(i);
        // Caption rows accept no input and tell the user to use the row marked with >.
        if (t == FieldCardRowType::Header) {
            showUserMessage(MessageKind::Error,
                            QStringLiteral("In dieser Zeile ist keine Eingabe möglich!\r\nWählen Sie zur Eingabe neuer "
                                           "Daten die mit > gekennzeichnete Zeile"));
            return;
        }
        if (t == FieldCardRowType::Note) {
            editNote(i);
            return;
        }
        // In the sorted view a New row opens the dialog of its own record's kind. In the
        // chronological view a menu asks for the kind, and its Notiz entry is disabled. A null
        // pos, as from the keyboard, opens the menu at the row's first cell.
        if (t == FieldCardRowType::New) {
            if (!m_model->chronologisch()) {
                openPass(i, a->Art());
                return;
            }
            QMenu menu(this);
            const std::pair<QString, int> kinds[] = {
                {QStringLiteral("&Bodenbearbeitung"), aBBA}, {QStringLiteral("&Düngung"), aGRD},
                {QStringLiteral("&Saat"), aSAT},             {QStringLiteral("&Pflanzenschutz"), aPFS},
                {QStringLiteral("S&onstiges"), aSON},        {QStringLiteral("&Ernte"), aERN}};
            for (const auto& [text, kind] : kinds)
                menu.addAction(text)->setData(kind);
            menu.addAction(QStringLiteral("&Notiz"))->setEnabled(false);
            const QPoint at = pos.isNull() ? m_grid->viewport()->mapToGlobal(m_grid->CellRect(0, gridRow).center()) : pos;
            QAction* chosen = menu.exec(at);
            if (chosen && chosen->data().isValid())
                openPass(i, chosen->data().toInt());
            return;
        }
        // A companion line (fertiliser or tillage of a sowing, fertiliser of a spray) opens its pass.
        if (a->Zeilentyp() == 2) {
            for (int r = 0; r < m_model->Count(); ++r) {
                const toArb* o = m_model->at(r);
                if (r != i && m_model->isOperation(r) && o->Zeilentyp() == 0 && o->Gruppe() == a->Gruppe()
                    && (o->Art() == aSAT || o->Art() == aPFS)) {
                    selectModelRow(r);
                    openPass(r, o->Art());
                    return;
                }
            }
        }
        const int s = m_model->passStart(i);
        openPass(s, m_model->at(s)->Art());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Schlageingabe] Dateneingabe ") + errText(e));
    }
}

void TSchlageingabe::insertRowCommand()
{
    const int i = currentModelRow();
    // Only on the main line (Zeilentyp 0) of an operation. A fresh record of the same kind goes
    // before it, and its dialog opens with freshInserted set, so cancelling removes it again.
    if (i < 0 || !m_model->isOperation(i) || m_model->at(i)->Zeilentyp() != 0)
        return;
    const int kind = m_model->at(i)->Art();
    const int row = m_model->insertFreshBefore(i);
    Refill();
    selectModelRow(row);
    openPass(row, kind, true);
}

void TSchlageingabe::deleteRowCommand()
{
    const int i = currentModelRow();
    if (i < 0 || !m_model->isOperation(i))
        return;
    // The whole pass of the current row is deleted. Selection moves to where the pass started,
    // clamped to the last row.
    const int s = m_model->passStart(i);
    if (m_model->deletePass(i)) {
        setChanged(true);
        Refill();
        selectModelRow(std::min(s, m_model->Count() - 1));
    }
}

void TSchlageingabe::insertNoteCommand(const QString& firstText)
{
    const int i = currentModelRow();
    // A note is inserted with empty text and the editor opens at once; firstText is the character
    // typed in gridKey, if any.
    if (i < 0 || m_model->rowType(i) == FieldCardRowType::Note)
        return;
    const int row = m_model->insertNote(i, QString());
    if (row < 0)
        return;
    setChanged(true);
    Refill();
    selectModelRow(row);
    editNote(row, firstText);
}

void TSchlageingabe::editNote(int modelRow, const QString& start)
{
    m_noteRow = modelRow;
    // The editor spans the row from the first to the last shown column.
    const QRect r = m_grid->visualRect(m_grid->model()->index(modelRow, 0)).united(
        m_grid->visualRect(m_grid->model()->index(modelRow, int(m_cols.size()) - 1)));
    m_noteEditor->setGeometry(r);
    // A start text replaces the stored note, so typing a character begins a new text; the cursor
    // is placed at its end.
    m_noteEditor->setText(start.isEmpty() ? m_model->at(modelRow)->Notiztext() : start);
    m_noteEditor->show();
    m_noteEditor->setFocus();
    m_noteEditor->setCursorPosition(m_noteEditor->text().size());
}

void TSchlageingabe::finishNoteEdit()
{
    // Runs once per edit: the row is cleared before hiding, so any re-entry stops at this guard.
    if (m_noteRow < 0 || !m_noteEditor->isVisible())
        return;
    const int row = m_noteRow;
    m_noteRow = -1;
    m_noteEditor->hide();
    // The text is stored only when the row is still in range and still a note. setChanged is
    // called only when storing the text turned the model's flag on.
    if (row < m_model->Count() && m_model->at(row)->Notiz()) {
        const bool before = m_model->changed();
        m_model->setNoteText(row, m_noteEditor->text());
        if (m_model->changed() && !before)
            setChanged(true);
        Refill();
        selectModelRow(row);
    }
    m_grid->setFocus();
}

void TSchlageingabe::openQuickBar(int modelRow, const QString& first)
{
    const QRect r = m_grid->visualRect(m_grid->model()->index(modelRow, 0));
    m_quick->start(m_model->at(modelRow)->Art(), m_model->work().Erntejahr(), first);
    // The bar spans the viewport at the row's height, grown to at least 8 pixels more than the row
    // and at least its size hint. The typed character starts it, and focus goes to its date field.
    m_quick->setGeometry(0, r.top(), m_grid->viewport()->width(), std::max(r.height() + 8, m_quick->sizeHint().height()));
    m_quick->show();
    m_quick->raise();
    m_quick->dateEdit()->setFocus();
}

void TSchlageingabe::setChronologisch(bool on)
{
    // Switching to the mode already shown does nothing; otherwise the cursor goes to the first New
    // row.
    if (!m_model || m_model->chronologisch() == on)
        return;
    m_model->setChronologisch(on);
    Refill();
    selectModelRow(m_model->firstNewRow());
}

void TSchlageingabe::editSoilAnalysis()
{
    TBodenanalyse dlg(this);
    // The analysis is edited as values taken from the work record; they are written back only on
    // OK.
    dlg.SetData(TBodenanalyseDaten::fromField(m_model->work()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    dlg.GetData().toField(m_model->work());
    setChanged(true);
    updateHeaderLines();
}

void TSchlageingabe::editHumus()
{
    THumusDlg dlg(this);
    dlg.SetData(THumusDaten::fromField(m_model->work()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    dlg.GetData().toField(m_model->work());
    setChanged(true);
    updateHeaderLines();
}

void TSchlageingabe::copySelection()
{
    if (!m_model)
        return;
    // A successful copy only refreshes the copy and paste state; the model does not change.
    if (m_model->copyRows(selectedModelRows()) > 0)
        updateCopyState();
}

void TSchlageingabe::cutSelection()
{
    if (!m_model)
        return;
    const int cur = currentModelRow();
    if (m_model->cutRows(selectedModelRows()) > 0) {
        setChanged(true);
        Refill();
        // After cutting, selection returns to the former current row, clamped into the rows that
        // remain.
        selectModelRow(std::min(std::max(cur, 0), m_model->Count() - 1));
    }
}

void TSchlageingabe::pasteClipboard()
{
    if (!m_model)
        return;
    // The model decides where the pasted rows go; the card refills only when something was
    // inserted.
    const int n = m_model->paste();
    if (n > 0) {
        setChanged(true);
        Refill();
    }
}

bool TSchlageingabe::Save()
{
    if (!m_model)
        return true;
    // An open note and the header texts are written into the model before saving. Header and grid
    // are refilled whether or not the save succeeds.
    finishNoteEdit();
    headerToWork();
    const bool ok = m_model->save();
    fillHeader();
    Refill();
    selectModelRow(m_model->firstNewRow());
    // The change signal is cleared only on success, so a failed save keeps the card marked as
    // changed.
    if (ok) {
        m_changedReported = false;
        Q_EMIT unsavedChangesChanged(false);
    }
    return ok;
}

void TSchlageingabe::printDocument(bool preview)
{
    if (!m_model)
        return;
    try {
        // Typed header texts go to work() first, so the report shows them; the widths and column
        // map make it follow the card's columns.
        headerToWork();
        TFrSchlagReportArt report;
        report.Execute(preview ? 1 : 0, m_model->work(), m_widths, m_map, this);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Schlageingabe]- Drucken : ") + errText(e));
    }
}

// ---- keys and closing ----------------------------------------------------------------------------------

void TSchlageingabe::moveCurrent(int step)
{
    // Skips caption rows in both directions, further harvest records (Zeilentyp 1) when moving
    // down, and rows hidden with height 0. When no row qualifies, the current row stays. Example:
    // from row 4 with row 5 a caption row, Down lands on row 6.
    int i = currentModelRow();
    const int n = m_model->Count();
    if (i < 0)
        i = 0;
    int j = i + step;
    while (j >= 0 && j < n) {
        const toArb* a = m_model->at(j);
        const bool skip = (step < 0 && a->Kopfzeile()) || (step > 0 && (a->Kopfzeile() || (m_model->isOperation(j) && a->Zeilentyp() == 1)))
            || m_grid->rowHeight(j) == 0;
        if (!skip)
            break;
        j += step;
    }
    if (j >= 0 && j < n)
        selectModelRow(j);
}

bool TSchlageingabe::gridKey(QKeyEvent* e)
{
    const int i = currentModelRow();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter jumps to the New row of the current group; Enter opens the current row as a
        // double click would, with the menu at the row.
        if (e->modifiers() & Qt::ShiftModifier) {
            if (i >= 0)
                selectModelRow(m_model->groupNewRow(i));
        } else {
            activateRow(i + 1);
        }
        return true;
    case Qt::Key_Insert:
        insertRowCommand();
        return true;
    case Qt::Key_Delete:
        deleteRowCommand();
        return true;
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        break;
    }
    if (ctrl) {
        if (e->key() == Qt::Key_C) {
            copySelection();
            return true;
        }
        if (e->key() == Qt::Key_X) {
            cutSelection();
            return true;
        }
        if (e->key() == Qt::Key_V) {
            pasteClipboard();
            return true;
        }
        return false;
    }
    const QString text = e->text();
    // A printable, non-space character typed on a New row opens the quick bar, in quick mode and
    // the sorted view, for +, - or a digit. Typed on any row but a note, it starts a new note with
    // that character. Everything else is left to the grid.
    if (i >= 0 && text.size() == 1 && text[0].isPrint() && !text[0].isSpace()) {
        const QChar c = text[0];
        if (m_model->options().quickMode && !m_model->chronologisch() && m_model->rowType(i) == FieldCardRowType::New
            && (c == QLatin1Char('+') || c == QLatin1Char('-') || c.isDigit())) {
            openQuickBar(i, text);
            return true;
        }
        if (m_model->rowType(i) != FieldCardRowType::Note) {
            insertNoteCommand(text);
            return true;
        }
    }
    return false;
}

void TSchlageingabe::fitColumns()
{
    // In a narrow window the columns give way so that the sums at the right stay in view: the extras column
    // first (down to what its sub-headings need), then all others alike. The configured widths are kept and
    // come back when the window is wide enough.
    const int n = int(m_cols.size());
    std::vector<int> shown(static_cast<std::size_t>(n), 0);
    int total = 0;
    int zusatz = -1;
    for (int c = 0; c < n; ++c) {
        shown[std::size_t(c)] = m_widths[std::size_t(m_cols[std::size_t(c)])];
        total += shown[std::size_t(c)];
        if (m_cols[std::size_t(c)] == fcZusatz)
            zusatz = c;
    }
    // Example: widths of 1300 pixels in a 1002-pixel viewport give an excess of 300 against 1000
    // usable pixels. An extras column of 400 pixels gives up 140 and keeps 260, leaving 160. Other
    // columns of 900 pixels in total then keep 1 - 160/900, about 82% each.
    int excess = total - (m_grid->viewport()->width() - 2);
    if (excess > 0 && zusatz >= 0) {
        const int give = std::clamp(shown[std::size_t(zusatz)] - 260, 0, excess);
        shown[std::size_t(zusatz)] -= give;
        excess -= give;
    }
    if (excess > 0) {
        int others = 0;
        for (int c = 0; c < n; ++c)
            others += c == zusatz ? 0 : shown[std::size_t(c)];
        // No column falls below 60% of its configured width, so a very narrow window may still
        // scroll.
        const double keep = std::max(0.6, others > 0 ? 1.0 - double(excess) / others : 1.0);
        for (int c = 0; c < n; ++c)
            if (c != zusatz)
                shown[std::size_t(c)] = int(shown[std::size_t(c)] * keep);
    }
    // Applied with m_filling set, so sectionResized does not save these squeezed widths as
    // configured ones.
    const bool filling = m_filling;
    m_filling = true;
    for (int c = 0; c < n; ++c)
        if (m_grid->ColWidths(c) != shown[std::size_t(c)])
            m_grid->SetColWidths(c, shown[std::size_t(c)]);
    m_filling = filling;
}

bool TSchlageingabe::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == m_grid->viewport() && ev->type() == QEvent::Resize)
        fitColumns();
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (watched == m_grid)
            return gridKey(k) || MdiChild::eventFilter(watched, ev);
        if (watched == m_noteEditor) {
            if (k->key() == Qt::Key_Escape) {
                // Escape puts the stored text back into the editor before finishing, so the note
                // stays as it was.
                m_noteEditor->setText(m_noteRow >= 0 ? m_model->at(m_noteRow)->Notiztext() : QString());
                finishNoteEdit();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                finishNoteEdit();
                return true;
            }
            return false;
        }
        // Enter in the header boxes moves on to the next control.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    if (ev->type() == QEvent::MouseButtonPress && watched == m_grid->viewport()) {
        auto* me = static_cast<QMouseEvent*>(ev);
        int col = -1, row = -1;
        m_grid->MouseToCell(me->position().toPoint(), col, row);
        // A click anywhere in the grid first ends an open note edit.
        if (m_noteEditor->isVisible())
            finishNoteEdit();
        // Ctrl and Shift clicks mark rows for copying; only a plain click selects the pass.
        if (row >= 1 && !(me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            QMetaObject::invokeMethod(this, [this, col, row] { onGridClicked(col, row); }, Qt::QueuedConnection);
    }
    return MdiChild::eventFilter(watched, ev);
}

void TSchlageingabe::closeEvent(QCloseEvent* ev)
{
    try {
        if (m_noteEditor->isVisible())
            finishNoteEdit();
        // On changes the user chooses: Cancel keeps the card open, Yes saves first, and No closes
        // without saving.
        if (m_model && m_model->changed()) {
            const TSchlag5& w = m_model->work();
            const MessageResult r = showUserMessage(
                MessageKind::Confirmation,
                QStringLiteral("Den Schlag: ") + w.Name() + QStringLiteral("  Teil: ") + QString::number(w.Teil())
                    + QStringLiteral("   abspeichern?"),
                MessageButtons::YesNoCancel);
            if (r == MessageResult::Cancel) {
                ev->ignore();
                return;
            }
            // When the save fails, the close is refused and the edits stay in the card.
            if (r == MessageResult::Yes && !Save()) {
                // The year files could not be written: the window stays so nothing is lost.
                ev->ignore();
                return;
            }
        }
        if (m_model)
            LogCall(QStringLiteral("Schlag ") + m_model->work().Name() + QStringLiteral(" schließen."));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Schlageingabe] Destroy ") + errText(e));
    }
    ev->accept();
    // The main window loses this card's copy and paste state and learns that the card has closed.
    Q_EMIT copyPossibleChanged(false);
    Q_EMIT pastePossibleChanged(false);
    Q_EMIT fieldCardClosed();
    MdiChild::closeEvent(ev);
}

// ---- opening from the main window ------------------------------------------------------------------------

TSchlageingabe* openSchlageingabe(THaupt& haupt, TSchlag5& field)
{
    // Cards are matched by their exact window title, so one field never opens twice.
    const QString caption = QStringLiteral("Eingabe ") + field.Caption();
    // An open card of this very field (the whole caption, not a part of another one) comes forward.
    for (QMdiSubWindow* w : haupt.mdiArea()->subWindowList()) {
        auto* card = qobject_cast<TSchlageingabe*>(w->widget());
        if (!card || w->isHidden() || card->windowTitle() != caption)
            continue;
        // A minimised card is restored, activated and raised, with focus on its grid.
        if (w->isMinimized())
            w->showNormal();
        haupt.mdiArea()->setActiveSubWindow(w);
        w->raise();
        card->grid()->setFocus();
        return card;
    }
    // A new card is loaded with the main window's view mode before it is added as a child window.
    auto* card = new TSchlageingabe(haupt.store());
    card->SetSchlag(field, haupt.Chronologisch());
    QMdiSubWindow* sub = haupt.addChild(card);
    // Room for the ten columns where the main window has it.
    const QSize room = haupt.mdiArea()->viewport()->size();
    // Cascaded below the cards already open, as large as fits.
    const int step = 24 * ((int(haupt.mdiArea()->subWindowList().size()) - 1) % 8);
    const QPoint at(step, step);
    sub->move(at);
    // Fills the remaining room, but at least 600 × 400 and at most 1220 × 760. Example: a viewport
    // 1000 pixels wide at x 48 gives a width of 952.
    sub->resize(std::min(1220, std::max(room.width() - at.x(), 600)), std::min(760, std::max(room.height() - at.y(), 400)));
    card->grid()->setFocus();
    return card;
}

void registerFieldCardWindow()
{
    // Makes openSchlageingabe the handler of the field window id "fieldcard".
    THaupt::registerFieldWindow(QStringLiteral("fieldcard"), QStringLiteral("massnahmen"),
                                [](THaupt& haupt, TSchlag5& field) { openSchlageingabe(haupt, field); });
}

} // namespace kw
