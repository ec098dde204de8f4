#pragma once
// TPsmAufzeichnungFenster: the plant protection record ("Pflanzenschutz-Aufzeichnung") of a harvest year or
// of a date range. Incomplete rows and their missing cells are marked; a field without a field block
// (FLIK) gets a note in the last column, which does not make the row incomplete. A double click on the
// EPPO code or the registration number opens the entry of the crop or product in the master data; after
// OK the rows of that crop or product are looked up again.

#include "core/records/psm_aufzeichnung.h"
#include "gui/records/aufzeichnung_basis.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace kw {

class TPsmAufzeichnungFenster : public TAufzeichnungBasis {
    Q_OBJECT
public:
    // Grid columns: the record's columns in their order, then the note column.
    enum Spalte { cAnwender = 0, cFrucht, cEPPO, cBBCH, cSchlag, cSchlagNr, cTeil, cFLIK, cFlaeche, cDatum, cUhrzeit,
                  cMittel, cZulassung, cAufwand, cEinheit, cMenge, cAnwendungsart, cIndikation, cFehlt, cHinweis,
                  cSpalten };

    // Opens on the harvest year `year` (the newest stored year when the store has no such year).
    TPsmAufzeichnungFenster(tGesamt_Schlagdaten& store, int year, QWidget* parent = nullptr);

    QRadioButton* JahrRadio = nullptr;
    QComboBox* JahrBox = nullptr;
    QRadioButton* ZeitraumRadio = nullptr;
    QDateEdit* Von = nullptr;
    QDateEdit* Bis = nullptr;
    QPushButton* AnzeigenButton = nullptr;
    TExStringgrid* Grid = nullptr;

    const PsmAufzeichnung& record() const { return m_rec; }
    // The missing required item shown in a cell ("EPPO" ...), empty when the cell is not missing.
    QString missingItem(int col, int row) const;
    bool rowIncomplete(int row) const;
    // Double click on a cell: the master-data dialog of the row's crop (EPPO) or product (registration).
    void cellDoubleClicked(int col, int row);

    void Aktualisieren() override;

protected:
    RecordReport report() const override;
    QJsonObject json() const override;
    QByteArray csv() const override;
    QString fileBase() const override;

private:
    void fill();
    void fillRow(int row);
    void editCrop(const PsmAufzeichnungZeile& z);
    void editProduct(const PsmAufzeichnungZeile& z);
    void lookUpAgain(bool crop, const QString& name);

    PsmAufzeichnung m_rec;
};

} // namespace kw
