/*
 * Builds the plant protection product dialog, and moves a tOPSM into its controls (Load) and back
 * again (Store). A price-unit selector and an application-unit selector drive a conversion row.
 * That row is visible only when the two units measure different things, and its factor is the
 * reciprocal of the stored Umrechnungsfaktor. Indications are edited as a list that Store joins
 * into one comma-separated field and Load splits again. The add and remove buttons, and the Enter
 * key in the indication edit, all follow the list's current selected item.
 */
#include "gui/lists/pfs_item.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/base/units.h"
#include "core/lists/plant_protection_entry.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
// The name edit is built with 15 characters, while Store passes kNameRecord (25) to fieldText.
constexpr int kNameWidth = 15;  // typed
constexpr int kNameRecord = 25; // stored
constexpr int kTextWidth = 25;
// Caps the indication edit's length and also truncates the joined field in Store.
constexpr int kZweckeWidth = 255;

// The conversion line is needed unless both units measure the same thing.
bool sameKind(int a, int b)
{
    // Example: two mass units or two volume units count as the same kind and hide the row. A mass
    // unit against a volume unit shows it. eEinh matches only eEinh.
    return (isMassUnit(a) && isMassUnit(b)) || (isVolumeUnit(a) && isVolumeUnit(b)) || (a == eEinh && b == eEinh);
}
} // namespace

