/*
 * The fertiliser dialog copies a toDNG record into its controls (Load) and back (Store). The
 * eleven content inputs map to Gehalte slots through kGehaltIndex, and Cu, Mn and B are shown in
 * grams, so Load multiplies them by 1000 and Store divides by 1000. updateZuordnung enables the
 * assignment box only for solid manure and slurry. updateUmrechnung shows the conversion line when
 * either unit is a volume unit and takes its labels from the price unit. The constructor and Load
 * both end with these two updates so the form matches the loaded values.
 */
#include "gui/lists/duenger_item.h"

#include "core/base/units.h"
#include "core/lists/fertiliser_entry.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kw {

namespace {
// Gehalte index of each input; Cu, Mn and B (inputs 7 to 9) are shown in g per dt.
constexpr std::array<int, 11> kGehaltIndex{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
constexpr int kNameWidth = 15;  // typed
constexpr int kNameRecord = 25; // stored

// Example: a stored Cu content of 0.005 kg per dt shows as 5 g, and a typed 5 is stored as 0.005.
bool isGramInput(int i) { return i >= 7 && i <= 9; }

// The volume and mass unit of the conversion line, chosen from the price unit.
void conversionPair(int preisEinheit, int& vol, int& mass)
{
    // Each price unit maps to its volume and mass pair: a price per dt or hl gives "1 hl
    // entspricht … dt", and a price per t or m³ gives m³ and t. Every other unit, kg and l among
    // them, falls back to l and kg.
    switch (preisEinheit) {
    case eDt: case eHl: vol = eHl; mass = eDt; break;
    case eT: case eM3: vol = eM3; mass = eT; break;
    case eG: case eMl: vol = eMl; mass = eG; break;
    default: vol = eL; mass = eKg; break;
    }
}
} // namespace

THilfDuengerItem::THilfDuengerItem(QWidget* parent) : THilfItemDialog(QStringLiteral("D\u00FCngemittel"), parent)
{
    auto* main = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    m_name = makeTextEdit(kNameWidth);
    auto* nameLabel = new QLabel(QStringLiteral("&D\u00FCnger :"), this);
    nameLabel->setBuddy(m_name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    main->addLayout(nameRow);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(makeRadioBox(QStringLiteral("D\u00FCngerart"),
                                 {QStringLiteral("&Minerald\u00FCnger"),
                                  QStringLiteral("&Wirtschaftsd\u00FCnger &Festmist"),
                                  QStringLiteral("Wirtschaftsd\u00FCnger &G\u00FClle"),
                                  QStringLiteral("&Sekund\u00E4rrohstoffe"), QStringLiteral("&Biogassubstrat")},
                                 m_art));
    // The box is kept as a field so that updateZuordnung can enable or disable it.
    m_zuordnungBox = makeRadioBox(QStringLiteral("Zuordnung"),
                                  {QStringLiteral("Rind"), QStringLiteral("Schwein"),
                                   QStringLiteral("Gefl\u00FCgel "), QStringLiteral("Sonstige")},
                                  m_zuordnung);
    left->addWidget(m_zuordnungBox);
    // The origin buttons carry the ids dhEigen and dhZukauf, which Load and Store use.
    left->addWidget(makeRadioBox(QStringLiteral("Herkunft"), {QStringLiteral("&Eigen"), QStringLiteral("&Fremd")},
                                 m_herkunft, {dhEigen, dhZukauf}));
    left->addStretch(1);
    middle->addLayout(left);

    auto* gehaltBox = new QGroupBox(QStringLiteral("Gehalte je dt:"), this);
    gehaltBox->setToolTip(QStringLiteral("Inhaltsstoffe in kg/dt"));
    auto* grid = new QGridLayout(gehaltBox);
    const QStringList names{QStringLiteral("N"), QStringLiteral("min N"), QStringLiteral("P2O5"),
                            QStringLiteral("K2O"), QStringLiteral("MgO"), QStringLiteral("S"),
                            QStringLiteral("CaO"), QStringLiteral("Cu"), QStringLiteral("Mn"),
                            QStringLiteral("B"), QStringLiteral("C-Humus")};
    for (int i = 0; i < 11; ++i) {
        TNumEdit* e = makeNumberEdit(2, true);
        m_gehalte[std::size_t(i)] = e;
        auto* l = new QLabel(names.at(i), gehaltBox);
        l->setBuddy(e);
        grid->addWidget(l, i, 0);
        grid->addWidget(e, i, 1);
        // Inputs 7 to 9 (Cu, Mn, B) are labelled g; all others are labelled kg.
        grid->addWidget(new QLabel(isGramInput(i) ? QStringLiteral("g") : QStringLiteral("kg"), gehaltBox), i, 2);
    }
    middle->addWidget(gehaltBox, 1);
    main->addLayout(middle);

    auto* bottom = new QGridLayout;
    m_preis = makeMoneyEdit();
    auto* preisLabel = new QLabel(QStringLiteral("P&reis"), this);
    preisLabel->setBuddy(m_preis);
    m_preisEinheit = new TEinheitAuswahl(this);
    m_preisEinheit->SetEinheiten({eKg, eDt, eT, eL, eHl, eM3});
    m_preisEinheit->SetZuordnung(m_preis);
    bottom->addWidget(preisLabel, 0, 0);
    bottom->addWidget(m_preis, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("je"), this), 0, 2);
    bottom->addWidget(m_preisEinheit, 0, 3, Qt::AlignLeft | Qt::AlignTop);

    m_einheit = new TEinheitAuswahl(this);
    m_einheit->SetEinheiten({eKg, eDt, eT, eL, eHl, eM3});
    auto* einheitLabel = new QLabel(QStringLiteral("&Ausbringung in"), this);
    einheitLabel->setBuddy(m_einheit);
    bottom->addWidget(einheitLabel, 1, 0);
    bottom->addWidget(m_einheit, 1, 1, Qt::AlignLeft | Qt::AlignTop);

    m_umrechnung = new QWidget(this);
    auto* conv = new QHBoxLayout(m_umrechnung);
    conv->setContentsMargins(0, 0, 0, 0);
    m_volLabel = new QLabel(m_umrechnung);
    m_faktor = makeNumberEdit(3, false, true);
    // The factor belongs to m_umrechnung, so it is hidden together with the conversion line.
    m_faktor->setParent(m_umrechnung);
    m_faktor->setToolTip(QStringLiteral("Umrechnungsfaktor"));
    m_massLabel = new QLabel(m_umrechnung);
    conv->addWidget(new QLabel(QStringLiteral("entspricht"), m_umrechnung));
    conv->addWidget(m_volLabel);
    conv->addWidget(m_faktor);
    conv->addWidget(m_massLabel);
    conv->addStretch(1);
    bottom->addWidget(m_umrechnung, 2, 0, 1, 4);
    bottom->setColumnStretch(4, 1);
    main->addLayout(bottom);
    main->addStretch(1);
    main->addWidget(makeButtons());

    // Tab order: leaving the application unit goes to the factor when the line is shown.
    setTabOrder(m_preis, m_preisEinheit);
    setTabOrder(m_preisEinheit, m_einheit);
    setTabOrder(m_einheit, m_faktor);

    // Every toggle of a fertiliser kind re-evaluates whether an assignment applies.
    connect(m_art, &QButtonGroup::idToggled, this, [this](int, bool) { updateZuordnung(); });
    connect(m_preisEinheit, &TEinheitAuswahl::EinheitChanged, this, [this](int) { updateUmrechnung(); });
    connect(m_einheit, &TEinheitAuswahl::EinheitChanged, this, [this](int) { updateUmrechnung(); });

    // A new entry: mineral fertiliser, bought, priced per dt, spread in kg.
    m_art->button(daMineral)->setChecked(true);
    m_zuordnung->button(0)->setChecked(true);
    m_herkunft->button(dhZukauf)->setChecked(true);
    m_preisEinheit->SetEinheit(eDt);
    m_einheit->SetEinheit(eKg);
    // A factor of 1.0 stays in place until the conversion line is shown and edited.
    m_faktor->SetWert(1.0);
    updateZuordnung();
    updateUmrechnung();
    finishSetup();
}

QString THilfDuengerItem::nameForOkRule() const { return m_name->text(); }

void THilfDuengerItem::updateZuordnung()
{
    const int art = m_art->checkedId();
    // For the other kinds the box is only disabled; its checked button stays and Store still
    // writes it.
    m_zuordnungBox->setEnabled(art == daFestmist || art == daGuelle);
}

bool THilfDuengerItem::UmrechnungShown() const { return !m_umrechnung->isHidden(); }
QString THilfDuengerItem::UmrechnungVolumen() const { return m_volLabel->text(); }
QString THilfDuengerItem::UmrechnungMasse() const { return m_massLabel->text(); }

void THilfDuengerItem::updateUmrechnung()
{
    // Visibility depends on both units, but the labels depend on the price unit alone. Example: a
    // price per dt with spreading in kg shows the line only if one of those units counts as a
    // volume unit, and its labels then read 1 hl and dt.
    const bool show = isVolumeUnit(m_preisEinheit->Einheit()) || isVolumeUnit(m_einheit->Einheit());
    int vol = eL;
    int mass = eKg;
    conversionPair(m_preisEinheit->Einheit(), vol, mass);
    m_volLabel->setText(QStringLiteral("1 ") + unitShortName(vol));
    m_massLabel->setText(unitShortName(mass));
    m_umrechnung->setVisible(show);
}

void THilfDuengerItem::Load(const toDNG& entry)
{
    loadText(m_name, entry.Name());
    // A kind or assignment id without a button leaves the previous choice checked.
    if (QAbstractButton* b = m_art->button(entry.Duengerart()))
        b->setChecked(true);
    if (QAbstractButton* b = m_zuordnung->button(entry.Zuordnung()))
        b->setChecked(true);
    // An origin of 0 maps to dhEigen; any other stored value maps to dhZukauf.
    m_herkunft->button(entry.Herkunft() == 0 ? dhEigen : dhZukauf)->setChecked(true);
    for (int i = 0; i < 11; ++i) {
        const double v = entry.Gehalte(kGehaltIndex[std::size_t(i)]);
        m_gehalte[std::size_t(i)]->SetWert(isGramInput(i) ? v * 1000.0 : v);
    }
    m_preis->SetWaehrung(entry.Waehrung());
    m_preis->SetWert(entry.Preis());
    m_preisEinheit->SetEinheit(entry.PreisEinheit());
    m_einheit->SetEinheit(entry.Einheit());
    m_faktor->SetWert(entry.Umrechnungsfaktor());
    // The N loss has no control; it is kept from Load so that Store writes it back unchanged. A
    // new entry stores 0.
    m_nVerlust = entry.NVerlust();
    updateZuordnung();
    updateUmrechnung();
}

void THilfDuengerItem::Store(toDNG& entry) const
{
    entry.setArt(hDuenger);
    entry.setName(fieldText(m_name, kNameRecord));
    // With no button checked, checkedId gives -1, which is stored as 0.
    entry.setDuengerart(std::uint8_t(std::max(0, m_art->checkedId())));
    entry.setZuordnung(std::max(0, m_zuordnung->checkedId()));
    entry.setHerkunft(std::uint8_t(m_herkunft->checkedId() == dhEigen ? dhEigen : dhZukauf));
    for (int i = 0; i < 11; ++i) {
        const double v = m_gehalte[std::size_t(i)]->Wert();
        entry.setGehalte(kGehaltIndex[std::size_t(i)], isGramInput(i) ? v / 1000.0 : v);
    }
    // Slots 10 and 11 are not in kGehaltIndex, so they are zeroed on every store.
    entry.setGehalte(10, 0.0);
    entry.setGehalte(11, 0.0);
    entry.setPreis(m_preis->Wert());
    entry.setWaehrung(std::uint8_t(m_preis->Waehrung()));
    entry.setPreisEinheit(std::uint8_t(m_preisEinheit->Einheit()));
    entry.setEinheit(std::uint8_t(m_einheit->Einheit()));
    // A hidden conversion line stores the factor 1.0, whatever the edit holds.
    entry.setUmrechnungsfaktor(UmrechnungShown() ? m_faktor->Wert() : 1.0);
    entry.setGeschwindigkeit(0.0);
    entry.setNVerlust(m_nVerlust);
}

} // namespace kw
