/*
 * Lets the user edit a table of nutrient class limits, one page per nutrient. The tab index is
 * mapped through kPages to a nutrient code, and every call works on that nutrient's rows in the
 * shared table. FillGrid lists those rows, and a grid click loads a row into the soil boxes, the
 * four limit edits and the five percentage edits. Hinzufuegen, Aendern and Loeschen write the
 * controls back into the table and then refill the grid. Leaving a limit edit keeps the limits
 * rising. OK and the close button ask whether to save a modified table, Abbrechen reloads it from
 * its file, and m_closingAsked keeps a close from asking twice.
 */
#include "gui/fertiliser/naehrstoffklassen_fenster.h"

#include "core/base/log.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/enter_as_tab.h"
#include "gui/shell/haupt.h"

#include <QCheckBox>
#include <QDir>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace kw {

namespace {
// Formats with one decimal or with none. For example, 12.0 gives "12" without decimals and "12.0"
// with them. Callers use decimals when the step width is below 1.
QString num(double v, bool decimals) { return QString::asprintf(decimals ? "%2.1f" : "%2.0f", v); }
} // namespace

TNaehrstoffklassenFenster::TNaehrstoffklassenFenster(TNaehrstoffklassen& table, QWidget* parent)
    : QDialog(parent), m_table(table)
{
    setWindowTitle(QStringLiteral("Naehrstoffklassen"));
    m_tabs = new QTabBar(this);
    for (int n : kPages)
        m_tabs->addTab(NaehrstoffName(n));
    m_unit = new QLabel(this);

    m_grid = new TExStringgrid(this);
    m_grid->SetColCount(7);
    m_grid->SetRowCount(2);
    m_grid->SetFixedRows(1);
    m_grid->SetOptions(goRowSelect);
    // Column 0 lists the soil types, and column 1 marks flat rows and is shown only on the P2O5
    // page. Columns 2 to 6 hold the ranges of classes A to E.
    const char* heads[7] = {"Bodenart", "Flachgründig", "A   ", "B   ", "C   ", "D   ", "E   "};
    for (int c = 0; c < 7; ++c) {
        m_grid->SetCells(c, 0, QString::fromUtf8(heads[c]));
        if (c >= 2)
            m_grid->SetColWidths(c, 84);
    }
    m_grid->setMinimumHeight(160);

    auto* soilGroup = new QGroupBox(QStringLiteral("Bodenart"), this);
    auto* soilLay = new QHBoxLayout(soilGroup);
    for (int s = 0; s < NKBodenartSlots; ++s) {
        m_soil[std::size_t(s)] = new QCheckBox(NKBodenartCode(s), soilGroup);
        soilLay->addWidget(m_soil[std::size_t(s)]);
    }
    m_flach = new QCheckBox(QStringLiteral("flachgründig"), this);

    auto* limits = new QGridLayout;
    const char* cls[5] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < 5; ++k)
        limits->addWidget(new QLabel(QString::fromLatin1(cls[k]), this), 0, k + 1, Qt::AlignCenter);
    limits->addWidget(new QLabel(QStringLiteral("von"), this), 1, 0);
    limits->addWidget(new QLabel(QStringLiteral("bis"), this), 2, 0);
    limits->addWidget(new QLabel(QStringLiteral("Düngung zu Normal in %"), this), 3, 0);
    for (int k = 0; k < 4; ++k) {
        auto* e = new TNumEdit(this);
        e->SetNumericType(ntGeneral);
        e->SetNachkomma(k == 0 ? 1 : 2);
        const QString mask = k == 0 ? QStringLiteral("0.0") : QStringLiteral("0.00");
        e->SetMasks({mask, mask, mask});
        e->SetPositivOnly(true);
        m_limit[std::size_t(k)] = e;
        limits->addWidget(e, 2, k + 1);
        m_lower[std::size_t(k)] = new QLabel(this);
        // The lower bounds of B, C and D sit in the "von" row above the next class's edit. E has
        // no edit, so its "ab" label takes the "bis" row in column 5.
        limits->addWidget(m_lower[std::size_t(k)], k == 3 ? 2 : 1, k + 2);
        // Leaving limit A, B or C may raise the limits after it. D has none after it, so leaving D
        // only refreshes the labels.
        if (k < 3)
            connect(e, &QLineEdit::editingFinished, this, [this, k] { limitLeft(k); });
        else
            connect(e, &QLineEdit::editingFinished, this, [this] { updateLowerLabels(); });
    }
    for (int k = 0; k < 5; ++k) {
        auto* e = new TNumEdit(this);
        e->SetNumericType(ntInteger);
        m_pct[std::size_t(k)] = e;
        limits->addWidget(e, 3, k + 1);
    }

    m_add = new QPushButton(QStringLiteral("Hinzufügen"), this);
    m_change = new QPushButton(QStringLiteral("Ändern"), this);
    m_delete = new QPushButton(QStringLiteral("Löschen"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_change, m_delete}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_tabs);
    top->addWidget(m_unit);
    top->addWidget(m_grid, 1);
    top->addWidget(soilGroup);
    top->addWidget(m_flach);
    top->addLayout(limits);
    top->addLayout(buttons);
    resize(640, 520);

    connect(m_tabs, &QTabBar::currentChanged, this, &TNaehrstoffklassenFenster::selectPage);
    connect(m_grid, &TExCustomStringgrid::SelectCell, this, [this](int, int row) { selectRow(row); });
    connect(m_add, &QPushButton::clicked, this, &TNaehrstoffklassenFenster::Hinzufuegen);
    connect(m_change, &QPushButton::clicked, this, &TNaehrstoffklassenFenster::Aendern);
    connect(m_delete, &QPushButton::clicked, this, &TNaehrstoffklassenFenster::Loeschen);
    connect(ok, &QPushButton::clicked, this, &TNaehrstoffklassenFenster::accept);
    connect(cancel, &QPushButton::clicked, this, &TNaehrstoffklassenFenster::reject);

    auto* enter = new EnterAsTab(this);
    enter->watchChildren();
    enter->setTarget(m_grid, m_soil[0]);
    // The first tab added is already current, so this fills the grid directly instead of going
    // through currentChanged.
    selectPage(0);
}

