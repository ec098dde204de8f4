/*
 * A modal dialog for one sowing pass. The constructor builds the working lists, the widgets and
 * the signal wiring. SetData loads a sowing record plus optional tillage and fertiliser
 * companions, and GetData writes all three back. In between, the handlers keep seed amount, plants
 * per m², unit pairs, the edits' divisors and the cost label in step with each other. The static
 * edit() picks the first record of each kind from a list, edits clones of them and refills the
 * list only on OK. Variety proposals come from a shared source set by setProposalSource or,
 * without one, from the field's own sowings.
 */
#include "gui/fieldcard/aussaat_item.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/crop_entry.h"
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
#include "gui/fieldcard/picture_panel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {
// A function-local static, so one source is shared by every dialog; setProposalSource replaces it
// for all dialogs built afterwards, and an empty function means no source.
TAussaatItem::ProposalSource& proposalSource()
{
    static TAussaatItem::ProposalSource s;
    return s;
}
// The unit sets offered by the seed, dressing and fertiliser selectors; the seed set is the only
// one holding eEinh, which switches the dialog to entering plants per m² directly.
const QSet<int> kSeedUnits{eG, eKg, eDt, eEinh};
const QSet<int> kDressUnits{eG, eKg, eMl, eL};
const QSet<int> kFertUnits{eKg, eDt, eT, eL, eHl, eM3};

// setCurrentIndex(-1) also clears the edit text, so a name not found in the list is typed back in
// afterwards; the box then shows the name with no item selected.
void selectOrType(TDroppedComboBox* box, const QString& text)
{
    const int idx = box->findText(text);
    box->setCurrentIndex(idx);
    if (idx < 0)
        box->setEditText(text);
}

} // namespace

void TAussaatItem::setProposalSource(ProposalSource source) { proposalSource() = std::move(source); }

// Null entries and non-sowing kinds are skipped; two sowings with the same crop prefix and variety
// give one line, and the result is sorted.
QStringList TAussaatItem::ProposalsFrom(const std::vector<toArb*>& operations)
{
    QStringList out;
    for (const toArb* a : operations)
        if (a && a->Art() == aSAT)
            out << a->Bezeichnung().left(25) + QLatin1Char(';') + a->SatSorte();
    out.removeDuplicates();
    out.sort();
    return out;
}

// The entries and working lists must exist before buildUi, because the boxes are filled from the
// lists' Names() and the handlers wired there use the entries.
TAussaatItem::TAussaatItem(QWidget* parent)
    : TOperationDialog(QStringLiteral("Aussaat"), parent)
{
    LogCall(QStringLiteral("[Aussaat Eingabe] Start"));
    m_cropEntry = std::make_unique<toFRT>();
    m_drillEntry = std::make_unique<toMAS>();
    m_tillageEntry = std::make_unique<toMAS>();
    m_fertEntry = std::make_unique<toDNG>();
    m_fruechte.Build(FruchtListe());
    m_maschinen.Build(MaschinenListe());
    m_psm.Build(PflanzenschutzListe());
    m_duenger.Build(DuengerListe());
    // Without an installed source no proposals are added here; edit() then adds the field's own
    // sowings.
    if (proposalSource())
        AddProposals(proposalSource()());
    buildUi();
    // These run after buildUi to set the initial visibility of the processing and TKG fields and
    // the first divisors and cost label from the default units.
    certifiedChanged();
    unitsChanged();
    updateEnabling();
}

TAussaatItem::~TAussaatItem() = default;

// Lines already present are skipped and the list is re-sorted, so repeated calls from the
// constructor, edit() and SetData never duplicate a proposal.
void TAussaatItem::AddProposals(const QStringList& lines)
{
    for (const QString& l : lines)
        if (!m_proposals.contains(l))
            m_proposals << l;
    m_proposals.sort();
}

