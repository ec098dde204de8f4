/*
 * Implements the crop-plan MDI window: a plan grid, a sum grid below it, a hidden crop box that
 * edits one plan cell, a hidden split panel and a context menu. Each edit goes to the
 * TAnbauplanModel first. Only when the model reports a change does FillGrids rebuild both grids
 * from the model's tables and the window get marked modified. Start must run before use, because
 * it fills the year box and builds the newest year. Plan files, the write-back to the field store,
 * printing and closing all work on the same model, and the number of decimals is read from the
 * settings at construction and written back on close.
 */
#include "gui/management/anbauplan_window.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/management/management_common.h"
#include "gui/shell/haupt.h"
#include "report/grid_report.h"
#include "report/management_tables.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMdiArea>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace kw {

namespace {
// Cell backgrounds by use, shared by both grids: use 1 is green and use 2 is blue.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

// Four-way question for the write-back. The cancel button and closing the box both end as
// Abbrechen, because clickedButton then matches none of the other three buttons.
PlanAntwort askWithBox(QWidget* parent, const QString& q)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"), q, QMessageBox::NoButton, parent);
    QPushButton* ja = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton* nein = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    QPushButton* alle = box.addButton(QStringLiteral("Ja, alle"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == ja)
        return PlanAntwort::Ja;
    if (box.clickedButton() == nein)
        return PlanAntwort::Nein;
    if (box.clickedButton() == alle)
        return PlanAntwort::Alle;
    return PlanAntwort::Abbrechen;
}
} // namespace

