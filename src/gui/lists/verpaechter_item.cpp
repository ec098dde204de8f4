/*
 * Builds and runs the lessor dialog: a grid of text fields, a payment-mode radio group and two
 * day.month payment-date fields. Load fills the widgets from a toVRP entry and Store writes them
 * back, turning each day.month number into a date number in the year 2000 through NormStichtag and
 * StichtagDatum. The bank row is visible only for the standing-order and transfer modes, and
 * updateModus keeps it in step with the checked mode after every toggle, after construction and
 * after Load.
 */
#include "gui/lists/verpaechter_item.h"

#include "core/base/utils.h"
#include "core/lists/lessor_entry.h"
#include "gui/controls/num_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {
// Mode ids, used both as the button-group ids (button(mUeberweisung)) and as the stored Modus
// value.
enum Modus { mBar = 0, mDauerauftrag = 1, mEinzug = 2, mScheck = 3, mUeberweisung = 4, mSonstiges = 5 };

// Only these two modes show the bank field.
bool bankModus(int m) { return m == mDauerauftrag || m == mUeberweisung; }
} // namespace

TVerpaechterItem::TVerpaechterItem(QWidget* parent) : THilfItemDialog(QStringLiteral("Verp\u00E4chter"), parent)
{
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts a label in column 0 and a text editor across columns 1 to 3 of the next grid row,
    // stores the editor through the reference and returns the label so a caller can keep it, as
    // the bank row does.
    auto addRow = [&](const QString& label, QLineEdit*& edit, int width) {
        edit = makeTextEdit(width);
        auto* l = new QLabel(label, this);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
        return l;
    };
    addRow(QStringLiteral("Vorname"), m_vorname, 15);
    addRow(QStringLiteral("Name"), m_name, 25);
    addRow(QStringLiteral("Stra\u00DFe"), m_strasse, 25);
    // PLZ and Ort share one row: the postcode in column 1 and the place across columns 2 and 3,
    // with only the postcode labelled.
    m_plz = makeTextEdit(5);
    m_plz->setMaximumWidth(70);
    m_ort = makeTextEdit(20);
    auto* plzLabel = new QLabel(QStringLiteral("PLZ/Ort"), this);
    plzLabel->setBuddy(m_plz);
    grid->addWidget(plzLabel, row, 0);
    grid->addWidget(m_plz, row, 1);
    m_ort->setToolTip(QStringLiteral("Ort"));
    grid->addWidget(m_ort, row, 2, 1, 2);
    ++row;
    addRow(QStringLiteral("Telefon"), m_telefon, 14);
    addRow(QStringLiteral("Fax"), m_fax, 14);
    m_bankLabel = addRow(QStringLiteral("Bank"), m_bank, 20);
    addRow(QStringLiteral("IBAN"), m_iban, 25);
    // Column 3 takes the spare width.
    grid->setColumnStretch(3, 1);

    auto* upper = new QHBoxLayout;
    upper->addLayout(grid, 1);
    upper->addWidget(makeRadioBox(QStringLiteral("Modus"),
                                  {QStringLiteral("Bar"), QStringLiteral("Dauerauftrag"), QStringLiteral("Einzug"),
                                   QStringLiteral("Scheck"), QStringLiteral("\u00DCberweisung"),
                                   QStringLiteral("sonstiges")},
                                  m_modus));
    main->addLayout(upper);

    auto* tage = new QGroupBox(QStringLiteral("Zahlungs-Stichtag(e)"), this);
    auto* tl = new QHBoxLayout(tage);
    m_stichtag1 = makeNumberEdit(2, true, true);
    m_stichtag2 = makeNumberEdit(2, true, true);
    m_stichtag1->setToolTip(QStringLiteral("Tag.Monat"));
    m_stichtag2->setToolTip(QStringLiteral("Tag.Monat"));
    tl->addWidget(m_stichtag1);
    tl->addWidget(m_stichtag2);
    tl->addStretch(1);
    main->addWidget(tage);
    main->addStretch(1);
    main->addWidget(makeButtons());

    // Any toggle of a mode button re-evaluates the bank visibility.
    connect(m_modus, &QButtonGroup::idToggled, this, [this](int, bool) { updateModus(); });
    // Transfer is the default mode; the explicit updateModus call sets the bank visibility even
    // when no toggle signal arrives.
    m_modus->button(mUeberweisung)->setChecked(true);
    updateModus();
    finishSetup();
    // Leaving a date field puts a typed "15.3" right as 15.03 (the 15th of March).
    for (TNumEdit* e : {m_stichtag1, m_stichtag2}) {
        // SetWert runs only when the value changes. If it emits WertChanged again, the second pass
        // finds the value already normal and stops, because NormStichtag returns a normal value
        // unchanged.
        connect(e, &TNumEdit::WertChanged, this, [e](double v) {
            const double norm = NormStichtag(v);
            if (norm != v)
                e->SetWert(norm);
        });
    }
}

