/*
 * Dialogs behind the farm-balance rows; each edits its own copies of DVListe lines, which the
 * caller reads back from the public members after OK. TWDAnfall holds list 0 (Gülle) and list 1
 * (Festmist) in two grids: lines come from the excretion table, typed cells go through setCell,
 * and every change redraws both grids through refill. refill sets m_filling while it writes cells,
 * so its own writes are not taken as edits. TDVListe edits one list row by row through
 * TDV_ZuAbgaenge, which only closes on OK once take has checked the controls and copied them into
 * Line. TDVVerluste only displays the loss per manure type.
 */
#include "gui/fertiliser/dv_dialogs.h"

#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/fertiliser/farm_balance.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <cmath>

namespace kw {

namespace {

QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }

// A comma counts as decimal point and blank text as 0: " 2,5 " gives 2.5 and true, while "abc" or
// an infinite value gives false.
bool readNumber(const QString& text, double* v)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) {
        *v = 0;
        return true;
    }
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok && std::isfinite(*v);
}

// One fixed header row and one body row to start; the first column is 170 wide and left-aligned,
// every other column 75 wide and right-aligned.
TExStringgrid* makeGrid(QWidget* parent, const QStringList& heads)
{
    auto* g = new TExStringgrid(parent);
    g->SetColCount(int(heads.size()));
    g->SetFixedRows(1);
    g->SetRowCount(2);
    g->SetOptions(goRowSelect);
    g->SetOptions2(0);
    for (int c = 0; c < heads.size(); ++c) {
        g->SetCells(c, 0, heads[c]);
        g->SetColWidths(c, c == 0 ? 170 : 75);
        if (c > 0)
            g->SetColAlignment(c, caRight);
    }
    return g;
}

TNumEdit* numEdit(QWidget* parent, int decimals)
{
    auto* e = new TNumEdit(parent);
    e->SetNachkomma(decimals);
    return e;
}

// The units offered in the line editor, in this order; index 1 (eDt) is the fallback there.
const int kUnits[] = {eKg, eDt, eT, eL, eHl, eM2};

} // namespace

// ---- TWDAnfall ------------------------------------------------------------------------------------------

TWDAnfall::TWDAnfall(const DVListe& guelle, const DVListe& mist, const DVListe& tierTabelle, QWidget* parent)
    : QDialog(parent), Guelle(guelle), Mist(mist), m_table(tierTabelle)
{
    setWindowTitle(QStringLiteral("Anfall Wirtschaftsdünger"));
    setObjectName(QStringLiteral("WDAnfall"));
    const QStringList heads{QStringLiteral("Tierart"), QStringLiteral("Plätze"), QStringLiteral("Anf."),
                            QStringLiteral("End"),     QStringLiteral("N"),      QStringLiteral("P2O5"),
                            QStringLiteral("K2O"),     QStringLiteral("N ges."), QStringLiteral("P2O5 ges."),
                            QStringLiteral("K2O ges.")};
    auto* v = new QVBoxLayout(this);
    // Both grids are built alike; g is captured by each lambda so menus and edits act on that
    // grid's own list.
    for (int g = 0; g < 2; ++g) {
        v->addWidget(new QLabel(g == 0 ? QStringLiteral("Gülle") : QStringLiteral("Festmist"), this));
        TExStringgrid* grid = makeGrid(this, heads);
        grid->setObjectName(g == 0 ? QStringLiteral("GuelleGrid") : QStringLiteral("MistGrid"));
        grid->SetOptions(goEditing);
        (g == 0 ? GuelleGrid : MistGrid) = grid;
        v->addWidget(grid);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, g, grid](const QPoint& pos) {
            QMenu menu(this);
            QMenu* add = menu.addMenu(QStringLiteral("Zeile einfügen"));
            // Each table entry becomes an item; the lambda holds its own copy of the entry, since
            // the menu runs modally and is destroyed when this handler ends.
            for (const DVDat& animal : m_table) {
                const DVDat copy = animal;
                add->addAction(animal.Name() + QStringLiteral(" (") + TierartText(animal.Zuordnung()) + QLatin1Char(')'),
                               this, [this, g, copy] { addAnimal(g, copy); });
            }
            // With an empty table a blank line can still be added, so the grid is never without an
            // insert item.
            if (m_table.empty())
                add->addAction(QStringLiteral("Tierart (Tabelle der Tierausscheidungen ist leer)"), this,
                               [this, g] { addAnimal(g, DVDat()); });
            // The row is taken when the menu opens; removal is enabled only for data rows 1 to
            // size, not the header or the "Summe:" row.
            const int row = grid->Row();
            QAction* del = menu.addAction(QStringLiteral("Zeile entfernen"), this, [this, g, row] { removeRow(g, row); });
            del->setEnabled(row >= 1 && row <= int(list(g).size()));
            menu.exec(grid->mapToGlobal(pos));
        });
        connect(grid, &TExCustomStringgrid::CellEdited, this, [this, g](int col, int row) {
            // refill writes cells itself; without this guard those writes would loop back into
            // setCell.
            if (m_filling)
                return;
            setCell(g, col, row, gridOf(g)->Cells(col, row));
        });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    resize(820, 460);
    refill();
}

