#pragma once
// What the balances share: the messages a computation hands to its window (or the command line) instead
// of opening boxes itself, and the two amounts every balance reads from an operation line.

#include "core/base/user_message.h"

#include <QString>
#include <vector>

namespace kw {

class toArb;
class toFRT;
class TSchlag5;

struct BalanceMessage {
    MessageKind kind = MessageKind::Information;
    QString text;
};
using BalanceMessages = std::vector<BalanceMessage>;

// The area an operation line covers: its TFGroesse when it was a part-area pass, else the field's area.
double BalanceWorkedArea(const toArb& op, const TSchlag5& field);
// A harvest line's amount in dt per ha at the crop's reference dry matter, cleaned of dirt. Mass units
// other than dt are converted; a line entered as "% TS" holds the dry matter instead of the moisture.
double BalanceHarvestDtPerHa(const toArb& harvest, const toFRT* crop);

} // namespace kw
