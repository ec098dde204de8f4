/*
 * Harvest entry dialog: it builds the form, loads one pass's records and writes them back as a
 * main record followed by delivery records. SetData clones the first record into m_main and the
 * rest into m_rows, which match the grid's rows one to one plus a trailing blank entry row kept by
 * ensureEntryRow. Grid edits reach SetDeliveryCell through cellChanged unless m_fillingGrid marks
 * the change as the dialog's own. In Einzel mode RecomputeTotals derives the total edits from the
 * rows, and GetData emits the main record and then every row with an amount. The harvested part
 * switches between the premium panel and the yield, grid and machine groups; unit and area changes
 * drive labels and edit divisors.
 */
#include "gui/fieldcard/ernte_item.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/crop_entry.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/machine_entry.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/time_edit.h"
#include "gui/controls/unit_selector.h"
#include "gui/fieldcard/date_stage_box.h"
#include "gui/fieldcard/entry_editors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {
// Grid column indices; they also index the width table in buildUi and the column names in
// SetDeliveryCell, so the order here must match the header labels. cCount is the column count.
enum Col { cMenge, cFeuchte, cSchmutz, cQualitaet, cLager, cTransport, cErloes, cCount };

// Shows `text` in an editable box whether or not it is listed: a listed name is selected, and an
// unlisted one clears the selection and is placed in the edit field.
void selectOrType(TDroppedComboBox* box, const QString& text)
{
    const int idx = box->findText(text);
    box->setCurrentIndex(idx);
    if (idx < 0)
        box->setEditText(text);
}

// Reads a non-negative amount. Blank input counts as 0 and succeeds, and a comma is taken as the
// decimal point, so " 12,5 " gives 12.5 while "-3" or "abc" fail.
bool parseNumber(const QString& text, double& out)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    // toDouble takes "inf" and "nan" too: neither is an amount.
    return ok && std::isfinite(out) && out >= 0;
}
// The "TransportID" cell: a box offering the identifications known so far; a new one joins the list.
class TransportIdDelegate final : public QStyledItemDelegate {
public:
    // Keeps a reference to the dialog's own list, so every editor offers the ids added by earlier
    // edits.
    TransportIdDelegate(QStringList& ids, QObject* parent) : QStyledItemDelegate(parent), m_ids(ids) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Typed text is not added by the box itself; setModelData adds it to the shared list
        // instead.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The 25-character limit matches the cut in setModelData and in SetDeliveryCell.
        box->lineEdit()->setMaxLength(25);
        box->addItems(m_ids);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString text = index.data().toString();
        // An id not in the list gives index -1; setEditText then still shows the cell's current
        // text.
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The text is trimmed and cut to 25 characters. A new non-empty id joins the list, and
        // setData raises the grid's cellChanged, which sends the text on to SetDeliveryCell.
        const QString text = static_cast<QComboBox*>(editor)->currentText().trimmed().left(25);
        if (!text.isEmpty() && !m_ids.contains(text))
            m_ids << text;
        model->setData(index, text);
    }

private:
    QStringList& m_ids;
};
} // namespace

// Order matters: the crop and machine lists are built before buildUi fills the boxes from them.
// The entry row is added after the grid exists, and the three change handlers then set the first
// visibility, enabling and unit labels.
TErnte2Item::TErnte2Item(QWidget* parent)
    : TOperationDialog(QStringLiteral("Ernte"), parent)
{
    LogCall(QStringLiteral("Ernte Eingabe] Start"));
    m_machineEntry = std::make_unique<toMAS>();
    m_transportEntry = std::make_unique<toMAS>();
    m_cropEntry = std::make_unique<toFRT>();
    m_fruechte.Build(FruchtListe());
    m_maschinen.Build(MaschinenListe());
    m_main = newHarvestRecord();
    buildUi();
    m_date->SetDate(today());
    ensureEntryRow();
    modeChanged();
    ernteTeilChanged();
    unitChanged();
}

TErnte2Item::~TErnte2Item() = default;

// The new record takes the current part, field number and year, so SetData assigns those before
// calling it.
std::unique_ptr<toArb> TErnte2Item::newHarvestRecord() const
{
    return std::make_unique<toArb>(aERN, false, m_teil, m_schlagNr, m_year);
}

