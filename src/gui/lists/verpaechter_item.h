#pragma once
// TVerpaechterItem: the entry dialog of a lessor ("Verpächter"). The two payment dates are typed as
// day.month numbers ("15.3" is the 15th of March, "15.12" the 15th of December).

#include "gui/lists/hilf_item_dialog.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace kw {

class TNumEdit;
class toVRP;

class TVerpaechterItem : public THilfItemDialog {
    Q_OBJECT
public:
    explicit TVerpaechterItem(QWidget* parent = nullptr);

    void Load(const toVRP& entry);
    void Store(toVRP& entry) const;

    // The day.month number of a typed payment date after leaving its field.
    static double NormStichtag(double typed);
    // The date (a day number in the year 2000) of a day.month number; false when it is no date.
    static bool StichtagDatum(double dayMonth, double& date);

    QLineEdit* VornameEdit() const { return m_vorname; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* StrasseEdit() const { return m_strasse; }
    QLineEdit* PLZEdit() const { return m_plz; }
    QLineEdit* OrtEdit() const { return m_ort; }
    QLineEdit* TelefonEdit() const { return m_telefon; }
    QLineEdit* FaxEdit() const { return m_fax; }
    QLineEdit* BankEdit() const { return m_bank; }
    QLineEdit* IBANEdit() const { return m_iban; }
    QButtonGroup* ModusGroup() const { return m_modus; }
    TNumEdit* Stichtag1Edit() const { return m_stichtag1; }
    TNumEdit* Stichtag2Edit() const { return m_stichtag2; }
    bool BankShown() const;

private:
    void updateModus();

    QLineEdit* m_vorname = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_strasse = nullptr;
    QLineEdit* m_plz = nullptr;
    QLineEdit* m_ort = nullptr;
    QLineEdit* m_telefon = nullptr;
    QLineEdit* m_fax = nullptr;
    QLabel* m_bankLabel = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_iban = nullptr;
    QButtonGroup* m_modus = nullptr;
    TNumEdit* m_stichtag1 = nullptr;
    TNumEdit* m_stichtag2 = nullptr;
};

} // namespace kw
