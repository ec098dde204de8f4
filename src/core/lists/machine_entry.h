#pragma once
// toMAS: a machine (Art 7, its own name in Maschine) or a tractor (Art 10, its own name in Schlepper).
// Both use the base record only. A machine billed per unit ("je Einheit") has Einheit 14 and the rate in
// MaschKostenHa.

#include "core/lists/base_entry.h"

namespace kw {

class toMAS final : public tORecordEntry<206> {
public:
    explicit toMAS(int art = hMaschine) { InitRecord(art); }
    std::unique_ptr<tOBaseListe> NewOfSameClass() const override { return std::make_unique<toMAS>(Art()); }
    bool IsSchlepper() const { return Art() == hSchlepper; }
    // The entry's own name: Schlepper for tractors, Maschine for machines.
    QString EigenerName() const { return IsSchlepper() ? Schlepper() : Maschine(); }
};

} // namespace kw
