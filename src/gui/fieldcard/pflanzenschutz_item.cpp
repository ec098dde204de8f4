/*
 * Edits one plant protection pass: a list of products plus up to two fertiliser lines, the sprayer
 * data, and the shared date, area and user. The product grid mirrors m_rows one to one. A single
 * strip of row editors above the grid shows the selected row; SelectRow loads the editors, and
 * each edit writes straight back into that row and redraws it. The last row is always an empty
 * entry row, and taking a product onto it appends a new one. edit gathers the caller's lines, runs
 * SetArea, SetData, the dialog and GetData, and then replaces the lines with the products followed
 * by the filled fertiliser lines.
 */
#include "gui/fieldcard/pflanzenschutz_item.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/fertiliser_entry.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/machine_entry.h"
#include "core/lists/plant_protection_entry.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/time_edit.h"
#include "gui/controls/unit_selector.h"
#include "gui/fieldcard/date_stage_box.h"
#include "gui/fieldcard/entry_editors.h"
#include "gui/fieldcard/indikat_auswahl_dlg.h"
#include "gui/fieldcard/picture_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {
// These are the column indexes of the product grid; cCount is the number of columns and sizes the
// header and width arrays.
enum Col { cMittel, cMenge, cEinh, cPreis, cPEinh, cGrund, cWirkstoff, cCount };
// Units offered in the product unit boxes and in the fertiliser unit boxes.
const QSet<int> kPsmUnits{eG, eKg, eMl, eL, eEinh};
const QSet<int> kFertUnits{eKg, eDt, eL, eHl};

// This is a function-local static, so a chooser once injected is used by every later dialog until
// it is replaced. While it is empty, IndikationClick falls back to TIndikatAuswahlDlg.
TPflanzenschutzItem::IndicationChooser& indicationChooser()
{
    static TPflanzenschutzItem::IndicationChooser c;
    return c;
}

void selectOrType(TDroppedComboBox* box, const QString& text)
{
    // A name not in the list gets index -1, which clears the selection, and is then shown as typed
    // text.
    const int idx = box->findText(text);
    box->setCurrentIndex(idx);
    if (idx < 0)
        box->setEditText(text);
}
} // namespace

void TPflanzenschutzItem::setIndicationChooser(IndicationChooser chooser) { indicationChooser() = std::move(chooser); }

TPflanzenschutzItem::TPflanzenschutzItem(QWidget* parent)
    : TOperationDialog(QStringLiteral("Pflanzenschutz"), parent)
{
    LogCall(QStringLiteral("[Pflanzenschutz Eingabe] Start"));
    m_machineEntry = std::make_unique<toMAS>();
    // Each fertiliser line owns its own entry copy, which is filled when a fertiliser is taken,
    // created or loaded.
    for (FertLine& f : m_fert)
        f.entry = std::make_unique<toDNG>();
    LogAblauf(QStringLiteral("[Pflanzenschutz Eingabe] PSM Auswahlliste erstellen"));
    // The working lists must be built before buildUi, which fills the name boxes from their names.
    m_psm.Build(PflanzenschutzListe());
    m_duenger.Build(DuengerListe());
    m_maschinen.Build(MaschinenListe());
    buildUi();
    // The grid starts with only the empty entry row; SetData later replaces the rows.
    m_rows.push_back(freshProduct());
    m_grid->setRowCount(1);
    redrawRow(0);
    SelectRow(1);
}

TPflanzenschutzItem::~TPflanzenschutzItem() { LogCall(QStringLiteral("[Pflanzenschutz Eingabe] Destroy")); }

std::unique_ptr<toArb> TPflanzenschutzItem::freshProduct() const
{
    // Uses the m_teil, m_schlagNr and m_year values current at the time of the call, so rows made
    // before SetData carry the earlier values.
    return std::make_unique<toArb>(aPFS, false, m_teil, m_schlagNr, m_year);
}

