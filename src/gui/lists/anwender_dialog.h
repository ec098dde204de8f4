#pragma once
// TAnwenderlisteDlg: the dialog "Anwender Pflanzenschutz" that edits the nine names of the plant
// protection users. OK writes the names back and rewrites "Anwender.dat" in the master-data folder.

#include "gui/lists/hilf_item_dialog.h"

namespace kw {

class TExStringgrid;
class TPSMAnwender;

class TAnwenderlisteDlg : public THilfItemDialog {
    Q_OBJECT
public:
    // Edits the given users (the program's users when none given); dir is the master-data folder
    // (empty: the folder of the settings).
    explicit TAnwenderlisteDlg(QWidget* parent = nullptr, TPSMAnwender* anwender = nullptr,
                               const QString& dir = QString());
    ~TAnwenderlisteDlg() override;

    TExStringgrid* Grid() const { return m_grid; }

public Q_SLOTS:
    void accept() override;

private:
    TPSMAnwender* m_anwender = nullptr;
    QString m_dir;
    TExStringgrid* m_grid = nullptr;
};

} // namespace kw
