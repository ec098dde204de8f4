/*
 * Dialog for one parcel (toFlur) of a year. SetData loads the fields, GetData writes them back,
 * and accept() refuses areas that do not add up. Leaving an area field adjusts the other area
 * fields and runs Flaechenpruefung, which shows the warning or error from kw::Flaechenpruefung.
 * m_checking keeps these handlers quiet while SetData or a check is setting values. Lease dates
 * are shown as packed dates and stored as day numbers. Typing an unknown lessor name opens the
 * lessor dialog and adds the entry to the lessor list.
 */
#include "gui/land/flur_item.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/land/flurstueck_liste_daten.h"
#include "core/land/land_common.h"
#include "core/lists/hilfslisten.h"
#include "core/store/field_record.h"
#include "gui/controls/num_edit.h"
#include "gui/lists/verpaechter_item.h"
#include "gui/shell/enter_as_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace kw {

namespace {
// Area field in hectares with 4 decimals and no negative input.
TNumEdit* areaField(QWidget* parent)
{
    auto* e = new TNumEdit(parent);
    e->SetNumericType(ntGeneral);
    e->SetNachkomma(4);
    e->SetPositivOnly(true);
    e->setMinimumWidth(110);
    return e;
}

TNumEdit* dateField(QWidget* parent)
{
    auto* e = new TNumEdit(parent);
    e->SetNumericType(ntDate);
    e->setMinimumWidth(110);
    return e;
}

// Converts a day number to the packed form that the date fields show; non-finite values or days of
// 0 or less give 0.
double packedOf(double dayNumber)
{
    if (!std::isfinite(dayNumber) || dayNumber <= 0)
        return 0;
    PackedDate p;
    DateToPacked(dayNumber, p);
    return double(p.toU32());
}

// Reverse of packedOf. Values that are not finite, 0 or less, or above the 32-bit range give 0
// instead of being cast out of range.
double dayNumberOf(double packed)
{
    if (!std::isfinite(packed) || packed <= 0 || packed > 4294967295.0)
        return 0;
    return PackedToDate(PackedDate::fromU32(std::uint32_t(packed)));
}
} // namespace