void TErnte2Item::buildUi()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    addCommonRow(head, 0);
    head->addWidget(new QLabel(QStringLiteral("&Frucht")), 1, 0);
    m_crop = new TDroppedComboBox(this);
    m_crop->addItems(m_fruechte.Names());
    m_crop->setCurrentIndex(-1);
    m_crop->setMinimumWidth(180);
    head->addWidget(m_crop, 1, 1, 1, 2);
    auto* teilBox = new QGroupBox(QStringLiteral("Ernteteil"), this);
    auto* tl = new QHBoxLayout(teilBox);
    m_teilGroup = new QButtonGroup(this);
    // Button ids 0 to 2 are the values that ErnteTeil returns and GetData stores as ErnteTyp.
    const char* const teile[3] = {"Hauptpflanze", "Restpflanze", "Prämie"};
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(teile[i]), teilBox);
        m_teilGroup->addButton(rb, i);
        tl->addWidget(rb);
    }
    m_teilGroup->button(0)->setChecked(true);
    head->addWidget(teilBox, 1, 3, 1, 3);
    auto* modeBox = new QGroupBox(this);
    m_modeBox = modeBox;
    auto* ml = new QHBoxLayout(modeBox);
    m_modeGroup = new QButtonGroup(this);
    m_gesamt = new QRadioButton(QStringLiteral("Gesamt"), modeBox);
    m_einzel = new QRadioButton(QStringLiteral("Einzel"), modeBox);
    // The button ids are the Mode values, so idClicked hands a Mode straight to SetMode.
    m_modeGroup->addButton(m_gesamt, Gesamt);
    m_modeGroup->addButton(m_einzel, Einzel);
    m_gesamt->setChecked(true);
    ml->addWidget(m_gesamt);
    ml->addWidget(m_einzel);
    head->addWidget(modeBox, 1, 6);
    head->setColumnStretch(7, 1);
    top->addLayout(head);

    m_totals = new QGroupBox(this);
    auto* t = new QGridLayout(m_totals);
    t->addWidget(new QLabel(QStringLiteral("Menge")), 0, 0);
    m_yield = numberEdit(2, 8);
    t->addWidget(m_yield, 0, 1);
    m_unit = new TEinheitAuswahl(m_totals);
    m_unit->SetEinheiten({eKg, eDt, eT, eEinh});
    m_unit->SetEinheit(eDt);
    m_unit->SetZuordnung(m_yield);
    m_unit->setToolTip(QStringLiteral("Einheit Menge"));
    t->addWidget(m_unit, 0, 2);
    m_perHaLabel = new QLabel(QStringLiteral("dt/ha"));
    t->addWidget(m_perHaLabel, 0, 3);
    auto* fts = new QHBoxLayout;
    m_feuchte = new QRadioButton(QStringLiteral("% Feuchte"), m_totals);
    m_ts = new QRadioButton(QStringLiteral("% TS"), m_totals);
    m_feuchte->setChecked(true);
    fts->addWidget(m_feuchte);
    fts->addWidget(m_ts);
    t->addLayout(fts, 0, 4, 1, 2);
    m_moistureLabel = new QLabel(QStringLiteral("Feuchte"));
    t->addWidget(m_moistureLabel, 1, 0);
    m_moisture = numberEdit(1, 5);
    m_moisture->SetMax(100);
    m_moisture->SetValidate(true);
    t->addWidget(m_moisture, 1, 1);
    t->addWidget(new QLabel(QStringLiteral("Schmutz")), 1, 2);
    m_dirt = numberEdit(1, 5);
    m_dirt->SetMax(100);
    m_dirt->SetValidate(true);
    t->addWidget(m_dirt, 1, 3);
    t->addWidget(new QLabel(QStringLiteral("Qualität")), 1, 4);
    m_quality = numberEdit(1, 6);
    t->addWidget(m_quality, 1, 5);
    t->addWidget(new QLabel(QStringLiteral("Erlös")), 2, 0);
    m_price = moneyEdit();
    t->addWidget(m_price, 2, 1);
    m_priceUnit = new TEinheitAuswahl(m_totals);
    // Only the price unit offers per hectare; the premium part sets it to eHa.
    m_priceUnit->SetEinheiten({eKg, eDt, eT, eHa, eEinh});
    m_priceUnit->SetEinheit(eDt);
    m_priceUnit->SetZuordnung(m_price);
    m_priceUnit->setToolTip(QStringLiteral("Einheit Erlös"));
    t->addWidget(m_priceUnit, 2, 2);
    m_priceUnitLabel = new QLabel;
    t->addWidget(m_priceUnitLabel, 2, 3);
    t->addWidget(new QLabel(QStringLiteral("Lager")), 2, 4);
    m_storage = new QLineEdit(m_totals);
    m_storage->setMaxLength(25);
    t->addWidget(m_storage, 2, 5);
    t->addWidget(new QLabel(QStringLiteral("Aufbereitung/Trocknen")), 3, 0);
    m_processing = moneyEdit();
    t->addWidget(m_processing, 3, 1);
    m_processingUnit = new TEinheitAuswahl(m_totals);
    m_processingUnit->SetEinheiten({eKg, eDt, eT, eEinh});
    m_processingUnit->SetEinheit(eDt);
    m_processingUnit->SetZuordnung(m_processing);
    t->addWidget(m_processingUnit, 3, 2);
    t->setColumnStretch(6, 1);
    top->addWidget(m_totals);

    m_premiumPanel = new QWidget(this);
    auto* pl = new QHBoxLayout(m_premiumPanel);
    pl->addWidget(new QLabel(QStringLiteral("Prämie")));
    m_premium = moneyEdit();
    pl->addWidget(m_premium);
    pl->addWidget(new QLabel(QStringLiteral("/ha")));
    pl->addStretch(1);
    top->addWidget(m_premiumPanel);

    m_grid = new QTableWidget(0, cCount, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Menge"), QStringLiteral("Feuchte"), QStringLiteral("Schmutz"),
                                       QStringLiteral("Qualität"), QStringLiteral("Lager"), QStringLiteral("TransportID"),
                                       QStringLiteral("Erlös")});
    // Widths are indexed by Col and are also summed below for the grid's minimum width.
    const int widths[cCount] = {100, 60, 60, 60, 200, 200, 100};
    for (int c = 0; c < cCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // Typing into a cell starts editing it, as a click on a selected cell does.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The delegate is parented to the grid and works on m_transportIds, which SetData fills from
    // the loaded deliveries.
    m_grid->setItemDelegateForColumn(cTransport, new TransportIdDelegate(m_transportIds, m_grid));
    m_grid->setMinimumHeight(130);
    // Minimum width is the vertical header, both frames, 24 px spare and the seven column widths;
    // with a 30 px header and a 1 px frame that is 30 + 2 + 24 + 780 = 836.
    int gridWidth = m_grid->verticalHeader()->sizeHint().width() + 2 * m_grid->frameWidth() + 24;
    for (int w : widths)
        gridWidth += w;
    m_grid->setMinimumWidth(gridWidth);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    top->addWidget(m_grid);

    m_machines = new QGroupBox(this);
    auto* mg = new QGridLayout(m_machines);
    mg->addWidget(new QLabel(QStringLiteral("Ernte")), 0, 0);
    m_machine = new TDroppedComboBox(m_machines);
    m_machine->addItems(m_maschinen.Names());
    m_machine->setCurrentIndex(-1);
    m_machine->setMinimumWidth(180);
    mg->addWidget(m_machine, 0, 1);
    m_mDaten = new QPushButton(QStringLiteral("M-Daten"), m_machines);
    m_mDaten->setToolTip(QStringLiteral("detailierte Maschinendaten"));
    mg->addWidget(m_mDaten, 0, 2);
    mg->addWidget(new QLabel(QStringLiteral("Zeit")), 0, 3);
    m_time = new ttime_ed(m_machines);
    mg->addWidget(m_time, 0, 4);
    mg->addWidget(new QLabel(QStringLiteral("Transport")), 1, 0);
    m_transport = new TDroppedComboBox(m_machines);
    m_transport->addItems(m_maschinen.Names());
    m_transport->setCurrentIndex(-1);
    mg->addWidget(m_transport, 1, 1);
    m_transportMDaten = new QPushButton(QStringLiteral("M-Daten"), m_machines);
    mg->addWidget(m_transportMDaten, 1, 2);
    mg->addWidget(new QLabel(QStringLiteral("Zeit")), 1, 3);
    m_transportTime = new ttime_ed(m_machines);
    mg->addWidget(m_transportTime, 1, 4);
    mg->setColumnStretch(5, 1);
    top->addWidget(m_machines);
    top->addWidget(makeButtons());

    connect(m_teilGroup, &QButtonGroup::idClicked, this, [this] { ernteTeilChanged(); });
    // Clicks are ignored while m_settingMode is set. When SetMode refuses, Einzel is checked again
    // so the buttons keep showing the mode still in force.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_settingMode && !SetMode(Mode(id)))
            m_einzel->setChecked(true);
    });
    // The moisture edit holds either moisture or dry matter; only its label follows the choice
    // here, and GetData stores the choice as FeuchteTS.
    connect(m_ts, &QRadioButton::toggled, this,
            [this](bool on) { m_moistureLabel->setText(on ? QStringLiteral("TS") : QStringLiteral("Feuchte")); });
    connect(m_unit, &TEinheitAuswahl::EinheitChanged, this, [this] { unitChanged(); });
    // A new price unit changes the divisors and the "currency / unit" label.
    connect(m_priceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); unitChanged(); });
    connect(m_priceUnit, &TEinheitAuswahl::Click, this, [this] { unitChanged(); });
    // cellChanged also fires for the dialog's own item writes in redrawRow and setRowCount;
    // m_fillingGrid keeps those from being parsed as input. The grid row is 0-based, while
    // SetDeliveryCell takes 1-based rows.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (m_fillingGrid)
            return;
        // A missing item is passed on as empty text, which parses as 0.
        const bool ok = SetDeliveryCell(row + 1, col, m_grid->item(row, col) ? m_grid->item(row, col)->text() : QString());
        // The price closes a delivery: the cursor moves on to the amount of the next row.
        if (ok && col == cErloes && m_rows[std::size_t(row)]->Menge() > 0 && row + 1 < m_grid->rowCount())
            QTimer::singleShot(0, m_grid, [this, row] { m_grid->setCurrentCell(row + 1, cMenge); });
    });
    connect(m_crop, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { CropNeuesElement(t); });
    connect(m_machine, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { MachineDatenuebernahme(t); });
    // A new machine name first goes into the dialog's own machine entry and the new-entry dialog.
    // The box then shows the name the entry holds afterwards, which may differ from what was
    // typed.
    connect(m_machine, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) {
        m_machineEntry->setMaschine(t.trimmed());
        NewEntry(HilfslistenArt::Maschine, *m_machineEntry, t, this);
        m_machine->setEditText(m_machineEntry->Maschine());
    });
    connect(m_transport, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { TransportDatenuebernahme(t); });
    connect(m_transport, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) {
        m_transportEntry->setMaschine(t.trimmed());
        NewEntry(HilfslistenArt::Maschine, *m_transportEntry, t, this);
        m_transport->setEditText(m_transportEntry->Maschine());
    });
    // The data buttons work only with a machine name.
    auto enabling = [this] {
        m_mDaten->setEnabled(!m_machine->currentText().trimmed().isEmpty());
        m_transportMDaten->setEnabled(!m_transport->currentText().trimmed().isEmpty());
        // Later: the box passes through an empty text while it settles on a typed name.
        QTimer::singleShot(0, this, [this] { clearMachineIfEmpty(); });
    };
    connect(m_machine, &QComboBox::currentTextChanged, this, enabling);
    connect(m_transport, &QComboBox::currentTextChanged, this, enabling);
    // Runs once so the buttons start disabled for the empty boxes.
    enabling();
    // The data dialog works on the dialog's own entry under the name now typed; on acceptance the
    // box takes the entry's possibly changed name.
    connect(m_mDaten, &QPushButton::clicked, this, [this] {
        m_machineEntry->setMaschine(m_machine->currentText().trimmed());
        if (EditMachineData(this, *m_machineEntry, true))
            m_machine->setEditText(m_machineEntry->Maschine());
    });
    connect(m_transportMDaten, &QPushButton::clicked, this, [this] {
        m_transportEntry->setMaschine(m_transport->currentText().trimmed());
        if (EditMachineData(this, *m_transportEntry, true))
            m_transport->setEditText(m_transportEntry->Maschine());
    });
    installEnterFilter();
    setEnterTarget(m_machine, m_transportTime);
    setEnterTarget(m_transport, m_ok);
}