void TAussaatItem::buildUi()
{
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Row 0 holds the common fields of the base dialog; this dialog's rows start at 1.
    addCommonRow(g, 0);
    int r = 1;
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    g->addWidget(label(QStringLiteral("&Frucht")), r, 0);
    m_crop = new TDroppedComboBox(this);
    m_crop->addItems(m_fruechte.Names());
    // No crop is preselected; a crop is only chosen through the box's take-over or new-element
    // signals.
    m_crop->setCurrentIndex(-1);
    m_crop->setMinimumWidth(170);
    g->addWidget(m_crop, r, 1, 1, 2);
    g->addWidget(label(QStringLiteral("&Sorte")), r, 3);
    m_variety = new TDroppedComboBox(this);
    m_variety->setMinimumWidth(170);
    g->addWidget(m_variety, r, 4, 1, 2);
    ++r;
    m_certified = new QCheckBox(QStringLiteral("Zertifiziert"), this);
    // Certified is the default, which hides the processing fields through certifiedChanged.
    m_certified->setChecked(true);
    g->addWidget(m_certified, r, 1);
    m_certLabel = label(QStringLiteral("Anerk.Nr.:"));
    g->addWidget(m_certLabel, r, 3);
    m_certificate = new QLineEdit(this);
    m_certificate->setMaxLength(25);
    g->addWidget(m_certificate, r, 4, 1, 2);
    ++r;
    g->addWidget(label(QStringLiteral("Menge")), r, 0);
    m_amount = numberEdit(1, 8);
    g->addWidget(m_amount, r, 1);
    auto* u = new QHBoxLayout;
    m_unit = new TEinheitAuswahl(this);
    m_unit->SetEinheiten(kSeedUnits);
    m_unit->SetEinheit(eKg);
    m_unit->SetZuordnung(m_amount);
    u->addWidget(m_unit);
    u->addWidget(label(QStringLiteral("/ha")));
    u->addStretch(1);
    g->addLayout(u, r, 2);
    g->addWidget(label(QStringLiteral("Preis")), r, 3);
    m_price = moneyEdit();
    g->addWidget(m_price, r, 4);
    auto* pu = new QHBoxLayout;
    pu->addWidget(label(QStringLiteral("/")));
    m_priceUnit = new TEinheitAuswahl(this);
    m_priceUnit->SetEinheiten(kSeedUnits);
    m_priceUnit->SetEinheit(eDt);
    m_priceUnit->SetZuordnung(m_price);
    pu->addWidget(m_priceUnit);
    pu->addStretch(1);
    g->addLayout(pu, r, 5);
    ++r;
    m_processingLabel = label(QStringLiteral("Aufbereitung"));
    g->addWidget(m_processingLabel, r, 3);
    m_processing = moneyEdit();
    g->addWidget(m_processing, r, 4);
    m_processingUnitLabel = label(QString());
    g->addWidget(m_processingUnitLabel, r, 5);
    m_tkgLabel = label(QStringLiteral("TKG"));
    g->addWidget(m_tkgLabel, r, 0);
    m_tkg = numberEdit(2, 6);
    g->addWidget(m_tkg, r, 1);
    m_tkgUnitLabel = label(QStringLiteral("g"));
    g->addWidget(m_tkgUnitLabel, r, 2);
    ++r;
    g->addWidget(label(QStringLiteral("Keimf.")), r, 0);
    m_germination = numberEdit(0, 3);
    // Germination is kept between 0 and 100 percent.
    m_germination->SetMax(100);
    m_germination->SetMin(0);
    m_germination->SetValidate(true);
    g->addWidget(m_germination, r, 1);
    g->addWidget(label(QStringLiteral("%")), r, 2);
    g->addWidget(label(QStringLiteral("Pfl/m²")), r, 3);
    m_plants = numberEdit(2, 8);
    g->addWidget(m_plants, r, 4);
    ++r;
    g->addWidget(label(QStringLiteral("Tiefe")), r, 0);
    m_depth = numberEdit(0, 2);
    g->addWidget(m_depth, r, 1);
    g->addWidget(label(QStringLiteral("cm")), r, 2);
    g->addWidget(label(QStringLiteral("Einstellung")), r, 3);
    m_setting = new QLineEdit(this);
    m_setting->setMaxLength(25);
    g->addWidget(m_setting, r, 4, 1, 2);
    ++r;
    g->addWidget(label(QStringLiteral("Beize")), r, 0);
    m_dressing = new TDroppedComboBox(this);
    m_dressing->addItems(m_psm.Names());
    m_dressing->setCurrentIndex(-1);
    g->addWidget(m_dressing, r, 1, 1, 2);
    auto* dr = new QHBoxLayout;
    m_dressAmount = numberEdit(2, 5);
    dr->addWidget(m_dressAmount);
    m_dressUnit = new TEinheitAuswahl(this);
    m_dressUnit->SetEinheiten(kDressUnits);
    m_dressUnit->SetEinheit(eG);
    m_dressUnit->SetZuordnung(m_dressAmount);
    dr->addWidget(m_dressUnit);
    m_dressPerLabel = label(QString());
    dr->addWidget(m_dressPerLabel);
    g->addLayout(dr, r, 3);
    m_dressPrice = moneyEdit();
    g->addWidget(m_dressPrice, r, 4);
    auto* dp = new QHBoxLayout;
    dp->addWidget(label(QStringLiteral("/")));
    m_dressPriceUnit = new TEinheitAuswahl(this);
    m_dressPriceUnit->SetEinheiten(kDressUnits);
    m_dressPriceUnit->SetEinheit(eG);
    m_dressPriceUnit->SetZuordnung(m_dressPrice);
    dp->addWidget(m_dressPriceUnit);
    dp->addStretch(1);
    g->addLayout(dp, r, 5);
    ++r;
    g->addWidget(label(QStringLiteral("&Zeit")), r, 0);
    m_time = new ttime_ed(this);
    m_time->setToolTip(QStringLiteral("gesamte Arbeitszeit"));
    g->addWidget(m_time, r, 1);
    m_costLabel = label(QString());
    m_costLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(m_costLabel, r, 3, 1, 3);
    ++r;
    g->addWidget(label(QStringLiteral("&Maschine")), r, 0);
    m_machine = new TDroppedComboBox(this);
    m_machine->addItems(m_maschinen.Names());
    m_machine->setCurrentIndex(-1);
    g->addWidget(m_machine, r, 1, 1, 2);
    m_mDaten = new QPushButton(QStringLiteral("M-Daten"), this);
    m_mDaten->setToolTip(QStringLiteral("detailierte Maschinendaten"));
    g->addWidget(m_mDaten, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("Bodenbearbeitung")), r, 0);
    m_tillage = new TDroppedComboBox(this);
    m_tillage->addItems(m_maschinen.Names());
    m_tillage->setCurrentIndex(-1);
    g->addWidget(m_tillage, r, 1, 1, 2);
    m_tillageMDaten = new QPushButton(QStringLiteral("M-Daten"), this);
    m_tillageMDaten->setToolTip(QStringLiteral("detailierte Maschinendaten"));
    g->addWidget(m_tillageMDaten, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("Düngung")), r, 0);
    m_fert = new TDroppedComboBox(this);
    m_fert->addItems(m_duenger.Names());
    m_fert->setCurrentIndex(-1);
    g->addWidget(m_fert, r, 1, 1, 2);
    m_fertAmount = numberEdit(5, 8);
    g->addWidget(m_fertAmount, r, 3);
    auto* fu = new QHBoxLayout;
    m_fertUnit = new TEinheitAuswahl(this);
    m_fertUnit->SetEinheiten(kFertUnits);
    m_fertUnit->SetEinheit(eKg);
    m_fertUnit->SetZuordnung(m_fertAmount);
    fu->addWidget(m_fertUnit);
    fu->addWidget(label(QStringLiteral("/ha")));
    fu->addStretch(1);
    g->addLayout(fu, r, 4);
    ++r;
    m_pictures = new TfrPicture(this);
    g->addWidget(m_pictures, r, 1, 1, 5);
    // Column 6 is empty and takes all extra width, so the used columns keep their size.
    g->setColumnStretch(6, 1);
    top->addLayout(g);
    top->addWidget(makeButtons());

    tabChain({m_dressing, m_dressAmount, m_dressUnit, m_dressPrice, m_dressPriceUnit});
    tabChain({m_fert, m_fertAmount, m_fertUnit});
    connect(m_crop, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { CropDatenuebernahme(t); });
    connect(m_crop, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { CropNeuesElement(t); });
    connect(m_certified, &QCheckBox::toggled, this, [this] { certifiedChanged(); });
    // The worked-area edit is needed for a part area and always in bulk mode, whatever the
    // checkbox says.
    connect(m_teilflaeche, &QCheckBox::toggled, this, [this](bool on) {
        m_workedArea->setVisible(on || m_bulk);
        m_haLabel->setVisible(on || m_bulk);
    });
    // Amount, TKG and germination drive plants per m², and plants drive the amount through
    // PlantsLeft; the QSignalBlockers in both handlers stop this pair from triggering each other
    // in a loop.
    connect(m_amount, &TNumEdit::WertChanged, this, [this] { recomputePlants(); updateDivisors(); });
    connect(m_tkg, &TNumEdit::WertChanged, this, [this] { recomputePlants(); updateDivisors(); });
    connect(m_germination, &TNumEdit::WertChanged, this, [this] { recomputePlants(); updateDivisors(); });
    connect(m_plants, &TNumEdit::WertChanged, this, [this] { PlantsLeft(); });
    connect(m_price, &TNumEdit::WertChanged, this, [this] { updateDivisors(); });
    connect(m_processing, &TNumEdit::WertChanged, this, [this] { updateDivisors(); });
    connect(m_dressAmount, &TNumEdit::WertChanged, this, [this] { updateDivisors(); });
    connect(m_dressPrice, &TNumEdit::WertChanged, this, [this] { updateDivisors(); });
    // Each unit selector applies the seed unit rule from its own side, so the changed selector
    // wins and the other one follows.
    connect(m_unit, &TEinheitAuswahl::EinheitChanged, this, [this] { QuantityUnitLeft(); });
    connect(m_priceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { PriceUnitLeft(); });
    connect(m_dressUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); });
    connect(m_dressPriceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); });
    // The dressing name decides whether the dressing amount, price and units can be reached by
    // Tab.
    connect(m_dressing, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); });
    connect(m_machine, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { MachineDatenuebernahme(t); });
    connect(m_machine, &TDroppedComboBox::OnNeuesElement, this,
            [this](const QString& t) { MachineNeuesElement(m_machine, *m_drillEntry, t); });
    connect(m_tillage, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { TillageDatenuebernahme(t); });
    connect(m_tillage, &TDroppedComboBox::OnNeuesElement, this,
            [this](const QString& t) { MachineNeuesElement(m_tillage, *m_tillageEntry, t); });
    connect(m_machine, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); });
    connect(m_tillage, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); });
    connect(m_mDaten, &QPushButton::clicked, this, [this] { MDatenClick(); });
    connect(m_tillageMDaten, &QPushButton::clicked, this, [this] { TillageMDatenClick(); });
    connect(m_fert, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { FertDatenuebernahme(t); });
    connect(m_fert, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { FertNeuesElement(t); });
    installEnterFilter();
    // Enter moves from the drill box to the tillage box and from there to OK.
    setEnterTarget(m_machine, m_tillage);
    setEnterTarget(m_tillage, m_ok);
}