TFlurItem::TFlurItem(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Flurstücke"));
    auto* form = new QFormLayout;
    m_gemarkung = new QLineEdit(this);
    // These maximum lengths (25, 25, 25, 20) match the cuts made in GetData.
    m_gemarkung->setMaxLength(25);
    m_flur = new QLineEdit(this);
    m_flur->setMaxLength(25);
    m_flurstueck = new QLineEdit(this);
    m_flurstueck->setMaxLength(25);
    m_feldblock = new QLineEdit(this);
    m_feldblock->setMaxLength(20);
    m_gesamt = areaField(this);
    m_genutzt = areaField(this);
    m_leArt = new QComboBox(this);
    m_leArt->addItems(LandscapeElementChoices());
    m_leFlaeche = areaField(this);
    // Stays disabled until an element type other than the first is chosen.
    m_leFlaeche->setEnabled(false);
    form->addRow(QStringLiteral("Gemarkung"), m_gemarkung);
    form->addRow(QStringLiteral("Flur- Nr."), m_flur);
    form->addRow(QStringLiteral("Flurstück"), m_flurstueck);
    form->addRow(QStringLiteral("Feldblock"), m_feldblock);
    auto haRow = [this](TNumEdit* e) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        h->addWidget(new QLabel(QStringLiteral("ha"), w));
        h->addStretch();
        return w;
    };
    form->addRow(QStringLiteral("gesamte Fläche"), haRow(m_gesamt));
    form->addRow(QStringLiteral("genutzte Fläche"), haRow(m_genutzt));
    form->addRow(QStringLiteral("Landschaftselement"), m_leArt);
    form->addRow(QStringLiteral("Fläche Landschaftselement"), haRow(m_leFlaeche));

    m_pacht = new QCheckBox(QStringLiteral("Pachtfläche"), this);
    m_pachtPanel = new QGroupBox(QStringLiteral("Pacht"), this);
    auto* pf = new QFormLayout(m_pachtPanel);
    m_verpaechter = new QComboBox(m_pachtPanel);
    // Editable so that a new lessor can be typed; NoInsert keeps typed names out of the list until
    // lessorLeft has stored them.
    m_verpaechter->setEditable(true);
    m_verpaechter->setInsertPolicy(QComboBox::NoInsert);
    m_verpaechter->lineEdit()->setMaxLength(15);
    m_pachtWert = new TNumEdit(m_pachtPanel);
    m_pachtWert->SetNumericType(ntCurrency);
    m_pachtWert->SetNachkomma(2);
    m_pachtWert->SetPositivOnly(true);
    m_pachtWert->setMinimumWidth(110);
    auto* rentRow = new QWidget(m_pachtPanel);
    auto* rh = new QHBoxLayout(rentRow);
    rh->setContentsMargins(0, 0, 0, 0);
    rh->addWidget(m_pachtWert);
    rh->addWidget(new QLabel(QStringLiteral("/ha"), rentRow));
    rh->addStretch();
    m_von = dateField(m_pachtPanel);
    m_bis = dateField(m_pachtPanel);
    m_verlaengerung = new QCheckBox(QStringLiteral("automatische Verlängerung"), m_pachtPanel);
    pf->addRow(QStringLiteral("Verpächter"), m_verpaechter);
    pf->addRow(QStringLiteral("Jahrespacht"), rentRow);
    pf->addRow(QStringLiteral("Pacht von"), m_von);
    pf->addRow(QStringLiteral("Pacht bis"), m_bis);
    pf->addRow(QString(), m_verlaengerung);
    m_pachtPanel->setVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    // Neither button is auto-default, so Enter in a field does not press one.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFlurItem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFlurItem::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pacht);
    layout->addWidget(m_pachtPanel);
    layout->addStretch();
    layout->addWidget(buttons);

    auto* enter = new EnterAsTab(this);
    installEventFilter(enter);
    enter->watchChildren();

    // Both area fields share genutztLeft, so editing the element area also clamps the used area.
    connect(m_leArt, &QComboBox::currentIndexChanged, this, &TFlurItem::leArtChanged);
    connect(m_gesamt, &QLineEdit::editingFinished, this, &TFlurItem::gesamtLeft);
    connect(m_genutzt, &QLineEdit::editingFinished, this, &TFlurItem::genutztLeft);
    connect(m_leFlaeche, &QLineEdit::editingFinished, this, &TFlurItem::genutztLeft);
    connect(m_flurstueck, &QLineEdit::editingFinished, this, &TFlurItem::parcelTextLeft);
    connect(m_feldblock, &QLineEdit::editingFinished, this, &TFlurItem::parcelTextLeft);
    connect(m_verpaechter->lineEdit(), &QLineEdit::editingFinished, this, &TFlurItem::lessorLeft);
    // The lease panel is shown only for lease areas, and the dialog resizes to fit it.
    connect(m_pacht, &QCheckBox::toggled, this, [this](bool on) {
        m_pachtPanel->setVisible(on);
        adjustSize();
    });
    m_pachtWert->installEventFilter(this);
    fillLessors();
}

bool TFlurItem::eventFilter(QObject* watched, QEvent* ev)
{
    // A whole rent typed with "+" is divided by the used area.
    if (watched == m_pachtWert && ev->type() == QEvent::FocusIn) {
        // The divisor is set each time the rent field gains focus, so it follows the current used
        // area; 0 or less gives a divisor of 1.
        const double used = m_genutzt->Wert();
        m_pachtWert->SetDivisor(used > 0 ? used : 1.0);
    }
    return QDialog::eventFilter(watched, ev);
}

void TFlurItem::fillLessors()
{
    // Rebuilds the combo from the active lessors with non-empty names and keeps the text already
    // typed.
    const QString current = m_verpaechter->currentText();
    m_verpaechter->clear();
    const toVerpaechterListe& list = VerpaechterListe();
    for (int i = 0; i < list.Count(); ++i) {
        const toVRP* e = list.at(i);
        if (e->Aktiv() && !e->Name().trimmed().isEmpty())
            m_verpaechter->addItem(e->Name().trimmed());
    }
    m_verpaechter->setCurrentText(current);
}

