#pragma once
// TAuswertungszeitraum2 ("Auswertungszeitraum"): harvest years ("Erntejahr", the last one preselected) or a
// date range ("Zeitraum", both dates today at first); with withSaved also a list of saved selections
// ("Gespeicherte"). A double click on a year confirms.

#include "core/evaluation/auswertungszeitraum2_model.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QListWidget;
class QRadioButton;

namespace kw {

class TAuswertungszeitraum2 : public QDialog {
    Q_OBJECT
public:
    explicit TAuswertungszeitraum2(QWidget* parent = nullptr);
    void Setup(const QStringList& years, bool single, bool withSaved);
    // The entries of the saved-selection list ("Gespeicherte" only).
    void SetSavedEntries(const QStringList& entries);
    // Year mode: the chosen years in list order, both dates 0. Range mode: no years, the two day numbers.
    void GetSelection(QStringList& yearsOut, double& fromDate, double& toDate) const;
    AuswertungszeitraumAuswahl Selection() const;
    ZeitraumModus Modus() const;

    QRadioButton* ErntejahrRadio = nullptr;
    QRadioButton* ZeitraumRadio = nullptr;
    QRadioButton* GespeicherteRadio = nullptr;
    QListWidget* YearList = nullptr;
    QListWidget* SavedList = nullptr;
    QDateEdit* VonDatum = nullptr;
    QDateEdit* BisDatum = nullptr;
    QGroupBox* SavedBox = nullptr;

private:
    void modeChanged();
};

} // namespace kw