void TAussaatItem::SetArea(double area) { setAreaLimits(area, 0.0001); }

// The crop and companion entries are filled first, because later steps read the crop's conversion
// factor and unit data from m_cropEntry.
void TAussaatItem::SetData(const toArb& sowing, const toArb* tillage, const toArb* fertiliser)
{
    LogAblauf(QStringLiteral("Aussaat SetData"));
    adoptYear(sowing.Erntejahr());
    m_cropEntry->TakeFromArbeit(sowing);
    if (fertiliser)
        m_fertEntry->TakeFromArbeit(*fertiliser);
    if (tillage)
        m_tillageEntry->TakeFromArbeit(*tillage);
    takeDateAndGruppe(sowing.Belegt(), sowing.Datum(), sowing.Stadium(), sowing.Gruppe());
    if (sowing.Belegt()) {
        m_drillEntry->MaschinendatenVonArb(sowing);
        // The box first: while it is empty every change of the dialog clears the drill entry.
        selectOrType(m_machine, m_drillEntry->Maschine());
    }
    // The variety proposals also know the sowings of this pass.
    if (sowing.Belegt() && !sowing.Bezeichnung().isEmpty())
        AddProposals({sowing.Bezeichnung() + QLatin1Char(';') + sowing.SatSorte()});
    setPartArea(sowing.Teilflaeche(), sowing.TFGroesse());
    m_workedArea->setVisible(sowing.Teilflaeche() || m_bulk);
    m_haLabel->setVisible(sowing.Teilflaeche() || m_bulk);
    // m_lastCropName is what CropNeuesElement restores when the user cancels creating a new crop.
    selectOrType(m_crop, sowing.Bezeichnung());
    m_lastCropName = sowing.Bezeichnung();
    rebuildVarieties();
    m_variety->setEditText(sowing.SatSorte());
    // A record not yet in use opens as certified; its units are not applied, so the defaults kg
    // per ha and price per dt stay.
    m_certified->setChecked(sowing.Belegt() ? sowing.Zertifiziert() : true);
    m_certificate->setText(sowing.AnerkNr());
    m_amount->SetWert(sowing.Menge());
    if (sowing.Belegt()) {
        m_unit->SetEinheit(sowing.Einh());
        m_priceUnit->SetEinheit(sowing.PEinh());
    }
    m_price->SetWaehrung(sowing.Waehrung());
    m_price->SetWert(sowing.Preis());
    m_tkg->SetWert(sowing.TKG());
    // The stored germination is rounded, as the edit shows no decimals.
    m_germination->SetWert(std::round(sowing.Keim()));
    m_depth->SetWert(sowing.Tiefe());
    // The text is set before selectOrType so the box shows it; selectOrType then selects a
    // matching item or types the text in again after clearing.
    m_dressing->setEditText(sowing.Beize());
    selectOrType(m_dressing, sowing.Beize());
    m_dressAmount->SetWert(sowing.BeizMenge());
    m_dressPrice->SetWaehrung(sowing.BeizWaehrung());
    m_dressPrice->SetWert(sowing.BeizPreis());
    if (sowing.Belegt()) {
        m_dressUnit->SetEinheit(sowing.BeizEinh());
        m_dressPriceUnit->SetEinheit(sowing.BeizPEinh());
    }
    m_processing->SetWaehrung(sowing.AufbWaehrung());
    m_processing->SetWert(sowing.Aufbereitung);
    m_setting->setText(sowing.Einstellung());
    m_pictures->ShowStoredPictures(sowing.Bild1(), sowing.Bild2());
    m_time->SetStundenMinuten(sowing.Stunden(), sowing.Minuten());
    // The drill box is set again after all other changes, since earlier steps can change the box
    // text.
    selectOrType(m_machine, m_drillEntry->Maschine());
    // unitsChanged recomputes plants from the amount; in Einh mode recomputePlants does nothing,
    // so the stored plants per m² are put in directly instead.
    unitsChanged();
    if (sowing.Einh() == eEinh)
        m_plants->SetWert(sowing.PflQm());
    else
        recomputePlants();
    updateEnabling();
    updateDivisors();
}

