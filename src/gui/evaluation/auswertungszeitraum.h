#pragma once
// TAuswertungszeitraum ("Auswertungszeitraum"): "von Erntejahr" and "bis Erntejahr"; in single mode only
// "Erntejahr" ("Auswahl Erntejahr"). Two-digit years are completed when a field is left.

#include "core/evaluation/auswertungszeitraum_model.h"

#include <QDialog>

class QLabel;
class QSpinBox;

namespace kw {

class TAuswertungszeitraum : public QDialog {
    Q_OBJECT
public:
    explicit TAuswertungszeitraum(QWidget* parent = nullptr);
    void Setup(int von, int bis, bool single);
    // to is never before from; in single mode it is from.
    void GetSelection(int& von, int& bis);
    void accept() override;

    QSpinBox* VonEdit = nullptr;
    QSpinBox* BisEdit = nullptr;
    QLabel* VonLabel = nullptr;
    QLabel* BisLabel = nullptr;

private:
    void takeValues();

    AuswertungszeitraumModel m_model;
};

} // namespace kw
