#pragma once
// Makes Enter move the focus to the next control of a dialog instead of pressing its default button.
// Install on the dialog: dlg->installEventFilter(new EnterAsTab(dlg)) with child filters added through
// EnterAsTab::watch(widget) for every input that should follow the rule.

#include <QObject>
#include <QWidget>

namespace kw {

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTab(QWidget* dialog);
    // Watches every child input of the dialog (line edits, combo boxes, check and radio buttons, spins).
    void watchChildren();
    // An optional target for Enter on one widget instead of the next control.
    void setTarget(QWidget* from, QWidget* to);

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    QWidget* m_dialog;
    QList<QPair<QWidget*, QWidget*>> m_targets;
};

} // namespace kw