// Bulk mode for several fields: a fresh Gruppe is taken for the pass and the summed area becomes
// the area limit.
void TAussaatItem::SetSammelData(int fieldCount, double area)
{
    LogAblauf(QStringLiteral("Aussaat SetSammelData (") + QString::asprintf("%2d Schläge   %5.2f ha )", fieldCount, area));
    showBulk(fieldCount, area);
    m_gruppe = newGruppe();
    SetArea(area);
}

// Processing cost only applies to seed that is not certified, and the certificate field then names
// the processor instead.
void TAussaatItem::certifiedChanged()
{
    const bool z = m_certified->isChecked();
    m_certLabel->setText(z ? QStringLiteral("Anerk.Nr.:") : QStringLiteral("Aufbereiter"));
    m_processing->setVisible(!z);
    m_processingLabel->setVisible(!z);
    m_processingUnitLabel->setVisible(!z);
}

// In Einh mode plants per m² are typed by the user and must not be overwritten. Blocking m_plants
// keeps the new value from firing PlantsLeft and changing the amount back.
void TAussaatItem::recomputePlants()
{
    if (m_unit->Einheit() == eEinh)
        return;
    const QSignalBlocker block(m_plants);
    m_plants->SetWert(Plants(m_amount->Wert(), m_unit->Einheit(), m_tkg->Wert(), m_germination->Wert()));
    m_costLabel->setText(QStringLiteral("Kosten: ") + FormatMoney(CostPerHa()).trimmed() + QLatin1Char(' ')
                         + CurrencySymbolOf(m_price->Waehrung()) + QStringLiteral("/ha"));
}