int TNaehrstoffklassenFenster::nutrient() const
{
    const int page = m_tabs->currentIndex();
    return kPages[std::size_t(page < 0 ? 0 : page)];
}

void TNaehrstoffklassenFenster::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Cleared so that closing a dialog that is shown again asks about unsaved changes once more.
    m_closingAsked = false;
    // Each showing starts on the first page and refills the grid. A tab change does this through
    // currentChanged; otherwise selectPage is called directly.
    if (m_tabs->currentIndex() != 0)
        m_tabs->setCurrentIndex(0);
    else
        selectPage(0);
}

void TNaehrstoffklassenFenster::selectPage(int page)
{
    if (page != m_tabs->currentIndex()) {
        m_tabs->setCurrentIndex(page); // comes back here through currentChanged
        return;
    }
    // The flat option exists only for P2O5. On the other pages the box is hidden and unchecked,
    // and column 1 gets width 0.
    const bool p2o5 = nutrient() == nsP2O5;
    m_flach->setVisible(p2o5);
    if (!p2o5)
        m_flach->setChecked(false);
    m_grid->SetColWidths(0, p2o5 ? 94 : 118);
    m_grid->SetColWidths(1, p2o5 ? 24 + 60 : 0);
    // The first four pages (nutrients 2 to 5) are in mg per 100 g of soil, and pages 4 to 6
    // (nutrients 7 to 9) are in ppm.
    m_unit->setText(page < 4 ? QStringLiteral("mg je 100g Boden") : QStringLiteral("ppm"));
    FillGrid();
}