void TFlurItem::SetData(int jahr, const toFlur& s, bool isNew)
{
    LogAblauf(QStringLiteral("[Fluritem] Setdata"));
    m_jahrNr = jahr;
    m_neu = isNew;
    // The previous used area goes to the area check as AlteFlaeche; a non-finite area is kept as
    // 0.
    m_alteFlaeche = std::isfinite(s.Flaeche()) ? s.Flaeche() : 0.0;
    // m_checking stays set while the fields are filled, so the editingFinished handlers do nothing
    // during loading.
    m_checking = true;
    m_gemarkung->setText(s.Gemarkung());
    m_flur->setText(s.Flur());
    m_flurstueck->setText(s.Flurstueck());
    m_feldblock->setText(s.Feldblock());
    m_gesamt->SetWert(s.GesamtFlaeche());
    m_genutzt->SetWert(s.Flaeche());
    // An element type beyond the combo's range is shown as the first entry.
    m_leArt->setCurrentIndex(s.LEArt() < m_leArt->count() ? s.LEArt() : 0);
    m_leFlaeche->SetWert(s.LEFlaeche());
    m_leFlaeche->setEnabled(s.LEArt() > 0);
    m_genutzt->setEnabled(s.LEArt() == 0);
    m_pacht->setChecked(s.Pachtflaeche());
    m_pachtPanel->setVisible(s.Pachtflaeche());
    m_verpaechter->setCurrentText(s.Verpaechter());
    m_pachtWert->SetWaehrung(RentCurrency(s));
    m_pachtWert->SetWert(s.Pacht());
    // Dates are stored as day numbers and shown packed.
    m_von->SetWert(packedOf(s.PachtVon()));
    m_bis->SetWert(packedOf(s.PachtBis()));
    m_verlaengerung->setChecked(s.Verlaengerung());
    m_checking = false;
    LogDetail(QStringLiteral(" Setdata Ende"));
}

void TFlurItem::GetData(toFlur& s) const
{
    LogAblauf(QStringLiteral("[Fluritem] Getdata"));
    // Texts are trimmed and cut to the lengths of their fields.
    s.setGemarkung(m_gemarkung->text().trimmed().left(25));
    s.setFlur(m_flur->text().trimmed().left(25));
    s.setFlurstueck(m_flurstueck->text().trimmed().left(25));
    s.setFeldblock(m_feldblock->text().trimmed().left(20));
    s.setGesamtFlaeche(m_gesamt->Wert());
    s.setFlaeche(m_genutzt->Wert());
    const double le = m_leFlaeche->Wert();
    s.setLEFlaeche(le > 0 ? le : 0.0);
    // The element type is kept only with a positive element area, so a type chosen without an area
    // is stored as 0.
    s.setLEArt(std::uint8_t(le > 0 ? m_leArt->currentIndex() : 0));
    s.setPachtflaeche(m_pacht->isChecked());
    s.setVerpaechter(m_verpaechter->currentText().trimmed().left(15));
    s.setPacht(m_pachtWert->Wert());
    s.setPachtWaehrung(std::uint8_t(m_pachtWert->Waehrung()));
    // Empty or invalid dates are written back as day 0.
    s.setPachtVon(dayNumberOf(m_von->Wert()));
    s.setPachtBis(dayNumberOf(m_bis->Wert()));
    s.setVerlaengerung(m_verlaengerung->isChecked());
    LogAblauf(QStringLiteral(" Getdata Ende"));
}

void TFlurItem::leArtChanged(int index)
{
    // Choosing no element clears and locks the element area. Choosing an element zeroes and locks
    // the used area, so the two are never entered together.
    if (index <= 0) {
        m_leFlaeche->SetWert(0);
        m_leFlaeche->setEnabled(false);
        m_genutzt->setEnabled(true);
    } else {
        m_leFlaeche->setEnabled(true);
        m_genutzt->SetWert(0);
        m_genutzt->setEnabled(false);
    }
}

void TFlurItem::gesamtLeft()
{
    if (m_checking)
        return;
    const double total = m_gesamt->Wert();
    // If the new total is below used plus element area, the used area takes the whole total and
    // the element area is cleared. For example, total 2, used 1.5 and element 1 give used 2 and
    // element 0.
    if (total < m_genutzt->Wert() + m_leFlaeche->Wert()) {
        m_genutzt->SetWert(total);
        m_leFlaeche->SetWert(0);
    }
    Flaechenpruefung();
}