// The inverse of recomputePlants: the seed amount is derived from plants per m², TKG and
// germination. When SeedAmountFromPlants returns no value, the amount is left unchanged. Blocking
// m_amount stops its WertChanged from recomputing plants again.
void TAussaatItem::PlantsLeft()
{
    if (m_unit->Einheit() == eEinh)
        return;
    const auto amount = SeedAmountFromPlants(m_plants->Wert(), m_unit->Einheit(), m_tkg->Wert(), m_germination->Wert());
    if (!amount)
        return;
    const QSignalBlocker block(m_amount);
    m_amount->SetWert(*amount);
    updateDivisors();
}

// The third argument tells the rule that the quantity unit was changed, so only the price unit is
// adjusted; PriceUnitLeft passes false and adjusts the quantity unit instead.
void TAussaatItem::QuantityUnitLeft()
{
    const SeedUnits su = applySeedUnitRule(m_unit->Einheit(), m_priceUnit->Einheit(), true);
    m_priceUnit->SetEinheit(su.priceUnit);
    unitsChanged();
}

void TAussaatItem::PriceUnitLeft()
{
    const SeedUnits su = applySeedUnitRule(m_unit->Einheit(), m_priceUnit->Einheit(), false);
    m_unit->SetEinheit(su.quantityUnit);
    unitsChanged();
}

// The dressing and processing prices are per price unit of the seed, so both labels show it. In
// Einh mode TKG is hidden and plants per m² becomes Tab-focusable; otherwise plants is computed
// and can only be reached by clicking.
void TAussaatItem::unitsChanged()
{
    const QString per = QStringLiteral("/") + unitShortName(m_priceUnit->Einheit());
    m_dressPerLabel->setText(per);
    m_processingUnitLabel->setText(per);
    const bool einh = m_unit->Einheit() == eEinh;
    m_tkg->setVisible(!einh);
    m_tkgLabel->setVisible(!einh);
    m_tkgUnitLabel->setVisible(!einh);
    m_plants->setFocusPolicy(einh ? Qt::StrongFocus : Qt::ClickFocus);
    recomputePlants();
    updateDivisors();
}

// This override can be called while buildUi is still running; it returns until m_dressPriceUnit
// exists, and that selector is created after the other edits read here.
void TAussaatItem::updateDivisors()
{
    if (!m_dressPriceUnit)
        return;
    // The divisors depend on the effective area and the crop's conversion factor, so all five
    // edits are refreshed together whenever an amount, price or unit changes.
    const SeedDivisors d = seedDivisors(EffectiveArea(), m_amount->Wert(), m_unit->Einheit(), m_priceUnit->Einheit(),
                                        m_cropEntry->Umrechnungsfaktor(), m_dressAmount->Wert(), m_dressUnit->Einheit(),
                                        m_dressPriceUnit->Einheit());
    m_amount->SetDivisor(d.amount);
    m_price->SetDivisor(d.price);
    m_processing->SetDivisor(d.processing);
    m_dressAmount->SetDivisor(d.dressingAmount);
    m_dressPrice->SetDivisor(d.dressingPrice);
    m_costLabel->setText(QStringLiteral("Kosten: ") + FormatMoney(CostPerHa()).trimmed() + QLatin1Char(' ')
                         + CurrencySymbolOf(m_price->Waehrung()) + QStringLiteral("/ha"));
}

// Processing money is counted only for uncertified seed, the same rule GetData uses when storing
// Aufbereitung.
double TAussaatItem::CostPerHa() const
{
    return seedCostPerHa(m_amount->Wert(), m_unit->Einheit(), m_price->Wert(), m_priceUnit->Einheit(),
                         m_cropEntry->Umrechnungsfaktor(), m_dressAmount->Wert(), m_dressUnit->Einheit(),
                         m_dressPrice->Wert(), m_dressPriceUnit->Einheit(),
                         m_certified->isChecked() ? 0.0 : m_processing->Wert());
}

// The M-Daten buttons are enabled only while their box has a non-blank name.
void TAussaatItem::updateEnabling()
{
    m_mDaten->setEnabled(!m_machine->currentText().trimmed().isEmpty());
    m_tillageMDaten->setEnabled(!m_tillage->currentText().trimmed().isEmpty());
    // Later: a box passes through an empty text while it settles on a typed name.
    QTimer::singleShot(0, this, [this] { clearEmptyMachines(); });
    const Qt::FocusPolicy p = m_dressing->currentText().trimmed().isEmpty() ? Qt::ClickFocus : Qt::StrongFocus;
    for (QWidget* w : {static_cast<QWidget*>(m_dressAmount), static_cast<QWidget*>(m_dressPrice),
                       static_cast<QWidget*>(m_dressUnit), static_cast<QWidget*>(m_dressPriceUnit)})
        w->setFocusPolicy(p);
}

