#pragma once
// What the balances share: the messages a computation hands to its window (or the command line) instead
// of opening boxes itself.

#include "core/base/user_message.h"

#include <QString>
#include <vector>

namespace kw {

struct BalanceMessage {
    MessageKind kind = MessageKind::Information;
    QString text;
};
using BalanceMessages = std::vector<BalanceMessage>;

} // namespace kw