void TPflanzenschutzItem::buildUi()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    addCommonRow(head, 0);
    auto* zeit = new QLabel(QStringLiteral("&Zeit"), this);
    head->addWidget(zeit, 1, 0);
    m_time = new ttime_ed(this);
    m_time->setToolTip(QStringLiteral("gesamte Arbeitszeit"));
    zeit->setBuddy(m_time);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(m_time);
    userRow->addSpacing(20);
    auto* anwender = new QLabel(QStringLiteral("&Anwender"), this);
    userRow->addWidget(anwender);
    m_user = new QComboBox(this);
    const TPSMAnwender& users = PSMAnwender();
    // Entries are numbered from 1 for display, while the stored user is the 0-based combo index.
    for (int i = 0; i < TPSMAnwender::Count; ++i)
        m_user->addItem(QString::number(i + 1) + QLatin1Char(' ') + users.Name(i));
    // No user is preselected; GetData stores 0 when none is chosen.
    m_user->setCurrentIndex(-1);
    m_user->setMinimumWidth(200);
    anwender->setBuddy(m_user);
    userRow->addWidget(m_user);
    userRow->addStretch(1);
    head->addLayout(userRow, 1, 1, 1, -1);
    head->setColumnStretch(4, 1);
    top->addLayout(head);

    auto* mb = new QGroupBox(this);
    auto* mg = new QGridLayout(mb);
    auto* ml = new QLabel(QStringLiteral("&Maschine"), mb);
    mg->addWidget(ml, 0, 0);
    m_machine = new TDroppedComboBox(mb);
    m_machine->addItems(m_maschinen.Names());
    m_machine->setCurrentIndex(-1);
    m_machine->setMinimumWidth(170);
    ml->setBuddy(m_machine);
    mg->addWidget(m_machine, 0, 1);
    m_mDaten = new QPushButton(QStringLiteral("M-Daten"), mb);
    m_mDaten->setToolTip(QStringLiteral("detailierte Maschinendaten"));
    auto* row1 = new QHBoxLayout;
    row1->addWidget(m_mDaten);
    row1->addSpacing(12);
    row1->addWidget(new QLabel(QStringLiteral("Düse"), mb));
    m_nozzle = new QLineEdit(mb);
    m_nozzle->setMaxLength(25);
    m_nozzle->setMinimumWidth(160);
    row1->addWidget(m_nozzle);
    row1->addStretch(1);
    mg->addLayout(row1, 0, 2);
    auto* row2 = new QHBoxLayout;
    m_pressure = numberEdit(1, 5);
    m_speed = numberEdit(1, 5);
    m_water = numberEdit(0, 5);
    row2->addWidget(m_pressure);
    row2->addWidget(new QLabel(QStringLiteral("bar"), mb));
    row2->addSpacing(12);
    row2->addWidget(m_speed);
    row2->addWidget(new QLabel(QStringLiteral("km/h"), mb));
    row2->addSpacing(12);
    row2->addWidget(new QLabel(QStringLiteral("Wasser"), mb));
    row2->addWidget(m_water);
    row2->addWidget(new QLabel(QStringLiteral("l/ha"), mb));
    row2->addStretch(1);
    mg->addWidget(new QLabel(QStringLiteral("Druck"), mb), 1, 0);
    mg->addLayout(row2, 1, 1, 1, 2);
    // There are two fixed fertiliser lines; i is captured by value so that each handler works on
    // its own line.
    for (int i = 0; i < 2; ++i) {
        FertLine& f = m_fert[std::size_t(i)];
        mg->addWidget(new QLabel(QStringLiteral("Dünger "), mb), 2 + i, 0);
        f.box = new TDroppedComboBox(mb);
        f.box->addItems(m_duenger.Names());
        f.box->setCurrentIndex(-1);
        mg->addWidget(f.box, 2 + i, 1);
        auto* fl = new QHBoxLayout;
        f.amount = numberEdit(2, 8);
        f.unit = new TEinheitAuswahl(mb);
        f.unit->SetEinheiten(kFertUnits);
        f.unit->SetEinheit(eKg);
        f.unit->SetZuordnung(f.amount);
        f.price = moneyEdit();
        f.priceUnit = new TEinheitAuswahl(mb);
        f.priceUnit->SetEinheiten(kFertUnits);
        f.priceUnit->SetEinheit(eDt);
        f.priceUnit->SetZuordnung(f.price);
        f.inhalt = new QPushButton(QStringLiteral("Inhalt"), mb);
        fl->addWidget(f.amount);
        fl->addWidget(f.unit);
        fl->addWidget(new QLabel(QStringLiteral("/ha"), mb));
        fl->addSpacing(12);
        fl->addWidget(f.price);
        fl->addWidget(new QLabel(QStringLiteral("/"), mb));
        fl->addWidget(f.priceUnit);
        fl->addSpacing(12);
        fl->addWidget(f.inhalt);
        fl->addStretch(1);
        mg->addLayout(fl, 2 + i, 2);
        connect(f.box, &TDroppedComboBox::OnDatenuebernahme, this, [this, i](int, const QString& t) { FertDatenuebernahme(i, t); });
        connect(f.box, &TDroppedComboBox::OnNeuesElement, this, [this, i](const QString& t) { FertNeuesElement(i, t); });
        // Naming or clearing a fertiliser enables or disables that line's amount, units, price and
        // contents button.
        connect(f.box, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); });
        connect(f.amount, &TNumEdit::WertChanged, this, [this] { updateDivisors(); });
        connect(f.unit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); });
        connect(f.priceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); });
        tabChain({f.box, f.amount, f.unit, f.price, f.priceUnit, f.inhalt});
        connect(f.inhalt, &QPushButton::clicked, this, [this, i] {
            // The contents editor can change the entry's conversion factor, which priceDivisor
            // reads, so the divisors are refreshed afterwards.
            EditFertiliserContents(this, *m_fert[std::size_t(i)].entry);
            updateDivisors();
        });
    }
    mg->setColumnStretch(2, 1);
    top->addWidget(mb);

    // The row editors of the product grid.
    auto* ed = new QHBoxLayout;
    m_product = new TDroppedComboBox(this);
    m_product->addItems(m_psm.Names());
    m_product->setCurrentIndex(-1);
    m_product->setMinimumWidth(170);
    m_amount = numberEdit(2, 8);
    m_unit = new TEinheitAuswahl(this);
    m_unit->SetEinheiten(kPsmUnits);
    m_unit->SetEinheit(eL);
    m_unit->SetZuordnung(m_amount);
    m_price = moneyEdit();
    m_priceUnit = new TEinheitAuswahl(this);
    m_priceUnit->SetEinheiten(kPsmUnits);
    m_priceUnit->SetEinheit(eL);
    m_priceUnit->SetZuordnung(m_price);
    m_indication = new QLineEdit(this);
    m_indication->setMaxLength(255);
    m_indButton = new QPushButton(QStringLiteral("..."), this);
    m_indButton->setFixedWidth(30);
    auto* mittel = new QLabel(QStringLiteral("M&ittel"), this);
    mittel->setBuddy(m_product);
    ed->addWidget(mittel);
    ed->addWidget(m_product);
    ed->addWidget(m_amount);
    ed->addWidget(m_unit);
    ed->addWidget(new QLabel(QStringLiteral("/ha")));
    ed->addWidget(m_price);
    ed->addWidget(new QLabel(QStringLiteral("/")));
    ed->addWidget(m_priceUnit);
    ed->addWidget(new QLabel(QStringLiteral("Grund")));
    ed->addWidget(m_indication, 1);
    ed->addWidget(m_indButton);
    top->addLayout(ed);
    // Tab runs product, amount, unit, price and price unit in order; the indication field and its
    // button follow in normal tab order.
    tabChain({m_product, m_amount, m_unit, m_price, m_priceUnit});

    m_grid = new QTableWidget(0, cCount, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Mittel"), QStringLiteral("Menge"), QStringLiteral("/ha"),
                                       QStringLiteral("Preis"), QStringLiteral("Einh."), QStringLiteral("Grund"),
                                       QStringLiteral("Wirkstoff(e)")});
    const int widths[cCount] = {170, 70, 40, 70, 50, 220, 120};
    for (int c = 0; c < cCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // The grid is display-only; all editing goes through the editor strip above it, for the
    // selected row.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setMinimumHeight(150);
    // The minimum width fits every column plus the row header, both frame sides and 24 pixels of
    // extra room, so no column needs scrolling.
    int gridWidth = m_grid->verticalHeader()->sizeHint().width() + 2 * m_grid->frameWidth() + 24;
    for (int w : widths)
        gridWidth += w;
    m_grid->setMinimumWidth(gridWidth);
    top->addWidget(m_grid);
    m_pictures = new TfrPicture(this);
    top->addWidget(m_pictures);
    top->addWidget(makeButtons());

    // Grid rows are 0-based, while SelectRow takes 1-based row numbers.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { SelectRow(row + 1); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int row = m_grid->rowAt(pos.y()) + 1;
        if (row < 1)
            return;
        SelectRow(row);
        QMenu menu(this);
        QAction* remove = menu.addAction(QStringLiteral("Entfernen"));
        // Removing is disabled on the last row, which is the entry row and must stay.
        remove->setEnabled(row < int(m_rows.size()));
        QAction* insert = menu.addAction(QStringLiteral("Einfügen"));
        QAction* chosen = menu.exec(m_grid->viewport()->mapToGlobal(pos));
        if (chosen == remove)
            RemoveRow(row);
        else if (chosen == insert)
            InsertRow(row);
    });
    connect(m_product, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { ProductDatenuebernahme(t); });
    connect(m_product, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { ProductNeuesElement(t); });
    connect(m_product, &QComboBox::currentTextChanged, this, [this] { productTextChanged(); });
    // A change of amount updates the row and also the divisors, because the price divisor depends
    // on whether an amount is set.
    connect(m_amount, &TNumEdit::WertChanged, this, [this] { writeEditorsToRow(); updateDivisors(); });
    connect(m_price, &TNumEdit::WertChanged, this, [this] { writeEditorsToRow(); });
    connect(m_unit, &TEinheitAuswahl::EinheitChanged, this, [this] { writeEditorsToRow(); });
    connect(m_priceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { writeEditorsToRow(); });
    // textEdited fires only on user typing, not on setText; IndikationClick therefore writes the
    // row itself after setting the text.
    connect(m_indication, &QLineEdit::textEdited, this, [this] { writeEditorsToRow(); });
    connect(m_indButton, &QPushButton::clicked, this, [this] { IndikationClick(); });
    connect(m_machine, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { MachineDatenuebernahme(t); });
    connect(m_machine, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) {
        // The new machine entry starts from the typed name. NewEntry may change that name, so
        // afterwards the box shows the name the entry ends up with.
        m_machineEntry->setMaschine(t.trimmed());
        NewEntry(HilfslistenArt::Maschine, *m_machineEntry, t, this);
        m_machine->setEditText(m_machineEntry->Maschine());
    });
    connect(m_machine, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); });
    connect(m_mDaten, &QPushButton::clicked, this, [this] {
        m_machineEntry->setMaschine(m_machine->currentText().trimmed());
        if (EditMachineData(this, *m_machineEntry, true))
            m_machine->setEditText(m_machineEntry->Maschine());
    });
    // Watches the indication edit for the Down key, which this class's eventFilter handles before
    // the base class's Enter handling.
    m_indication->installEventFilter(this);
    installEnterFilter();
    // Enter in the machine box jumps to OK instead of moving to the next control.
    setEnterTarget(m_machine, m_ok);
}

