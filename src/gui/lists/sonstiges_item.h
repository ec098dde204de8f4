/*
 * Declares the other-item dialog: Load copies a toSOL entry into the name, price and price-unit
 * editors, Store writes them back into an entry, and the three accessors hand those editors to
 * callers.
 */
#pragma once
// THilfSonstigesItem: the entry dialog of an other item ("Sonstiges").

#include "gui/lists/hilf_item_dialog.h"

class QLineEdit;

namespace kw {

class TEinheitAuswahl;
class TNumEdit;
class toSOL;

class THilfSonstigesItem : public THilfItemDialog {
    Q_OBJECT
public:
    explicit THilfSonstigesItem(QWidget* parent = nullptr);

    void Load(const toSOL& entry);
    void Store(toSOL& entry) const;

    QLineEdit* NameEdit() const { return m_name; }
    TNumEdit* PreisEdit() const { return m_preis; }
    TEinheitAuswahl* PreisEinheitBox() const { return m_preisEinheit; }

private:
    QLineEdit* m_name = nullptr;
    TNumEdit* m_preis = nullptr;
    TEinheitAuswahl* m_preisEinheit = nullptr;
};

} // namespace kw