TAnbauplan::TAnbauplan(tGesamt_Schlagdaten& store, QWidget* parent)
    : MdiChild(parent), m_model(std::make_unique<TAnbauplanModel>(store)), m_store(store)
{
    setWindowTitle(caption());
    // A stored value below 4 selects 2 decimals (ar display); anything else, including the default
    // of 4, selects 4 decimals (m² display).
    m_nachkomma = settingsStore().readInteger(QStringLiteral("Anbauplan"), QStringLiteral("Nachkomma"), 4) < 4 ? 2 : 4;
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Planjahr"), this));
    m_year = new QComboBox(this);
    top->addWidget(m_year);
    auto* load = new QPushButton(QStringLiteral("Gespeicherte Laden"), this);
    top->addWidget(load);
    top->addStretch();
    lay->addLayout(top);
    m_plan = new TExStringgrid(this);
    m_plan->SetFixedRows(1);
    m_plan->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(m_plan, 3);
    m_sums = new TExStringgrid(this);
    m_sums->SetFixedRows(1);
    lay->addWidget(m_sums, 2);
    // The crop box lives on the plan grid's viewport so its geometry can be set to a cell
    // rectangle. It lists only active crops, in list order.
    m_crops = new QComboBox(m_plan->viewport());
    m_crops->hide();
    const toFruchtListe& crops = FruchtListe();
    for (int i = 0; i < crops.Count(); ++i)
        if (crops[i]->Aktiv())
            m_crops->addItem(crops[i]->Name());

    // Split panel.
    m_split = new QFrame(this);
    m_split->setFrameShape(QFrame::StyledPanel);
    auto* sl = new QHBoxLayout(m_split);
    m_first = new QDoubleSpinBox(m_split);
    m_second = new QDoubleSpinBox(m_split);
    for (QDoubleSpinBox* b : {m_first, m_second}) {
        b->setDecimals(2);
        b->setSuffix(QStringLiteral(" ha"));
    }
    m_slider = new QSlider(Qt::Horizontal, m_split);
    auto* splitOk = new QPushButton(QStringLiteral("OK"), m_split);
    auto* splitCancel = new QPushButton(QStringLiteral("Abbruch"), m_split);
    sl->addWidget(new QLabel(QStringLiteral("Schlag teilen:"), m_split));
    sl->addWidget(m_first);
    sl->addWidget(m_slider, 1);
    sl->addWidget(m_second);
    sl->addWidget(splitOk);
    sl->addWidget(splitCancel);
    m_split->hide();
    lay->addWidget(m_split);

    m_menu = new QMenu(this);
    QAction* last = m_menu->addAction(QStringLiteral("Letzter Anbautermin"));
    QAction* split = m_menu->addAction(QStringLiteral("Schlag teilen"));
    QAction* park = m_menu->addAction(QStringLiteral("Schlag parken"));
    m_menu->addSeparator();
    m_save = m_menu->addAction(QStringLiteral("Plan speichern"));
    QAction* loadA = m_menu->addAction(QStringLiteral("Plan laden"));
    QAction* write = m_menu->addAction(QStringLiteral("Daten auf Schläge schreiben"));
    m_menu->addSeparator();
    auto* group = new QActionGroup(this);
    m_m2 = m_menu->addAction(QStringLiteral("m² Darstellung"));
    m_ar = m_menu->addAction(QStringLiteral("ar-Darstellung"));
    for (QAction* a : {m_m2, m_ar}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    (m_nachkomma == 4 ? m_m2 : m_ar)->setChecked(true);
    m_ohneZw = m_menu->addAction(QStringLiteral("Zw-Frucht ausblenden"));
    m_ohneZw->setCheckable(true);

    // A right click on a data row makes that cell current before the menu opens, because the menu
    // actions read the current row and column. When row stays below 1 (the header row, or the -1
    // it starts with), the selection is kept and the row actions are disabled. The last-date
    // action also needs a non-empty cell, and save is enabled only with unsaved changes.
    connect(m_plan, &QWidget::customContextMenuRequested, this, [this, last, split, park](const QPoint& p) {
        int col = -1, row = -1;
        m_plan->MouseToCell(p, col, row);
        if (row >= 1) {
            m_plan->SetRow(row);
            m_plan->SetCol(col);
        }
        last->setEnabled(row >= 1 && !m_plan->Cells(col, row).isEmpty());
        split->setEnabled(row >= 1);
        park->setEnabled(row >= 1);
        m_save->setEnabled(m_model->Modified());
        m_menu->popup(m_plan->viewport()->mapToGlobal(p));
    });
    connect(last, &QAction::triggered, this, [this] {
        // Grid row minus 1 and grid column minus 1 give the model row and data column.
        const QString msg = m_model->LetzterAnbau(m_plan->Row() - 1, m_plan->Col() - 1);
        if (!msg.isEmpty())
            showUserMessage(MessageKind::Information, msg);
    });
    connect(split, &QAction::triggered, this, &TAnbauplan::showSplitPanel);
    connect(park, &QAction::triggered, this, [this] {
        // Parking applies only to grid columns 9 to 15; on other columns the action silently does
        // nothing.
        if (m_plan->Col() >= 9 && m_plan->Col() <= 15)
            ParkCell(m_plan->Row() - 1, m_plan->Col() - 1);
    });
    connect(m_save, &QAction::triggered, this, [this] { Speichern(); });
    connect(loadA, &QAction::triggered, this, [this] { Laden(); });
    connect(load, &QPushButton::clicked, this, [this] { Laden(); });
    connect(write, &QAction::triggered, this, [this] { InSchlagSpeichern(); });
    // The ar display uses 2 decimals and the m² display 4.
    connect(group, &QActionGroup::triggered, this, [this] {
        m_nachkomma = m_m2->isChecked() ? 4 : 2;
        FillGrids();
    });
    connect(m_ohneZw, &QAction::toggled, this, [this] { FillGrids(); });
    connect(m_plan, &TExCustomStringgrid::DblClick, this, &TAnbauplan::cellDoubleClicked);
    connect(m_crops, &QComboBox::activated, this, [this](int) {
        ChooseCrop(m_editRow, m_editCol, m_crops->currentText());
        m_crops->hide();
    });
    // Scrolling the sum grid sideways moves the plan grid along with it.
    connect(m_sums->horizontalScrollBar(), &QScrollBar::valueChanged, m_plan->horizontalScrollBar(), &QScrollBar::setValue);
    // Switching the year discards unsaved edits only after confirmation, and declining puts the
    // box back on the shown year. Picking the shown year again does nothing.
    connect(m_year, &QComboBox::activated, this, [this](int) {
        const int y = m_year->currentText().toInt();
        if (y == m_shownYear)
            return;
        if (m_model->Modified()
            && showUserMessage(MessageKind::Warning,
                               QStringLiteral("Achtung!\rBei eine Änderung des Erntejahres gehen alle noch nicht gespeicherten Daten verloren.\rTrotzdem ändern?"),
                               MessageButtons::YesCancel) != MessageResult::Yes) {
            m_year->setCurrentText(QString::number(m_shownYear));
            return;
        }
        Aufbauen(y);
    });
    // Keeps the slider and both spin boxes consistent in hundredths of a hectare: the slider
    // counts 0 to max, the first box shows slider/100 and the second box shows the rest. from is 0
    // when the slider moved, 1 when the first box was edited and 2 when the second was. For
    // example, with max 350 (3.50 ha), editing the second box to 1.20 sets the slider to 350 - 120
    // = 230 and the first box to 2.30.
    auto sync = [this](int from) {
        const int max = m_slider->maximum();
        if (from == 0) {
            m_first->setValue(m_slider->value() / 100.0);
            m_second->setValue((max - m_slider->value()) / 100.0);
        } else if (from == 1) {
            m_slider->setValue(int(std::lround(m_first->value() * 100)));
            m_second->setValue(max / 100.0 - m_first->value());
        } else {
            m_slider->setValue(int(std::lround(max - m_second->value() * 100)));
            m_first->setValue(m_slider->value() / 100.0);
        }
    };
    connect(m_slider, &QSlider::sliderMoved, this, [sync](int) { sync(0); });
    connect(m_first, &QDoubleSpinBox::editingFinished, this, [sync] { sync(1); });
    connect(m_second, &QDoubleSpinBox::editingFinished, this, [sync] { sync(2); });
    connect(splitCancel, &QPushButton::clicked, m_split, &QWidget::hide);
    // The split uses the row that is current when OK is pressed, and the model receives only the
    // first part's area.
    connect(splitOk, &QPushButton::clicked, this, [this] {
        m_split->hide();
        SplitRow(m_plan->Row() - 1, m_first->value());
    });

    // Custom painting: grid column c from 2 on maps to data column c - 1 of the row's model entry.
    m_plan->SetDefaultDrawing(false);
    m_plan->OnDrawCell = [this](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& rect, const TGridDrawState& st) {
        const toAnbau* r = m_model->Zeile(row - 1);
        QString text = g.Cells(col, row);
        QColor bg = Qt::white, fg = Qt::black;
        if (r && col >= 2) {
            const int c = col - 1;
            // Parked cells get the button colour with blue text, occupied cells are coloured by
            // use (1 green, 2 blue, otherwise white), and free cells get grey text.
            if (r->SpGeparkt(c)) {
                bg = palette().color(QPalette::Button);
                fg = Qt::blue;
            } else if (r->SpBelegt(c)) {
                bg = r->SpNutzung(c) == 1 ? kMoneyGreen : r->SpNutzung(c) == 2 ? kSkyBlue : Qt::white;
            } else {
                fg = Qt::gray;
            }
        }
        // The selection is drawn only in the first two columns.
        if (st.selected && col < 2)
            bg = TExCustomStringgrid::SelectedColor();
        p.fillRect(rect, bg);
        // A cell text that contains '%' loses its first character before drawing, whatever that
        // character is.
        if (text.contains(QLatin1Char('%')))
            text.remove(0, 1);
        p.setPen(fg);
        // Grid column 1 is right-aligned and all other columns left-aligned.
        const int align = col == 1 ? int(Qt::AlignRight) : int(Qt::AlignLeft);
        p.drawText(rect.adjusted(2, 0, -3, 0), align | Qt::AlignVCenter, text);
        // A focus frame is drawn only from grid column 10 on, and only on cells that are not
        // parked.
        if (st.focused && col >= 10 && r && !r->SpGeparkt(col - 1)) {
            p.setPen(Qt::gray);
            p.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    };
    m_sums->SetDefaultDrawing(false);
    // Sum grid row r shows model sum r - 1, and the grid column is used directly as the index into
    // Nutzung, Flaeche and Anteil. Cells of a named crop are green or blue for use 1 or 2 and pale
    // yellow otherwise; all other cells are white.
    m_sums->OnDrawCell = [this](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& rect, const TGridDrawState&) {
        const auto& sums = m_model->Summen();
        const int i = row - 1;
        QColor bg = Qt::white;
        if (i >= 0 && i < int(sums.size()) && !sums[std::size_t(i)].Frucht.isEmpty() && col >= 1) {
            const int use = sums[std::size_t(i)].Nutzung[std::size_t(col)];
            bg = use == 1 ? kMoneyGreen : use == 2 ? kSkyBlue : QColor(0xFF, 0xFF, 0xE1);
        }
        p.fillRect(rect, bg);
        p.setPen(Qt::black);
        // Column 0, the header row and rows past the last sum draw the grid's own text.
        if (col == 0 || i < 0 || i >= int(sums.size())) {
            p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, g.Cells(col, row));
            return;
        }
        const toSumme& s = sums[std::size_t(i)];
        const double a = s.Flaeche[std::size_t(col)];
        // Areas up to 0.0001 show as "-". The area ends 50 pixels before the right edge, which
        // leaves room for the share.
        const QString area = a > 0.0001 ? QString::asprintf("%5.*f", m_nachkomma, a) : QStringLiteral("-");
        p.drawText(rect.adjusted(2, 0, -50, 0), Qt::AlignRight | Qt::AlignVCenter, area);
        // The percentage share appears only for use 0 with a non-zero area, right-aligned at the
        // cell edge.
        if (s.Nutzung[std::size_t(col)] == 0 && a > 0.0001)
            p.drawText(rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%4.1f", s.Anteil[std::size_t(col)]) + QStringLiteral("%"));
    };
    LogAblauf(QStringLiteral("[Anbauplanung] Activate"));
    resize(1100, 640);
}

TAnbauplan::~TAnbauplan() = default;

// The years are sorted as strings, which is numeric order for year strings of equal length, so the
// last entry, the one shown, is the newest.
bool TAnbauplan::Start()
{
    QStringList years;
    m_store.YearList(years);
    if (years.isEmpty()) {
        showUserMessage(MessageKind::Error, QStringLiteral("Es sind noch keine Schlagdaten vorhanden"));
        return false;
    }
    std::sort(years.begin(), years.end());
    m_year->addItems(years);
    m_year->setCurrentIndex(int(years.size()) - 1);
    Aufbauen(years.back().toInt());
    return true;
}

void TAnbauplan::Aufbauen(int year)
{
    // m_shownYear is the value the year box returns to when a year change is declined.
    m_shownYear = year;
    m_year->setCurrentText(QString::number(year));
    m_model->Aufbauen(year);
    FillGrids();
    // A freshly built year counts as unchanged.
    setModified(false);
}

void TAnbauplan::FillGrids()
{
    const bool ohneZw = m_ohneZw && m_ohneZw->isChecked();
    fillGridFromTable(*m_plan, AnbauplanTable(*m_model, m_nachkomma, ohneZw));
    fillGridFromTable(*m_sums, AnbauplanSummenTable(*m_model, ohneZw));
    // At least one data row is kept under the header, even for an empty plan.
    if (m_plan->RowCount() < 2)
        m_plan->SetRowCount(2);
    // The sum grid's columns line up under the plan's data columns.
    m_sums->SetColWidths(0, m_plan->ColWidths(0) + m_plan->ColWidths(1));
    // A sum cell shows the area right-aligned before the 50 pixels of the share: a column too narrow for
    // both would cut the area's leading digits, so it grows (in both grids).
    const QFontMetrics fm(m_sums->font());
    // Sum column c is plan column c + 1. Zero-width columns and columns past the Flaeche array are
    // skipped, and the needed width adds an 8-pixel margin to the widest formatted area and its
    // 50-pixel share room.
    for (int c = 1; c < m_sums->ColCount() && c < int(std::tuple_size_v<decltype(toSumme::Flaeche)>); ++c) {
        if (m_sums->ColWidths(c) <= 0)
            continue;
        int need = 0;
        for (const toSumme& s : m_model->Summen())
            if (s.Flaeche[std::size_t(c)] > 0.0001)
                need = std::max(need, fm.horizontalAdvance(QString::asprintf("%5.*f", m_nachkomma, s.Flaeche[std::size_t(c)])) + 50 + 8);
        if (need > m_sums->ColWidths(c)) {
            m_sums->SetColWidths(c, need);
            m_plan->SetColWidths(c + 1, need);
        }
    }
}

// Keeps the model's modified flag and the unsavedChangesChanged signal in step.
void TAnbauplan::setModified(bool m)
{
    m_model->SetModified(m);
    Q_EMIT unsavedChangesChanged(m);
}

// Only grid columns from 10 on, on cells the model calls editable, open the crop box. The box is
// placed over the cell, preselects the cell's crop (or the first entry when the text is not in the
// list) and opens its list at once. The target row and column are kept until a crop is chosen.
void TAnbauplan::cellDoubleClicked(int col, int gridRow)
{
    const int c = col - 1;
    if (col <= 9 || !m_model->Editable(gridRow - 1, c))
        return;
    m_editRow = gridRow - 1;
    m_editCol = c;
    const int i = m_crops->findText(m_plan->Cells(col, gridRow));
    m_crops->setCurrentIndex(i >= 0 ? i : 0);
    m_crops->setGeometry(m_plan->CellRect(col, gridRow));
    m_crops->show();
    m_crops->setFocus();
    m_crops->showPopup();
}

void TAnbauplan::ChooseCrop(int row, int c, const QString& crop)
{
    // An edit that the model reports as no change leaves the grids and the modified flag alone;
    // SplitRow and ParkCell follow the same pattern.
    if (!m_model->SetCrop(row, c, crop))
        return;
    FillGrids();
    setModified(true);
}

void TAnbauplan::SplitRow(int row, double first)
{
    if (!m_model->Split(row, first))
        return;
    FillGrids();
    setModified(true);
}

void TAnbauplan::ParkCell(int row, int c)
{
    if (!m_model->Park(row, c))
        return;
    FillGrids();
    setModified(true);
}

// Sets up the split panel for the current row, with the area in hundredths of a hectare as the
// slider range. For example, 3.456 ha gives 346, and the integer half 173 starts both boxes at
// 1.73.
void TAnbauplan::showSplitPanel()
{
    const toAnbau* r = m_model->Zeile(m_plan->Row() - 1);
    if (!r)
        return;
    const int max = int(std::lround(r->Flaeche() * 100));
    m_slider->setRange(0, max);
    m_slider->setValue(max / 2);
    m_first->setRange(0, max / 100.0);
    m_second->setRange(0, max / 100.0);
    m_first->setValue(m_slider->value() / 100.0);
    m_second->setValue((max - m_slider->value()) / 100.0);
    m_split->show();
}

QString TAnbauplan::suggestedName() const
{
    // The suggested file sits in the data directory and carries the plan year modulo 100 as two
    // digits, so a year ending in 05 gives Anbauplan05.PLN.
    return QDir(programSettings().DatenDir).filePath(QStringLiteral("Anbauplan%1.PLN").arg(m_model->Planjahr() % 100, 2, 10, QLatin1Char('0')));
}

bool TAnbauplan::Speichern(const QString& given)
{
    LogAblauf(QStringLiteral("[Anbauplanung] Speichern"));
    QString path = given;
    if (path.isEmpty()) {
        // A replaced m_fileAsker is used instead of the dialog, and an empty answer means cancel.
        // The .PLN extension is added only to a chosen path, never to a given one.
        path = m_fileAsker ? m_fileAsker(true, suggestedName())
                           : QFileDialog::getSaveFileName(this, QStringLiteral("Plan speichern"), suggestedName(), QStringLiteral("Anbaupläne (*.PLN)"));
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QLatin1String(".PLN"), Qt::CaseInsensitive))
            path += QStringLiteral(".PLN");
    }
    QString error;
    if (!m_model->Speichern(path, &error)) {
        showUserMessage(MessageKind::Error, QStringLiteral("Datei kann nicht geschrieben werden!"));
        return false;
    }
    setModified(false);
    return true;
}