// With no machine name the harvest machine's data is cleared. GetData calls this before copying
// the entry into the main record, so the data of a machine that was removed from the box is not
// written.
void TErnte2Item::clearMachineIfEmpty()
{
    if (!m_machine->currentText().trimmed().isEmpty())
        return;
    m_machineEntry->MaschinendatenLoeschen();
}

void TErnte2Item::SetArea(double area) { setAreaLimits(area, 0.0001); }

void TErnte2Item::SetCrop(const QString& name) { selectOrType(m_crop, name); }

TErnte2Item::Mode TErnte2Item::CurrentMode() const { return m_einzel->isChecked() ? Einzel : Gesamt; }

// Confirmation is asked only when Einzel is left for Gesamt with at least one delivery that has an
// amount. Ok or Yes go on; any other answer rechecks Einzel and returns false.
bool TErnte2Item::SetMode(Mode m)
{
    // A click has switched the buttons already: the mode being left is the one last applied.
    if (m == Gesamt && m_mode == Einzel && DeliveryRowCount() >= 1) {
        const MessageResult r = showUserMessage(
            MessageKind::Confirmation,
            QStringLiteral("Beim Umschalten auf Gesamt werden die Einzelpositionen nicht mehr gespeichert."),
            MessageButtons::OkCancel);
        if (r != MessageResult::Yes && r != MessageResult::Ok) {
            m_settingMode = true;
            m_einzel->setChecked(true);
            m_settingMode = false;
            return false;
        }
    }
    // m_settingMode is set around setChecked so the button-group handler does not act on this
    // change.
    m_settingMode = true;
    (m == Einzel ? m_einzel : m_gesamt)->setChecked(true);
    m_settingMode = false;
    // modeChanged reads the buttons, so it must follow setChecked.
    modeChanged();
    return true;
}

