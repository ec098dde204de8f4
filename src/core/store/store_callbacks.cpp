#include "core/store/store_callbacks.h"

#include "core/base/user_message.h"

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
        return showUserMessage(MessageKind::Confirmation, text, MessageButtons::YesNoCancel) == MessageResult::Yes;
    }
    void warning(const QString& text) override { showUserMessage(MessageKind::Warning, text); }
    void error(const QString& text) override { showUserMessage(MessageKind::Error, text); }
};
} // namespace

StoreCallbacks& defaultStoreCallbacks()
{
    static UserMessageCallbacks callbacks;
    return callbacks;
}

} // namespace kw
