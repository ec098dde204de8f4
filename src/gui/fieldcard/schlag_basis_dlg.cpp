/*
 * Edits the basis data of one field in a modal dialog. The constructor builds labelled number
 * fields, a soil kind box, usage and depth radio buttons and two check boxes. SetData copies a
 * field's values into the controls and remembers the field. GetData writes the controls back,
 * rounding and clamping every number into the range of the type it is stored in. accept refuses to
 * close while the name is empty or the area is not above zero. registerSchlagBasisDlg opens the
 * dialog for a field and writes back only when OK is pressed.
 */
#include "gui/fieldcard/schlag_basis_dlg.h"

#include "core/base/log.h"
#include "core/store/field_record.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/enter_as_tab.h"
#include "gui/shell/haupt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace kw {

namespace {
// Creates a numeric edit of the given type and decimals. For decimal fields it builds the display
// mask from the decimal count, for example 4 gives "0.0000", and uses the same mask for all three
// mask slots.
TNumEdit* numField(QWidget* parent, TNumericType type, int decimals)
{
    auto* e = new TNumEdit(parent);
    e->SetNumericType(type);
    e->SetNachkomma(decimals);
    // Decimal fields always show all their decimals (an area reads 18.2000 ha, not 18.2).
    if (type == ntGeneral && decimals > 0) {
        const QString mask = QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
        e->SetMasks({mask, mask, mask});
    }
    e->setMinimumWidth(80);
    return e;
}
} // namespace