// An entry whose box is blank loses its machine data, so GetData does not store an old machine for
// a cleared box.
void TAussaatItem::clearEmptyMachines()
{
    if (m_machine->currentText().trimmed().isEmpty())
        m_drillEntry->MaschinendatenLoeschen();
    if (m_tillage->currentText().trimmed().isEmpty())
        m_tillageEntry->MaschinendatenLoeschen();
}

// The typed variety is saved and restored around the rebuild. Proposals are matched on the text
// before the first ';' against m_cropEntry->Name(), not the box text, so the entry must be updated
// first. For example, "Weizen;Julius" adds Julius only while the crop entry is Weizen. Empty and
// repeated varieties are skipped.
void TAussaatItem::rebuildVarieties()
{
    const QString keep = m_variety->currentText();
    m_variety->clear();
    const QString crop = m_cropEntry->Name();
    for (const QString& p : m_proposals) {
        const int semi = p.indexOf(QLatin1Char(';'));
        if (semi < 0 || p.left(semi) != crop)
            continue;
        const QString v = p.mid(semi + 1);
        if (!v.isEmpty() && m_variety->findText(v) < 0)
            m_variety->addItem(v);
    }
    m_variety->setCurrentIndex(-1);
    m_variety->setEditText(keep);
}

// The crop's units always replace the current ones. A drill is taken only when the drill box is
// blank and the crop names a machine: from the machine list when found, otherwise from the machine
// data stored with the crop.
void TAussaatItem::takeCrop(const toFRT& crop)
{
    crop.CopyTo(*m_cropEntry);
    m_unit->SetEinheit(m_cropEntry->Einheit());
    m_priceUnit->SetEinheit(m_cropEntry->PreisEinheit());
    if (m_machine->currentText().trimmed().isEmpty() && !m_cropEntry->Maschine().isEmpty()) {
        if (toMAS* m = m_maschinen.Find(m_cropEntry->Maschine())) {
            m_machine->setCurrentIndex(m_machine->findText(m->Maschine()));
            m->CopyTo(*m_drillEntry);
        } else {
            m_cropEntry->MaschinendatenKopieren(*m_drillEntry);
            m_machine->setEditText(m_drillEntry->Maschine());
        }
    }
    rebuildVarieties();
    // The crop's variety, price, dressing, TKG and germination only fill fields that are still
    // blank or zero, so values the user already entered survive a crop change.
    if (m_variety->currentText().trimmed().isEmpty())
        m_variety->setEditText(m_cropEntry->SatSorte());
    m_unit->SetEinheit(m_cropEntry->Einheit());
    if (m_price->Wert() == 0) {
        m_priceUnit->SetEinheit(m_cropEntry->PreisEinheit());
        m_price->SetWaehrung(m_cropEntry->Waehrung());
        m_price->SetWert(m_cropEntry->Preis());
    }
    if (m_dressing->currentText().trimmed().isEmpty())
        selectOrType(m_dressing, m_cropEntry->Beize());
    if (m_tkg->Wert() == 0)
        m_tkg->SetWert(m_cropEntry->TKG());
    if (m_germination->Wert() == 0)
        m_germination->SetWert(std::round(m_cropEntry->Keim()));
    m_lastCropName = m_cropEntry->Name();
    unitsChanged();
    updateEnabling();
}

// Names not found in the crop list are ignored here; new names arrive through CropNeuesElement.
void TAussaatItem::CropDatenuebernahme(const QString& text)
{
    if (toFRT* c = m_fruechte.Find(text))
        takeCrop(*c);
}

// The new crop starts as a copy of the current crop entry under the typed name. If the entry
// dialog is cancelled or the name is left blank, the box goes back to the last accepted crop name.
void TAussaatItem::CropNeuesElement(const QString& text)
{
    toFRT fresh;
    m_cropEntry->CopyTo(fresh);
    fresh.setName(text.trimmed());
    if (NewEntry(HilfslistenArt::Frucht, fresh, text, this) && !fresh.Name().trimmed().isEmpty()) {
        takeCrop(fresh);
        m_crop->setEditText(fresh.Name());
    } else {
        m_crop->setEditText(m_lastCropName);
    }
}

void TAussaatItem::MachineDatenuebernahme(const QString& text)
{
    toMAS* m = m_maschinen.Find(text);
    if (!m)
        return;
    m->CopyTo(*m_drillEntry);
    // A machine with variable tractor assignment opens its machine data at once, so a tractor can
    // be chosen.
    if (m_drillEntry->Schlepperzuordnung() == szVariabel)
        MDatenClick();
    updateEnabling();
}

void TAussaatItem::TillageDatenuebernahme(const QString& text)
{
    toMAS* m = m_maschinen.Find(text);
    if (!m)
        return;
    m->CopyTo(*m_tillageEntry);
    // The implement is drawn by the drilling tractor: only its own machine rates count.
    m_tillageEntry->setSchlepper(QString());
    m_tillageEntry->setSchlepperKostenStd(0);
    updateEnabling();
}

