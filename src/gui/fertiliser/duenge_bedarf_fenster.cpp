/*
 * A window for fertiliser demand for one harvest year. On first show, BerechneBedarf fills m_rows
 * from the store, using the window's own copy of the crop list and a nutrient class table. Rows
 * can be edited in place: a combo box for the crop, or number fields for expected yield, Nmin and
 * previous/catch crop. Each edit goes through applyEdit, which spreads it to all marked rows and
 * recomputes them. The rows can be saved to a file per year in the store's data directory and read
 * back. Any unread tail of a read file is kept and written again when saving to that same file.
 * m_modified tracks unsaved edits, and askDropEdits guards every action that would replace them.
 */
#include "gui/fertiliser/duenge_bedarf_fenster.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/fertiliser/erwartung_ernte_fenster.h"
#include "gui/shell/grid_basis.h"
#include "report/grid_report.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kw {

namespace {

// A process-wide chooser that is empty by default. When it is empty, Einlesen falls back to
// QFileDialog.
TDuengeBedarf::OpenFileChooser& chooser()
{
    static TDuengeBedarf::OpenFileChooser c;
    return c;
}

const char* const kSaveQuestion = "Wollen Sie die gemachten \u00C4nderungen abspeichern?";

// Widths of the grid columns. bsRotG gets 0 and so is never visible; its flag shows as a red line
// under the field name.
int columnWidth(int c)
{
    switch (c) {
    case bsMark: return 36;
    case bsSchlag: return 150;
    case bsFrucht: return 120;
    case bsPlus: return 24;
    case bsBodenart: return 70;
    case bsRotG: return 0;
    case bsErtragDUEV:
    case bsZuAbschlag:
    case bsVorZw:
    case bsDuengebedarf:
    case bsErntereste: return 96;
    case bsErwartet:
    case bsOrgVorjahr:
    case bsHumus4:
    case bsNBedarf: return 84;
    default: return 70;
    }
}

} // namespace

// Swaps in a new chooser and returns the old one, so a caller can put the previous chooser back
// afterwards.
TDuengeBedarf::OpenFileChooser TDuengeBedarf::setOpenFileChooser(OpenFileChooser c)
{
    OpenFileChooser old = chooser();
    chooser() = std::move(c);
    return old;
}

TDuengeBedarf::TDuengeBedarf(tGesamt_Schlagdaten& store, QWidget* parent) : MdiChild(parent), m_store(store)
{
    setObjectName(QStringLiteral("DuengeBedarf"));
    setWindowTitle(QStringLiteral("D\u00FCngerbedarfsermittlung"));
    LogCall(QStringLiteral("[Bedarfsermittlung] Start"));
    // The window works on clones of the program's crop list and passes this list to every
    // computation.
    for (const auto& e : FruchtListe())
        m_crops.Add(e->Clone());

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Erntejahr"), this));
    JahrBox = new QComboBox(this);
    QStringList years;
    m_store.YearList(years);
    JahrBox->addItems(years);
    // Preselects the last year in the list. The index signal is not connected yet, so this starts
    // nothing.
    JahrBox->setCurrentIndex(JahrBox->count() - 1);
    top->addWidget(JahrBox);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Betrieb:"), this));
    Betrieb = new QLabel(programSettings().BetriebName, this);
    top->addWidget(Betrieb);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Betriebsnummer:"), this));
    Betriebsnummer = new QLabel(programSettings().BetriebNummer, this);
    top->addWidget(Betriebsnummer);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Datum"), this));
    Datum = new QLabel(today().toString(QStringLiteral("dd.MM.yyyy")), this);
    top->addWidget(Datum);
    top->addStretch(1);
    Gespeicherte = new QPushButton(QStringLiteral("Gespeicherte"), this);
    top->addWidget(Gespeicherte);
    lay->addLayout(top);

    Tabs = new QTabBar(this);
    Tabs->addTab(QStringLiteral("N"));
    Tabs->addTab(QStringLiteral("P2O5"));
    lay->addWidget(Tabs);

    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("BedarfGrid"));
    Grid->SetColCount(bsCount);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(1);
    Grid->SetOptions(goColSizing);
    for (int c = 0; c < bsCount; ++c) {
        Grid->SetCells(c, 0, BedarfSpaltenTitel(c));
        // Columns from bsFlaeche on are right-aligned, except the soil type and class columns.
        if (c >= bsFlaeche && c != bsBodenart && c != bsKlasse)
            Grid->SetColAlignment(c, caRight);
    }
    Grid->SetColAlignment(bsKlasse, caCenter);
    Grid->SetColAlignment(bsFaktor, caCenter);
    Grid->OnDrawCell = [this](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& r,
                              const TGridDrawState&) {
        // Grid row 0 is the header, so grid row r shows m_rows[r - 1]. The header and rows past
        // the end are left to the normal drawing.
        const int i = row - 1;
        if (i < 0 || i >= int(m_rows.size()))
            return;
        if (col == bsPlus && m_rows[std::size_t(i)].HasField()) {
            QFont f = g.font();
            f.setBold(true);
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("+"));
        } else if (col == bsSchlag && m_rows[std::size_t(i)].RotG()) {
            // A 3-pixel red strip along the bottom of the field name cell marks a row whose RotG
            // flag is set.
            p.fillRect(r.adjusted(0, r.height() - 3, 0, 0), Qt::red);
        }
    };
    // Cell clicks are taken from mouse releases on the viewport, in eventFilter.
    Grid->viewport()->installEventFilter(this);
    lay->addWidget(Grid, 1);

    Popup = new QMenu(this);
    Einlesen1 = Popup->addAction(QStringLiteral("Einlesen"));
    Speichern1 = Popup->addAction(QStringLiteral("Speichern"));
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Popup->popup(Grid->viewport()->mapToGlobal(p)); });
    connect(Einlesen1, &QAction::triggered, this, [this] { Einlesen(); });
    connect(Speichern1, &QAction::triggered, this, [this] { Speichern(); });
    connect(Gespeicherte, &QPushButton::clicked, this, [this] { Einlesen(); });
    connect(Tabs, &QTabBar::currentChanged, this, [this] { applyTab(); });
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] { yearChosen(); });
    // Recorded so yearChosen can tell a real change of year and undo a refused one.
    m_shownYear = Jahr();
    m_erwartung = new TErwartungErnteFenster(this);
    m_erwartung->hide();
    // Hides the columns of the P2O5 tab, since the N tab is current at start.
    applyTab();
    resize(1100, 520);
}

