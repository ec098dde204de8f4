#pragma once
// The basis data of one field: number, name, area, soil and site. Opened for a new field (caption
// "Neuer Schlag") and for the basis data of a listed field (caption "Basisdaten "). The dialog keeps a
// reference to the field it was given; GetData writes into that field.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kw {

class TNumEdit;
class TSchlag5;

class TSchlagBasisDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSchlagBasisDlg(QWidget* parent = nullptr);
    ~TSchlagBasisDlg() override;

    void SetData(TSchlag5& field);
    void GetData(TSchlag5& field);
    void GetData() { if (m_field) GetData(*m_field); }
    TSchlag5* field() const { return m_field; }

    // A two-digit year typed into the year field: below 70 means 20xx, below 100 19xx.
    static int CompleteYear(int year);

    // controls (tests drive them)
    QLineEdit* nameEdit() const { return m_name; }
    TNumEdit* flaecheEdit() const { return m_flaeche; }
    TNumEdit* nummerEdit() const { return m_nummer; }
    QComboBox* bodenartBox() const { return m_bart; }
    TNumEdit* krumentiefeEdit() const { return m_krume; }
    TNumEdit* bodenpunkteEdit() const { return m_ackerzahl; }
    TNumEdit* humusEdit() const { return m_humus; }
    TNumEdit* hofentfernungEdit() const { return m_hof; }
    TNumEdit* jahrEdit() const { return m_jahr; }
    QRadioButton* nutzungButton(int i) const { return m_nutzung[i]; }
    QRadioButton* flachButton() const { return m_flach; }
    QCheckBox* wsGebietBox() const { return m_ws; }
    QCheckBox* drainageBox() const { return m_drainage; }

public Q_SLOTS:
    void accept() override;

private:
    TSchlag5* m_field = nullptr;
    TNumEdit* m_jahr = nullptr;
    TNumEdit* m_teil = nullptr;
    TNumEdit* m_nummer = nullptr;
    QLineEdit* m_name = nullptr;
    TNumEdit* m_flaeche = nullptr;
    QComboBox* m_bart = nullptr;
    TNumEdit* m_krume = nullptr;
    TNumEdit* m_ackerzahl = nullptr;
    TNumEdit* m_humus = nullptr;
    TNumEdit* m_index = nullptr;
    TNumEdit* m_hof = nullptr;
    QRadioButton* m_nutzung[3] = {};
    QRadioButton* m_tief = nullptr;
    QRadioButton* m_flach = nullptr;
    QCheckBox* m_ws = nullptr;
    QCheckBox* m_drainage = nullptr;
};

// Registers the dialog under the menu id "basisdaten": a new field ("Neuer Schlag") and the field menu's
// "Basisdaten" of the main window.
void registerSchlagBasisDlg();

} // namespace kw