// The entry takes the typed name whatever NewEntry returns, and the box shows the entry's name
// afterwards.
void TAussaatItem::MachineNeuesElement(TDroppedComboBox* box, toMAS& entry, const QString& text)
{
    entry.setMaschine(text.trimmed());
    NewEntry(HilfslistenArt::Maschine, entry, text, this);
    box->setEditText(entry.Maschine());
    updateEnabling();
}

void TAussaatItem::MDatenClick()
{
    // The typed name is copied into the entry first, so the machine data dialog edits data under
    // the name shown in the box.
    m_drillEntry->setMaschine(m_machine->currentText().trimmed());
    if (EditMachineData(this, *m_drillEntry, true))
        m_machine->setEditText(m_drillEntry->Maschine());
}

void TAussaatItem::TillageMDatenClick()
{
    m_tillageEntry->setMaschine(m_tillage->currentText().trimmed());
    if (EditMachineData(this, *m_tillageEntry, false)) {
        m_tillage->setEditText(m_tillageEntry->Maschine());
    } else {
        m_tillageEntry->setMaschine(QString());
        m_tillage->setCurrentIndex(-1);
        m_tillage->setEditText(QString());
    }
}

void TAussaatItem::FertDatenuebernahme(const QString& text)
{
    toDNG* d = m_duenger.Find(text);
    if (!d)
        return;
    d->CopyTo(*m_fertEntry);
    // The fertiliser unit is taken only from an entry with a name.
    if (!m_fertEntry->Name().isEmpty())
        m_fertUnit->SetEinheit(m_fertEntry->Einheit());
}

void TAussaatItem::FertNeuesElement(const QString& text)
{
    toDNG fresh;
    fresh.setName(text.trimmed());
    // A blank name or a cancelled entry dialog clears the fertiliser box instead of keeping the
    // typed text.
    if (NewEntry(HilfslistenArt::Duenger, fresh, text, this) && !fresh.Name().trimmed().isEmpty()) {
        fresh.CopyTo(*m_fertEntry);
        m_fertUnit->SetEinheit(m_fertEntry->Einheit());
        m_fert->setEditText(fresh.Name());
    } else {
        m_fert->setCurrentIndex(-1);
        m_fert->setEditText(QString());
    }
}

// The crop is the only required field; an empty string means the input is complete.
QString TAussaatItem::incompleteMessage()
{
    if (m_crop->currentText().trimmed().isEmpty()) {
        m_crop->setFocus();
        return QStringLiteral("Es muß eine Frucht eingegeben werden.");
    }
    return {};
}