void TWDAnfall::addAnimal(int g, const DVDat& animal)
{
    DVDat e = animal;
    // The line gets the grid's number as category and starts at amount 0 in unit eEinh, so the
    // totals do not change until a number is typed.
    e.setKategorie(g);
    e.setMenge(0);
    e.setEinh(eEinh);
    list(g).push_back(e);
    refill();
}

void TWDAnfall::removeRow(int g, int row)
{
    // An out-of-range row removes nothing, but the grids are redrawn anyway.
    if (row >= 1 && row <= int(list(g).size()))
        list(g).erase(list(g).begin() + (row - 1));
    refill();
}

bool TWDAnfall::setCell(int g, int col, int row, const QString& text)
{
    // Only columns 1 to 3 of data rows are editable; any other cell is overwritten from the list,
    // so the typed text disappears.
    if (row < 1 || row > int(list(g).size()) || col < 1 || col > 3) {
        refill();
        return false;
    }
    double v = 0;
    QString refusal;
    if (!readNumber(text, &v))
        refusal = QStringLiteral("Bitte eine Zahl eingeben.");
    else if (v < 0)
        refusal = QStringLiteral("Negative Werte sind nicht zulässig.");
    else if (col >= 2 && (v > 65535 || v != std::floor(v)))
        refusal = QStringLiteral("Die Tierzahl muss eine ganze Zahl von 0 bis 65535 sein.");
    if (!refusal.isEmpty()) {
        showUserMessage(MessageKind::Error, refusal);
        // Redrawing after a refusal puts the old value back into the cell.
        refill();
        return false;
    }
    DVDat& e = list(g)[std::size_t(row - 1)];
    if (col == 1)
        e.setMenge(v);
    else if (col == 2)
        e.setAnfang(std::uint16_t(v));
    else
        e.setTiere(std::uint16_t(v));
    // The redraw recomputes the line's total columns and the sum row from the changed line.
    refill();
    return true;
}

void TWDAnfall::refill()
{
    m_filling = true;
    for (int g = 0; g < 2; ++g) {
        TExStringgrid* grid = gridOf(g);
        const DVListe& l = list(g);
        // Header, one row per line and a last "Summe:" row; an empty list still shows the header
        // and the sum row.
        grid->SetRowCount(int(l.size()) + 2);
        grid->ClearCells();
        double sum[3] = {0, 0, 0};
        for (std::size_t i = 0; i < l.size(); ++i) {
            const DVDat& e = l[i];
            const int row = int(i) + 1;
            // Each total is a content times Menge: content 0.5 with Menge 40 shows 20.
            grid->SetRows(row, {e.Name(), num(e.Menge(), 0), QString::number(e.Anfang()), QString::number(e.Tiere()),
                                num(e.N(), 1), num(e.P2O5(), 1), num(e.K2O(), 1), num(e.N() * e.Menge(), 0),
                                num(e.P2O5() * e.Menge(), 0), num(e.K2O() * e.Menge(), 0)});
            for (int k = 0; k < 3; ++k)
                sum[k] += e.Gehalt(k) * e.Menge();
        }
        const int last = int(l.size()) + 1;
        grid->SetCells(0, last, QStringLiteral("Summe:"));
        for (int k = 0; k < 3; ++k)
            grid->SetCells(7 + k, last, num(sum[k], 0));
    }
    m_filling = false;
}