// m_mode records the applied mode for the next SetMode. In Einzel the total edits are disabled
// because RecomputeTotals fills them from the grid. The processing cost stays editable in both
// modes.
void TErnte2Item::modeChanged()
{
    m_mode = CurrentMode();
    const bool einzel = m_mode == Einzel;
    for (QWidget* w : {static_cast<QWidget*>(m_yield), static_cast<QWidget*>(m_moisture), static_cast<QWidget*>(m_dirt),
                       static_cast<QWidget*>(m_quality), static_cast<QWidget*>(m_price)})
        w->setEnabled(!einzel);
    m_grid->setEnabled(einzel);
    if (einzel)
        RecomputeTotals();
}

// checkedId is -1 when no button is checked; that is read as 0, the main product.
int TErnte2Item::ErnteTeil() const { return qMax(0, m_teilGroup->checkedId()); }

void TErnte2Item::SetErnteTeil(int teil)
{
    // Out-of-range parts are clamped, so 5 selects the premium and -1 the main product.
    if (QAbstractButton* b = m_teilGroup->button(qBound(0, teil, 2)))
        b->setChecked(true);
    ernteTeilChanged();
}

void TErnte2Item::ernteTeilChanged()
{
    // The premium part shows only its panel. The mode buttons are also hidden in bulk entry, where
    // SetSammelData hides the grid.
    const bool premium = ErnteTeil() == 2;
    m_premiumPanel->setVisible(premium);
    m_totals->setVisible(!premium);
    m_grid->setVisible(!premium);
    m_machines->setVisible(!premium);
    m_gesamt->setVisible(!premium && !m_bulk);
    m_einzel->setVisible(!premium && !m_bulk);
    m_modeBox->setVisible(!premium && !m_bulk);
    // The dialog takes the size of what it shows, so nothing is left spread over an empty window.
    if (isVisible())
        QTimer::singleShot(0, this, [this] {
            layout()->activate();
            resize(std::max(width(), minimumSizeHint().width()), sizeHint().height());
        });
}