void TNaehrstoffklassenFenster::FillGrid()
{
    try {
        const auto& rows = m_table.rows(nutrient());
        m_grid->BeginUpdate();
        // Keeps at least one body row below the header; that row stays empty when the nutrient has
        // no rows.
        m_grid->SetRowCount(1 + std::max<int>(1, int(rows.size())));
        m_grid->ClearCells();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TNKZeile& z = rows[i];
            // The step separates one class's upper limit from the next class's lower one. For
            // limits 5, 10, 15 and 20 with a step of 1, the cells read "bis 5", "6 - 10", "11 -
            // 15", "16 - 20" and "ab 21".
            const double s = z.Schrittweite();
            const bool dec = s < 1.0;
            const int r = int(i) + 1;
            m_grid->SetCells(0, r, z.bodenartenText());
            m_grid->SetCells(1, r, z.flachgruendig() ? QStringLiteral("X  ") : QString());
            m_grid->SetCells(2, r, QStringLiteral("bis ") + num(z.grenze(0), dec));
            for (int k = 1; k < 4; ++k)
                m_grid->SetCells(2 + k, r, num(z.grenze(k - 1) + s, dec) + QStringLiteral(" - ") + num(z.grenze(k), dec));
            m_grid->SetCells(6, r, QStringLiteral("ab ") + num(z.grenze(3) + s, dec));
            m_grid->SetRowObject(r, const_cast<TNKZeile*>(&z));
        }
        m_grid->EndUpdate();
    } catch (const std::exception& e) {
        m_grid->EndUpdate();
        LogError(QStringLiteral("[Nährstoffklassen] Grid füllen ") + QString::fromLocal8Bit(e.what()));
    }
    const bool real = !m_table.rows(nutrient()).empty();
    // Change and Delete start disabled. selectRow(1) enables them when the nutrient has rows,
    // while selectRow(-1) leaves them off.
    m_change->setEnabled(false);
    m_delete->setEnabled(false);
    if (real)
        m_grid->SetRow(1);
    selectRow(real ? 1 : -1);
}

void TNaehrstoffklassenFenster::selectRow(int gridRow)
{
    const auto& rows = m_table.rows(nutrient());
    // Grid row 0 is the header, so grid row r shows table row r - 1.
    const bool real = gridRow >= 1 && std::size_t(gridRow) <= rows.size();
    m_change->setEnabled(real);
    m_delete->setEnabled(real);
    if (!real) {
        // On the header or the empty placeholder row, the controls keep their values and only the
        // lower labels follow the current limits.
        updateLowerLabels();
        return;
    }
    const TNKZeile& z = rows[std::size_t(gridRow - 1)];
    for (int s = 0; s < NKBodenartSlots; ++s)
        m_soil[std::size_t(s)]->setChecked(z.hasBodenart(NKBodenartCode(s)));
    m_flach->setChecked(z.flachgruendig());
    for (int k = 0; k < 4; ++k)
        m_limit[std::size_t(k)]->SetWert(z.grenze(k));
    for (int k = 0; k < 5; ++k)
        m_pct[std::size_t(k)]->SetWert(z.prozent(k));
    updateLowerLabels();
}

std::array<double, 4> TNaehrstoffklassenFenster::limits() const
{
    std::array<double, 4> g{};
    for (int k = 0; k < 4; ++k)
        g[std::size_t(k)] = m_limit[std::size_t(k)]->Wert();
    return g;
}

std::array<int, 5> TNaehrstoffklassenFenster::percentages() const
{
    std::array<int, 5> p{};
    for (int k = 0; k < 5; ++k)
        p[std::size_t(k)] = int(std::lround(m_pct[std::size_t(k)]->Wert()));
    return p;
}

std::array<bool, 8> TNaehrstoffklassenFenster::soils() const
{
    std::array<bool, 8> s{};
    for (int i = 0; i < 8; ++i)
        s[std::size_t(i)] = m_soil[std::size_t(i)]->isChecked();
    return s;
}

double TNaehrstoffklassenFenster::step() const
{
    // Fills a scratch row with the edited limits, so the labels use the same step width as the
    // rows stored in the table.
    TNKZeile z;
    for (int k = 0; k < 4; ++k)
        z.setGrenze(k, m_limit[std::size_t(k)]->Wert());
    return z.Schrittweite();
}

void TNaehrstoffklassenFenster::updateLowerLabels()
{
    const double s = step();
    const bool dec = s < 1.0;
    for (int k = 0; k < 3; ++k)
        m_lower[std::size_t(k)]->setText(num(m_limit[std::size_t(k)]->Wert() + s, dec) + QStringLiteral(" -"));
    m_lower[3]->setText(QStringLiteral("ab ") + num(m_limit[3]->Wert() + s, dec));
}

