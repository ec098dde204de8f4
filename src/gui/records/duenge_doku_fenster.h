#pragma once
// TDuengeDokuFenster: the fertiliser record ("Düngedokumentation") of a harvest year, for every field or
// one field: every fertiliser line with its nutrients per hectare and over the treated area, the sums per
// field and of the farm, as the printout shows them.

#include "core/records/duenge_doku.h"
#include "gui/records/aufzeichnung_basis.h"

class QComboBox;

namespace kw {

class TSchlag5;

class TDuengeDokuFenster : public TAufzeichnungBasis {
    Q_OBJECT
public:
    TDuengeDokuFenster(tGesamt_Schlagdaten& store, int year, QWidget* parent = nullptr);

    QComboBox* JahrBox = nullptr;
    QComboBox* SchlagBox = nullptr; // "Alle Schläge", then the fields of the year
    TExStringgrid* Grid = nullptr;

    const DuengeDoku& record() const { return m_doc; }
    void Aktualisieren() override;

protected:
    RecordReport report() const override;
    QJsonObject json() const override;
    QByteArray csv() const override;
    QString fileBase() const override;

private:
    void fillFields();
    const TSchlag5* chosenField() const;

    DuengeDoku m_doc;
    bool m_filling = false;
};

} // namespace kw