void TFlurItem::genutztLeft()
{
    if (m_checking)
        return;
    // With an element type chosen, the used area is forced to 0.
    if (m_leArt->currentIndex() > 0)
        m_genutzt->SetWert(0);
    const double total = m_gesamt->Wert();
    const double le = m_leFlaeche->Wert();
    // A used area above total plus element area is cut to total minus element area, but not below
    // 0. For example, total 3, element 0.5 and used 4 give 2.5.
    if (m_genutzt->Wert() > total + le)
        m_genutzt->SetWert(std::max(0.0, total - le));
    Flaechenpruefung();
}

void TFlurItem::parcelTextLeft()
{
    // Only fills the total while it is still 0: it takes the total that GesamtflaecheImJahr finds
    // for the same Gemarkung, Flur and Flurstück in the year.
    if (m_checking || m_gesamt->Wert() != 0.0)
        return;
    if (const auto total = GesamtflaecheImJahr(m_jahr, m_gemarkung->text(), m_flur->text(), m_flurstueck->text()))
        m_gesamt->SetWert(*total);
}

void TFlurItem::lessorLeft()
{
    const QString name = m_verpaechter->currentText().trimmed();
    // Names already in the combo are left alone; MatchFixedString compares whole names without
    // regard to case.
    if (name.isEmpty() || m_verpaechter->findText(name, Qt::MatchFixedString) >= 0)
        return;
    // A new name opens the lessor dialog with the name filled in and marked active. On OK the
    // entry joins the lessor list, the list is marked changed and the combo is refilled; Cancel
    // leaves the typed text as it is.
    TVerpaechterItem dlg(this);
    auto entry = std::make_unique<toVRP>();
    entry->setName(name);
    entry->setAktiv(true);
    dlg.Load(*entry);
    if (dlg.exec() != QDialog::Accepted)
        return;
    dlg.Store(*entry);
    const QString stored = entry->Name().trimmed();
    VerpaechterListe().Add(std::move(entry));
    VerpaechterListe().SetChanged(true);
    fillLessors();
    // Shows the stored name cut to the combo's 15 characters, or the typed name if the dialog left
    // the name empty.
    m_verpaechter->setCurrentText(stored.isEmpty() ? name : stored.left(15));
}

bool TFlurItem::Flaechenpruefung()
{
    // m_checking keeps the area handlers from running again while the check and its messages are
    // under way.
    m_checking = true;
    FlurEingabe e;
    e.Gemarkung = m_gemarkung->text();
    e.Flur = m_flur->text();
    e.Flurstueck = m_flurstueck->text();
    e.Gesamt = m_gesamt->Wert();
    e.Genutzt = m_genutzt->Wert();
    e.LEFlaeche = m_leFlaeche->Wert();
    e.Neu = m_neu;
    e.AlteFlaeche = m_alteFlaeche;
    const FlaechenpruefungErgebnis r = kw::Flaechenpruefung(m_jahr, e);
    if (!r.Warnung.isEmpty())
        showUserMessage(MessageKind::Warning, r.Warnung);
    if (!r.Fehler.isEmpty())
        showUserMessage(MessageKind::Error, r.Fehler);
    m_checking = false;
    // True when no error came back; a warning alone does not fail the check.
    return r.Fehler.isEmpty();
}

void TFlurItem::accept()
{
    // Pending field text is committed first, so a value typed but not yet left still counts.
    m_genutzt->CommitText();
    m_gesamt->CommitText();
    m_leFlaeche->CommitText();
    // If the areas do not fit, the error is logged and shown and the dialog stays open.
    if (!FlaechenSchluessig(m_gesamt->Wert(), m_genutzt->Wert(), m_leFlaeche->Wert())) {
        LogError(QStringLiteral("Summe aus genutzt und Landschaft Fläche übersteigt die Gesamtfläche"));
        showUserMessage(MessageKind::Error, FlaechenSchluessigFehler());
        return;
    }
    QDialog::accept();
}

} // namespace kw