bool TPflanzenschutzItem::eventFilter(QObject* watched, QEvent* event)
{
    // Down in the indication field selects the next row and focuses the product box. On the last
    // row nothing moves, but the key is still swallowed.
    if (watched == m_indication && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        if (m_cur + 1 < int(m_rows.size())) {
            SelectRow(m_cur + 2);
            m_product->setFocus();
        }
        return true;
    }
    return TOperationDialog::eventFilter(watched, event);
}

void TPflanzenschutzItem::SetArea(double area)
{
    // 0.0001 ha is the smallest worked area the edit accepts.
    setAreaLimits(area, 0.0001);
}

void TPflanzenschutzItem::redrawRow(int index)
{
    const toArb& r = *m_rows[std::size_t(index)];
    // An unnamed row, such as the entry row, shows every cell empty even if it holds values.
    const bool named = !r.Bezeichnung().isEmpty();
    auto set = [&](int c, const QString& text, bool right) {
        auto* it = m_grid->item(index, c);
        if (!it) {
            it = new QTableWidgetItem;
            m_grid->setItem(index, c, it);
        }
        it->setText(named ? text : QString());
        it->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    };
    set(cMittel, r.Bezeichnung(), false);
    set(cMenge, r.Menge() > 0 ? QString::asprintf("%5.2f", r.Menge()).trimmed() : QString(), true);
    set(cEinh, unitShortName(r.Einh()), false);
    set(cPreis, r.Menge() > 0 ? QString::asprintf("%5.2f", r.Preis()).trimmed() : QString(), true);
    set(cPEinh, CurrencySymbolOf(r.Waehrung()) + QLatin1Char('/') + unitShortName(r.PEinh()), false);
    set(cGrund, r.Notiztext(), false);
    set(cWirkstoff, r.ZulassungsNr(), false);
}