// The exception handler only logs, so a throw partway through leaves the records partly written.
void TAussaatItem::GetData(toArb& s, toArb* tillage, toArb* fertiliser)
{
    LogAblauf(QStringLiteral("Aussaat GetData"));
    try {
        // Called here directly, since the queued call from updateEnabling may not have run yet.
        clearEmptyMachines();
        // The crop entry is copied first so every field written after it overrides the entry's
        // values with the dialog's.
        m_cropEntry->CopyToArbeit(s, true);
        m_drillEntry->MaschinendatenNachArb(s);
        s.SetKind(aSAT);
        s.setBelegt(true);
        s.setZeilentyp(0);
        const bool part = m_teilflaeche->isChecked();
        s.setTeilflaeche(part);
        // A part area or bulk mode stores the worked area; otherwise the whole field area, e.g.
        // 4.2 ha for a 4.2 ha field.
        s.setTFGroesse(part || m_bulk ? m_workedArea->Wert() : m_fieldArea);
        s.setDatum(m_date->DayNumber());
        s.setStadium(m_date->Stadium());
        s.setGruppe(m_gruppe);
        s.setBezeichnung(m_crop->currentText().trimmed().left(25));
        s.setSatSorte(m_variety->currentText().trimmed().left(25));
        s.setAnerkNr(m_certificate->text().trimmed().left(25));
        s.setZertifiziert(m_certified->isChecked());
        s.setMenge(m_amount->Wert());
        s.setEinh(std::uint8_t(m_unit->Einheit()));
        s.setPreis(m_price->Wert());
        s.setWaehrung(std::uint8_t(m_price->Waehrung()));
        s.setPEinh(std::uint8_t(m_priceUnit->Einheit()));
        s.setTKG(m_tkg->Wert());
        s.setKeim(std::round(m_germination->Wert()));
        s.setPflQm(m_plants->Wert());
        // Depth is clamped to fit one byte, so 300 cm is stored as 255 and a negative value as 0.
        s.setTiefe(std::uint8_t(qBound(0, int(m_depth->AsInteger()), 255)));
        s.setEinstellung(m_setting->text().trimmed().left(25));
        s.setBeize(m_dressing->currentText().trimmed().left(25));
        s.setBeizMenge(m_dressAmount->Wert());
        s.setBeizPreis(m_dressPrice->Wert());
        s.setBeizWaehrung(std::uint8_t(m_dressPrice->Waehrung()));
        s.setBeizEinh(std::uint8_t(m_dressUnit->Einheit()));
        s.setBeizPEinh(std::uint8_t(m_dressPriceUnit->Einheit()));
        s.Aufbereitung = m_certified->isChecked() ? 0.0 : m_processing->Wert();
        s.setAufbWaehrung(std::uint8_t(m_processing->Waehrung()));
        s.setStunden(std::uint8_t(m_time->Stunden()));
        s.setMinuten(std::uint8_t(m_time->Minuten()));
        QString b1, b2;
        m_pictures->StorePictures(b1, b2);
        s.setBild1(b1.left(255));
        s.setBild2(b2.left(255));

        // The companions share the sowing's Gruppe, date, stage, area and working time, so they
        // belong to the same pass.
        auto companion = [&](toArb& c) {
            c.setBelegt(true);
            c.setGruppe(m_gruppe);
            c.setDatum(s.Datum());
            c.setStadium(s.Stadium());
            c.setTeilflaeche(s.Teilflaeche());
            c.setTFGroesse(s.TFGroesse());
            c.setStunden(s.Stunden());
            c.setMinuten(s.Minuten());
        };
        // A companion is only written when its box has a name. Otherwise it is left as passed in,
        // so a fresh companion keeps its Belegt state and edit() drops it if that is false.
        if (tillage && !m_tillage->currentText().trimmed().isEmpty()) {
            companion(*tillage);
            m_tillageEntry->setMaschine(m_tillage->currentText().trimmed());
            m_tillageEntry->CopyToArbeit(*tillage, true);
            m_tillageEntry->MaschinendatenNachArb(*tillage);
            tillage->SetKind(aBBA);
            tillage->setBezeichnung(m_tillageEntry->Maschine());
            tillage->setZeilentyp(2);
        }
        if (fertiliser && !m_fert->currentText().trimmed().isEmpty()) {
            companion(*fertiliser);
            m_fertEntry->CopyToArbeit(*fertiliser, false);
            fertiliser->SetKind(aGRD);
            fertiliser->setBezeichnung(m_fert->currentText().trimmed().left(25));
            fertiliser->setMenge(m_fertAmount->Wert());
            fertiliser->setEinh(std::uint8_t(m_fertUnit->Einheit()));
            for (int n = 0; n < kNutrientCount; ++n)
                fertiliser->setNaehrstoffe(n, m_fertEntry->Gehalte(n));
            fertiliser->setDichte(m_fertEntry->Umrechnungsfaktor());
            fertiliser->setZeilentyp(2);
        }
        // The crop list's source entry learns the drill from this sowing only when the box text is
        // exactly the selected list item, not a typed name.
        if (m_crop->currentIndex() >= 0 && m_crop->itemText(m_crop->currentIndex()) == m_crop->currentText())
            if (toFRT* w = m_fruechte.Find(m_crop->currentText()); w && w->Quelle)
                w->Quelle->TakeMachineFromArbeit(s);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Aussaat GetData ") + QString::fromUtf8(e.what()));
    }
}

// Only the first sowing, tillage (aBBA) and fertiliser (aGRD or aGRD3) record in `lines` is used;
// missing kinds start as fresh records of the field, part and harvest year.
bool TAussaatItem::edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines)
{
    const toArb* sowingIn = nullptr;
    const toArb* tillageIn = nullptr;
    const toArb* fertIn = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const toArb* a = lines.at(i);
        if (a->Art() == aSAT && !sowingIn)
            sowingIn = a;
        else if (a->Art() == aBBA && !tillageIn)
            tillageIn = a;
        else if ((a->Art() == aGRD || a->Art() == aGRD3) && !fertIn)
            fertIn = a;
    }
    auto fresh = [&](int art) { return std::make_unique<toArb>(art, false, field.Teil(), field.SchlagNr(), field.Erntejahr()); };
    // The dialog edits clones, so a cancelled dialog leaves `lines` untouched, and clearing the
    // list later does not affect the edited copies.
    std::unique_ptr<toArb> sowing = sowingIn ? sowingIn->Clone() : fresh(aSAT);
    std::unique_ptr<toArb> tillage = tillageIn ? tillageIn->Clone() : fresh(aBBA);
    std::unique_ptr<toArb> fert = fertIn ? fertIn->Clone() : fresh(aGRD);
    TAussaatItem dlg(parent);
    // Without a shared source, the variety proposals are the sowings of this field only.
    if (!proposalSource()) {
        QStringList own;
        for (int i = 0; i < field.Arbeiten.Count(); ++i) {
            const toArb* a = field.Arbeiten.at(i);
            if (a->Art() == aSAT && !a->Bezeichnung().isEmpty())
                own << a->Bezeichnung() + QLatin1Char(';') + a->SatSorte();
        }
        dlg.AddProposals(own);
    }
    // The harvest year and area limits are set before SetData, which loads the records against
    // them.
    dlg.SetHarvestYear(field.Erntejahr());
    dlg.SetArea(field.Flaeche());
    dlg.SetData(*sowing, tillage.get(), fert.get());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetData(*sowing, tillage.get(), fert.get());
    lines.Clear();
    lines.Add(std::move(sowing));
    // The sowing is always stored first; a companion follows only when it is in use.
    if (tillage->Belegt())
        lines.Add(std::move(tillage));
    if (fert->Belegt())
        lines.Add(std::move(fert));
    return true;
}

} // namespace kw
