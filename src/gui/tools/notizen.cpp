/*
 * Keeps the notes pad's text in a plain-text editor backed by a notes file. The constructor loads
 * the file, reports a load failure and still opens with whatever text came back. saveIfChanged
 * writes only while the document's modified flag is set and clears the flag after a successful
 * write. The close handler and the destructor both call it. notizen() returns the one instance
 * that is a direct child of the main window, creating it on first call.
 */
#include "gui/tools/notizen.h"

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/tools/notes_file.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kw {

TNotizen::TNotizen(QWidget* parent, const QString& path)
    : QWidget(parent, Qt::Tool)
    , m_path(path.isEmpty() ? NotesPath(programSettings().DatenDir) : path)
{
    setObjectName(QStringLiteral("TNotizen"));
    setWindowTitle(QStringLiteral("Notizen"));
    m_edit = new QPlainTextEdit(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_edit);
    QString text, error;
    if (!LoadNotes(m_path, &text, &error))
        showUserMessage(MessageKind::Error, error);
    m_edit->setPlainText(text);
    // setPlainText leaves the document marked as modified, so clearing the flag here keeps an
    // unchanged load from being written back on the first hide.
    m_edit->document()->setModified(false);
    resize(420, 320);
}

TNotizen::~TNotizen() { saveIfChanged(); }

bool TNotizen::saveIfChanged()
{
    if (!m_edit->document()->isModified())
        return true;
    QString error;
    if (!SaveNotes(m_path, m_edit->toPlainText(), &error)) {
        showUserMessage(MessageKind::Error, error);
        return false;
    }
    m_edit->document()->setModified(false);
    return true;
}

void TNotizen::closeEvent(QCloseEvent* ev)
{
    saveIfChanged();
    // Ignoring the event keeps the widget and its text alive, so the next show finds the same
    // editor.
    ev->ignore();
    hide();
}

void TNotizen::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(ev);
}

TNotizen* notizen(QWidget* mainWindow)
{
    if (!mainWindow)
        return nullptr;
    // The lookup uses the object name set in the constructor and only direct children, so the main
    // window never gets a second pad.
    if (auto* n = mainWindow->findChild<TNotizen*>(QStringLiteral("TNotizen"), Qt::FindDirectChildrenOnly))
        return n;
    return new TNotizen(mainWindow);
}

} // namespace kw
