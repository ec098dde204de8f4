/*
 * Builds the edit dialog for a machine entry. It covers the name and cost with a billing mode (per
 * ha, per hour, per unit), the machine owner, the tractor assignment, and a tractor chosen from
 * the tractor list together with its hourly cost and owner. Load fills the controls from an entry,
 * and Store writes them back; the billing mode is encoded in which cost field is nonzero plus the
 * unit. Picking or creating a tractor copies its currency, cost and owner into the dialog.
 * Schlepperabfrage decides whether the tractor controls take part at all, and updateZuordnung
 * hides them for self-propelled machines while that is the case.
 */
#include "gui/lists/maschinen_item.h"

#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/lists/neues_element.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
// The maximum length of the machine and tractor names; Store cuts both to it.
constexpr int kNameWidth = 25;

// Both owner groups are built from these four texts, so a stored owner value selects the same
// position in either group.
QStringList besitzerTexte()
{
    return {QStringLiteral("&Eigen"), QStringLiteral("&Nachbar"), QStringLiteral("&Maschinenring"),
            QStringLiteral("&Lohnunternehmer")};
}
} // namespace

// A null tractor list falls back to SchlepperListe(). The box items are filled in list order, so a
// box index equals a list index.
THilfMaschinenItem::THilfMaschinenItem(QWidget* parent, toSchlepperliste* schlepper)
    : THilfItemDialog(QStringLiteral("Maschinen"), parent), m_schlepperListe(schlepper ? schlepper : &SchlepperListe())
{
    auto* main = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_maschine = makeTextEdit(kNameWidth);
    auto* mLabel = new QLabel(QStringLiteral("&Maschine"), this);
    mLabel->setBuddy(m_maschine);
    top->addWidget(mLabel, 0, 0);
    top->addWidget(m_maschine, 0, 1, 1, 2);
    m_kosten = makeMoneyEdit();
    m_kosten->setToolTip(QStringLiteral("Maschinenkosten"));
    top->addWidget(new QLabel(QStringLiteral("Kosten"), this), 1, 0);
    top->addWidget(m_kosten, 1, 1);
    // The three billing modes are tied to the ids jeHa, jeStunde and jeEinheit, which Load and
    // Store check.
    QGroupBox* abr = makeRadioBox(QString(), {QStringLiteral("je &ha"), QStringLiteral("je S&tunde"),
                                              QStringLiteral("je Einheit")},
                                  m_abrechnung);
    abr->setToolTip(QStringLiteral("Abrechnungsmodus"));
    top->addWidget(abr, 1, 2, 2, 1);
    top->setColumnStretch(3, 1);
    main->addLayout(top);

    auto* groups = new QHBoxLayout;
    groups->addWidget(makeRadioBox(QStringLiteral("Besitzer Maschine"), besitzerTexte(), m_maschBesitzer));
    m_zuordnungBox = makeRadioBox(QStringLiteral("Schlepperzuordnung"),
                                  {QStringLiteral("&fest"), QStringLiteral("&variabel"),
                                   QStringLiteral("Sel&bstfahrer")},
                                  m_zuordnung);
    groups->addWidget(m_zuordnungBox);
    m_schlepperBesitzerBox = makeRadioBox(QStringLiteral("Besitzer Schlepper"), besitzerTexte(), m_schlepperBesitzer);
    groups->addWidget(m_schlepperBesitzerBox);
    main->addLayout(groups);

    auto* tractor = new QGridLayout;
    m_schlepperBox = new TDroppedComboBox(this);
    m_schlepperBox->setMinimumWidth(200);
    m_schlepperLabel = new QLabel(QStringLiteral("zugeh\u00F6riger &Schlepper"), this);
    m_schlepperLabel->setBuddy(m_schlepperBox);
    m_schlepperKosten = makeMoneyEdit();
    m_schlepperKosten->setToolTip(QStringLiteral("Schlepperkosten "));
    m_schlepperKostenLabel = new QLabel(QStringLiteral("Kosten"), this);
    m_proStunde = new QLabel(QStringLiteral("/h"), this);
    tractor->addWidget(m_schlepperLabel, 0, 0);
    tractor->addWidget(m_schlepperBox, 0, 1);
    tractor->addWidget(m_schlepperKostenLabel, 0, 2);
    tractor->addWidget(m_schlepperKosten, 0, 3);
    tractor->addWidget(m_proStunde, 0, 4);
    tractor->setColumnStretch(5, 1);
    main->addLayout(tractor);
    main->addStretch(1);
    main->addWidget(makeButtons());

    fillSchlepperBox();
    // Both a taken-over entry and an activation in the box go to schlepperGewaehlt, so either way
    // the tractor's data is copied in.
    connect(m_zuordnung, &QButtonGroup::idToggled, this, [this](int, bool) { updateZuordnung(); });
    connect(m_schlepperBox, &TDroppedComboBox::OnDatenuebernahme, this,
            [this](int index, const QString&) { schlepperGewaehlt(index); });
    connect(m_schlepperBox, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { schlepperGewaehlt(index); });
    connect(m_schlepperBox, &TDroppedComboBox::OnNeuesElement, this, &THilfMaschinenItem::neuerSchlepper);

    // The defaults are set after the connects, and updateZuordnung is called once more explicitly
    // so that the tractor controls match the default assignment.
    m_abrechnung->button(jeHa)->setChecked(true);
    m_maschBesitzer->button(bEigen)->setChecked(true);
    m_schlepperBesitzer->button(bEigen)->setChecked(true);
    m_zuordnung->button(szFest)->setChecked(true);
    updateZuordnung();
    finishSetup();
}