TDuengeBedarf::~TDuengeBedarf() { LogCall(QStringLiteral("[Bedarfsermittlung] Ende")); }

int TDuengeBedarf::Jahr() const { return JahrBox->currentText().toInt(); }

void TDuengeBedarf::showEvent(QShowEvent* e)
{
    MdiChild::showEvent(e);
    // The demand is computed only once, on the first show, not at construction. Later changes of
    // year recompute through yearChosen.
    if (!m_calculated) {
        m_calculated = true;
        Neuberechnen();
    }
}

void TDuengeBedarf::Neuberechnen()
{
    // An open editor is dropped without being stored, because all rows are replaced.
    closeEditor();
    m_rows.clear();
    // Forgetting the tail and the file path means a later save of computed rows carries no tail
    // from a file read earlier.
    m_tail.clear();
    m_loadedPath.clear();
    m_shownYear = Jahr();
    // The class table is built anew from the auxiliary list directory for each computation.
    TNaehrstoffklassen klassen(programSettings().HilfslistenDir);
    BedarfBerechnung b = BerechneBedarf(m_store, m_shownYear, m_crops, &klassen, BedarfPrompts::standard());
    m_rows = std::move(b.rows);
    fillGrid();
    setModified(false);
}

void TDuengeBedarf::fillGrid()
{
    Grid->BeginUpdate();
    Grid->ClearCells();
    Grid->SetRowCount(1 + int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        fillRow(i);
    Grid->EndUpdate();
}

void TDuengeBedarf::fillRow(int i)
{
    const TBedarfItem& r = m_rows[std::size_t(i)];
    for (int c = 0; c < bsCount; ++c)
        Grid->SetCells(c, i + 1, c == bsPlus ? QString() : BedarfZellText(r, c));
    Grid->SetMark(i + 1, r.Markiert);
}

void TDuengeBedarf::applyTab()
{
    const bool n = Tabs->currentIndex() == 0;
    for (int c = 0; c < bsCount; ++c) {
        int w = columnWidth(c);
        // Columns belonging only to one tab get width 0 while the other tab is current. All other
        // columns keep their normal width.
        if (BedarfSpalteImTabN(c) && !n)
            w = 0;
        if (BedarfSpalteImTabP(c) && n)
            w = 0;
        Grid->SetColWidths(c, w);
    }
}

void TDuengeBedarf::setModified(bool on)
{
    m_modified = on;
    // The signal tells whoever listens that the unsaved state changed.
    Q_EMIT unsavedChangesChanged(on);
}

bool TDuengeBedarf::askDropEdits()
{
    if (!m_modified)
        return true;
    switch (showUserMessage(MessageKind::Confirmation, QString::fromUtf8(kSaveQuestion), MessageButtons::YesNoCancel)) {
    // Yes returns the result of the save, so a failed save keeps the edits and the caller stops.
    case MessageResult::Yes: return Speichern();
    case MessageResult::No: return true;
    default: return false;
    }
}

void TDuengeBedarf::yearChosen()
{
    // Returns early when the combo changes back to the year already shown, for example after a
    // refusal is undone.
    if (Jahr() == m_shownYear)
        return;
    // The edits of the year shown are not dropped unasked.
    if (!askDropEdits()) {
        // The blocker keeps the restored selection from calling yearChosen again.
        const QSignalBlocker block(JahrBox);
        JahrBox->setCurrentText(QString::number(m_shownYear));
        return;
    }
    Neuberechnen();
}

bool TDuengeBedarf::Speichern()
{
    // An open editor's value is stored first, so it is part of the saved rows.
    commitEditor();
    const int year = m_shownYear;
    const QString path = QDir(m_store.dataDir()).filePath(BedarfFileName(year));
    QString error;
    // The tail is written back only when saving to the same file it was read from; QFileInfo
    // compares the two paths.
    const QByteArray tail = QFileInfo(path) == QFileInfo(m_loadedPath) ? m_tail : QByteArray();
    if (!SaveBedarfFile(path, m_rows, &error, tail)) {
        LogError(QStringLiteral("Bedarfsermittlung Speichern ") + QString::number(year) + QStringLiteral(" : ") + error);
        showUserMessage(MessageKind::Error, QStringLiteral("Fehler beim Speichern des Erntejahres ") + QString::number(year)
                                                + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        return false;
    }
    setModified(false);
    return true;
}

bool TDuengeBedarf::Einlesen()
{
    if (!askDropEdits())
        return false;
    const QString start = QDir(m_store.dataDir()).filePath(BedarfFileName(Jahr()));
    const QString filter = QStringLiteral("Datendateien (Duenger_Bedarf*.dat)");
    // The chooser is used when one is set, otherwise the normal open dialog. A cancelled choice
    // (empty name) leaves everything unchanged.
    const QString file = chooser() ? chooser()(this, QStringLiteral("Einlesen"), start, filter)
                                   : QFileDialog::getOpenFileName(this, QStringLiteral("Einlesen"), start, filter);
    if (file.isEmpty())
        return false;
    return EinlesenDatei(file);
}

bool TDuengeBedarf::EinlesenDatei(const QString& path)
{
    closeEditor();
    // The year comes from the file name. A value of 0 or less leaves the year selection alone.
    const int year = BedarfYearFromFileName(path);
    BedarfFile f = ReadBedarfFile(path);
    // A file in a foreign format is refused, and the rows shown stay as they were.
    if (f.foreign) {
        LogError(QStringLiteral("JahrSpeichern ") + QString::number(year) + QStringLiteral(" : ") + f.error);
        showUserMessage(MessageKind::Error, f.error);
        return false;
    }
    // A file read only in part is still taken over after a warning.
    if (!f.ok) {
        LogError(QStringLiteral("JahrSpeichern ") + QString::number(year) + QStringLiteral(" : ") + f.error);
        showUserMessage(MessageKind::Warning, f.error);
    }
    if (year > 0) {
        // Selecting the file's year must not recompute the demand and overwrite the rows just
        // read. A year missing from the list is added first.
        const QSignalBlocker block(JahrBox);
        if (JahrBox->findText(QString::number(year)) < 0)
            JahrBox->addItem(QString::number(year));
        JahrBox->setCurrentText(QString::number(year));
        m_shownYear = year;
    }
    m_rows = std::move(f.rows);
    m_tail = f.tail;
    m_loadedPath = path;
    // Completes the read rows from the store and the crop list for the year shown.
    NachLaden(m_rows, m_store, m_shownYear, m_crops);
    fillGrid();
    // Rows just read count as saved.
    setModified(false);
    return true;
}

// ---- editing ----------------------------------------------------------------------------------------------

bool TDuengeBedarf::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == Grid->viewport() && ev->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::LeftButton) {
            int col = -1, row = -1;
            Grid->MouseToCell(me->position().toPoint(), col, row);
            // Only data rows react; clicks on the header row are ignored.
            if (col >= 0 && row >= 1)
                ZelleKlick(col, row);
        }
    }
    if (m_editor && watched == m_editor && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            commitEditor();
            closeEditor();
            Grid->setFocus();
            return true;
        }
        // Escape closes the editor without storing its value.
        if (ke->key() == Qt::Key_Escape) {
            closeEditor();
            Grid->setFocus();
            return true;
        }
        // Up/Down stores the value and opens the same column in the row above or below. In the
        // crop combo box these keys keep their normal meaning. At the first or last row the editor
        // just closes.
        if (qobject_cast<TNumEdit*>(m_editor) && (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down)) {
            const int col = m_editCol;
            const int next = m_editRow + (ke->key() == Qt::Key_Up ? -1 : 1);
            commitEditor();
            closeEditor();
            if (next >= 1 && next < Grid->RowCount()) {
                Grid->SetRow(next);
                openEditor(col, next);
            }
            return true;
        }
    }
    // Focus leaving the editor stores its value. The guard skips the focus loss caused by
    // closeEditor itself.
    if (m_editor && watched == m_editor && ev->type() == QEvent::FocusOut && !m_closingEditor) {
        commitEditor();
        closeEditor();
    }
    return MdiChild::eventFilter(watched, ev);
}

