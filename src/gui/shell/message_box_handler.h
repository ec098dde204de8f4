#pragma once
// Shows the user messages of core (user_message.h) as message boxes over the main window.

class QWidget;

namespace kw {

// Installs the message-box handler unless another handler is installed already (tests keep theirs).
void installMessageBoxHandler(QWidget* parent);

} // namespace kw
