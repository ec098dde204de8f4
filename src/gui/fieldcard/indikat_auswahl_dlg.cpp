/*
 * Shows a product's uses as a check list above a free edit line, so the user can either tick uses
 * or type the indication text directly. The constructor ticks each use that already appears in the
 * current text. After that, every change to a tick rebuilds the edit line from the ticked entries
 * in list order, which replaces anything typed. Result returns the trimmed edit line. choose runs
 * the dialog modally and writes the result back only on Ok.
 */
#include "gui/fieldcard/indikat_auswahl_dlg.h"

#include "core/fieldcard/operation_calc.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

TIndikatAuswahlDlg::TIndikatAuswahlDlg(const QString& uses, const QString& current, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Indikations Auswahl"));
    auto* lay = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    const QStringList ticked = splitIndications(current);
    for (const QString& use : splitIndications(uses)) {
        auto* it = new QListWidgetItem(use, m_list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // A use is ticked only when it equals an entry of the split current text exactly, because
        // QStringList::contains compares case-sensitively.
        it->setCheckState(ticked.contains(use) ? Qt::Checked : Qt::Unchecked);
    }
    lay->addWidget(m_list);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(255);
    m_edit->setText(current);
    lay->addWidget(m_edit);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    // This is connected only after the items were filled, so setting the initial check states
    // cannot overwrite the current text in the edit line.
    connect(m_list, &QListWidget::itemChanged, this, [this] { rebuildText(); });
    resize(320, 300);
}

void TIndikatAuswahlDlg::rebuildText()
{
    QStringList ticked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked << m_list->item(i)->text();
    m_edit->setText(joinIndications(ticked));
}

QString TIndikatAuswahlDlg::Result() const { return m_edit->text().trimmed(); }

bool TIndikatAuswahlDlg::choose(QWidget* parent, const QString& uses, QString& text)
{
    TIndikatAuswahlDlg dlg(uses, text, parent);
    // On Cancel, text keeps the value the caller passed in.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = dlg.Result();
    return true;
}

} // namespace kw