THilfPFSItem::THilfPFSItem(QWidget* parent) : THilfItemDialog(QStringLiteral("Pflanzenschutzmittel"), parent)
{
    LogCall(QStringLiteral("[PSM Dialog] Start"));
    auto* main = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    m_name = makeTextEdit(kNameWidth);
    auto* nameLabel = new QLabel(QStringLiteral("&Mittel"), this);
    nameLabel->setBuddy(m_name);
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(m_name, 0, 1, 1, 3);

    m_preis = makeMoneyEdit();
    auto* preisLabel = new QLabel(QStringLiteral("P&reis"), this);
    preisLabel->setBuddy(m_preis);
    m_preisEinheit = new TEinheitAuswahl(this);
    m_preisEinheit->SetEinheiten({eG, eKg, eMl, eL, eEinh});
    m_preisEinheit->SetZuordnung(m_preis);
    top->addWidget(preisLabel, 1, 0);
    top->addWidget(m_preis, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("je"), this), 1, 2);
    top->addWidget(m_preisEinheit, 1, 3, Qt::AlignLeft | Qt::AlignTop);

    m_einheit = new TEinheitAuswahl(this);
    m_einheit->SetEinheiten({eG, eKg, eMl, eL, eEinh});
    auto* einheitLabel = new QLabel(QStringLiteral("&Ausbringung in"), this);
    einheitLabel->setBuddy(m_einheit);
    top->addWidget(einheitLabel, 2, 0);
    top->addWidget(m_einheit, 2, 1, Qt::AlignLeft | Qt::AlignTop);

    // The conversion row reads "1 <price unit> entspricht <factor> <application unit>", and it is
    // shown or hidden as one widget.
    m_umrechnung = new QWidget(this);
    auto* conv = new QHBoxLayout(m_umrechnung);
    conv->setContentsMargins(0, 0, 0, 0);
    m_preisEinheitLabel = new QLabel(m_umrechnung);
    m_faktor = makeNumberEdit(4, false, true);
    m_faktor->setParent(m_umrechnung);
    m_faktor->setToolTip(QStringLiteral("Umrechnungsfaktor"));
    m_einheitLabel = new QLabel(m_umrechnung);
    conv->addWidget(m_preisEinheitLabel);
    conv->addWidget(new QLabel(QStringLiteral("entspricht"), m_umrechnung));
    conv->addWidget(m_faktor);
    conv->addWidget(m_einheitLabel);
    conv->addStretch(1);
    top->addWidget(m_umrechnung, 3, 0, 1, 5);

    m_wartezeit = makeNumberEdit(0, false, true);
    m_wartezeit->SetNumericType(ntInteger);
    m_wartezeit->SetDigits(4);
    auto* wzLabel = new QLabel(QStringLiteral("Wartezeit : "), this);
    wzLabel->setBuddy(m_wartezeit);
    top->addWidget(wzLabel, 4, 0);
    top->addWidget(m_wartezeit, 4, 1);
    top->addWidget(new QLabel(QStringLiteral("Tage"), this), 4, 2);

    m_zulassung = makeTextEdit(kTextWidth);
    auto* zlLabel = new QLabel(QStringLiteral("Zulassungsnummer"), this);
    zlLabel->setBuddy(m_zulassung);
    top->addWidget(zlLabel, 5, 0);
    top->addWidget(m_zulassung, 5, 1, 1, 4);
    m_wirkstoffe = makeTextEdit(kTextWidth);
    auto* wsLabel = new QLabel(QStringLiteral("Wirkstoffe"), this);
    wsLabel->setBuddy(m_wirkstoffe);
    top->addWidget(wsLabel, 6, 0);
    top->addWidget(m_wirkstoffe, 6, 1, 1, 4);
    top->setColumnStretch(4, 1);

    auto* upper = new QHBoxLayout;
    upper->addLayout(top, 1);
    upper->addWidget(makeRadioBox(QStringLiteral("Art"),
                                  {QStringLiteral("&Herbizid"), QStringLiteral("&Fungizid"),
                                   QStringLiteral("&Insektizid"), QStringLiteral("&Nematizid"),
                                   QStringLiteral("&Wachstumsregler"), QStringLiteral("&Sonstige")},
                                  m_art, {psmHerbizid, psmFungizid, psmInsektizid, psmNematizid,
                                          psmWachstumsregler, psmSonstige}));
    main->addLayout(upper);

    auto* zwecke = new QGroupBox(QStringLiteral("Einsatzzwecke"), this);
    auto* zl = new QGridLayout(zwecke);
    m_indikationen = new QListWidget(zwecke);
    m_indikation = new QLineEdit(zwecke);
    m_indikation->setMaxLength(kZweckeWidth);
    m_hinzu = new QPushButton(QStringLiteral("Hinzuf\u00FCgen"), zwecke);
    m_entfernen = new QPushButton(QStringLiteral("Entfernen"), zwecke);
    zl->addWidget(m_indikation, 0, 0);
    zl->addWidget(m_hinzu, 0, 1);
    zl->addWidget(m_indikationen, 1, 0, 2, 1);
    zl->addWidget(m_entfernen, 1, 1, Qt::AlignTop);
    main->addWidget(zwecke, 1);
    main->addWidget(makeButtons());

    // The tab order places the factor right after the application unit, following the row order of
    // the grid.
    setTabOrder(m_preis, m_preisEinheit);
    setTabOrder(m_preisEinheit, m_einheit);
    setTabOrder(m_einheit, m_faktor);

    // A change in either unit judges the row again from both current selections.
    connect(m_preisEinheit, &TEinheitAuswahl::EinheitChanged, this, [this](int) { updateUmrechnung(); });
    connect(m_einheit, &TEinheitAuswahl::EinheitChanged, this, [this](int) { updateUmrechnung(); });
    // The add and remove buttons are re-enabled on every text change, current-row change and
    // selection change.
    connect(m_indikation, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(m_indikationen, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_indikationen, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(m_hinzu, &QPushButton::clicked, this, &THilfPFSItem::Hinzufuegen);
    connect(m_entfernen, &QPushButton::clicked, this, &THilfPFSItem::Entfernen);

    // Defaults for a new entry: Herbizid, price and application both in eL, factor 1. The row is
    // then judged from these units.
    m_art->button(psmHerbizid)->setChecked(true);
    m_preisEinheit->SetEinheit(eL);
    m_einheit->SetEinheit(eL);
    m_faktor->SetWert(1.0);
    updateUmrechnung();
    updateButtons();
    finishSetup();
    exemptFromEnter(m_indikation);
}

THilfPFSItem::~THilfPFSItem() { LogCall(QStringLiteral("[PSM Dialog] Ende")); }

QString THilfPFSItem::nameForOkRule() const { return m_name->text(); }

bool THilfPFSItem::UmrechnungShown() const { return !m_umrechnung->isHidden(); }

// The labels always come from the current selectors, but visibility comes from the pair passed in,
// so a caller can judge by other units.
void THilfPFSItem::judgeUmrechnung(int preisEinheit, int einheit)
{
    m_preisEinheitLabel->setText(QStringLiteral("1 ") + unitShortName(m_preisEinheit->Einheit()));
    m_einheitLabel->setText(unitShortName(m_einheit->Einheit()));
    // Load passes eEinh as the second unit, so on loading the row hides only when the price unit
    // counts as the same kind as eEinh.
    m_umrechnung->setVisible(!sameKind(preisEinheit, einheit));
}

void THilfPFSItem::updateUmrechnung() { judgeUmrechnung(m_preisEinheit->Einheit(), m_einheit->Einheit()); }

void THilfPFSItem::updateButtons()
{
    // Any non-empty text enables Add, including text that is only blanks.
    m_hinzu->setEnabled(!m_indikation->text().isEmpty());
    // A current item alone is not enough to enable Remove: it must also be selected, because a
    // list widget can have an unselected current item.
    m_entfernen->setEnabled(m_indikationen->currentItem() != nullptr && m_indikationen->currentItem()->isSelected());
}

void THilfPFSItem::Hinzufuegen()
{
    const QString text = m_indikation->text();
    if (text.isEmpty())
        return;
    // Text longer than MaxIndikationLength is refused with a message, and the list stays
    // unchanged.
    if (text.size() > MaxIndikationLength) {
        showUserMessage(MessageKind::Information,
                        QStringLiteral("Aus Platzgr\u00FCnden k\u00F6nnen keine weiteren Elemente "
                                       "hinzugef\u00FCgt werden"));
        return;
    }
    QListWidgetItem* cur = m_indikationen->currentItem();
    // With a selected current item, the new text goes in at that item's row and pushes it down;
    // otherwise it is appended. The edit is not cleared.
    if (cur && cur->isSelected())
        m_indikationen->insertItem(m_indikationen->row(cur), text);
    else
        m_indikationen->addItem(text);
    updateButtons();
}

void THilfPFSItem::Entfernen()
{
    QListWidgetItem* cur = m_indikationen->currentItem();
    if (!cur || !cur->isSelected())
        return;
    // takeItem hands the item to the caller, so it is deleted here.
    delete m_indikationen->takeItem(m_indikationen->row(cur));
    updateButtons();
}

bool THilfPFSItem::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Return in the indication edit renames the selected current item to the trimmed text
    // when that text is not blank; otherwise focus moves on. Returning true consumes the key press
    // so it goes no further.
    if (watched == m_indikation && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            QListWidgetItem* cur = m_indikationen->currentItem();
            if (cur && cur->isSelected() && !m_indikation->text().trimmed().isEmpty())
                cur->setText(m_indikation->text().trimmed());
            else
                focusNextChild();
            return true;
        }
    }
    return THilfItemDialog::eventFilter(watched, event);
}