void TErnte2Item::unitChanged()
{
    // The per-hectare label follows the yield unit, e.g. "dt/ha" for eDt.
    m_perHaLabel->setText(unitShortName(m_unit->Einheit()) + QStringLiteral("/ha"));
    // A yield counted in units forces the price unit to units as well.
    if (m_unit->Einheit() == eEinh)
        m_priceUnit->SetEinheit(eEinh);
    m_priceUnitLabel->setText(CurrencySymbolOf(m_price->Waehrung()) + QStringLiteral(" /")
                              + unitShortName(m_priceUnit->Einheit()));
    // The "Menge" header carries the yield unit.
    if (m_grid->columnCount() > 0)
        m_grid->horizontalHeaderItem(cMenge)->setText(QStringLiteral("Menge ") + unitShortName(m_unit->Einheit()));
    updateDivisors();
}

// Sets the area the yield and processing edits are divided by. It returns early while the edits do
// not exist yet.
void TErnte2Item::updateDivisors()
{
    if (!m_yield)
        return;
    // The worked area is used for a partial area or bulk entry; otherwise the whole field area is
    // used.
    double a = areaDivisor(m_teilflaeche->isChecked() || m_bulk, m_workedArea->Wert(), m_fieldArea);
    // In the old record format the divisor is 1, so the area plays no part.
    if (m_altFormat)
        a = 1;
    m_yield->SetDivisor(a);
    m_processing->SetDivisor(a);
    // The price is never divided by the area.
    m_price->SetDivisor(1);
}

// Counts deliveries that have an amount, leaving out the trailing entry row. For three rows with
// amounts 5, 0 and the blank entry row, the result is 1.
int TErnte2Item::DeliveryRowCount() const
{
    int n = 0;
    for (std::size_t i = 0; i + 1 < m_rows.size(); ++i)
        if (m_rows[i] && m_rows[i]->Menge() > 0)
            ++n;
    return n;
}

void TErnte2Item::ensureEntryRow()
{
    // A new blank row is appended when there are no rows or when the last row has received an
    // amount. The grid therefore always ends in one row without an amount for the next delivery.
    if (m_rows.empty() || (m_rows.back() && m_rows.back()->Menge() > 0)) {
        m_rows.push_back(newHarvestRecord());
        m_fillingGrid = true;
        m_grid->setRowCount(int(m_rows.size()));
        m_fillingGrid = false;
        // redrawRow is 1-based, so the row count is the new last row.
        redrawRow(int(m_rows.size()));
    }
}

// Writes a row's record into the grid cells, creating items as needed. m_fillingGrid is kept set
// so these writes do not loop back through SetDeliveryCell.
void TErnte2Item::redrawRow(int row)
{
    const toArb* r = m_rows[std::size_t(row - 1)].get();
    m_fillingGrid = true;
    auto set = [&](int c, const QString& text, bool right) {
        auto* it = m_grid->item(row - 1, c);
        if (!it) {
            it = new QTableWidgetItem;
            m_grid->setItem(row - 1, c, it);
        }
        it->setText(text);
        it->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    };
    // A row without an amount shows blank cells, and moisture, dirt or quality of 0 shows blank
    // too. Amounts get one decimal place, e.g. 12.34 becomes "12.3", and prices get two places.
    const bool has = r && r->Menge() > 0;
    set(cMenge, has ? QString::asprintf("%6.1f", r->Menge()).trimmed() : QString(), true);
    set(cFeuchte, has && r->Feuchte() != 0 ? QString::asprintf("%3.1f", r->Feuchte()) : QString(), true);
    set(cSchmutz, has && r->Schmutz() != 0 ? QString::asprintf("%3.1f", r->Schmutz()) : QString(), true);
    set(cQualitaet, has && r->Qualitaet() != 0 ? QString::asprintf("%3.1f", r->Qualitaet()) : QString(), true);
    set(cLager, has ? r->LieferNr() : QString(), false);
    set(cTransport, has ? r->TransportID() : QString(), false);
    set(cErloes, has ? QString::asprintf("%5.2f", r->Preis()).trimmed() : QString(), true);
    m_fillingGrid = false;
}