// ---- TDV_ZuAbgaenge -------------------------------------------------------------------------------------

TDV_ZuAbgaenge::TDV_ZuAbgaenge(const DVDat& line, QWidget* parent) : QDialog(parent), Line(line)
{
    setWindowTitle(QStringLiteral("Zu- und Abgänge"));
    setObjectName(QStringLiteral("DV_ZuAbgaenge"));
    auto* form = new QFormLayout;
    NameEdit = new QLineEdit(line.Name(), this);
    NameEdit->setMaxLength(DVDat::NameLen);
    NEdit = numEdit(this, 2);
    PEdit = numEdit(this, 2);
    KEdit = numEdit(this, 2);
    MengeEdit = numEdit(this, 2);
    DichteEdit = numEdit(this, 3);
    EinhBox = new QComboBox(this);
    for (const int u : kUnits)
        EinhBox->addItem(u == eM2 ? QStringLiteral("qm") : unitShortName(u), u);
    NEdit->SetWert(line.N());
    PEdit->SetWert(line.P2O5());
    KEdit->SetWert(line.K2O());
    MengeEdit->SetWert(line.Menge());
    // A stored density of zero or less is shown as 1.0, so the field never starts at 0.
    DichteEdit->SetWert(line.Dichte() > 0 ? line.Dichte() : 1.0);
    const int idx = EinhBox->findData(int(line.Einh()));
    // A unit missing from kUnits falls back to index 1, which is eDt.
    EinhBox->setCurrentIndex(idx >= 0 ? idx : 1);
    form->addRow(QStringLiteral("Name"), NameEdit);
    form->addRow(QStringLiteral("N (kg/dt)"), NEdit);
    form->addRow(QStringLiteral("P2O5 (kg/dt)"), PEdit);
    form->addRow(QStringLiteral("K2O (kg/dt)"), KEdit);
    form->addRow(QStringLiteral("Menge"), MengeEdit);
    form->addRow(QStringLiteral("Einheit"), EinhBox);
    form->addRow(QStringLiteral("Dichte (kg/l)"), DichteEdit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

bool TDV_ZuAbgaenge::take()
{
    // Each number must commit its text and be at least 0; the first failure stops with focus on
    // that edit and Line unchanged.
    for (TNumEdit* e : {NEdit, PEdit, KEdit, MengeEdit, DichteEdit}) {
        if (!e->CommitText())
            return false;
        if (e->Wert() < 0) {
            showUserMessage(MessageKind::Error, QStringLiteral("Negative Werte sind nicht zulässig."));
            e->setFocus();
            return false;
        }
    }
    if (NameEdit->text().trimmed().isEmpty()) {
        showUserMessage(MessageKind::Error, QStringLiteral("Bitte einen Namen eingeben."));
        NameEdit->setFocus();
        return false;
    }
    // Line is only written once every check has passed, so a refused OK leaves it as the
    // constructor copied it.
    Line.setName(NameEdit->text().trimmed());
    Line.setN(NEdit->Wert());
    Line.setP2O5(PEdit->Wert());
    Line.setK2O(KEdit->Wert());
    Line.setMenge(MengeEdit->Wert());
    Line.setEinh(EinhBox->currentData().toInt());
    Line.setDichte(DichteEdit->Wert());
    return true;
}

// The button box calls accept through a member pointer, which dispatches to this override, so OK
// closes only when take succeeds.
void TDV_ZuAbgaenge::accept()
{
    if (take())
        QDialog::accept();
}

// ---- TDVListe -------------------------------------------------------------------------------------------

TDVListe::TDVListe(const QString& caption, const DVListe& list, QWidget* parent) : QDialog(parent), Liste(list)
{
    setWindowTitle(QStringLiteral("DV Liste – ") + caption);
    setObjectName(QStringLiteral("DVListe"));
    auto* v = new QVBoxLayout(this);
    Grid = makeGrid(this, {QStringLiteral("Name"), QStringLiteral("Menge"), QStringLiteral("Einh"),
                           QStringLiteral("N kg/dt"), QStringLiteral("P2O5 kg/dt"), QStringLiteral("K2O kg/dt"),
                           QStringLiteral("N kg gesamt"), QStringLiteral("P2O5 kg gesamt"), QStringLiteral("K2O kg gesamt")});
    Grid->setObjectName(QStringLiteral("DVGrid"));
    Grid->SetColAlignment(2, caLeft);
    v->addWidget(Grid);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Zeile einfügen"), this, [this] { insertRow(); });
        const int row = Grid->Row();
        menu.addAction(QStringLiteral("Zeile löschen"), this, [this, row] { deleteRow(row); })
            ->setEnabled(row >= 1 && row <= int(Liste.size()));
        menu.exec(Grid->mapToGlobal(pos));
    });
    connect(Grid, &TExCustomStringgrid::DblClick, this, [this](int, int row) { editRow(row); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    resize(860, 380);
    refill();
}

void TDVListe::refill()
{
    // Header plus one row per line; unlike TWDAnfall there is no sum row.
    Grid->SetRowCount(int(Liste.size()) + 1);
    Grid->ClearCells();
    for (std::size_t i = 0; i < Liste.size(); ++i) {
        const DVDat& e = Liste[i];
        // Lines in eHa or eEinh multiply the contents by Menge as it stands; any other unit goes
        // through MengeDt first, matching contents given per dt.
        const double dt = e.Einh() == eHa || e.Einh() == eEinh ? e.Menge() : e.MengeDt();
        Grid->SetRows(int(i) + 1, {e.Name(), num(e.Menge(), 2), e.Einh() == eM2 ? QStringLiteral("qm") : unitShortName(e.Einh()),
                                   num(e.N(), 2), num(e.P2O5(), 2), num(e.K2O(), 2), num(e.N() * dt, 0),
                                   num(e.P2O5() * dt, 0), num(e.K2O() * dt, 0)});
    }
}

void TDVListe::editRow(int row)
{
    if (row < 1 || row > int(Liste.size()))
        return;
    // The editor works on a copy; the list row is replaced only when the dialog ends with OK.
    TDV_ZuAbgaenge dlg(Liste[std::size_t(row - 1)], this);
    if (dlg.exec() == QDialog::Accepted) {
        Liste[std::size_t(row - 1)] = dlg.Line;
        refill();
    }
}

void TDVListe::insertRow()
{
    // A new line starts in dt with density 1.0 and is appended only on OK.
    DVDat line;
    line.setEinh(eDt);
    line.setDichte(1.0);
    TDV_ZuAbgaenge dlg(line, this);
    if (dlg.exec() == QDialog::Accepted) {
        Liste.push_back(dlg.Line);
        refill();
    }
}

void TDVListe::deleteRow(int row)
{
    if (row < 1 || row > int(Liste.size()))
        return;
    Liste.erase(Liste.begin() + (row - 1));
    refill();
}

// ---- TDVVerluste ----------------------------------------------------------------------------------------

TDVVerluste::TDVVerluste(const TDVBilanz& b, bool lager, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(lager ? QStringLiteral("Stall- und Lagerverluste") : QStringLiteral("Ausbringungsverluste"));
    auto* v = new QVBoxLayout(this);
    Grid = makeGrid(this, {QStringLiteral("Düngerart"), QStringLiteral("Verlust %"), QStringLiteral("N kg"),
                           QStringLiteral("Verlust N kg")});
    // One row per manure type below the header.
    Grid->SetRowCount(kDVManureTypes + 1);
    for (int t = 0; t < kDVManureTypes; ++t) {
        // lager chooses storage factors with LagerAkku, otherwise application factors with
        // AusbringAkku; factor 0.3 on 200 kg N shows 30 %, 200 and 60.
        const double f = lager ? DVStorageLossFactor(t) : DVApplicationLossFactor(t);
        const double n = lager ? b.LagerAkku[std::size_t(t)] : b.AusbringAkku[std::size_t(t)];
        Grid->SetRows(t + 1, {DVManureTypeName(t), num(f * 100, 0), num(n, 0), num(n * f, 0)});
    }
    v->addWidget(Grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    // The Close button has the reject role, so rejected is the signal that closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    resize(460, 320);
}

} // namespace kw
