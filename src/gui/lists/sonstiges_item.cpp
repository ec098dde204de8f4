/*
 * Builds the dialog for other items: a name, a price with currency, and a price unit that can only
 * be per hectare or per unit. Load and Store move these fields of a toSOL. Both map any unit other
 * than eEinh to eHa, so the dialog shows, and stores, only these two units. Store also sets the
 * entry's kind to hSonstiges.
 */
#include "gui/lists/sonstiges_item.h"

#include "core/base/units.h"
#include "core/lists/other_entry.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kw {

namespace {
constexpr int kNameWidth = 15;  // typed
constexpr int kNameRecord = 25; // stored
}

THilfSonstigesItem::THilfSonstigesItem(QWidget* parent) : THilfItemDialog(QStringLiteral("Sonstiges"), parent)
{
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_name = makeTextEdit(kNameWidth);
    auto* label = new QLabel(QStringLiteral("Name"), this);
    label->setBuddy(m_name);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 3);
    m_preis = makeMoneyEdit();
    m_preisEinheit = new TEinheitAuswahl(this);
    // Only eHa and eEinh are offered; Load and Store fold every other stored unit into eHa.
    m_preisEinheit->SetEinheiten({eHa, eEinh});
    m_preisEinheit->SetZuordnung(m_preis);
    grid->addWidget(new QLabel(QStringLiteral("Preis"), this), 1, 0);
    grid->addWidget(m_preis, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("je"), this), 1, 2);
    grid->addWidget(m_preisEinheit, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(4, 1);
    grid->setRowMinimumHeight(2, 30); // room for the unfolded unit list
    main->addLayout(grid);
    main->addStretch(1);
    main->addWidget(makeButtons());
    m_preisEinheit->SetEinheit(eHa);
    finishSetup();
}

void THilfSonstigesItem::Load(const toSOL& entry)
{
    loadText(m_name, entry.Name());
    m_preis->SetWaehrung(entry.Waehrung());
    m_preis->SetWert(entry.Preis());
    // Any stored unit other than eEinh, including unexpected values, is shown as eHa.
    m_preisEinheit->SetEinheit(entry.PreisEinheit() == eEinh ? eEinh : eHa);
}

void THilfSonstigesItem::Store(toSOL& entry) const
{
    entry.setArt(hSonstiges);
    // The edit takes 15 characters, while kNameRecord (25) is passed to fieldText for the record.
    entry.setName(fieldText(m_name, kNameRecord));
    entry.setPreis(m_preis->Wert());
    entry.setWaehrung(std::uint8_t(m_preis->Waehrung()));
    // The same mapping as in Load, so the stored price unit is eHa or eEinh.
    entry.setPreisEinheit(std::uint8_t(m_preisEinheit->Einheit() == eEinh ? eEinh : eHa));
}

} // namespace kw