bool TErnte2Item::SetDeliveryCell(int row, int column, const QString& text)
{
    // Rows outside 1 to m_rows.size() and unknown columns are refused without a message.
    if (row < 1 || row > int(m_rows.size()) || column < 0 || column >= cCount)
        return false;
    toArb& r = *m_rows[std::size_t(row - 1)];
    static const char* const names[cCount] = {"Menge", "Feuchte", "Schmutz", "Qualität", "Lager", "TransportID", "Erlös"};
    // The text columns are stored trimmed and cut to 25 characters without a number check. Neither
    // the entry row nor the totals change for them.
    if (column == cLager || column == cTransport) {
        if (column == cLager)
            r.setLieferNr(text.trimmed().left(25));
        else
            r.setTransportID(text.trimmed().left(25));
        redrawRow(row);
        return true;
    }
    double v = 0;
    // After an error the row is redrawn, so the cell shows the stored value again instead of the
    // rejected text.
    if (!parseNumber(text, v)) {
        operationError(QStringLiteral("Die Eingabe \"%1\" in der Spalte %2 ist keine gültige Zahl.")
                           .arg(text.trimmed(), QString::fromUtf8(names[column])));
        redrawRow(row);
        return false;
    }
    // Moisture and dirt are percentages capped at 100; quality and price have no upper bound here.
    if ((column == cFeuchte || column == cSchmutz) && v > 100) {
        operationError(QStringLiteral("Der Wert darf nicht über %1 liegen!").arg(100));
        redrawRow(row);
        return false;
    }
    switch (column) {
    case cMenge:
        r.setMenge(v);
        // The first amount in a row marks it as used. If the record has no units yet, it takes the
        // dialog's yield and price units at that moment, and later unit changes do not alter the
        // row.
        if (v > 0) {
            r.setBelegt(true);
            if (r.PEinh() == 0 && r.Einh() == 0) {
                r.setEinh(std::uint8_t(m_unit->Einheit()));
                r.setPEinh(std::uint8_t(m_priceUnit->Einheit()));
            }
        }
        break;
    case cFeuchte: r.setFeuchte(v); break;
    case cSchmutz: r.setSchmutz(v); break;
    case cQualitaet: r.setQualitaet(v); break;
    case cErloes: r.setPreis(v); break;
    default: break;
    }
    // The redraw normalises the shown number, e.g. "7,50" becomes "7.5". It is followed by a fresh
    // entry row if this one was filled, and by new totals.
    redrawRow(row);
    ensureEntryRow();
    RecomputeTotals();
    return true;
}

// Only in Einzel mode do the rows drive the totals. The entry row is left out, but rows with an
// amount of 0 are still passed to harvestTotals.
void TErnte2Item::RecomputeTotals()
{
    if (CurrentMode() != Einzel)
        return;
    std::vector<Delivery> d;
    for (std::size_t i = 0; i + 1 < m_rows.size(); ++i) {
        const toArb* r = m_rows[i].get();
        if (!r)
            continue;
        d.push_back({r->Menge(), r->Preis(), r->Feuchte(), r->Schmutz(), r->Qualitaet()});
    }
    const auto t = harvestTotals(d, EffectiveArea());
    // With no result the total edits keep their values.
    if (!t)
        return;
    m_yield->SetWert(t->perHa);
    m_price->SetWert(t->price);
    m_moisture->SetWert(t->moisture);
    m_dirt->SetWert(t->dirt);
    m_quality->SetWert(t->quality);
}

// Loads a pass: `records` holds the main record first and then the deliveries. Year, part and
// field number are set first so that records created here carry them.
void TErnte2Item::SetData(const TArbeiten& records, int year, int teil, int schlagNr)
{
    LogCall(QStringLiteral("[Ernte Eingabe] SetData"));
    m_year = year;
    m_teil = teil;
    m_schlagNr = schlagNr;
    m_rows.clear();
    // A new pass gets a fresh used main record sized to the field area, with moisture (not dry
    // matter) selected.
    if (records.Count() == 0) {
        m_main = newHarvestRecord();
        m_main->setTFGroesse(m_fieldArea);
        m_main->setBelegt(true);
        takeDateAndGruppe(false, 0, 0, 0);
        m_feuchte->setChecked(true);
    } else {
        m_main = records.at(0)->Clone();
        const toArb& r = *m_main;
        takeDateAndGruppe(true, r.Datum(), r.Stadium(), r.Gruppe());
        selectOrType(m_crop, r.Bezeichnung());
        // ErnteTyp above 1 is the premium: only crop, date, premium value and currency are read,
        // with the price unit on per hectare.
        if (r.ErnteTyp() > 1) {
            SetErnteTeil(2);
            m_priceUnit->SetEinheit(eHa);
            m_premium->SetWaehrung(r.Waehrung());
            m_premium->SetWert(r.Preis());
        } else {
            SetErnteTeil(r.ErnteTyp());
            m_altFormat = r.AltFormat() == 1;
            m_yield->SetWert(r.Menge());
            m_moisture->SetWert(r.Feuchte());
            m_dirt->SetWert(r.Schmutz());
            m_quality->SetWert(r.Qualitaet());
            m_unit->SetEinheit(r.Einh());
            m_priceUnit->SetEinheit(r.PEinh());
            m_price->SetWaehrung(r.Waehrung());
            m_price->SetWert(r.Preis());
            m_time->SetStundenMinuten(r.Stunden(), r.Minuten());
            // The harvest machine's data comes from the record through the machine entry, and the
            // transport data is copied field by field into the transport entry.
            m_machineEntry->MaschinendatenVonArb(r);
            selectOrType(m_machine, m_machineEntry->Maschine());
            m_transportEntry->setMaschine(r.TransportMaschine());
            m_transportEntry->setSchlepper(r.TransportSchlepper());
            m_transportEntry->setMaschKostenStd(r.EKostenStd1());
            m_transportEntry->setSchlepperKostenStd(r.EKostenStd2());
            m_transportEntry->setMaschKostenHa(r.EKostenHa());
            m_transportEntry->setMaschWaehrung(r.EWaehrung1());
            m_transportEntry->setSchlepperWaehrung(r.EWaehrung2());
            m_transportEntry->setMaschBesitzer(r.TMEigentum());
            m_transportEntry->setSchlepperBesitzer(r.TSEigentum());
            selectOrType(m_transport, r.TransportMaschine());
            m_transportTime->SetStundenMinuten(r.Stunden2(), r.Minuten2());
            m_processing->SetWaehrung(r.EWaehrung3());
            m_processing->SetWert(r.EKostenEinh());
            m_storage->setText(r.LieferNr());
            (r.FeuchteTS() == 1 ? m_ts : m_feuchte)->setChecked(true);
        }
        setPartArea(r.Teilflaeche(), r.TFGroesse());
        // Every record after the first becomes a delivery row, and its transport id joins the ids
        // offered in the grid, each id once.
        for (int i = 1; i < records.Count(); ++i) {
            m_rows.push_back(records.at(i)->Clone());
            const QString id = m_rows.back()->TransportID().trimmed();
            if (!id.isEmpty() && !m_transportIds.contains(id))
                m_transportIds << id;
        }
    }
    // The grid is cleared to 0 rows first so no old items survive. It is then sized to the loaded
    // rows with m_fillingGrid set, and each row is redrawn.
    m_fillingGrid = true;
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_rows.size()));
    m_fillingGrid = false;
    for (int i = 1; i <= int(m_rows.size()); ++i)
        redrawRow(i);
    // Loaded deliveries select Einzel, and none selects Gesamt. The guard keeps the button handler
    // out, and modeChanged afterwards applies the mode without the confirmation in SetMode.
    m_settingMode = true;
    (m_rows.empty() ? m_gesamt : m_einzel)->setChecked(true);
    m_settingMode = false;
    ensureEntryRow();
    modeChanged();
    unitChanged();
    m_grid->setCurrentCell(0, 0);
}