// Gives the base dialog's OK rule the machine name as typed.
QString THilfMaschinenItem::nameForOkRule() const { return m_maschine->text(); }

bool THilfMaschinenItem::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the tractor box with Enter goes straight to OK: the tractor's cost came with it.
    if (event->type() == QEvent::KeyPress && (watched == m_schlepperBox || watched == m_schlepperBox->lineEdit())) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // While the popup list is open, Enter is left to the box so that it can pick the item. The
        // event is consumed only when the popup is closed.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !m_schlepperBox->view()->isVisible()) {
            okButton()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return THilfItemDialog::eventFilter(watched, event);
}

// Rebuilds the items in list order and keeps the typed text. If that text is no longer an item,
// findText gives -1 and nothing is selected, but the edit line still shows it.
void THilfMaschinenItem::fillSchlepperBox()
{
    const QString text = m_schlepperBox->currentText();
    m_schlepperBox->clear();
    for (int i = 0; i < m_schlepperListe->Count(); ++i)
        m_schlepperBox->addItem(m_schlepperListe->at(i)->Schlepper());
    m_schlepperBox->setCurrentIndex(m_schlepperBox->findText(text));
    m_schlepperBox->setEditText(text);
}

void THilfMaschinenItem::schlepperGewaehlt(int index)
{
    // An index of -1 (no item) or one beyond the list is ignored, and the cost fields stay as they
    // are.
    if (index < 0 || index >= m_schlepperListe->Count())
        return;
    const toMAS* s = m_schlepperListe->at(index);
    // The currency is set before the value so that the value is shown in the tractor's currency.
    m_schlepperKosten->SetWaehrung(s->SchlepperWaehrung());
    m_schlepperKosten->SetWert(s->SchlepperKostenStd());
    // An owner value with no matching button leaves the owner group unchanged.
    if (QAbstractButton* b = m_schlepperBesitzer->button(s->SchlepperBesitzer()))
        b->setChecked(true);
}

void THilfMaschinenItem::neuerSchlepper(const QString& text)
{
    // The new element starts as a toMAS of kind hSchlepper with the typed text handed to
    // NeuesElement.
    toMAS neu(hSchlepper);
    if (NeuesElement(HilfslistenArt::Schlepper, neu, text, this)) {
        // The box is refilled from the list and the new name is selected. If the name is not among
        // the items, the index is -1 but the edit line still shows the name. On failure, both
        // selection and text are cleared.
        fillSchlepperBox();
        const int idx = m_schlepperBox->findText(neu.Schlepper());
        m_schlepperBox->setCurrentIndex(idx);
        m_schlepperBox->setEditText(neu.Schlepper());
        m_schlepperKosten->SetWaehrung(neu.SchlepperWaehrung());
        m_schlepperKosten->SetWert(neu.SchlepperKostenStd());
        if (QAbstractButton* b = m_schlepperBesitzer->button(neu.SchlepperBesitzer()))
            b->setChecked(true);
    } else {
        m_schlepperBox->setCurrentIndex(-1);
        m_schlepperBox->setEditText(QString());
    }
}

// isHidden reports an explicit hide, so the answer holds even before the dialog itself is shown.
bool THilfMaschinenItem::TractorControlsShown() const { return !m_schlepperBox->isHidden(); }

// withZuordnung also shows or hides the assignment group. updateZuordnung passes false so that the
// group stays visible and the user can switch away from self-propelled.
void THilfMaschinenItem::setTractorControlsVisible(bool on, bool withZuordnung)
{
    if (withZuordnung)
        m_zuordnungBox->setVisible(on);
    m_schlepperLabel->setVisible(on);
    m_schlepperBox->setVisible(on);
    m_schlepperKostenLabel->setVisible(on);
    m_schlepperKosten->setVisible(on);
    m_proStunde->setVisible(on);
    m_schlepperBesitzerBox->setVisible(on);
}