void TNaehrstoffklassenFenster::limitLeft(int k)
{
    const double s = step();
    auto val = [this](int i) { return m_limit[std::size_t(i)]->Wert(); };
    auto set = [this](int i, double v) { m_limit[std::size_t(i)]->SetWert(v); };
    // When leaving A, B is raised to A plus the step if it is not above A. Then C and D are raised
    // to B if they are not above it. For example, A 10, B 8, C 9, D 30 and step 1 give B 11, C 11
    // and D 30. Leaving B or C works the same way, one position further on.
    if (k == 0) {
        if (val(1) <= val(0))
            set(1, val(0) + s);
        if (val(2) <= val(1))
            set(2, val(1));
        if (val(3) <= val(1))
            set(3, val(1));
    } else if (k == 1) {
        if (val(2) <= val(1))
            set(2, val(1) + s);
        if (val(3) <= val(2))
            set(3, val(2));
    } else if (k == 2) {
        if (val(3) <= val(2))
            set(3, val(2) + s);
    }
    updateLowerLabels();
}

void TNaehrstoffklassenFenster::Hinzufuegen()
{
    // The flat flag counts only while its box is visible, which is only on the P2O5 page. If
    // AddRow refuses the row, the message is shown and the grid stays as it was.
    if (!m_table.AddRow(nutrient(), soils(), m_flach->isVisible() && m_flach->isChecked(), limits(), percentages())) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("Keine neue Bodenart deklariert!"));
        return;
    }
    // The last data row's grid index equals the row count, so the grid selects the last row after
    // refilling.
    const int last = int(m_table.rows(nutrient()).size());
    FillGrid();
    m_grid->SetRow(last);
    selectRow(last);
}

void TNaehrstoffklassenFenster::Aendern()
{
    const int row = m_grid->Row();
    // Only a data row can be changed; the header and the empty placeholder row do nothing.
    if (row < 1 || std::size_t(row) > m_table.rows(nutrient()).size())
        return;
    if (!m_table.ChangeRow(nutrient(), row - 1, soils(), m_flach->isVisible() && m_flach->isChecked(), limits(),
                           percentages())) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("Keine neue Bodenart deklariert!"));
        return;
    }
    FillGrid();
    m_grid->SetRow(row);
    selectRow(row);
}

void TNaehrstoffklassenFenster::Loeschen()
{
    const int row = m_grid->Row();
    if (row < 1 || std::size_t(row) > m_table.rows(nutrient()).size())
        return;
    m_table.RemoveRow(nutrient(), row - 1);
    // Refilling selects the first remaining row, or disables Change and Delete when no row is
    // left.
    FillGrid();
}

bool TNaehrstoffklassenFenster::askSave()
{
    if (!m_table.modified())
        return true;
    const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Nährstoffklassen abspeichern"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes) {
        // A table that did not reach the file stays open with its changes, so nothing is lost unseen.
        if (!m_table.Save()) {
            QMessageBox::critical(this, windowTitle(),
                                  QStringLiteral("Die Nährstoffklassen konnten nicht nach %1 gespeichert werden.")
                                      .arg(QDir::toNativeSeparators(m_table.filePath())));
            return false;
        }
    } else {
        // No discards the edits by reading the table back from its file.
        m_table.Load();
    }
    return true;
}

void TNaehrstoffklassenFenster::accept()
{
    if (!askSave())
        return;
    m_closingAsked = true;
    QDialog::accept();
}

void TNaehrstoffklassenFenster::reject()
{
    // Cancel reloads without asking, which drops every unsaved edit, and marks the close as
    // decided.
    m_table.Load();
    m_closingAsked = true;
    QDialog::reject();
}

void TNaehrstoffklassenFenster::closeEvent(QCloseEvent* e)
{
    // The close button asks unless OK or Abbrechen has already decided. A Cancel answer or a
    // failed save keeps the dialog open.
    if (!m_closingAsked && !askSave()) {
        e->ignore();
        return;
    }
    m_closingAsked = true;
    QDialog::closeEvent(e);
}

void registerNaehrstoffklassenFenster()
{
    THaupt::registerWindow(QStringLiteral("naehrstoffklassen"), QStringLiteral("bodenuntersuchung"), [](THaupt& h) {
        // Uses the existing table, or creates one when there is none; if that fails, no window
        // opens. The dialog lives on the stack and runs modally.
        TNaehrstoffklassen* table = naehrstoffklassen();
        if (!table)
            table = createNaehrstoffklassen();
        if (!table)
            return;
        TNaehrstoffklassenFenster w(*table, &h);
        w.exec();
    });
}

} // namespace kw