void TPflanzenschutzItem::RemoveRow(int row)
{
    // The last row is the entry row for the next product and always stays.
    if (row < 1 || row >= int(m_rows.size()))
        return;
    // The record and the grid row with the same index are removed together, which keeps m_rows and
    // the grid aligned.
    m_rows.erase(m_rows.begin() + (row - 1));
    m_grid->removeRow(row - 1);
    // Selects the row that moved into the removed place. For example, removing row 2 of 3 selects
    // the new row 2, which was row 3. A row always exists there because the entry row stays.
    SelectRow(qMin(row, int(m_rows.size())));
    updateDivisors();
}

void TPflanzenschutzItem::InsertRow(int row)
{
    if (row < 1 || row > int(m_rows.size()))
        return;
    // The new empty row goes in before the given row, which moves down by one.
    m_rows.insert(m_rows.begin() + (row - 1), freshProduct());
    m_grid->insertRow(row - 1);
    redrawRow(row - 1);
    SelectRow(row);
}

void TPflanzenschutzItem::SelectRow(int row)
{
    // Out-of-range numbers are ignored, leaving the current selection and editors unchanged.
    if (row < 1 || row > int(m_rows.size()))
        return;
    m_cur = row - 1;
    loadRowEditors();
    m_grid->selectRow(m_cur);
}

void TPflanzenschutzItem::loadRowEditors()
{
    // m_loading stops the editors' change signals from writing half-loaded values back into the
    // row.
    m_loading = true;
    const toArb& r = *m_rows[std::size_t(m_cur)];
    selectOrType(m_product, r.Bezeichnung());
    m_amount->SetWert(r.Menge());
    // For an unnamed row the unit boxes keep the previous row's units, so the next product starts
    // with the units used last.
    if (!r.Bezeichnung().isEmpty()) {
        m_unit->SetEinheit(r.Einh());
        m_priceUnit->SetEinheit(r.PEinh());
    }
    m_price->SetWaehrung(r.Waehrung());
    m_price->SetWert(r.Preis());
    m_indication->setText(r.Notiztext());
    m_loading = false;
    updateEnabling();
}

