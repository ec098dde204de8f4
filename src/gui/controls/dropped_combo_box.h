#pragma once
// TDroppedComboBox: the name box of the entry dialogs (fertilisers, products, crops, machines ...).
// The user picks a name from the list or types one. On leaving the box it tells its window which of
// the two happened, compared with the text it held when the user entered it:
//   - a typed text that matches an item without regard to case selects that item;
//   - a new, non-blank text that matches no item raises OnNeuesElement (and nothing else);
//   - a selected item whose text differs from the text on entering raises OnDatenuebernahme.
// Opening the list or switching to another program is not leaving.

#include <QComboBox>

namespace kw {

class TDroppedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDroppedComboBox(QWidget* parent = nullptr);

    // The text the box held when the user entered it.
    QString EntryText() const { return m_entryText; }
    // Runs the leaving rules now (also done on losing the focus).
    void CheckLeaving();
    // The user is about to leave the box (Tab, Enter): the leaving rules run before the next control is
    // chosen, so that a control the taken entry enables (an amount) is not skipped. Runs once per visit.
    void LeaveNow();

Q_SIGNALS:
    // An existing item was taken (index into the list, its text).
    void OnDatenuebernahme(int index, const QString& text);
    // A name that is not in the list was typed.
    void OnNeuesElement(const QString& text);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool itemSelected() const;

    QString m_entryText;
    bool m_inside = false; // between entering and leaving (a trip to the list or another window stays inside)
};

} // namespace kw
