/*
 * A dialog for one field's soil analysis. It has a date, pH, a CaO recommendation and seven
 * nutrient values, each with a read-only box showing its class letter. SetData loads a
 * TBodenanalyseDaten and fills the class boxes. GetData builds a new record from the controls and
 * the soil type and shallowness kept from SetData. The class boxes are refreshed whenever a
 * nutrient field finishes editing. The class table is the one given to the constructor, or else
 * the program's table.
 */
#include "gui/fertiliser/bodenanalyse_dlg.h"

#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/enter_as_tab.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
// The order matches m_values and kNutrients, so position i is the field for nutrient index
// kNutrients[i].
const char* const kLabels[7] = {"P2O5", "K2O", "MgO", "S", "Kupfer", "Mangan", "Bor"};

// With 0 decimals the field takes whole numbers only. Every field created here refuses negative
// values.
TNumEdit* numberField(QWidget* parent, int decimals)
{
    auto* e = new TNumEdit(parent);
    e->SetNumericType(decimals == 0 ? ntInteger : ntGeneral);
    e->SetNachkomma(decimals);
    e->SetPositivOnly(true);
    e->setMinimumWidth(70);
    return e;
}
} // namespace

TBodenanalyse::TBodenanalyse(QWidget* parent, const TNaehrstoffklassen* classes)
    : QDialog(parent), m_classes(classes)
{
    setWindowTitle(QStringLiteral("Bodenuntersuchung"));
    auto* grid = new QGridLayout;
    int row = 0;
    m_datum = new QDateEdit(this);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    m_datum->setCalendarPopup(true);
    grid->addWidget(new QLabel(QStringLiteral("Datum"), this), row, 0);
    grid->addWidget(m_datum, row++, 1);
    m_ph = numberField(this, 1);
    grid->addWidget(new QLabel(QStringLiteral("pH"), this), row, 0);
    grid->addWidget(m_ph, row++, 1);
    m_cao = numberField(this, 0);
    grid->addWidget(new QLabel(QStringLiteral("CaO-Empf."), this), row, 0);
    grid->addWidget(m_cao, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("dt/ha"), this), row++, 2);
    // "Klasse" gets its own grid row in column 3, above the column of class boxes.
    grid->addWidget(new QLabel(QStringLiteral("Klasse"), this), row++, 3);
    for (int i = 0; i < 7; ++i) {
        m_values[std::size_t(i)] = numberField(this, 1);
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setMaximumWidth(40);
        box->setAlignment(Qt::AlignCenter);
        m_classBoxes[std::size_t(i)] = box;
        grid->addWidget(new QLabel(QString::fromLatin1(kLabels[i]), this), row, 0);
        grid->addWidget(m_values[std::size_t(i)], row, 1);
        if (i == 0)
            grid->addWidget(new QLabel(QStringLiteral("mg/100 g Boden"), this), row, 2);
        if (i == 4)
            grid->addWidget(new QLabel(QStringLiteral("ppm"), this), row, 2);
        grid->addWidget(box, row++, 3);
        // The class box follows its value only when the field finishes editing, not on every
        // keystroke.
        connect(m_values[std::size_t(i)], &QLineEdit::editingFinished, this, &TBodenanalyse::UpdateClasses);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(buttons);
    // Return moves focus on to the next child control like Tab, instead of pressing the default OK
    // button.
    auto* enter = new EnterAsTab(this);
    enter->watchChildren();
}

// Maps a nutrient index to its field through kNutrients. For example, valueEdit(3) returns
// m_values[1] (K2O). Index 6 and any other index outside 2, 3, 4, 5, 7, 8, 9 give nullptr.
TNumEdit* TBodenanalyse::valueEdit(int nutrientIndex) const
{
    for (std::size_t i = 0; i < kNutrients.size(); ++i)
        if (kNutrients[i] == nutrientIndex)
            return m_values[i];
    return nullptr;
}

QLineEdit* TBodenanalyse::classBox(int nutrientIndex) const
{
    for (std::size_t i = 0; i < kNutrients.size(); ++i)
        if (kNutrients[i] == nutrientIndex)
            return m_classBoxes[i];
    return nullptr;
}

void TBodenanalyse::SetData(const TBodenanalyseDaten& d)
{
    // Only the first five characters of the soil type are kept, and they are passed to the class
    // lookup.
    m_bart = d.BArt.left(5);
    m_flach = d.Flachgruendig;
    // A date of 0 or less counts as no analysis, and the dialog then proposes today's date.
    m_datum->setDate(d.BU_Datum > 0 ? DoubleToDate(d.BU_Datum) : today());
    m_ph->SetWert(d.ph);
    m_cao->SetWert(d.CaOEmpf);
    const double v[7] = {d.P2O5, d.K2O, d.MgO, d.S, d.Cu, d.Mn, d.B};
    for (int i = 0; i < 7; ++i)
        m_values[std::size_t(i)]->SetWert(v[i]);
    // Run last, after all values are set, so the class letters match the loaded values.
    UpdateClasses();
}

TBodenanalyseDaten TBodenanalyse::GetData() const
{
    TBodenanalyseDaten d;
    d.BArt = m_bart;
    d.Flachgruendig = m_flach;
    d.BU_Datum = DateToDouble(m_datum->date());
    d.ph = m_ph->Wert();
    // Truncated to an int; the field already accepts whole numbers only.
    d.CaOEmpf = int(m_cao->Wert());
    d.P2O5 = m_values[0]->Wert();
    d.K2O = m_values[1]->Wert();
    d.MgO = m_values[2]->Wert();
    d.S = m_values[3]->Wert();
    d.Cu = m_values[4]->Wert();
    d.Mn = m_values[5]->Wert();
    d.B = m_values[6]->Wert();
    return d;
}

void TBodenanalyse::UpdateClasses()
{
    // If neither table is available, no class box is touched.
    const TNaehrstoffklassen* t = m_classes ? m_classes : naehrstoffklassen();
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        const double v = m_values[i]->Wert();
        // A value of 0 or less leaves its box with the text it already had. The lookup also takes
        // the shallowness flag and the soil type from SetData.
        if (v > 0 && t)
            m_classBoxes[i]->setText(QString(QLatin1Char(t->Klasse(std::uint8_t(kNutrients[i]), m_flach, v, m_bart))));
    }
}

} // namespace kw