void TPflanzenschutzItem::writeEditorsToRow()
{
    // Skipped while code is filling the editors, so only user changes reach the row.
    if (m_loading)
        return;
    toArb& r = *m_rows[std::size_t(m_cur)];
    // The name is cut to 25 characters and the note to 255 to fit the record fields.
    r.setBezeichnung(m_product->currentText().trimmed().left(25));
    r.setMenge(m_amount->Wert());
    r.setEinh(std::uint8_t(m_unit->Einheit()));
    r.setPreis(m_price->Wert());
    r.setWaehrung(std::uint8_t(m_price->Waehrung()));
    r.setPEinh(std::uint8_t(m_priceUnit->Einheit()));
    r.setNotiztext(m_indication->text().left(255));
    redrawRow(m_cur);
}

void TPflanzenschutzItem::productTextChanged()
{
    if (m_loading)
        return;
    // While typing, a name of the list shows that product's units and price.
    if (tOPSM* p = m_psm.Find(m_product->currentText())) {
        // m_loading keeps these setters from writing the row part-way; the single write below
        // stores the complete state.
        m_loading = true;
        m_unit->SetEinheit(p->Einheit());
        m_price->SetWaehrung(p->Waehrung());
        m_price->SetWert(p->Preis());
        m_priceUnit->SetEinheit(p->PreisEinheit());
        m_loading = false;
    }
    writeEditorsToRow();
    updateEnabling();
}

void TPflanzenschutzItem::takeProduct(const tOPSM& p)
{
    LogAblauf(QStringLiteral("[PFSItem] Datenübernahme"));
    toArb& r = *m_rows[std::size_t(m_cur)];
    p.CopyToArbeit(r, m_cur == 0);
    m_loading = true;
    m_unit->SetEinheit(p.Einheit());
    m_price->SetWaehrung(p.Waehrung());
    m_price->SetWert(p.Preis());
    m_priceUnit->SetEinheit(p.PreisEinheit());
    m_loading = false;
    // Only the first product fills the pass data, and only into fields that are still empty or
    // zero, so values the user already entered are kept.
    if (m_cur == 0) {
        if (m_machine->currentText().trimmed().isEmpty() && !p.Maschine().isEmpty()) {
            p.MaschinendatenKopieren(*m_machineEntry);
            selectOrType(m_machine, p.Maschine());
        }
        if (m_water->Wert() == 0)
            m_water->SetWert(p.Wasser());
        if (m_speed->Wert() == 0)
            m_speed->SetWert(p.Geschwindigkeit());
        if (m_pressure->Wert() == 0)
            m_pressure->SetWert(p.Druck());
        if (m_nozzle->text().trimmed().isEmpty())
            m_nozzle->setText(p.Duese());
    }
    writeEditorsToRow();
    // Taking a product onto the entry row appends a new empty entry row and its grid row.
    if (m_cur == int(m_rows.size()) - 1) {
        m_rows.push_back(freshProduct());
        m_grid->setRowCount(int(m_rows.size()));
        redrawRow(int(m_rows.size()) - 1);
    }
    // A filled indication is taken out of the tab order through ClickFocus; an empty one stays
    // reachable by Tab so it can be filled in.
    m_indication->setFocusPolicy(m_indication->text().isEmpty() ? Qt::StrongFocus : Qt::ClickFocus);
    updateDivisors();
}

void TPflanzenschutzItem::ProductDatenuebernahme(const QString& text)
{
    if (tOPSM* p = m_psm.Find(text))
        takeProduct(*p);
}

void TPflanzenschutzItem::ProductNeuesElement(const QString& text)
{
    tOPSM fresh;
    fresh.setName(text.trimmed());
    // The product is taken only when the new-entry dialog succeeds with a non-blank name;
    // otherwise the typed text stays as it is.
    if (NewEntry(HilfslistenArt::Pflanzenschutz, fresh, text, this) && !fresh.Name().trimmed().isEmpty()) {
        takeProduct(fresh);
        m_product->setEditText(fresh.Name());
    }
}

void TPflanzenschutzItem::IndikationClick()
{
    tOPSM* p = m_psm.Find(m_product->currentText());
    // Only a product found in the working list has uses to offer; for an unknown typed name the
    // button does nothing.
    if (!p)
        return;
    QString text = m_indication->text();
    // An injected chooser replaces the built-in dialog but gets the same uses and the text to
    // edit.
    const bool ok = indicationChooser() ? indicationChooser()(this, p->Einsatzzwecke(), text)
                                        : TIndikatAuswahlDlg::choose(this, p->Einsatzzwecke(), text);
    if (ok) {
        m_indication->setText(text.left(255));
        writeEditorsToRow();
    }
}

