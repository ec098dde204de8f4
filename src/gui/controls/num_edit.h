#pragma once
// TNumEdit: the one-line number field of every dialog. Unfocused it shows its value formatted
// (right-aligned, decimals, currency symbol or percent sign); focused it holds the plain number the user
// types. A typed total ended with "+" becomes a per-unit value (total / Divisor), a currency letter
// (D, E, F, S, the free currency's first letter) picks the currency of the value.
//
// Wert() always answers the value the user sees: while the field is being edited it reads the typed
// text (without storing it), so an accept handler may read it before the field has lost the focus.

#include <QLineEdit>

namespace kw {

enum TNumericType : int { ntGeneral, ntCurrency, ntPercentage, ntInteger, ntDate, ntTime };

// Format sections of ntGeneral fields ("#" optional digit, "0" required digit, "," thousands separator,
// "." decimal point, quoted literals), at most 25 characters each.
struct TMasks {
    QString PositiveMask;
    QString NegativeMask;
    QString ZeroMask;
    bool operator==(const TMasks&) const = default;
};

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    double Wert() const;
    // Stores x when it differs and passes the limit check (silently: no message for program values).
    void SetWert(double x);

    TNumericType NumericType() const { return m_type; }
    void SetNumericType(TNumericType t);
    int Nachkomma() const { return m_nachkomma; }
    void SetNachkomma(int n);
    int Digits() const { return m_digits; }
    void SetDigits(int d);
    double Divisor() const { return m_divisor; }
    void SetDivisor(double d); // 0 stores 1
    int Waehrung() const { return m_waehrung; }
    void SetWaehrung(int w);
    const TMasks& Masks() const { return m_masks; }
    void SetMasks(const TMasks& m);
    double Min() const { return m_min; }
    void SetMin(double x);
    double Max() const { return m_max; }
    void SetMax(double x);
    bool Validate() const { return m_validate; }
    void SetValidate(bool on);
    bool PositivOnly() const { return m_positivOnly; }
    void SetPositivOnly(bool on) { m_positivOnly = on; }
    bool UseRounding() const { return m_useRounding; }
    void SetUseRounding(bool on);
    // Alignment while the field has no focus (left, right or centred).
    Qt::Alignment NumAlignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment a);
    bool UnEnabledGray() const { return m_unEnabledGray; }
    void SetUnEnabledGray(bool on);

    // The value as float (0 when not finite), 32-bit and 16-bit integer (rounded when UseRounding,
    // else cut; 0 outside the range).
    double AsFloat() const;
    qint32 AsInteger() const;
    qint16 AsSmallInt() const;

    // The formatted text of a value by the current properties (what the field shows unfocused).
    QString DisplayText(double v) const;
    // Reads the typed text now, as leaving the field does; false (and a message) when a limit fails.
    bool CommitText();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The stored value changed (from typing or from the program).
    void WertChanged(double wert);
    // The currency changed by a letter key or by typing a digit.
    void WaehrungChanged(int waehrung);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void redraw();
    QString editText() const;
    bool parseTyped(const QString& text, double& value) const;
    bool limitCheck(double v, bool withMessage) const;
    void storeWert(double v);
    void leaveField();
    void moveFocusNext();
    void applyDisabledColour();

    double m_wert = 0.0;
    TNumericType m_type = ntGeneral;
    int m_nachkomma = 5;
    int m_digits = 8;
    double m_divisor = 1.0;
    int m_waehrung = 0;
    TMasks m_masks;
    double m_min = 0.0;
    double m_max = 0.0;
    bool m_validate = false;
    bool m_positivOnly = false;
    bool m_useRounding = true;
    Qt::Alignment m_alignment = Qt::AlignRight;
    bool m_unEnabledGray = false;

    bool m_editing = false;   // focused and showing the plain number
    QString m_entryText;      // plain text shown on entering
    int m_savedMaxLength = 32767;
    bool m_inMessage = false;
};

} // namespace kw
