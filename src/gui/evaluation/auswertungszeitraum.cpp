/*
 * Asks for a harvest-year range, or for a single year, and keeps it in m_model. Setup passes the
 * bounds through the model's setters and shows the results; in single mode the upper box and its
 * label are hidden. takeValues runs after each finished edit, on accept and in GetSelection, and
 * writes any values the model corrected back into the boxes. GetSelection returns the model's
 * ResultVon and ResultBis.
 */
#include "gui/evaluation/auswertungszeitraum.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kw {

TAuswertungszeitraum::TAuswertungszeitraum(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Auswertungszeitraum"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    VonLabel = new QLabel(QStringLiteral("von Erntejahr"), this);
    BisLabel = new QLabel(QStringLiteral("bis Erntejahr"), this);
    VonEdit = new QSpinBox(this);
    BisEdit = new QSpinBox(this);
    VonEdit->setObjectName(QStringLiteral("VonEdit"));
    BisEdit->setObjectName(QStringLiteral("BisEdit"));
    for (QSpinBox* s : {VonEdit, BisEdit}) {
        s->setRange(0, 9999);
        // Without keyboard tracking, a value counts only when editing finishes, so takeValues is
        // not run on every keystroke.
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::editingFinished, this, &TAuswertungszeitraum::takeValues);
    }
    grid->addWidget(VonLabel, 0, 0);
    grid->addWidget(VonEdit, 0, 1);
    grid->addWidget(BisLabel, 1, 0);
    grid->addWidget(BisEdit, 1, 1);
    top->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    top->addWidget(buttons);
    // Wired to the override, so typed text is taken before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TAuswertungszeitraum::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TAuswertungszeitraum::Setup(int von, int bis, bool single)
{
    m_model.Einzeln = single;
    m_model.SetVon(von);
    m_model.SetBis(bis);
    VonEdit->setValue(m_model.Von);
    BisEdit->setValue(m_model.Bis);
    BisEdit->setVisible(!single);
    BisLabel->setVisible(!single);
    VonLabel->setText(single ? QStringLiteral("Erntejahr") : QStringLiteral("von Erntejahr"));
    setWindowTitle(single ? QStringLiteral("Auswahl Erntejahr") : QStringLiteral("Auswertungszeitraum"));
}

void TAuswertungszeitraum::takeValues()
{
    // Commits text that was typed but not yet confirmed, so value() reflects it.
    VonEdit->interpretText();
    BisEdit->interpretText();
    m_model.SetVon(VonEdit->value());
    m_model.SetBis(BisEdit->value());
    // Shows the model's corrected value wherever it differs from what was typed.
    if (VonEdit->value() != m_model.Von)
        VonEdit->setValue(m_model.Von);
    if (BisEdit->value() != m_model.Bis)
        BisEdit->setValue(m_model.Bis);
}

void TAuswertungszeitraum::GetSelection(int& von, int& bis)
{
    // Reads the boxes first, so an unfinished entry still counts.
    takeValues();
    von = m_model.ResultVon();
    bis = m_model.ResultBis();
}

void TAuswertungszeitraum::accept()
{
    takeValues();
    QDialog::accept();
}

} // namespace kw
