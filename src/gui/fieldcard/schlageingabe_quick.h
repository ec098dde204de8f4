#pragma once
// The quick entry bar of the field card ("QUICKMODE"): typed over a new row, it records one operation
// without its dialog: date, an entry of the row's kind from the master lists, amount, price, working time
// and machine. Enter moves through the fields and finishes on the last one; Escape abandons the entry.

#include <QFrame>
#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kw {

class tOBaseListe;
class toArb;
class toMAS;

class TSchlagQuickBar : public QFrame {
    Q_OBJECT
public:
    explicit TSchlagQuickBar(QWidget* parent = nullptr);

    // Prepares the bar for a new operation of `kind` in harvest year `year`; firstText goes into the
    // field the typed character belongs to ("+", "-" or a digit start the date).
    void start(int kind, int year, const QString& firstText);
    int kind() const { return m_kind; }

    // Empty when the input is sound, otherwise the German message for the user.
    QString problem() const;
    // True when an entry was chosen.
    bool hasEntry() const;
    // The new operation (in use, one pass of its own); nullptr when no entry was chosen.
    std::unique_ptr<toArb> result(int schlagNr, int teil, int year) const;

    QLineEdit* dateEdit() const { return m_date; }
    QComboBox* entryBox() const { return m_entry; }
    QLineEdit* amountEdit() const { return m_amount; }
    QLabel* amountUnitLabel() const { return m_amountUnit; }
    QLineEdit* priceEdit() const { return m_price; }
    QLabel* priceUnitLabel() const { return m_priceUnit; }
    QLineEdit* timeEdit() const { return m_time; }
    QComboBox* machineBox() const { return m_machine; }

    // Reads "1.5", "1,5"; false for anything else (empty is 0).
    static bool parseNumber(const QString& text, double& value);
    // Reads "2:30", "2", "2.5" (hours); false for anything else (empty is 0).
    static bool parseTime(const QString& text, int& hours, int& minutes);

Q_SIGNALS:
    // commit: Enter on the last field; false: Escape.
    void finished(bool commit);

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void entryChosen(int index);
    double dateValue() const;
    std::vector<QWidget*> order() const;

    int m_kind = 0;
    int m_year = 0;
    std::vector<const tOBaseListe*> m_entries;  // entries of the entry box (index + 1)
    std::vector<const toMAS*> m_machines;       // entries of the machine box (index + 1)
    QLineEdit* m_date = nullptr;
    QComboBox* m_entry = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountUnit = nullptr;
    QLineEdit* m_price = nullptr;
    QLabel* m_priceUnit = nullptr;
    QLineEdit* m_time = nullptr;
    QComboBox* m_machine = nullptr;
};

} // namespace kw
