#pragma once
// toSOL: an other item ("Sonstiges"): name, price, currency and price unit in the base record.

#include "core/lists/base_entry.h"

namespace kw {

class toSOL final : public tORecordEntry<206> {
public:
    toSOL() { InitRecord(hSonstiges); }
    std::unique_ptr<tOBaseListe> NewOfSameClass() const override { return std::make_unique<toSOL>(); }
};

} // namespace kw
