/*
 * Shows a modal picker for one text from a list. Setup replaces the items and makes the first one
 * current; OK or a double click accepts. GetSelection then returns the current item's text, or an
 * empty string when the list has none.
 */
#include "gui/evaluation/auswahlfenster.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

TAuswahlfenster::TAuswahlfenster(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Auswahl"));
    auto* top = new QVBoxLayout(this);
    Liste = new QListWidget(this);
    top->addWidget(Liste);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Liste, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(260, 300);
}

void TAuswahlfenster::Setup(const QStringList& texts)
{
    Liste->clear();
    Liste->addItems(texts);
    // An empty list gets no current row, so GetSelection returns an empty string.
    if (!texts.isEmpty())
        Liste->setCurrentRow(0);
}

QString TAuswahlfenster::GetSelection() const
{
    const QListWidgetItem* it = Liste->currentItem();
    return it ? it->text() : QString();
}

} // namespace kw