bool TAnbauplan::Laden(const QString& given)
{
    // The warning comes before the file choice, even when a path is given.
    if (showUserMessage(MessageKind::Warning,
                        QStringLiteral("Achtung!\rBeim Einlesen einer gespeicheten Planung gehen alle noch nicht gespeicherten Daten verloren.\r"
                                       "Wollen Sie trotzdem eine gespeicherte Planung einlesen?"),
                        MessageButtons::YesCancel) != MessageResult::Yes)
        return false;
    QString path = given;
    if (path.isEmpty())
        path = m_fileAsker ? m_fileAsker(false, suggestedName())
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Plan laden"), suggestedName(), QStringLiteral("Datendateien (*.PLN)"));
    if (path.isEmpty())
        return false;
    const PlanLoadResult r = m_model->Laden(path);
    if (!r.ok) {
        showUserMessage(MessageKind::Error, QStringLiteral("Datei kann nicht gelesen werden!"));
        return false;
    }
    FillGrids();
    // A loaded plan is marked modified, unlike a freshly built year.
    setModified(true);
    return true;
}

// The model walks the plan and asks about conflicts through m_asker or the four-button box. The
// resulting changes are previewed as year, field/part, value, old and new, and are written only
// after the preview is accepted. A cancel or an empty change list returns false without any
// preview.
bool TAnbauplan::InSchlagSpeichern()
{
    bool cancelled = false;
    const auto changes = m_model->PlanRueckschreiben(
        [this](const QString& q, bool zw) { return m_asker ? m_asker(q, zw) : askWithBox(this, q); }, &cancelled);
    if (cancelled || changes.empty())
        return false;
    QList<QStringList> rows;
    for (const PlanAenderung& a : changes)
        rows << QStringList{QString::number(m_model->Planjahr()), a.Name + QStringLiteral("/%1").arg(a.Teil), a.Feld, a.Alt, a.Neu};
    TAenderungsVorschau dlg(caption(), {QStringLiteral("Jahr"), QStringLiteral("Schlag"), QStringLiteral("Feld"), QStringLiteral("Alt"), QStringLiteral("Neu")},
                            rows, {}, this);
    if (!runPreview(dlg))
        return false;
    QString error;
    if (!m_model->Rueckschreiben(changes, &error)) {
        // A failed write with no error text gives no message.
        if (!error.isEmpty())
            showUserMessage(MessageKind::Error, error);
        return false;
    }
    return true;
}

