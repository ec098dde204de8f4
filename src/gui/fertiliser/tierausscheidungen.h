#pragma once
// TDVHilfslisten ("Tierausscheidungen"): the table of animal excretions per stable place and year in
// "Tierausscheidung.dat", with the line dialog TDV_Hitem_Tieraus. The window edits a copy and writes
// the file on saving.

#include "core/fertiliser/dv_dat.h"
#include "gui/shell/mdi_child.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kw {

class THaupt;
class TExStringgrid;
class TNumEdit;

class TDV_Hitem_Tieraus : public QDialog {
    Q_OBJECT
public:
    explicit TDV_Hitem_Tieraus(const DVDat& line, QWidget* parent = nullptr);
    QLineEdit* Bezeichnung = nullptr;
    TNumEdit* NEdit = nullptr;
    TNumEdit* PEdit = nullptr;
    TNumEdit* KEdit = nullptr;
    QComboBox* ArtBox = nullptr;
    DVDat Line;
    bool take();
    void accept() override;
};

class TDVHilfslisten : public MdiChild {
    Q_OBJECT
public:
    explicit TDVHilfslisten(const QString& dir, QWidget* parent = nullptr);

    TExStringgrid* Grid = nullptr;
    DVListe Liste;

    void refill();
    void insertRow(int before); // opens the line dialog for a new line
    void deleteRow(int row);
    void editRow(int row);

    bool saveDocument() override;
    bool hasUnsavedChanges() const override { return m_modified; }

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void setModified(bool on);
    QString m_dir;
    bool m_modified = false;
    bool m_closeConfirmed = false;
};

void openTierausscheidungen(THaupt& haupt);

} // namespace kw