void TPflanzenschutzItem::updateEnabling()
{
    const bool named = !m_product->currentText().trimmed().isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(m_amount), static_cast<QWidget*>(m_unit), static_cast<QWidget*>(m_price),
                       static_cast<QWidget*>(m_priceUnit), static_cast<QWidget*>(m_indication),
                       static_cast<QWidget*>(m_indButton)})
        w->setEnabled(named);
    m_mDaten->setEnabled(!m_machine->currentText().trimmed().isEmpty());
    for (FertLine& f : m_fert) {
        const bool filled = !f.box->currentText().trimmed().isEmpty();
        for (QWidget* w : {static_cast<QWidget*>(f.amount), static_cast<QWidget*>(f.unit), static_cast<QWidget*>(f.price),
                           static_cast<QWidget*>(f.priceUnit), static_cast<QWidget*>(f.inhalt)})
            w->setEnabled(filled);
    }
    // Later: the box passes through an empty text while it settles on a typed name.
    QTimer::singleShot(0, this, [this] { clearMachineIfEmpty(); });
}

void TPflanzenschutzItem::clearMachineIfEmpty()
{
    if (!m_machine->currentText().trimmed().isEmpty())
        return;
    // Clearing the machine name also discards the machine data held for the pass, including any
    // data copied from a product.
    m_machineEntry->MaschinendatenLoeschen();
}

void TPflanzenschutzItem::updateDivisors()
{
    // Returns early for calls that arrive before buildUi has created the editors; m_water is the
    // last editor checked for this.
    if (!m_water)
        return;
    const double area = EffectiveArea();
    // With no area, no divisor is set. The message appears only once the dialog is visible, so
    // setup calls stay silent.
    if (area <= 0) {
        if (isVisible())
            operationError(QStringLiteral("Fläche ist = 0"));
        return;
    }
    LogDetail(QStringLiteral("[Pflanzenschutz Eingabe] Divisor setzen"));
    m_amount->SetDivisor(area);
    // The divisor is 1 when an amount is set and the area otherwise; for example, with 2.5 ha and
    // no amount the divisor is 2.5.
    m_price->SetDivisor(m_amount->Wert() > 0 ? 1.0 : area);
    m_water->SetDivisor(area);
    for (FertLine& f : m_fert) {
        f.amount->SetDivisor(area);
        // The fertiliser price divisor comes from priceDivisor, using the amount, the area, both
        // units and the entry's conversion factor.
        f.price->SetDivisor(priceDivisor(f.amount->Wert(), area, f.unit->Einheit(), f.priceUnit->Einheit(),
                                         f.entry->Umrechnungsfaktor()));
    }
}

void TPflanzenschutzItem::MachineDatenuebernahme(const QString& text)
{
    toMAS* m = m_maschinen.Find(text);
    if (!m)
        return;
    m->CopyTo(*m_machineEntry);
    // A machine with variable tractor assignment opens the machine data editor right away; a
    // changed name is then shown in the box.
    if (m_machineEntry->Schlepperzuordnung() == szVariabel)
        if (EditMachineData(this, *m_machineEntry, true))
            m_machine->setEditText(m_machineEntry->Maschine());
}

void TPflanzenschutzItem::FertDatenuebernahme(int i, const QString& text)
{
    toDNG* d = m_duenger.Find(text);
    if (!d)
        return;
    FertLine& f = m_fert[std::size_t(i)];
    d->CopyTo(*f.entry);
    f.unit->SetEinheit(d->Einheit());
    f.price->SetWaehrung(d->Waehrung());
    f.price->SetWert(d->Preis());
    f.priceUnit->SetEinheit(d->PreisEinheit());
    updateDivisors();
}

void TPflanzenschutzItem::FertNeuesElement(int i, const QString& text)
{
    toDNG fresh;
    FertLine& f = m_fert[std::size_t(i)];
    if (NewEntry(HilfslistenArt::Duenger, fresh, text, this) && !fresh.Name().trimmed().isEmpty()) {
        fresh.CopyTo(*f.entry);
        f.box->setEditText(fresh.Name());
        f.unit->SetEinheit(fresh.Einheit());
        f.price->SetWaehrung(fresh.Waehrung());
        f.price->SetWert(fresh.Preis());
        f.priceUnit->SetEinheit(fresh.PreisEinheit());
    } else {
        // A cancelled or nameless new entry empties the box, which disables the line through
        // updateEnabling.
        f.box->setCurrentIndex(-1);
        f.box->setEditText(QString());
    }
    updateEnabling();
}