// Prepares bulk entry over several fields: only the first record is kept as main record, the crop
// box offers just crop1 and crop2, and the worked area is fixed at `area`.
void TErnte2Item::SetSammelData(int fieldCount, const QString& crop1, const TArbeiten& records, const QString& crop2,
                                double area)
{
    m_main = records.Count() > 0 ? records.at(0)->Clone() : newHarvestRecord();
    m_date->SetDate(today());
    m_crop->clear();
    if (!crop1.isEmpty())
        m_crop->addItem(crop1);
    if (!crop2.isEmpty())
        m_crop->addItem(crop2);
    m_crop->setCurrentIndex(m_crop->count() > 0 ? 0 : -1);
    showBulk(fieldCount, area);
    m_workedArea->setEnabled(false);
    SetArea(area);
    // Bulk entry has no deliveries, so the mode buttons and the grid are hidden.
    m_gesamt->hide();
    m_einzel->hide();
    m_grid->hide();
}

// A list machine's data is copied into the dialog's own entry, so later edits act on that entry.
// With a variable tractor assignment the data dialog opens at once so the tractor can be chosen.
void TErnte2Item::MachineDatenuebernahme(const QString& text)
{
    toMAS* m = m_maschinen.Find(text);
    if (!m)
        return;
    m->CopyTo(*m_machineEntry);
    if (m_machineEntry->Schlepperzuordnung() == szVariabel)
        if (EditMachineData(this, *m_machineEntry, true))
            m_machine->setEditText(m_machineEntry->Maschine());
}

// Unknown names leave the transport entry unchanged.
void TErnte2Item::TransportDatenuebernahme(const QString& text)
{
    if (toMAS* m = m_maschinen.Find(text))
        m->CopyTo(*m_transportEntry);
}

void TErnte2Item::CropNeuesElement(const QString& text)
{
    m_cropEntry->setName(text.trimmed());
    NewEntry(HilfslistenArt::Frucht, *m_cropEntry, text, this);
    m_crop->setEditText(m_cropEntry->Name());
}

// Only a crop is required. An empty string means the data is complete; otherwise focus moves to
// the crop box.
QString TErnte2Item::incompleteMessage()
{
    if (m_crop->currentText().trimmed().isEmpty()) {
        m_crop->setFocus();
        return QStringLiteral("Die Daten sind nicht vollständig.");
    }
    return {};
}

