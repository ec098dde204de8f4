#pragma once
// TFormCalc: the desk calculator with paper tape, memory and two VAT keys. A tool window of the main window,
// created hidden and shown with F7; closing only hides it. "Übername" types the result into the field that
// had the focus before the calculator. The arithmetic lives in CalcEngine (core).

#include "core/tools/calc_engine.h"

#include <QPointer>
#include <QWidget>
#include <map>

class QLabel;
class QListWidget;
class QGroupBox;
class QPushButton;
class QActionGroup;

namespace kw {

class TNumEdit;

class TFormCalc final : public QWidget {
    Q_OBJECT
public:
    explicit TFormCalc(QWidget* parent = nullptr);
    ~TFormCalc() override;

    CalcEngine& engine() { return m_calc; }
    QString displayText() const;
    QListWidget* tapeList() const { return m_tape; }
    QPushButton* key(const QString& label) const;
    QGroupBox* rateGroup() const { return m_rateGroup; }
    TNumEdit* ratePlusEdit() const { return m_ratePlus; }
    TNumEdit* rateMinusEdit() const { return m_rateMinus; }

    // Runs a key as the button of that label does ("7", "+", "M+", "Übername", ...).
    void pressButton(const QString& label);
    // Shows the rate group; "ok" takes the rates.
    void showRates();
    void takeRates();
    void setDecimals(CalcEngine::Decimals d);
    // "=" then the display text typed into the widget that had the focus before the calculator.
    void Transfer();
    // The widget Transfer types into (normally the last focused widget outside the calculator).
    void setTransferTarget(QWidget* w) { m_target = w; }

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void contextMenuEvent(QContextMenuEvent* ev) override;

private:
    void refresh();
    void updateRateCaptions();
    void focusChanged(QWidget* old, QWidget* now);

    CalcEngine m_calc;
    QLabel* m_display = nullptr;
    QListWidget* m_tape = nullptr;
    QGroupBox* m_rateGroup = nullptr;
    TNumEdit* m_ratePlus = nullptr;
    TNumEdit* m_rateMinus = nullptr;
    QPushButton* m_vatPlus = nullptr;
    QPushButton* m_vatMinus = nullptr;
    std::map<QString, QPushButton*> m_keys;
    QActionGroup* m_decimalsGroup = nullptr;
    QPointer<QWidget> m_target;
};

// The program's calculator (created hidden on first use, child of the main window).
TFormCalc* formCalc(QWidget* mainWindow);

} // namespace kw