void TDuengeBedarf::ZelleKlick(int col, int gridRow)
{
    const int i = gridRow - 1;
    if (i < 0 || i >= int(m_rows.size()))
        return;
    TBedarfItem& r = m_rows[std::size_t(i)];
    switch (col) {
    case bsMark:
        // Toggling the mark changes only this row and does not count as an unsaved change.
        r.Markiert = !r.Markiert;
        fillRow(i);
        break;
    case bsRotG:
        // Goes through applyEdit, so all marked rows flip their flag and are recomputed together.
        applyEdit(col, i, [](TBedarfItem& x) {
            x.setRotG(!x.RotG());
            BerechneZeile(x);
        });
        break;
    case bsPlus:
        // Opens the expected-harvest window for the row's crop and the year shown, only for rows
        // with a field and a crop.
        if (r.HasField() && !r.FruchtName().isEmpty()) {
            m_erwartung->Berechne(m_store, m_crops, r.FruchtName(), m_shownYear);
            m_erwartung->show();
            m_erwartung->raise();
        }
        break;
    case bsFrucht:
    case bsErwartet:
    case bsNMin:
    case bsVorZw:
        openEditor(col, gridRow);
        break;
    default: break;
    }
}

void TDuengeBedarf::openEditor(int col, int gridRow)
{
    // Any editor still open is removed without storing. The value of the previous cell is stored
    // on focus loss, in eventFilter.
    closeEditor();
    const int i = gridRow - 1;
    if (i < 0 || i >= int(m_rows.size()))
        return;
    const TBedarfItem& r = m_rows[std::size_t(i)];
    QWidget* ed = nullptr;
    if (col == bsFrucht) {
        auto* box = new QComboBox(Grid->viewport());
        // The empty first entry means no crop. A crop name not found among the active crops
        // selects it.
        box->addItem(QString());
        for (const auto& e : m_crops)
            if (e->Aktiv())
                box->addItem(e->Name());
        const int at = box->findText(r.FruchtName());
        box->setCurrentIndex(at < 0 ? 0 : at);
        ed = box;
    } else {
        auto* num = new TNumEdit(Grid->viewport());
        // Expected yield takes one decimal place; Nmin and previous/catch crop take whole numbers.
        num->SetNachkomma(col == bsErwartet ? 1 : 0);
        num->SetWert(col == bsErwartet ? r.Erwartet() : col == bsNMin ? r.NMin() : r.VorZwFrucht());
        ed = num;
    }
    m_editor = ed;
    m_editCol = col;
    m_editRow = gridRow;
    ed->setGeometry(Grid->CellRect(col, gridRow));
    ed->installEventFilter(this);
    ed->show();
    ed->setFocus();
    // Choosing an entry stores it at once, without waiting for Return or focus loss.
    if (auto* box = qobject_cast<QComboBox*>(ed))
        connect(box, &QComboBox::activated, this, [this] {
            commitEditor();
            closeEditor();
            Grid->setFocus();
        });
}

