/*
 * Declares the fertiliser entry dialog. Load and Store copy a toDNG record to and from the
 * controls, and the accessors expose those controls. Two private helpers keep the assignment box
 * and the conversion line in step with the chosen kind and units. The N loss is held in a field
 * with no control of its own.
 */
#pragma once
// THilfDuengerItem: the entry dialog of a fertiliser ("Düngemittel").

#include "gui/lists/hilf_item_dialog.h"

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QGroupBox;

namespace kw {

class TEinheitAuswahl;
class TNumEdit;
class toDNG;

class THilfDuengerItem : public THilfItemDialog {
    Q_OBJECT
public:
    explicit THilfDuengerItem(QWidget* parent = nullptr);

    void Load(const toDNG& entry);
    void Store(toDNG& entry) const;

    // Controls, for the list windows and tests.
    QLineEdit* NameEdit() const { return m_name; }
    QButtonGroup* DuengerartGroup() const { return m_art; }
    QButtonGroup* ZuordnungGroup() const { return m_zuordnung; }
    QGroupBox* ZuordnungBox() const { return m_zuordnungBox; }
    QButtonGroup* HerkunftGroup() const { return m_herkunft; }
    // Index by nutrient: 0 N, 1 min N, 2 P2O5, 3 K2O, 4 MgO, 5 S, 6 CaO, 7 Cu, 8 Mn, 9 B, 10 C-Humus.
    TNumEdit* GehaltEdit(int i) const { return m_gehalte.at(std::size_t(i)); }
    TNumEdit* PreisEdit() const { return m_preis; }
    TEinheitAuswahl* PreisEinheitBox() const { return m_preisEinheit; }
    TEinheitAuswahl* EinheitBox() const { return m_einheit; }
    TNumEdit* FaktorEdit() const { return m_faktor; }
    // True when the conversion line is not hidden; Store writes the factor only in that case.
    bool UmrechnungShown() const;
    QString UmrechnungVolumen() const;
    QString UmrechnungMasse() const;

protected:
    QString nameForOkRule() const override;

private:
    void updateZuordnung();
    void updateUmrechnung();

    QLineEdit* m_name = nullptr;
    QButtonGroup* m_art = nullptr;
    QButtonGroup* m_zuordnung = nullptr;
    QGroupBox* m_zuordnungBox = nullptr;
    QButtonGroup* m_herkunft = nullptr;
    // The edits are in display order, not in Gehalte slot order; the source file maps between the
    // two.
    std::array<TNumEdit*, 11> m_gehalte{};
    TNumEdit* m_preis = nullptr;
    TEinheitAuswahl* m_preisEinheit = nullptr;
    TEinheitAuswahl* m_einheit = nullptr;
    QWidget* m_umrechnung = nullptr;
    QLabel* m_volLabel = nullptr;
    QLabel* m_massLabel = nullptr;
    TNumEdit* m_faktor = nullptr;
    // Carried from Load to Store unchanged.
    double m_nVerlust = 0.0;
};

} // namespace kw
