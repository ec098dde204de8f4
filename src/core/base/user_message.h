#pragma once
// Messages for the user from code that has no windows. Core asks through this hook; the program installs a
// handler that shows a message box, tests install one that records the text. Without a handler the text
// is logged and questions are answered "No", so nothing irreversible happens unattended.

#include <QString>
#include <functional>

namespace kw {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, YesNo, YesNoCancel, OkCancel, YesCancel };
enum class MessageResult { Ok, Yes, No, Cancel };

using UserMessageHandler = std::function<MessageResult(MessageKind, const QString& text, MessageButtons)>;

// Installs the handler (an empty function removes it) and returns the previous one.
UserMessageHandler setUserMessageHandler(UserMessageHandler handler);
MessageResult showUserMessage(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok);

} // namespace kw
