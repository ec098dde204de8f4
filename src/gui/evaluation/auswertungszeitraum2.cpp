/*
 * Builds a modal dialog with three mutually exclusive choices: harvest years from a list, a date
 * range from two date edits, or entries of a saved-selection list whose box can be hidden. The
 * radio buttons drive modeChanged, which enables only the widgets of the checked choice. Setup
 * fills the year list and resets the dialog to year mode, and SetSavedEntries fills the saved
 * list. Selection collects every item text with its selected flag plus both dates as day numbers
 * and hands them, with Modus, to AuswertungszeitraumErgebnis; GetSelection copies out only its
 * years and dates.
 */
#include "gui/evaluation/auswertungszeitraum2.h"

#include "core/base/program_settings.h"
#include "core/base/utils.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kw {

TAuswertungszeitraum2::TAuswertungszeitraum2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Auswertungszeitraum"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    top->addLayout(row);

    auto* jahrBox = new QGroupBox(this);
    auto* jl = new QVBoxLayout(jahrBox);
    ErntejahrRadio = new QRadioButton(QStringLiteral("Erntejahr"), jahrBox);
    YearList = new QListWidget(jahrBox);
    YearList->setObjectName(QStringLiteral("YearList"));
    jl->addWidget(ErntejahrRadio);
    jl->addWidget(YearList);
    row->addWidget(jahrBox);

    auto* zeitBox = new QGroupBox(this);
    auto* zl = new QGridLayout(zeitBox);
    ZeitraumRadio = new QRadioButton(QStringLiteral("Zeitraum"), zeitBox);
    VonDatum = new QDateEdit(zeitBox);
    BisDatum = new QDateEdit(zeitBox);
    // Both date edits show two-digit years, open a calendar and start at today().
    for (QDateEdit* d : {VonDatum, BisDatum}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yy"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(110);
        d->setDate(today());
    }
    zl->addWidget(ZeitraumRadio, 0, 0, 1, 2);
    zl->addWidget(new QLabel(QStringLiteral("von"), zeitBox), 1, 0);
    zl->addWidget(VonDatum, 1, 1);
    zl->addWidget(new QLabel(QStringLiteral("bis"), zeitBox), 2, 0);
    zl->addWidget(BisDatum, 2, 1);
    zl->setRowStretch(3, 1);
    row->addWidget(zeitBox);

    SavedBox = new QGroupBox(this);
    auto* sl = new QVBoxLayout(SavedBox);
    GespeicherteRadio = new QRadioButton(QStringLiteral("Gespeicherte"), SavedBox);
    SavedList = new QListWidget(SavedBox);
    // Several saved entries can be chosen at once; the year list gets its selection mode in Setup.
    SavedList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sl->addWidget(GespeicherteRadio);
    sl->addWidget(SavedList);
    row->addWidget(SavedBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only reachable in year mode, because modeChanged disables the year list otherwise and a
    // disabled list takes no double click.
    connect(YearList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The three radio buttons sit in different boxes; one group keeps them exclusive.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {ErntejahrRadio, ZeitraumRadio, GespeicherteRadio})
        group->addButton(r);
    for (QRadioButton* r : {ErntejahrRadio, ZeitraumRadio, GespeicherteRadio})
        connect(r, &QRadioButton::toggled, this, &TAuswertungszeitraum2::modeChanged);
    ErntejahrRadio->setChecked(true);
    // The explicit call sets the enabled states even when setChecked emits no toggled signal.
    modeChanged();
}

void TAuswertungszeitraum2::Setup(const QStringList& years, bool single, bool withSaved)
{
    YearList->clear();
    YearList->addItems(years);
    // single restricts the year list to one year; otherwise several can be chosen with Ctrl or
    // Shift.
    YearList->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    // The last year is current and selected, e.g. {"2021","2022","2023"} selects row 2, "2023"; an
    // empty list leaves nothing selected, so year mode yields no years.
    if (!years.isEmpty()) {
        YearList->setCurrentRow(int(years.size()) - 1);
        YearList->item(int(years.size()) - 1)->setSelected(true);
    }
    // Hiding the box also makes Modus ignore the "Gespeicherte" radio.
    SavedBox->setVisible(withSaved);
    ErntejahrRadio->setChecked(true);
    modeChanged();
    // Activating the layout first lets sizeHint reflect the hidden box; the width is then fixed at
    // 439.
    if (!withSaved) {
        layout()->activate();
        resize(439, sizeHint().height());
    } else {
        resize(sizeHint());
    }
}

void TAuswertungszeitraum2::SetSavedEntries(const QStringList& entries)
{
    SavedList->clear();
    SavedList->addItems(entries);
}

ZeitraumModus TAuswertungszeitraum2::Modus() const
{
    if (ZeitraumRadio->isChecked())
        return ZeitraumModus::Zeitraum;
    // isVisibleTo works before the dialog is shown; a checked "Gespeicherte" radio in a hidden box
    // falls back to Erntejahr.
    if (GespeicherteRadio->isChecked() && SavedBox->isVisibleTo(this))
        return ZeitraumModus::Gespeicherte;
    return ZeitraumModus::Erntejahr;
}

// Every item goes in with its flag, so the filtering by mode and selection happens in
// AuswertungszeitraumErgebnis; both dates are converted in every mode.
AuswertungszeitraumAuswahl TAuswertungszeitraum2::Selection() const
{
    QStringList years, saved;
    QList<bool> ysel, ssel;
    for (int i = 0; i < YearList->count(); ++i) {
        years << YearList->item(i)->text();
        ysel << YearList->item(i)->isSelected();
    }
    for (int i = 0; i < SavedList->count(); ++i) {
        saved << SavedList->item(i)->text();
        ssel << SavedList->item(i)->isSelected();
    }
    return AuswertungszeitraumErgebnis(Modus(), years, ysel, DateToDouble(VonDatum->date()),
                                       DateToDouble(BisDatum->date()), saved, ssel);
}

// The mode and the saved-list choice are dropped here; callers that need them use Selection.
void TAuswertungszeitraum2::GetSelection(QStringList& yearsOut, double& fromDate, double& toDate) const
{
    const AuswertungszeitraumAuswahl a = Selection();
    yearsOut = a.Jahre;
    fromDate = a.Von;
    toDate = a.Bis;
}

// Runs for the button switched off and again for the one switched on; it only reads current
// states, so repeated calls give the same result.
void TAuswertungszeitraum2::modeChanged()
{
    YearList->setEnabled(ErntejahrRadio->isChecked());
    VonDatum->setEnabled(ZeitraumRadio->isChecked());
    BisDatum->setEnabled(ZeitraumRadio->isChecked());
    SavedList->setEnabled(GespeicherteRadio->isChecked());
}

} // namespace kw