void TDuengeBedarf::applyEdit(int col, int i, const std::function<void(TBedarfItem&)>& edit)
{
    // An edit on a marked row goes to every marked row.
    const bool toMarked = m_rows[std::size_t(i)].Markiert;
    for (int k = 0; k < int(m_rows.size()); ++k) {
        if (k != i && !(toMarked && m_rows[std::size_t(k)].Markiert))
            continue;
        try {
            edit(m_rows[std::size_t(k)]);
        } catch (...) {
            // the row keeps its previous values
        }
        // Each touched row is redrawn, including one whose edit threw.
        fillRow(k);
    }
    (void)col;
    // Counts as a change even when the edit threw on every row.
    setModified(true);
}

void TDuengeBedarf::commitEditor()
{
    // Does nothing while closeEditor is running, so a hidden editor is not stored a second time.
    if (!m_editor || m_closingEditor)
        return;
    const int i = m_editRow - 1;
    const int col = m_editCol;
    if (i < 0 || i >= int(m_rows.size()))
        return;
    if (auto* box = qobject_cast<QComboBox*>(m_editor.data())) {
        const QString name = box->currentText();
        // The same crop name on a row that already has a crop is not applied again. A row without
        // a crop object is always set.
        if (name == m_rows[std::size_t(i)].FruchtName() && m_rows[std::size_t(i)].Frucht)
            return;
        // An empty choice passes nullptr, which sets the row to no crop.
        const toFRT* crop = name.isEmpty() ? nullptr : m_crops.FindFrucht(name);
        applyEdit(col, i, [&](TBedarfItem& r) { SetzeFrucht(r, crop, m_store, m_crops, m_shownYear); });
    } else if (auto* num = qobject_cast<TNumEdit*>(m_editor.data())) {
        const double v = num->Wert();
        const TBedarfItem& r = m_rows[std::size_t(i)];
        const double old = col == bsErwartet ? r.Erwartet() : col == bsNMin ? r.NMin() : r.VorZwFrucht();
        // An unchanged value on a marked row is still applied, so re-confirming a value copies it
        // to the other marked rows.
        if (v == old && !r.Markiert)
            return;
        applyEdit(col, i, [col, v](TBedarfItem& x) {
            if (col == bsErwartet)
                x.setErwartet(v);
            else if (col == bsNMin)
                x.setNMin(roundHalfEven(v));
            else
                x.setVorZwFrucht(roundHalfEven(v));
            // The row's results are recomputed after any of the three inputs changes.
            BerechneZeile(x);
        });
    }
}