void TAnbauplan::printDocument(bool preview)
{
    LogAblauf(QStringLiteral("[Anbauplanung] Ausdruck starten"));
    TFrGridReport3 report;
    QString error;
    const TableData t = AnbauplanTable(*m_model, m_nachkomma, m_ohneZw->isChecked());
    // Prints the same table as the plan grid, in landscape; a preview passes 1 and a print passes
    // 0.
    if (!report.PrintGrid(preview ? 1 : 0, t, QString(), QStringLiteral("Anbauplan"), TFrGridReport3::kLayoutLandscape, this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, QStringLiteral("[Anbauplan drucken] : ") + error);
}

// With unsaved changes the user is asked first. Cancel, or Yes followed by a save that fails or is
// cancelled, keeps the window open, while No closes it and drops the changes. The settings are
// written only when the window actually closes.
void TAnbauplan::closeEvent(QCloseEvent* e)
{
    if (m_model->Modified()) {
        const MessageResult a = showUserMessage(MessageKind::Confirmation, QStringLiteral("Anbauplan abspeichern?"), MessageButtons::YesNoCancel);
        if (a == MessageResult::Cancel || (a == MessageResult::Yes && !Speichern())) {
            e->ignore();
            return;
        }
    }
    settingsStore().writeInteger(QStringLiteral("Anbauplan"), QStringLiteral("Nachkomma"), m_nachkomma);
    settingsStore().writeBool(QStringLiteral("Anbauplan"), QStringLiteral("OhneZwischenfrucht"), m_ohneZw->isChecked());
    e->accept();
}

// Requires an open store. The window is deleted again when Start finds no year; otherwise it is
// added as a maximised child.
void openAnbauplan(THaupt& haupt)
{
    if (!haupt.store())
        return;
    haupt.SetListMode(1);
    auto* w = new TAnbauplan(*haupt.store());
    if (!w->Start()) {
        delete w;
        return;
    }
    if (QMdiSubWindow* sub = haupt.addChild(w))
        sub->showMaximized();
}

} // namespace kw
