/*
 * Dialog for one other-work record: a name from the other-items list or a newly entered one, an
 * amount, and a price per ha or per unit. SetData() fills the controls and the working entry
 * m_entry from a record, the list callbacks update both, and GetData() writes m_entry and then the
 * controls back into a record. The price unit decides how the amount works: any per-ha unit forces
 * the amount to 1 and locks it. edit() wraps this for a list that holds at most one record.
 */
#include "gui/fieldcard/sonstige_item.h"

#include "core/base/log.h"
#include "core/fieldcard/operation_calc.h"
#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/other_entry.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"
#include "gui/fieldcard/date_stage_box.h"
#include "gui/fieldcard/entry_editors.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

TSonstigeItem::TSonstigeItem(QWidget* parent)
    : TOperationDialog(QStringLiteral("Sonstiges"), parent)
{
    LogCall(QStringLiteral("[Sonstiges Eingabe] Start"));
    m_entry = std::make_unique<toSOL>();
    // The working list supplies the combo's names and the lookup that ItemDatenuebernahme() uses.
    m_items.Build(SonstigesListe());
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    addCommonRow(g, 0);
    m_nameLabel = new QLabel(QStringLiteral("&Name"), this);
    g->addWidget(m_nameLabel, 1, 0);
    m_name = new TDroppedComboBox(this);
    m_name->addItems(m_items.Names());
    // Index -1 leaves the name empty until the user picks one or SetData() sets one.
    m_name->setCurrentIndex(-1);
    m_name->setMinimumWidth(200);
    m_nameLabel->setBuddy(m_name);
    g->addWidget(m_name, 1, 1, 1, 2);
    m_amountLabel = new QLabel(QStringLiteral("&Menge"), this);
    g->addWidget(m_amountLabel, 2, 0);
    m_amount = numberEdit(0, 8, false);
    g->addWidget(m_amount, 2, 1);
    m_amountUnitLabel = new QLabel(QStringLiteral("Einheiten/ha"), this);
    g->addWidget(m_amountUnitLabel, 2, 2);
    m_priceLabel = new QLabel(QStringLiteral("&Preis"), this);
    g->addWidget(m_priceLabel, 3, 0);
    m_price = moneyEdit();
    m_price->SetMasks({QStringLiteral("#,##0.00"), QString(), QString()});
    g->addWidget(m_price, 3, 1);
    auto* pu = new QHBoxLayout;
    pu->addWidget(new QLabel(QStringLiteral("/")));
    m_priceUnit = new TEinheitAuswahl(this);
    m_priceUnit->SetEinheiten({eHa, eEinh});
    m_priceUnit->SetEinheit(eHa);
    m_priceUnit->SetZuordnung(m_price);
    tabChain({m_name, m_amount, m_price, m_priceUnit});
    pu->addWidget(m_priceUnit);
    pu->addStretch(1);
    g->addLayout(pu, 3, 2);
    g->setColumnStretch(4, 1);
    top->addLayout(g);
    top->addStretch(1);
    top->addWidget(makeButtons());
    connect(m_name, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { ItemDatenuebernahme(t); });
    connect(m_name, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { ItemNeuesElement(t); });
    connect(m_priceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { priceUnitChanged(); });
    installEnterFilter();
    // Runs once so the amount row matches the initial per-ha unit: the amount is 1 and disabled.
    priceUnitChanged();
}

TSonstigeItem::~TSonstigeItem() = default;

void TSonstigeItem::SetArea(double area)
{
    // The worked area may not exceed the field.
    setAreaLimits(area, 0.0001);
}

// Any unit other than eEinh counts as per ha; the amount is then fixed to 1 and its row disabled,
// while per unit it is freely editable.
void TSonstigeItem::priceUnitChanged()
{
    const bool perHa = m_priceUnit->Einheit() != eEinh;
    if (perHa)
        m_amount->SetWert(1);
    m_amount->setEnabled(!perHa);
    m_amountLabel->setEnabled(!perHa);
    m_amountUnitLabel->setEnabled(!perHa);
}

// Returns while m_amount does not exist yet. Amount and price share one divisor from
// areaDivisor(), built from the part-area flag, the worked area and the field area.
void TSonstigeItem::updateDivisors()
{
    if (!m_amount)
        return;
    const double a = areaDivisor(m_teilflaeche->isChecked(), m_workedArea->Wert(), m_fieldArea);
    m_amount->SetDivisor(a);
    m_price->SetDivisor(a);
}

// Loads the record into the controls and into m_entry; any price unit other than eEinh is shown as
// per ha.
void TSonstigeItem::SetData(const toArb& rec)
{
    LogAblauf(QStringLiteral("Sonstiges SetData"));
    adoptYear(rec.Erntejahr());
    takeDateAndGruppe(rec.Belegt(), rec.Datum(), rec.Stadium(), rec.Gruppe());
    const int idx = m_name->findText(rec.Bezeichnung());
    m_name->setCurrentIndex(idx);
    // A name that is not in the list is still shown, as free text.
    if (idx < 0)
        m_name->setEditText(rec.Bezeichnung());
    setPartArea(rec.Teilflaeche(), rec.TFGroesse());
    m_amount->SetWert(rec.Menge());
    m_price->SetWaehrung(rec.Waehrung());
    m_price->SetWert(rec.Preis());
    m_priceUnit->SetEinheit(rec.PEinh() == eEinh ? eEinh : eHa);
    m_entry->TakeFromArbeit(rec);
    // For a per-ha unit this replaces the loaded amount with 1, so the per-unit amount is set
    // again after it.
    priceUnitChanged();
    if (rec.Belegt() && rec.PEinh() == eEinh)
        m_amount->SetWert(rec.Menge());
    updateDivisors();
}