void TDuengeBedarf::closeEditor()
{
    if (!m_editor)
        return;
    m_closingEditor = true;
    QWidget* ed = m_editor;
    // m_editor is cleared before hiding, so the focus loss this causes is not seen as coming from
    // the editor.
    m_editor = nullptr;
    ed->hide();
    // deleteLater, since this can run inside an event handler of the editor itself.
    ed->deleteLater();
    m_closingEditor = false;
    m_editCol = m_editRow = -1;
}

// ---- main window commands ------------------------------------------------------------------------------

void TDuengeBedarf::printDocument(bool preview)
{
    // An open editor's value is stored first, so the printout matches the rows.
    commitEditor();
    TableData t = TGridBasis::tableFromGrid(*Grid, nullptr);
    // The mark and the button column are no part of the printout.
    for (int c = int(t.headers.size()) - 1; c >= 0; --c) {
        if (t.headers[c].trimmed().isEmpty()) {
            t.headers.removeAt(c);
            t.widths.removeAt(c);
            t.alignments.removeAt(c);
            for (QStringList& r : t.rows)
                if (c < r.size())
                    r.removeAt(c);
        }
    }
    TFrGridReport3 report;
    QString error;
    // An error is shown only when the report gives a message. A failure without a message, for
    // example a cancelled print, stays silent.
    if (!report.PrintGrid(preview ? 1 : 0, t, today().toString(QStringLiteral("dd.MM.yyyy")),
                          QString::fromUtf8("Düngebedarfsermittlung"), TFrGridReport3::layoutFor(t.columnCount()), this,
                          &error)
        && !error.isEmpty())
        showUserMessage(MessageKind::Error, error);
}

void TDuengeBedarf::closeEvent(QCloseEvent* e)
{
    commitEditor();
    closeEditor();
    // Refusing or a failed save keeps the window open. After this, an open editor has already been
    // stored and removed.
    if (!askDropEdits()) {
        e->ignore();
        return;
    }
    // Cleared directly, without the signal, since the window is closing.
    m_modified = false;
    e->accept();
}

} // namespace kw