// Uses isHidden rather than isVisible, so the answer is right even before the dialog is shown.
bool TVerpaechterItem::BankShown() const { return !m_bank->isHidden(); }

void TVerpaechterItem::updateModus()
{
    const bool on = bankModus(m_modus->checkedId());
    m_bankLabel->setVisible(on);
    m_bank->setVisible(on);
}

// Non-finite values and values outside 0 to below 32 become 0, meaning no date. The fraction is
// rounded to two places, and a fraction above 0.13 is read as a one-digit month and divided by 10.
// So 15.3 has fraction 0.30, which becomes 0.03 and gives 15.03, while 15.12 keeps 0.12 and a
// typed 15.1 stays 15.10.
double TVerpaechterItem::NormStichtag(double typed)
{
    if (!std::isfinite(typed) || typed >= 32.0 || typed < 0.0)
        return 0.0;
    const double day = std::floor(typed);
    double frac = RoundTo(typed - day, 2);
    if (frac > 0.13)
        frac = RoundTo(frac / 10.0, 2);
    return day + frac;
}

// Splits off day and month: 15.03 gives day 15 and month lround(0.03*100) = 3, where lround
// absorbs the binary error of 0.03. Because 2000 is a leap year, 29.02 is accepted. 31.04 or month
// 0 make the QDate invalid, and then the function returns false without touching date.
bool TVerpaechterItem::StichtagDatum(double dayMonth, double& date)
{
    const int day = int(std::floor(dayMonth));
    const int month = int(std::lround((dayMonth - day) * 100.0));
    const QDate d(2000, month, day);
    if (!d.isValid())
        return false;
    date = DateToDouble(d);
    return true;
}

void TVerpaechterItem::Load(const toVRP& entry)
{
    loadText(m_vorname, entry.Vorname());
    loadText(m_name, entry.Name());
    loadText(m_strasse, entry.Strasse());
    loadText(m_plz, entry.PLZ());
    loadText(m_ort, entry.Ort());
    loadText(m_telefon, entry.Telefon());
    loadText(m_fax, entry.Fax());
    loadText(m_bank, entry.Bank());
    loadText(m_iban, entry.IBAN());
    // A stored mode with no matching button leaves the current choice as it is.
    if (QAbstractButton* b = m_modus->button(entry.Modus()))
        b->setChecked(true);
    // A stored date shows as day + month/100, so the 15th of March shows as 15.03. Invalid dates
    // and years before 2000 show as 0.
    auto show = [](TNumEdit* e, double stichtag) {
        const QDate d = DoubleToDate(stichtag);
        e->SetWert(d.isValid() && d.year() >= 2000 ? d.day() + d.month() / 100.0 : 0.0);
    };
    show(m_stichtag1, entry.Stichtag1());
    show(m_stichtag2, entry.Stichtag2());
    // Refreshes the bank row for the loaded mode, even if the checked button did not change.
    updateModus();
}

void TVerpaechterItem::Store(toVRP& entry) const
{
    entry.setArt(hVerpaechter);
    entry.setVorname(fieldText(m_vorname, 25));
    entry.setName(fieldText(m_name, 25));
    entry.setStrasse(fieldText(m_strasse, 25));
    entry.setPLZ(fieldText(m_plz, 25));
    entry.setOrt(fieldText(m_ort, 25));
    entry.setTelefon(fieldText(m_telefon, 25));
    entry.setFax(fieldText(m_fax, 25));
    entry.setBank(fieldText(m_bank, 25));
    entry.setIBAN(fieldText(m_iban, 25));
    // checkedId is -1 when no button is checked, and that is stored as 0 (cash).
    entry.setModus(std::uint8_t(std::max(0, m_modus->checkedId())));
    // Both fields share date. A payment date that is 0 or is no real date leaves the entry's
    // stored date as it was.
    double date = 0.0;
    const double t1 = NormStichtag(m_stichtag1->Wert());
    if (t1 != 0.0 && StichtagDatum(t1, date))
        entry.setStichtag1(date);
    const double t2 = NormStichtag(m_stichtag2->Wert());
    if (t2 != 0.0 && StichtagDatum(t2, date))
        entry.setStichtag2(date);
}

} // namespace kw
