#pragma once
// TIndikatAuswahlDlg ("Indikations Auswahl"): picks the indications of one plant protection product. The
// product's uses form a check list; ticking rebuilds the edit line from the ticked uses in list order.

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace kw {

class TIndikatAuswahlDlg : public QDialog {
    Q_OBJECT
public:
    // uses: the product's Einsatzzwecke ("A, B, C"); current: the indication text of the line.
    TIndikatAuswahlDlg(const QString& uses, const QString& current, QWidget* parent = nullptr);

    // The trimmed edit line (the new indication after "Ok").
    QString Result() const;
    QListWidget* CheckList() const { return m_list; }
    QLineEdit* EditLine() const { return m_edit; }

    // Runs the dialog; true with the new text in `text` on "Ok".
    static bool choose(QWidget* parent, const QString& uses, QString& text);

private:
    void rebuildText();
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
};

} // namespace kw