// Bulk entry: the area passed in limits the worked area, the name defaults to "Prämie", and all
// fields share one new group.
void TSonstigeItem::SetSammelData(int fieldCount, double area)
{
    SetArea(area);
    m_name->setEditText(QStringLiteral("Prämie"));
    m_gruppe = newGruppe();
    showBulk(fieldCount, area);
}

// Turns the dialog into a premium entry: the price is relabelled, and the name label and the whole
// amount row are hidden.
void TSonstigeItem::SetPraemie()
{
    setWindowTitle(QStringLiteral("Flächenprämie"));
    m_priceLabel->setText(QStringLiteral("Prämie"));
    m_nameLabel->hide();
    m_amount->hide();
    m_amountLabel->hide();
    m_amountUnitLabel->hide();
}

// An unknown name changes nothing; a known one copies its price, currency, unit and name into both
// m_entry and the controls.
void TSonstigeItem::ItemDatenuebernahme(const QString& text)
{
    toSOL* s = m_items.Find(text);
    if (!s)
        return;
    m_entry->setPreis(s->Preis());
    m_entry->setWaehrung(s->Waehrung());
    // List units other than eEinh are stored as per ha.
    const int pu = s->PreisEinheit() == eEinh ? eEinh : eHa;
    m_entry->setPreisEinheit(std::uint8_t(pu));
    m_entry->setName(s->Name());
    m_price->SetWaehrung(s->Waehrung());
    m_price->SetWert(s->Preis());
    m_priceUnit->SetEinheit(pu);
    priceUnitChanged();
}

// Opens the new-entry dialog for the typed text; only a confirmed entry with a non-blank name is
// used, and otherwise the combo goes back to the current entry's name.
void TSonstigeItem::ItemNeuesElement(const QString& text)
{
    toSOL fresh;
    fresh.setName(text.trimmed());
    if (NewEntry(HilfslistenArt::Sonstiges, fresh, text, this) && !fresh.Name().trimmed().isEmpty()) {
        fresh.CopyTo(*m_entry);
        m_name->setEditText(fresh.Name());
        m_price->SetWaehrung(fresh.Waehrung());
        m_price->SetWert(fresh.Preis());
        m_priceUnit->SetEinheit(fresh.PreisEinheit() == eEinh ? eEinh : eHa);
        priceUnitChanged();
    } else {
        m_name->setEditText(m_entry->Name());
    }
}

// Only the name is required; an empty one moves the focus to the combo and returns the message.
QString TSonstigeItem::incompleteMessage()
{
    if (m_name->currentText().trimmed().isEmpty()) {
        m_name->setFocus();
        return QStringLiteral("Die Daten sind unvollständig.");
    }
    return {};
}

// m_entry is copied first, and the lines after it overwrite its fields with what the controls
// show.
void TSonstigeItem::GetData(toArb& rec)
{
    LogAblauf(QStringLiteral("Sonstiges GetData"));
    m_entry->CopyToArbeit(rec, true);
    rec.setBelegt(true);
    rec.setGruppe(m_gruppe);
    rec.setDatum(m_date->DayNumber());
    rec.setStadium(m_date->Stadium());
    const bool part = m_teilflaeche->isChecked();
    rec.setTeilflaeche(part);
    // The worked area is stored for a part area or for bulk entry; otherwise the whole field area
    // is stored.
    rec.setTFGroesse(part ? m_workedArea->Wert() : (m_bulk ? m_workedArea->Wert() : m_fieldArea));
    rec.setBezeichnung(m_name->currentText().trimmed().left(25));
    // Example: with the price per ha, Menge is 1 and PEinh is per ha; with the price per unit, the
    // entered amount is stored.
    rec.setMenge(m_priceUnit->Einheit() == eEinh ? m_amount->Wert() : 1.0);
    rec.setDichte(1.0);
    rec.setEinh(eEinh);
    rec.setPreis(m_price->Wert());
    rec.setWaehrung(std::uint8_t(m_price->Waehrung()));
    rec.setPEinh(std::uint8_t(m_priceUnit->Einheit()));
}

// Edits a clone of the first line, or a new aSON record when the list is empty. Cancel leaves the
// list untouched; OK replaces its whole contents with the one edited record.
bool TSonstigeItem::edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines)
{
    std::unique_ptr<toArb> rec = lines.Count() > 0
        ? lines.at(0)->Clone()
        : std::make_unique<toArb>(aSON, false, field.Teil(), field.SchlagNr(), field.Erntejahr());
    TSonstigeItem dlg(parent);
    dlg.SetHarvestYear(field.Erntejahr());
    dlg.SetArea(field.Flaeche());
    dlg.SetData(*rec);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetData(*rec);
    lines.Clear();
    lines.Add(std::move(rec));
    return true;
}

} // namespace kw