void TPflanzenschutzItem::SetData(const TArbeiten& products, const toArb* fert1, const toArb* fert2, int year,
                                  int schlagNr, int teil)
{
    LogCall(QStringLiteral("Pflanzenschutz SetData"));
    // Year, field and part are set first, so every freshProduct call below produces rows that
    // carry them.
    m_year = year;
    m_schlagNr = schlagNr;
    m_teil = teil;
    m_rows.clear();
    if (products.Count() == 0) {
        takeDateAndGruppe(false, 0, 0, 0);
    } else {
        const toArb& first = *products.at(0);
        takeDateAndGruppe(true, first.Datum(), first.Stadium(), first.Gruppe());
        for (int i = 0; i < products.Count(); ++i)
            m_rows.push_back(products.at(i)->Clone());
        // The pass-wide values come from the first product only; the remaining products supply
        // only their own columns.
        m_machineEntry->MaschinendatenVonArb(first);
        // A stored user above 8 shows no user selected.
        m_user->setCurrentIndex(first.Anwender() <= 8 ? first.Anwender() : -1);
        LogDetail(QStringLiteral("Flächengröße : ") + QString::number(first.TFGroesse()) + QStringLiteral(" ha"));
        setPartArea(first.Teilflaeche(), first.TFGroesse());
        m_time->SetStundenMinuten(first.Stunden(), first.Minuten());
        selectOrType(m_machine, first.Maschine());
        m_water->SetWert(first.Wasser());
        m_nozzle->setText(first.Duese());
        m_pressure->SetWert(first.Druck());
        m_speed->SetWert(first.Geschw());
        m_pictures->ShowStoredPictures(first.Bild1(), first.Bild2());
    }
    // The entry row is appended after the stored products.
    m_rows.push_back(freshProduct());
    // Setting the row count to 0 first discards the old items, so redrawRow creates fresh ones for
    // every row.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        redrawRow(i);
    const toArb* ferts[2] = {fert1, fert2};
    for (int i = 0; i < 2; ++i) {
        // A missing or unused fertiliser leaves its line's controls as they were.
        if (!ferts[i] || !ferts[i]->Belegt())
            continue;
        FertLine& f = m_fert[std::size_t(i)];
        selectOrType(f.box, ferts[i]->Bezeichnung());
        f.amount->SetWert(ferts[i]->Menge());
        f.unit->SetEinheit(ferts[i]->Einh());
        f.price->SetWaehrung(ferts[i]->Waehrung());
        f.price->SetWert(ferts[i]->Preis());
        f.priceUnit->SetEinheit(ferts[i]->PEinh());
        f.entry->TakeFromArbeit(*ferts[i]);
    }
    updateDivisors();
    updateEnabling();
    SelectRow(1);
}

void TPflanzenschutzItem::SetSammelData(int fieldCount, const TArbeiten& products, const toArb* fert1,
                                        const toArb* fert2, double area)
{
    LogAblauf(QStringLiteral("Pflanzenschutz SetSammelData (") + QString::asprintf("%2d Schläge   %5.2f ha )", fieldCount, area));
    // m_fieldArea is set before SetData so that the divisor update inside SetData already uses the
    // bulk area.
    m_fieldArea = area;
    SetData(products, fert1, fert2, m_year, m_schlagNr, m_teil);
    // showBulk runs after SetData, so the bulk sum overrides the part-area settings that SetData
    // restored.
    showBulk(fieldCount, area);
    updateDivisors();
    updateEnabling();
    SelectRow(1);
}

