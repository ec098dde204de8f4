/*
 * Keeps one process-wide handler in a function-local static and routes showUserMessage through it,
 * with logging as the fallback.
 */
#include "core/base/user_message.h"

#include "core/base/log.h"

namespace kw {

namespace {
UserMessageHandler& handlerSlot()
{
    static UserMessageHandler h;
    return h;
}
} // namespace

UserMessageHandler setUserMessageHandler(UserMessageHandler handler)
{
    UserMessageHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

MessageResult showUserMessage(MessageKind kind, const QString& text, MessageButtons buttons)
{
    if (const UserMessageHandler& h = handlerSlot()) {
        try {
            return h(kind, text, buttons);
        } catch (...) {
            // The call then falls through to the default answer, so a failing dialog behaves like
            // having no handler.
            LogError(QStringLiteral("Meldung konnte nicht angezeigt werden: ") + text);
        }
    } else {
        LogDetail(QStringLiteral("Meldung: ") + text);
    }
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
}

} // namespace kw
