#pragma once
// Common frame of the master-data entry dialogs: OK/Abbrechen buttons, Enter moving to the next control
// (it never closes the dialog), and the rule that OK with an empty name acts as Cancel.

#include <QDialog>
#include <QSet>
#include <QStringList>

class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kw {

class TNumEdit;

class THilfItemDialog : public QDialog {
    Q_OBJECT
public:
    explicit THilfItemDialog(const QString& caption, QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Text of a line edit, trimmed and cut to the width of its record field.
    static QString fieldText(const QLineEdit* edit, int width);
    // Shows a stored text whole: the edit's limit holds for typing, it never shortens what the record
    // already carries (a longer name would otherwise no longer match the operations that use it).
    static void loadText(QLineEdit* edit, const QString& text);

public Q_SLOTS:
    void accept() override;

protected:
    // The name the OK rule looks at; dialogs without the rule return a non-empty text.
    virtual QString nameForOkRule() const { return QStringLiteral("-"); }

    QDialogButtonBox* makeButtons();
    // Called at the end of the derived constructor: Enter navigation for every child control.
    void finishSetup();
    // Widgets that handle Enter themselves.
    void exemptFromEnter(QWidget* w) { m_enterExempt.insert(w); }

    // A group box of radio buttons with the given ids (0..n-1 when ids is empty).
    QGroupBox* makeRadioBox(const QString& title, const QStringList& items, QButtonGroup*& group,
                            const QList<int>& ids = {});
    // A currency field with 2 decimals.
    TNumEdit* makeMoneyEdit();
    // A general number field with the given decimals; 0 shows blank when blankZero.
    TNumEdit* makeNumberEdit(int decimals, bool blankZero = false, bool positiveOnly = false);
    // A line edit limited to n typed characters (see loadText).
    QLineEdit* makeTextEdit(int maxLength);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QSet<QWidget*> m_enterExempt;
};

} // namespace kw
