/*
 * Declares the tractor dialog: Load and Store move the tractor name, hourly cost with currency and
 * owner of a toMAS, and the accessors expose those three controls.
 */
#pragma once
// THilfSchlepperItem: the entry dialog of a tractor ("Schlepper").

#include "gui/lists/hilf_item_dialog.h"

class QButtonGroup;
class QLineEdit;

namespace kw {

class TNumEdit;
class toMAS;

class THilfSchlepperItem : public THilfItemDialog {
    Q_OBJECT
public:
    explicit THilfSchlepperItem(QWidget* parent = nullptr);

    void Load(const toMAS& entry);
    void Store(toMAS& entry) const;

    QLineEdit* SchlepperEdit() const { return m_schlepper; }
    TNumEdit* KostenEdit() const { return m_kosten; }
    QButtonGroup* BesitzerGroup() const { return m_besitzer; }

private:
    QLineEdit* m_schlepper = nullptr;
    TNumEdit* m_kosten = nullptr;
    QButtonGroup* m_besitzer = nullptr;
};

} // namespace kw