TSchlagBasisDlg::TSchlagBasisDlg(QWidget* parent) : QDialog(parent)
{
    LogCall(QStringLiteral("[Basisdialog Schlag] Start"));
    setWindowTitle(QStringLiteral("Neuer Schlag"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts a label into column 0 of the given row and makes the control its buddy, so the label's
    // & mnemonic moves focus to that control.
    auto label = [this, grid](int r, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, r, 0);
    };
    // The year is shown, read-only and disabled. The editingFinished handler would still turn a
    // two-digit year into a full one through CompleteYear.
    m_jahr = numField(this, ntInteger, 0);
    m_jahr->setReadOnly(true);
    m_jahr->setEnabled(false);
    connect(m_jahr, &QLineEdit::editingFinished, this,
            [this] { m_jahr->SetWert(CompleteYear(int(m_jahr->Wert()))); });
    label(row, QStringLiteral("aktuelles Erntejahr"), m_jahr);
    grid->addWidget(m_jahr, row, 1);
    // The part number is shown only; it takes no focus and GetData never writes it back.
    m_teil = numField(this, ntInteger, 0);
    m_teil->setReadOnly(true);
    m_teil->setFocusPolicy(Qt::NoFocus);
    m_teil->setMaximumWidth(50);
    grid->addWidget(new QLabel(QStringLiteral("Teil"), this), row, 2);
    grid->addWidget(m_teil, row++, 3);

    // The range 0..65535 matches the 16-bit clamp in GetData.
    m_nummer = numField(this, ntInteger, 0);
    m_nummer->SetMin(0);
    m_nummer->SetMax(65535);
    label(row, QStringLiteral("Nummer"), m_nummer);
    grid->addWidget(m_nummer, row++, 1);

    m_name = new QLineEdit(this);
    // 25 characters is the longest name the dialog lets through.
    m_name->setMaxLength(25);
    m_name->setToolTip(QStringLiteral("Schlagbezeichnung"));
    label(row, QStringLiteral("&Name"), m_name);
    grid->addWidget(m_name, row++, 1, 1, 3);

    m_flaeche = numField(this, ntGeneral, 4);
    m_flaeche->SetPositivOnly(true);
    m_flaeche->setToolTip(QStringLiteral("genutzte Fläche"));
    label(row, QStringLiteral("&Fläche"), m_flaeche);
    grid->addWidget(m_flaeche, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("ha"), this), row++, 2);

    // An editable box with NoInsert: a typed soil kind is kept as text but never added to the
    // list. The 9-character limit matches left(9) in SetData and GetData.
    m_bart = new QComboBox(this);
    m_bart->setEditable(true);
    m_bart->setInsertPolicy(QComboBox::NoInsert);
    m_bart->addItems({"S", "lS", "LS", "sL", "L", "tL", "lT", "T", "Moor"});
    m_bart->lineEdit()->setMaxLength(9);
    label(row, QStringLiteral("&Bodenart"), m_bart);
    grid->addWidget(m_bart, row++, 1);

    // 0..99 cm within two characters, the same range GetData clamps to before storing 8 bits.
    m_krume = numField(this, ntInteger, 0);
    m_krume->SetMin(0);
    m_krume->SetMax(99);
    m_krume->setMaxLength(2);
    label(row, QStringLiteral("&Krumentiefe"), m_krume);
    grid->addWidget(m_krume, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), this), row++, 2);

    // 0..255, the full range of the 8-bit value GetData stores.
    m_ackerzahl = numField(this, ntInteger, 0);
    m_ackerzahl->SetMin(0);
    m_ackerzahl->SetMax(255);
    label(row, QStringLiteral("Bodenpunkte"), m_ackerzahl);
    grid->addWidget(m_ackerzahl, row++, 1);

    m_humus = numField(this, ntGeneral, 1);
    m_humus->SetPositivOnly(true);
    label(row, QStringLiteral("&Humusgehalt"), m_humus);
    grid->addWidget(m_humus, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), row++, 2);

    // A hidden edit that carries the field's Index from SetData to GetData, so the value is
    // written back unchanged whenever it is within 0..65535.
    m_index = numField(this, ntInteger, 0);
    m_index->setVisible(false);

    // Kilometres with two decimals. The field stores hundredths as 16 bits, so 655.35 km (65535
    // hundredths) is the largest value.
    m_hof = numField(this, ntGeneral, 2);
    m_hof->SetPositivOnly(true);
    m_hof->SetMax(655.35);
    label(row, QStringLiteral("Hof&entfernung"), m_hof);
    grid->addWidget(m_hof, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("km"), this), row++, 2);

    auto* nutzBox = new QGroupBox(QStringLiteral("Nutzungsart"), this);
    auto* nutzLay = new QVBoxLayout(nutzBox);
    // The radio button index is the stored Nutzungsart 0, 1 or 2; Acker is checked until SetData
    // chooses another.
    const char* nutz[3] = {"&Acker", "&Grünland", "Dauer&kultur"};
    for (int i = 0; i < 3; ++i) {
        m_nutzung[i] = new QRadioButton(QString::fromUtf8(nutz[i]), nutzBox);
        nutzLay->addWidget(m_nutzung[i]);
    }
    m_nutzung[0]->setChecked(true);
    auto* tiefBox = new QGroupBox(QStringLiteral("Tiefe"), this);
    auto* tiefLay = new QVBoxLayout(tiefBox);
    m_tief = new QRadioButton(QStringLiteral("&tiefgründig"), tiefBox);
    m_flach = new QRadioButton(QStringLiteral("f&lachgründig"), tiefBox);
    m_tief->setChecked(true);
    tiefLay->addWidget(m_tief);
    tiefLay->addWidget(m_flach);
    m_ws = new QCheckBox(QStringLiteral("&WS-Gebiet"), this);
    m_ws->setToolTip(QStringLiteral("Wasserschutzgebiet"));
    m_drainage = new QCheckBox(QStringLiteral("&Drainage"), this);
    m_drainage->setToolTip(QStringLiteral("Fläche ist drainiert"));
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_ws);
    checks->addWidget(m_drainage);
    checks->addStretch();
    auto* choices = new QHBoxLayout;
    choices->addWidget(nutzBox);
    choices->addWidget(tiefBox);
    choices->addLayout(checks);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Neither button becomes the dialog's default, so Enter does not press OK.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TSchlagBasisDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TSchlagBasisDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(choices);
    top->addLayout(buttons);
    (new EnterAsTab(this))->watchChildren();
    m_name->setFocus();
}

TSchlagBasisDlg::~TSchlagBasisDlg() { LogCall(QStringLiteral("[Basisdialog Schlag] Ende")); }

// Completes short years. Example: 5 becomes 2005, 69 becomes 2069, 70 becomes 1970, and 2024
// stays. After the first step a value below 70 is at least 2000, so the second test no longer
// matches it.
int TSchlagBasisDlg::CompleteYear(int year)
{
    if (year < 70)
        year += 2000;
    if (year < 100)
        year += 1900;
    return year;
}

