#pragma once
// The dialogs behind the rows of the farm balance: the manure production of the farm's animals
// (TWDAnfall, lists 0 and 1), one category list (TDVListe) with its line editor (TDV_ZuAbgaenge), and
// the view of the loss rows. Each works on copies and hands them back on OK.

#include "core/fertiliser/dv_dat.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kw {

class TExStringgrid;
class TNumEdit;
class TDVBilanz;

// "Anfall Wirtschaftsdünger": grids "Gülle" and "Festmist".
class TWDAnfall : public QDialog {
    Q_OBJECT
public:
    TWDAnfall(const DVListe& guelle, const DVListe& mist, const DVListe& tierTabelle, QWidget* parent = nullptr);

    DVListe Guelle;
    DVListe Mist;
    TExStringgrid* GuelleGrid = nullptr;
    TExStringgrid* MistGrid = nullptr;

    // Appends an animal of the excretion table to a grid (0 Gülle, 1 Festmist).
    void addAnimal(int grid, const DVDat& animal);
    void removeRow(int grid, int row);
    // A typed cell (columns "Plätze", "Anf.", "End"); false with a message when refused.
    bool setCell(int grid, int col, int row, const QString& text);
    void refill();

private:
    DVListe& list(int grid) { return grid == 0 ? Guelle : Mist; }
    TExStringgrid* gridOf(int grid) const { return grid == 0 ? GuelleGrid : MistGrid; }
    DVListe m_table;
    bool m_filling = false;
};

// "Zu- und Abgänge": one line of a category list.
class TDV_ZuAbgaenge : public QDialog {
    Q_OBJECT
public:
    explicit TDV_ZuAbgaenge(const DVDat& line, QWidget* parent = nullptr);
    QLineEdit* NameEdit = nullptr;
    TNumEdit* NEdit = nullptr;
    TNumEdit* PEdit = nullptr;
    TNumEdit* KEdit = nullptr;
    TNumEdit* MengeEdit = nullptr;
    QComboBox* EinhBox = nullptr;
    TNumEdit* DichteEdit = nullptr;
    DVDat Line;
    // Checks and takes the controls into Line; false with a message when a value is refused.
    bool take();
    void accept() override;
};

// "DV Liste": one category list.
class TDVListe : public QDialog {
    Q_OBJECT
public:
    TDVListe(const QString& caption, const DVListe& list, QWidget* parent = nullptr);
    DVListe Liste;
    TExStringgrid* Grid = nullptr;
    void refill();
    void editRow(int row);   // 1-based grid row
    void insertRow();
    void deleteRow(int row);
};

// The loss rows: each manure type with its loss percentages and N amounts.
class TDVVerluste : public QDialog {
    Q_OBJECT
public:
    TDVVerluste(const TDVBilanz& bilanz, bool lager, QWidget* parent = nullptr);
    TExStringgrid* Grid = nullptr;
};

} // namespace kw