void THilfPFSItem::Load(const tOPSM& entry)
{
    loadText(m_name, entry.Name());
    if (QAbstractButton* b = m_art->button(entry.PSMArt()))
        b->setChecked(true);
    m_preis->SetWaehrung(entry.Waehrung());
    m_preis->SetWert(entry.Preis());
    m_preisEinheit->SetEinheit(entry.PreisEinheit());
    m_einheit->SetEinheit(entry.Einheit());
    const double f = entry.Umrechnungsfaktor();
    // The stored factor is shown inverted: a stored 0.25 shows as 4, and a stored 0 shows as 1 so
    // nothing is divided by zero.
    m_faktor->SetWert(f != 0.0 ? 1.0 / f : 1.0);
    // On loading the line is judged by the price unit alone, as the stored factor was made that way.
    judgeUmrechnung(entry.PreisEinheit(), eEinh);
    m_wartezeit->SetWert(entry.Wartezeit());
    m_zulassung->setText(entry.ZulassungsNr());
    m_wirkstoffe->setText(entry.Wirkstoffe());
    m_indikationen->clear();
    // The stored field is split on commas, and each piece is trimmed and dropped if empty;
    // "Unkraut, Pilze, " gives two items.
    const QStringList parts = entry.Einsatzzwecke().split(QLatin1Char(','));
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            m_indikationen->addItem(t);
    }
    updateButtons();
}

void THilfPFSItem::Store(tOPSM& entry) const
{
    entry.setArt(hPflanzenschutz);
    entry.setName(fieldText(m_name, kNameRecord));
    // A non-positive checked id, such as the -1 of an empty group, falls back to psmHerbizid.
    entry.setPSMArt(std::uint8_t(m_art->checkedId() > 0 ? m_art->checkedId() : psmHerbizid));
    entry.setPreis(m_preis->Wert());
    entry.setWaehrung(std::uint8_t(m_preis->Waehrung()));
    entry.setPreisEinheit(std::uint8_t(m_preisEinheit->Einheit()));
    entry.setEinheit(std::uint8_t(m_einheit->Einheit()));
    const double f = m_faktor->Wert();
    // The factor is stored inverted only when the row is shown and the factor is non-zero: a shown
    // 4 is stored as 0.25. Otherwise 1 is stored.
    entry.setUmrechnungsfaktor(UmrechnungShown() && f != 0.0 ? 1.0 / f : 1.0);
    entry.setWartezeit(m_wartezeit->AsInteger());
    entry.setZulassungsNr(fieldText(m_zulassung, kTextWidth));
    entry.setWirkstoffe(fieldText(m_wirkstoffe, kTextWidth));
    QString zwecke;
    // Every item gets ", " appended, trailing one included; Load drops the empty last piece. The
    // result is cut at 255 characters, which may cut the last item.
    for (int i = 0; i < m_indikationen->count(); ++i)
        zwecke += m_indikationen->item(i)->text() + QStringLiteral(", ");
    entry.setEinsatzzwecke(zwecke.left(kZweckeWidth));
}

} // namespace kw
