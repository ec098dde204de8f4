/*
 * Builds the "Humusanalyse" dialog: a date edit that starts at today, plus three numeric edits for
 * humus in percent, C and N, each with one decimal and accepting positive values only. SetData
 * copies a THumusDaten record into the controls, and GetData reads them back into a new record.
 * Enter moves between the fields like Tab.
 */
#include "gui/fertiliser/humus_dlg.h"

#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/enter_as_tab.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

THumusDlg::THumusDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Humusanalyse"));
    auto* grid = new QGridLayout;
    m_datum = new QDateEdit(today(), this);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    m_datum->setCalendarPopup(true);
    grid->addWidget(new QLabel(QStringLiteral("Datum"), this), 0, 0);
    grid->addWidget(m_datum, 0, 1);
    // Puts one label and one edit on the given grid row. The unit label in column 2 is added only
    // when a unit is given, so only the humus row has one.
    auto make = [this, grid](int row, const QString& label, const QString& unit) {
        auto* e = new TNumEdit(this);
        e->SetNumericType(ntGeneral);
        e->SetNachkomma(1);
        e->SetPositivOnly(true);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(e, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), row, 2);
        return e;
    };
    m_humus = make(1, QStringLiteral("Humus"), QStringLiteral("%"));
    m_c = make(2, QStringLiteral("C"), {});
    m_n = make(3, QStringLiteral("N"), {});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(buttons);
    (new EnterAsTab(this))->watchChildren();
}

void THumusDlg::SetData(const THumusDaten& d)
{
    if (d.HumusDatum > 0)
        m_datum->setDate(DoubleToDate(d.HumusDatum));
    m_humus->SetWert(d.Humus);
    m_c->SetWert(d.C);
    m_n->SetWert(d.N);
}

THumusDaten THumusDlg::GetData() const
{
    THumusDaten d;
    // The date is always written, so a record whose stored date was 0 or below comes back with
    // today's date unless the user changed it.
    d.HumusDatum = DateToDouble(m_datum->date());
    d.Humus = m_humus->Wert();
    d.C = m_c->Wert();
    d.N = m_n->Wert();
    return d;
}

} // namespace kw
