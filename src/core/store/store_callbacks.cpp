/*
 * Supplies two StoreCallbacks implementations: one forwards each question and message to
 * showUserMessage, and a console one writes to standard error and answers No.
 * defaultStoreCallbacks hands out a single shared instance of the forwarding one.
 */
#include "core/store/store_callbacks.h"

#include "core/base/user_message.h"

#include <cstdio>

namespace kw {

namespace {
class UserMessageCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString& text) override
    {
        return showUserMessage(MessageKind::Confirmation, text, MessageButtons::YesNo) == MessageResult::Yes;
    }
    bool confirm(const QString& text) override
    {
        // Only Yes returns true, so No and Cancel both count as a refusal.
        return showUserMessage(MessageKind::Confirmation, text, MessageButtons::YesNoCancel) == MessageResult::Yes;
    }
    void warning(const QString& text) override { showUserMessage(MessageKind::Warning, text); }
    void error(const QString& text) override { showUserMessage(MessageKind::Error, text); }
};
} // namespace

namespace {
// Replaces each "\n\r" pair with one space and then any remaining '\n', so every message takes a
// single stderr line. Replacing '\n' first would leave the '\r' behind: "a\n\rb" becomes "a b"
// only in this order.
void toStderr(const char* kind, const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\n\r"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray b = QByteArray(kind) + t.toUtf8() + "\n";
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}
} // namespace

bool ConsoleStoreCallbacks::askYesNo(const QString& text)
{
    toStderr("Frage (Nein): ", text);
    return false;
}
bool ConsoleStoreCallbacks::confirm(const QString& text)
{
    toStderr("Frage (Abbrechen): ", text);
    return false;
}
void ConsoleStoreCallbacks::warning(const QString& text) { toStderr("Warnung: ", text); }
void ConsoleStoreCallbacks::error(const QString& text) { toStderr("Fehler: ", text); }

StoreCallbacks& defaultStoreCallbacks()
{
    // A function-local static is built on the first call, and every later call gets that same
    // object.
    static UserMessageCallbacks callbacks;
    return callbacks;
}

} // namespace kw