// Empties `records` and refills it with the main record, followed in Einzel mode by one record per
// delivery with an amount. The totals are recomputed first so the main record matches the rows.
void TErnte2Item::GetData(TArbeiten& records)
{
    LogCall(QStringLiteral("[ErnteItem] getdata"));
    try {
        records.Clear();
        // The premium part never writes deliveries, whatever mode was chosen.
        const bool einzel = CurrentMode() == Einzel && ErnteTeil() != 2;
        if (einzel)
            RecomputeTotals();
        toArb& m = *m_main;
        m.SetKind(aERN);
        m.setGruppe(m_gruppe);
        m.setZeilentyp(0);
        m.setDatum(m_date->DayNumber());
        m.setStadium(m_date->Stadium());
        const bool part = m_teilflaeche->isChecked();
        m.setTeilflaeche(part);
        // The record area is the worked area for a partial area or bulk entry, and the field area
        // otherwise.
        m.setTFGroesse(part || m_bulk ? m_workedArea->Wert() : m_fieldArea);
        const QString crop = m_crop->currentText().trimmed().left(25);
        m.setBezeichnung(crop);
        m.setEinh(std::uint8_t(m_unit->Einheit()));
        m.setPEinh(std::uint8_t(m_priceUnit->Einheit()));
        m.setWaehrung(std::uint8_t(m_price->Waehrung()));
        m.setErnteTyp(std::uint8_t(ErnteTeil()));
        // The premium record stores the premium as a price per hectare in the premium's own
        // currency, replacing the price currency set above.
        if (ErnteTeil() == 2) {
            m.setPreis(m_premium->Wert());
            m.setWaehrung(std::uint8_t(m_premium->Waehrung()));
            m.setPEinh(eHa);
        } else {
            m.setAltFormat(0);
            m.setFeuchteTS(m_ts->isChecked() ? 1 : 0);
            m.setMenge(m_yield->Wert());
            m.setFeuchte(m_moisture->Wert());
            m.setSchmutz(m_dirt->Wert());
            m.setQualitaet(m_quality->Wert());
            m.setPreis(m_price->Wert());
            m.setEKostenEinh(m_processing->Wert());
            m.setEWaehrung3(std::uint8_t(m_processing->Waehrung()));
            m.setLieferNr(m_storage->text().trimmed().left(25));
            m.setStunden(std::uint8_t(m_time->Stunden()));
            m.setMinuten(std::uint8_t(m_time->Minuten()));
            m.setStunden2(std::uint8_t(m_time->Stunden()));
            m.setMinuten2(std::uint8_t(m_time->Minuten()));
            clearMachineIfEmpty();
            m_machineEntry->MaschinendatenNachArb(m);
            // With a transport machine named, its entry data and the transport time are written.
            // Without one, the transport names and costs are blanked.
            if (!m_transport->currentText().trimmed().isEmpty()) {
                m.setTransportMaschine(m_transport->currentText().trimmed().left(25));
                m.setStunden2(std::uint8_t(m_transportTime->Stunden()));
                m.setMinuten2(std::uint8_t(m_transportTime->Minuten()));
                m.setTransportSchlepper(m_transportEntry->Schlepper());
                m.setEKostenStd1(m_transportEntry->MaschKostenStd());
                m.setEKostenStd2(m_transportEntry->SchlepperKostenStd());
                m.setEKostenHa(m_transportEntry->MaschKostenHa());
                m.setEWaehrung1(m_transportEntry->MaschWaehrung());
                m.setEWaehrung2(m_transportEntry->SchlepperWaehrung());
                m.setTMEigentum(m_transportEntry->MaschBesitzer());
                m.setTSEigentum(m_transportEntry->SchlepperBesitzer());
            } else {
                m.setTransportMaschine(QString());
                m.setTransportSchlepper(QString());
                m.setEKostenStd1(0);
                m.setEKostenStd2(0);
                m.setEKostenHa(0);
            }
        }
        m.setBelegt(true);
        // Deliveries take date, stage, area, units, currency and the moisture/dry-matter choice
        // from this snapshot of the main record.
        const auto mainCopy = m.Clone();
        // `records` gets clones, so the dialog's own records stay separate from the list.
        records.Add(m.Clone());
        if (einzel) {
            // i + 1 < size skips the trailing entry row, and rows without an amount are skipped as
            // well.
            for (std::size_t i = 0; i + 1 < m_rows.size(); ++i) {
                toArb& r = *m_rows[i];
                if (r.Menge() <= 0)
                    continue;
                r.SetKind(aERN);
                r.setGruppe(m_gruppe);
                r.setBelegt(true);
                r.setDatum(mainCopy->Datum());
                r.setStadium(mainCopy->Stadium());
                r.setTeilflaeche(mainCopy->Teilflaeche());
                r.setTFGroesse(mainCopy->TFGroesse());
                r.setBezeichnung(crop);
                r.setEinh(mainCopy->Einh());
                r.setPEinh(mainCopy->PEinh());
                r.setWaehrung(mainCopy->Waehrung());
                r.setErnteTyp(std::uint8_t(ErnteTeil()));
                r.setAltFormat(0);
                r.setFeuchteTS(mainCopy->FeuchteTS());
                // Zeilentyp 1 marks a delivery; the main record has 0.
                r.setZeilentyp(1);
                records.Add(r.Clone());
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[ErnteItem] getdata ") + QString::fromUtf8(e.what()));
    }
}

// Harvest year, crop proposal and area are set before SetData loads the lines.
bool TErnte2Item::edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines, const QString& crop)
{
    TErnte2Item dlg(parent);
    dlg.SetHarvestYear(field.Erntejahr());
    if (!crop.isEmpty())
        dlg.SetCrop(crop);
    dlg.SetArea(field.Flaeche());
    dlg.SetData(lines, field.Erntejahr(), field.Teil(), field.SchlagNr());
    // Only an accepted dialog writes back, so on Cancel `lines` is untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetData(lines);
    return true;
}

} // namespace kw
