/*
 * Builds the tractor dialog with a name edit, an hourly cost with currency and an owner radio
 * group. Load and Store move only these tractor fields of a toMAS. Store also marks the entry as a
 * tractor (hSchlepper).
 */
#include "gui/lists/schlepper_item.h"

#include "core/lists/machine_entry.h"
#include "gui/controls/num_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kw {

namespace {
constexpr int kNameWidth = 25;
}

THilfSchlepperItem::THilfSchlepperItem(QWidget* parent) : THilfItemDialog(QStringLiteral("Schlepper"), parent)
{
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_schlepper = makeTextEdit(kNameWidth);
    auto* label = new QLabel(QStringLiteral("Schlepper"), this);
    label->setBuddy(m_schlepper);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_schlepper, 0, 1, 1, 2);
    m_kosten = makeMoneyEdit();
    grid->addWidget(new QLabel(QStringLiteral("Kosten"), this), 1, 0);
    grid->addWidget(m_kosten, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("/h"), this), 1, 2);
    grid->setColumnStretch(2, 1);
    main->addLayout(grid);
    main->addWidget(makeRadioBox(QStringLiteral("Besitzer"),
                                 {QStringLiteral("Eigen"), QStringLiteral("Nachbar"), QStringLiteral("Maschinenring"),
                                  QStringLiteral("Lohnunternehmer")},
                                 m_besitzer));
    main->addStretch(1);
    main->addWidget(makeButtons());
    // New entries start with the owner Eigen.
    m_besitzer->button(bEigen)->setChecked(true);
    finishSetup();
}

void THilfSchlepperItem::Load(const toMAS& entry)
{
    m_schlepper->setText(entry.Schlepper());
    m_kosten->SetWaehrung(entry.SchlepperWaehrung());
    m_kosten->SetWert(entry.SchlepperKostenStd());
    // An owner id with no matching button leaves the previous choice checked.
    if (QAbstractButton* b = m_besitzer->button(entry.SchlepperBesitzer()))
        b->setChecked(true);
}

void THilfSchlepperItem::Store(toMAS& entry) const
{
    entry.setArt(hSchlepper);
    entry.setSchlepper(fieldText(m_schlepper, kNameWidth));
    entry.setSchlepperKostenStd(m_kosten->Wert());
    entry.setSchlepperWaehrung(std::uint8_t(m_kosten->Waehrung()));
    // checkedId is -1 when no button is checked; it is clamped to 0 before the byte cast.
    entry.setSchlepperBesitzer(std::uint8_t(std::max(0, m_besitzer->checkedId())));
}

} // namespace kw
