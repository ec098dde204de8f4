#pragma once
// Questions and messages of the field record store. The store has no windows: the program answers through
// the user message hook (message boxes), tests answer with their own implementation.

#include <QString>

namespace kw {

class StoreCallbacks {
public:
    virtual ~StoreCallbacks() = default;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // A confirmation with the buttons Yes and Cancel (deleting a year); true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // A warning with an OK button.
    virtual void warning(const QString& text) = 0;
    // An error message with an OK button.
    virtual void error(const QString& text) = 0;
    // Wait cursor on or off around long work.
    virtual void setBusy(bool /*busy*/) {}
};

// For headless runs: messages go to standard error prefixed with their kind, every question is answered No.
class ConsoleStoreCallbacks : public StoreCallbacks {
public:
    bool askYesNo(const QString& text) override;
    bool confirm(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
};

// Routes every question and message to showUserMessage (user_message.h); without a handler installed
// there, texts are only logged and questions answered No.
StoreCallbacks& defaultStoreCallbacks();

} // namespace kw
