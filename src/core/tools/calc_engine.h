#pragma once
// The desk calculator behind TFormCalc: the number being typed, the running result, the memory, the pending
// operator and the paper tape. The window only forwards keys and shows display() and tape(); the CLI
// command "rechner" drives the same engine with a key sequence.

#include <QString>
#include <QStringList>

namespace kw {

class CalcEngine {
public:
    enum class Decimals { Two, Four, Variable };

    QString Eingabe = QStringLiteral("0"); // the number being typed, "." as decimal separator
    double Akku = 0;                       // running result
    double Speicher = 0;                   // memory
    QChar Operator = QLatin1Char(' ');     // pending operator: + - * / = R or blank
    bool NeueZahl = false;                 // the next digit starts a new number
    double MwStPlus = 10.7;                // rate of the plus-VAT key in %
    double MwStMinus = 7;                  // rate of the minus-VAT key in %

    Decimals decimals() const { return m_decimals; }
    void setDecimals(Decimals d) { m_decimals = d; }

    // Text shown in the display ("0" at start, "Error" after a refused operation).
    QString display() const { return m_display; }
    // One line per step: left part, ";", right part.
    const QStringList& tape() const { return m_tape; }

    // A digit, "." or "," (counted as "."). A second decimal point and digits beyond ten characters are
    // ignored.
    void Digit(QChar ch);
    // Drops the last typed character ("<--", Backspace).
    void Backspace();
    // Applies the pending operator and makes op the pending one; op is one of + - * / = (blank), R (after
    // RM), i (1/x), s (square root), q (square), 1 (plus VAT), 2 (minus VAT).
    void Operate(QChar op);
    // "C": everything but the memory cleared.
    void Clear();
    // "M+", "RM", "CM".
    void MemoryPlus();
    void MemoryRecall();
    void MemoryClear() { Speicher = 0; }
    // "+/-": the sign of the number typed or shown.
    void ToggleSign();

    // A value as the display shows it in the current decimals mode ("." as separator).
    QString Fmt(double value) const;

    // A key by its label or keyboard letter: "0".."9", ",", ".", "<--", "C", "+", "-" ("--"), "*", "/",
    // "=", "+/-", "1/x", "V" (square root), "x2" ("x²"), "M+", "RM", "CM", "MwSt+", "MwSt-".
    // Returns false for an unknown key (nothing changes).
    bool pressKey(const QString& key);

private:
    void show(const QString& text) { m_display = text; }
    // After +/- and M+ the shown value stays the operand of the next step.
    void keepShownAsOperand();

    QString m_display = QStringLiteral("0");
    QStringList m_tape;
    Decimals m_decimals = Decimals::Two;
};

// Reads a VAT rate as typed or stored ("10.7", "10,7"); def when the text is no number.
double parseRate(const QString& text, double def);
// The rate as written to the settings ("10.7", "7").
QString rateText(double rate);

} // namespace kw