void THilfMaschinenItem::updateZuordnung()
{
    // While the tractor query is off, the assignment changes nothing about visibility.
    if (!m_abfrage)
        return;
    setTractorControlsVisible(m_zuordnung->checkedId() != szSelbstfahrend, false);
}

void THilfMaschinenItem::Schlepperabfrage(bool flag)
{
    // The query is off when the caller says so or when the current assignment is self-propelled.
    // When off, every tractor control, the assignment group included, is hidden, and the tractor
    // name and cost are cleared.
    m_abfrage = flag && m_zuordnung->checkedId() != szSelbstfahrend;
    if (!m_abfrage) {
        setTractorControlsVisible(false, true);
        m_schlepperBox->setCurrentIndex(-1);
        m_schlepperBox->setEditText(QString());
        m_schlepperKosten->SetWert(0.0);
    } else {
        setTractorControlsVisible(true, true);
        m_schlepperBox->setFocus(Qt::OtherFocusReason);
    }
}

void THilfMaschinenItem::Load(const tOBaseListe& entry)
{
    m_maschine->setText(entry.Maschine());
    m_kosten->SetWaehrung(entry.MaschWaehrung());
    // A nonzero hourly cost means per hour; otherwise the per-ha cost is shown. A unit of eEinh
    // then switches the mode to per unit but keeps that cost. For example, hourly 0, per ha 12 and
    // unit eEinh gives "je Einheit" with 12.
    if (entry.MaschKostenStd() != 0.0) {
        m_abrechnung->button(jeStunde)->setChecked(true);
        m_kosten->SetWert(entry.MaschKostenStd());
    } else {
        m_abrechnung->button(jeHa)->setChecked(true);
        m_kosten->SetWert(entry.MaschKostenHa());
    }
    if (entry.Einheit() == eEinh)
        m_abrechnung->button(jeEinheit)->setChecked(true);
    if (QAbstractButton* b = m_maschBesitzer->button(entry.MaschBesitzer()))
        b->setChecked(true);
    if (QAbstractButton* b = m_schlepperBesitzer->button(entry.SchlepperBesitzer()))
        b->setChecked(true);
    if (QAbstractButton* b = m_zuordnung->button(entry.Schlepperzuordnung()))
        b->setChecked(true);
    // A tractor name not in the box gives index -1, but the edit line still shows the stored name.
    m_schlepperBox->setCurrentIndex(m_schlepperBox->findText(entry.Schlepper()));
    m_schlepperBox->setEditText(entry.Schlepper());
    m_schlepperKosten->SetWaehrung(entry.SchlepperWaehrung());
    m_schlepperKosten->SetWert(entry.SchlepperKostenStd());
    // Applies the visibility that goes with the loaded assignment.
    updateZuordnung();
}

void THilfMaschinenItem::Store(tOBaseListe& entry) const
{
    // Only toMAS entries get the art hMaschine; other entry types keep theirs.
    if (dynamic_cast<toMAS*>(&entry))
        entry.setArt(hMaschine);
    entry.setMaschine(fieldText(m_maschine, kNameWidth));
    const int mode = m_abrechnung->checkedId();
    // Only one cost field stays nonzero: per hour writes the hourly field, and per ha and per unit
    // write the per-ha field. For example, per unit with 12 stores per ha 12, hourly 0 and unit
    // eEinh, which Load reads back as per unit with 12.
    if (mode == jeStunde) {
        entry.setMaschKostenStd(m_kosten->Wert());
        entry.setMaschKostenHa(0.0);
    } else {
        entry.setMaschKostenHa(m_kosten->Wert());
        entry.setMaschKostenStd(0.0);
    }
    if (mode == jeEinheit)
        entry.setEinheit(eEinh);
    else if (entry.Einheit() == eEinh)
        entry.setEinheit(0); // otherwise the mode would read back as "je Einheit"
    entry.setMaschWaehrung(std::uint8_t(m_kosten->Waehrung()));
    // checkedId is -1 when no button is checked; max turns that into 0 instead of letting it wrap
    // to 255 in the uint8_t.
    entry.setMaschBesitzer(std::uint8_t(std::max(0, m_maschBesitzer->checkedId())));
    entry.setSchlepperBesitzer(std::uint8_t(std::max(0, m_schlepperBesitzer->checkedId())));
    const int zuordnung = std::max(0, m_zuordnung->checkedId());
    entry.setSchlepperzuordnung(std::uint8_t(zuordnung));
    // The name is trimmed and cut to kNameWidth characters.
    entry.setSchlepper(m_schlepperBox->currentText().trimmed().left(kNameWidth));
    // A self-propelled machine always stores a tractor cost of 0, whatever the field shows.
    entry.setSchlepperKostenStd(zuordnung == szSelbstfahrend ? 0.0 : m_schlepperKosten->Wert());
    entry.setSchlepperWaehrung(std::uint8_t(m_schlepperKosten->Waehrung()));
}

} // namespace kw