// Remembers the field so the parameterless GetData can write into it later. A stored Krumentiefe
// of 0 is shown as 20 cm. Hofentfernung is stored in hundredths, so 1250 shows as 12.50 km. A
// Nutzungsart above 2 shows as Acker.
void TSchlagBasisDlg::SetData(TSchlag5& f)
{
    LogAblauf(QStringLiteral("[Basisdialog Schlag] Setdata"));
    m_field = &f;
    m_jahr->SetWert(f.Erntejahr());
    m_teil->SetWert(f.Teil());
    m_nummer->SetWert(f.Nummer());
    m_name->setText(f.Name());
    m_flaeche->SetWert(f.Flaeche());
    m_bart->setEditText(f.BArt().left(9));
    m_krume->SetWert(f.Krumentiefe() == 0 ? 20 : f.Krumentiefe());
    m_ackerzahl->SetWert(f.Ackerzahl());
    m_humus->SetWert(f.BU(9));
    m_index->SetWert(f.Index());
    m_hof->SetWert(f.Hofentfernung() / 100.0);
    m_nutzung[f.Nutzungsart() <= 2 ? f.Nutzungsart() : 0]->setChecked(true);
    (f.Flachgruendig() ? m_flach : m_tief)->setChecked(true);
    m_ws->setChecked(f.WSGebiet());
    m_drainage->setChecked(f.Drainage());
    LogDetail(QStringLiteral("[Neuer Schlag] Setdata ende"));
}

// Rebinds the dialog to f and writes every control into it. Numbers are rounded with lround and
// clamped into their storage type: for example 12.34 km becomes 1234, a negative area becomes 0,
// and a Bodenpunkte value of 300 becomes 255. Year and part are not written.
void TSchlagBasisDlg::GetData(TSchlag5& f)
{
    LogAblauf(QStringLiteral("[Basisdialog Schlag] Getdata"));
    m_field = &f;
    f.setNummer(std::uint16_t(std::clamp(std::lround(m_nummer->Wert()), 0L, 65535L)));
    f.setName(m_name->text().trimmed());
    f.setFlaeche(std::max(0.0, m_flaeche->Wert()));
    f.setBArt(m_bart->currentText().trimmed().left(9));
    f.setKrumentiefe(std::uint8_t(std::clamp(std::lround(m_krume->Wert()), 0L, 99L)));
    f.setAckerzahl(std::uint8_t(std::clamp(std::lround(m_ackerzahl->Wert()), 0L, 255L)));
    f.setBU(9, m_humus->Wert());
    f.setIndex(std::uint16_t(std::clamp(std::lround(m_index->Wert()), 0L, 65535L)));
    f.setHofentfernung(std::uint16_t(std::clamp(std::lround(m_hof->Wert() * 100.0), 0L, 65535L)));
    // The usage buttons are exclusive, so at most one index is written.
    for (int i = 0; i < 3; ++i)
        if (m_nutzung[i]->isChecked())
            f.setNutzungsart(std::uint8_t(i));
    f.setFlachgruendig(m_flach->isChecked());
    f.setWSGebiet(m_ws->isChecked());
    f.setDrainage(m_drainage->isChecked());
    LogDetail(QStringLiteral("[Neuer Schlag] Getdata ende"));
}

void TSchlagBasisDlg::accept()
{
    // The negated comparison rejects an area of zero, a negative area and NaN alike. The warning
    // leaves the dialog open with what was typed.
    if (m_name->text().trimmed().isEmpty() || !(m_flaeche->Wert() > 0)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Name und/oder Flächengröße wurden nicht angegeben!"));
        return;
    }
    LogDetail(QStringLiteral("[Neuer Schlag] OKBtn ende"));
    QDialog::accept();
}

void registerSchlagBasisDlg()
{
    // The dialog lives on the stack with the main window as parent and takes the caption from the
    // caller. The field is changed only when the dialog is accepted; the handler's result says
    // whether that happened.
    THaupt::registerFieldDialog(QStringLiteral("basisdaten"), QStringLiteral("schlaege"),
                                [](THaupt& h, TSchlag5& field, const QString& caption) {
                                    TSchlagBasisDlg dlg(&h);
                                    dlg.setWindowTitle(caption);
                                    dlg.SetData(field);
                                    if (dlg.exec() != QDialog::Accepted)
                                        return false;
                                    dlg.GetData(field);
                                    return true;
                                });
}

} // namespace kw
