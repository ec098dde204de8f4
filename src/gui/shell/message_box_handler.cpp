/*
 * Routes core user messages to modal message boxes titled with the application name. A kind maps
 * to an icon and a button set maps to standard buttons. The button the user presses maps back to a
 * MessageResult.
 */
#include "gui/shell/message_box_handler.h"

#include "core/base/user_message.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace kw {

void installMessageBoxHandler(QWidget* parent)
{
    QPointer<QWidget> owner(parent);
    // The QPointer yields null once the parent widget has been destroyed, and the box then opens
    // without a parent.
    UserMessageHandler handler = [owner](MessageKind kind, const QString& text, MessageButtons buttons) {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (kind) {
        case MessageKind::Information: icon = QMessageBox::Information; break;
        case MessageKind::Warning: icon = QMessageBox::Warning; break;
        case MessageKind::Error: icon = QMessageBox::Critical; break;
        case MessageKind::Confirmation: icon = QMessageBox::Question; break;
        }
        // Any button set not matched below gets a single Ok button.
        QMessageBox::StandardButtons b = QMessageBox::Ok;
        if (buttons == MessageButtons::YesNo)
            b = QMessageBox::Yes | QMessageBox::No;
        else if (buttons == MessageButtons::YesNoCancel)
            b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        else if (buttons == MessageButtons::OkCancel)
            b = QMessageBox::Ok | QMessageBox::Cancel;
        else if (buttons == MessageButtons::YesCancel)
            b = QMessageBox::Yes | QMessageBox::Cancel;
        QMessageBox box(icon, QApplication::applicationName(), text, b, owner.data());
        // A press on Yes, No or Cancel is reported as that result; every other outcome, Ok
        // included, is reported as Ok.
        switch (box.exec()) {
        case QMessageBox::Yes: return MessageResult::Yes;
        case QMessageBox::No: return MessageResult::No;
        case QMessageBox::Cancel: return MessageResult::Cancel;
        default: return MessageResult::Ok;
        }
    };
    // The new handler is installed in order to learn the previous one. If there was a previous
    // handler, it is put back, so the new handler stays only when none existed.
    UserMessageHandler previous = setUserMessageHandler(handler);
    if (previous)
        setUserMessageHandler(previous);
}

} // namespace kw