void TPflanzenschutzItem::GetData(TArbeiten& products, toArb& fert1, toArb& fert2)
{
    LogCall(QStringLiteral("Pflanzenschutz GetData"));
    try {
        // The caller's product list is rebuilt from scratch.
        products.Clear();
        // Called directly because the deferred call queued by updateEnabling may not have run yet.
        clearMachineIfEmpty();
        const bool part = m_teilflaeche->isChecked();
        // Bulk and part-area entries store the worked area; otherwise the full field area is
        // stored.
        const double worked = part || m_bulk ? m_workedArea->Wert() : m_fieldArea;
        QString b1, b2;
        bool first = true;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            toArb& r = *m_rows[i];
            r.SetKind(aPFS);
            r.setDatum(m_date->DayNumber());
            r.setStadium(m_date->Stadium());
            r.setTeilflaeche(part);
            r.setTFGroesse(worked);
            // Unnamed rows, including the entry row, receive the shared fields but are skipped and
            // never written out.
            r.setBelegt(!r.Bezeichnung().trimmed().isEmpty());
            r.setGruppe(m_gruppe);
            if (!r.Belegt())
                continue;
            // The first named row becomes the main line that carries the pass data; if earlier
            // grid rows are unnamed, this is not grid row 1.
            if (first) {
                r.setZeilentyp(0);
                // Water is rounded and bounded to the 16-bit field; for example, 300.6 l/ha
                // becomes 301.
                r.setWasser(std::uint16_t(qBound(0.0, std::round(m_water->Wert()), 65535.0)));
                r.setDuese(m_nozzle->text().trimmed().left(25));
                r.setDruck(m_pressure->Wert());
                r.setGeschw(m_speed->Wert());
                r.setStunden(std::uint8_t(m_time->Stunden()));
                r.setMinuten(std::uint8_t(m_time->Minuten()));
                if (!m_machine->currentText().trimmed().isEmpty())
                    m_machineEntry->MaschinendatenNachArb(r);
                r.setAnwender(std::uint8_t(m_user->currentIndex() >= 0 ? m_user->currentIndex() : 0));
                m_pictures->StorePictures(b1, b2);
                r.setBild1(b1.left(255));
                r.setBild2(b2.left(255));
                first = false;
            } else {
                r.setZeilentyp(1);
                // A product that was on the first row before a row was removed or inserted still carries the
                // sprayer of the pass: only the main line may.
                toMAS none;
                none.MaschinendatenNachArb(r);
                r.setWasser(0);
                r.setDuese(QString());
                r.setDruck(0);
                r.setGeschw(0);
                r.setStunden(0);
                r.setMinuten(0);
                r.setAnwender(0);
                r.setBild1(QString());
                r.setBild2(QString());
            }
            // Clones are added, so m_rows keeps its own records and the caller owns the copies.
            products.Add(r.Clone());
        }
        toArb* ferts[2] = {&fert1, &fert2};
        for (int i = 0; i < 2; ++i) {
            FertLine& f = m_fert[std::size_t(i)];
            toArb& rec = *ferts[i];
            const QString name = f.box->currentText().trimmed().left(25);
            // CopyToArbeit runs before the Belegt check, so even an unused fertiliser record is
            // overwritten with the entry's data and given a blank name.
            f.entry->CopyToArbeit(rec, false);
            rec.SetKind(aGRD);
            rec.setBezeichnung(name);
            rec.setBelegt(!name.isEmpty());
            if (!rec.Belegt())
                continue;
            // The nutrient contents come from the entry, which the contents editor may have
            // changed.
            for (int n = 0; n < kNutrientCount; ++n)
                rec.setNaehrstoffe(n, f.entry->Gehalte(n));
            rec.setGruppe(m_gruppe);
            rec.setDatum(m_date->DayNumber());
            rec.setStadium(m_date->Stadium());
            rec.setTeilflaeche(part);
            rec.setTFGroesse(worked);
            rec.setMenge(f.amount->Wert());
            rec.setEinh(std::uint8_t(f.unit->Einheit()));
            rec.setPreis(f.price->Wert());
            rec.setWaehrung(std::uint8_t(f.price->Waehrung()));
            rec.setPEinh(std::uint8_t(f.priceUnit->Einheit()));
            rec.setZeilentyp(2);
        }
        // Each product found in the working list passes the main line's machine data to its master
        // list entry through Quelle, so the list entry stores the sprayer used with it.
        if (products.Count() > 0) {
            const toArb& main = *products.at(0);
            for (int i = 0; i < products.Count(); ++i)
                if (tOPSM* w = m_psm.Find(products.at(i)->Bezeichnung()); w && w->Quelle)
                    w->Quelle->TakeMachineFromArbeit(main);
        }
    } catch (const std::exception& e) {
        // Errors are only logged; the caller gets whatever records were written before the
        // exception.
        LogError(QStringLiteral("Pflanzenschutz GetData ") + QString::fromUtf8(e.what()));
    }
}

bool TPflanzenschutzItem::edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines)
{
    TArbeiten products;
    // The first two fertiliser lines of kind aGRD or aGRD3 fill the two slots, in the order they
    // appear in lines.
    std::unique_ptr<toArb> ferts[2];
    for (int i = 0; i < lines.Count(); ++i) {
        const toArb* a = lines.at(i);
        if (a->Art() == aPFS)
            products.Add(a->Clone());
        else if ((a->Art() == aGRD || a->Art() == aGRD3) && (!ferts[0] || !ferts[1]))
            ferts[ferts[0] ? 1 : 0] = a->Clone();
    }
    for (auto& f : ferts)
        if (!f)
            f = std::make_unique<toArb>(aGRD, false, field.Teil(), field.SchlagNr(), field.Erntejahr());
    TPflanzenschutzItem dlg(parent);
    dlg.SetHarvestYear(field.Erntejahr());
    // SetArea runs before SetData so that setPartArea can clamp the stored worked area to the
    // field area.
    dlg.SetArea(field.Flaeche());
    dlg.SetData(products, ferts[0]->Belegt() ? ferts[0].get() : nullptr, ferts[1]->Belegt() ? ferts[1].get() : nullptr,
                field.Erntejahr(), field.SchlagNr(), field.Teil());
    // On cancel, lines stays exactly as it was.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetData(products, *ferts[0], *ferts[1]);
    // lines is replaced by the products in grid order, moved out of products one by one, followed
    // by the filled fertiliser lines.
    lines.Clear();
    while (products.Count() > 0)
        lines.Add(products.Remove(0));
    for (auto& f : ferts)
        if (f->Belegt())
            lines.Add(std::move(f));
    return true;
}

} // namespace kw
