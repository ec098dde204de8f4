#pragma once
// Base of every MDI child window. The main window sends its menu and tool-bar commands to the active
// child through these virtual functions; the child reports its state back through the signals.

#include <QMdiSubWindow>
#include <QWidget>

namespace kw {

class MdiChild : public QWidget {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr) : QWidget(parent) {}

    virtual void printDocument(bool preview) { (void)preview; }
    virtual bool saveDocument() { return true; }
    // Closes the MDI sub window around the child (which asks the child first), or the child itself.
    virtual void closeDocument()
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
    virtual void copySelection() {}
    virtual void cutSelection() {}
    virtual void pasteClipboard() {}

    virtual bool hasUnsavedChanges() const { return false; }
    virtual bool canCopy() const { return false; }
    virtual bool canPaste() const { return false; }

Q_SIGNALS:
    void unsavedChangesChanged(bool unsaved); // enables the save command
    void copyPossibleChanged(bool possible);  // enables copy and cut
    void pastePossibleChanged(bool possible); // enables paste
    void fieldCardClosed();                   // a closing field card tells the main window
};

} // namespace kw
