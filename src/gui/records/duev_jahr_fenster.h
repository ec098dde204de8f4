#pragma once
// TDuevJahrFenster: the yearly record under the fertiliser ordinance ("Jährliche Aufzeichnung nach DüV")
// of a fertiliser year: the requirement and the nutrients applied per field in two tables, the farm sums,
// organic N per hectare against 170 kg N/ha and the fields fertilised without a requirement.

#include "core/records/duev_jahr.h"
#include "gui/records/aufzeichnung_basis.h"

class QComboBox;
class QLabel;

namespace kw {

class TDuevJahrFenster : public TAufzeichnungBasis {
    Q_OBJECT
public:
    TDuevJahrFenster(tGesamt_Schlagdaten& store, int year, QWidget* parent = nullptr);

    QComboBox* JahrBox = nullptr;
    TExStringgrid* BedarfGrid = nullptr;
    TExStringgrid* EinsatzGrid = nullptr;
    QLabel* Hinweise = nullptr; // intro lines: fertiliser year, missing or damaged requirement file

    const DuevJahr& record() const { return m_rec; }
    void Aktualisieren() override;

protected:
    RecordReport report() const override;
    QJsonObject json() const override;
    QByteArray csv() const override;
    QString fileBase() const override;

private:
    DuevJahr m_rec;
};

} // namespace kw
