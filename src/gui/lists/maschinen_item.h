#pragma once
// THilfMaschinenItem: the entry dialog of a machine ("Maschinen"). The operation dialogs also use it to
// adjust the machine data of one pass ("M-Daten"); Load and Store then take their working entry, whose
// machine part is the same in every entry class.

#include "gui/lists/hilf_item_dialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kw {

class TDroppedComboBox;
class TNumEdit;
class tOBaseListe;
class toSchlepperliste;

class THilfMaschinenItem : public THilfItemDialog {
    Q_OBJECT
public:
    // Billing modes ("Abrechnungsmodus").
    enum Abrechnung { jeHa = 0, jeStunde = 1, jeEinheit = 2 };

    // The tractor box lists the tractors of the given list (the program's list when none given).
    explicit THilfMaschinenItem(QWidget* parent = nullptr, toSchlepperliste* schlepper = nullptr);

    void Load(const tOBaseListe& entry);
    // Writes the machine part; a machine entry (toMAS) also gets Art 7.
    void Store(tOBaseListe& entry) const;
    // Tractor query: false (or a self-propelled machine) hides everything about the tractor.
    void Schlepperabfrage(bool flag);

    QLineEdit* MaschineEdit() const { return m_maschine; }
    TNumEdit* KostenEdit() const { return m_kosten; }
    QButtonGroup* AbrechnungGroup() const { return m_abrechnung; }
    QButtonGroup* MaschBesitzerGroup() const { return m_maschBesitzer; }
    QButtonGroup* SchlepperBesitzerGroup() const { return m_schlepperBesitzer; }
    QButtonGroup* ZuordnungGroup() const { return m_zuordnung; }
    TDroppedComboBox* SchlepperBox() const { return m_schlepperBox; }
    TNumEdit* SchlepperKostenEdit() const { return m_schlepperKosten; }
    bool TractorControlsShown() const;

protected:
    QString nameForOkRule() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillSchlepperBox();
    void schlepperGewaehlt(int index);
    void neuerSchlepper(const QString& text);
    void updateZuordnung();
    void setTractorControlsVisible(bool on, bool withZuordnung);

    toSchlepperliste* m_schlepperListe = nullptr;
    QLineEdit* m_maschine = nullptr;
    TNumEdit* m_kosten = nullptr;
    QButtonGroup* m_abrechnung = nullptr;
    QButtonGroup* m_maschBesitzer = nullptr;
    QButtonGroup* m_schlepperBesitzer = nullptr;
    QGroupBox* m_schlepperBesitzerBox = nullptr;
    QButtonGroup* m_zuordnung = nullptr;
    QGroupBox* m_zuordnungBox = nullptr;
    QLabel* m_schlepperLabel = nullptr;
    TDroppedComboBox* m_schlepperBox = nullptr;
    QLabel* m_schlepperKostenLabel = nullptr;
    TNumEdit* m_schlepperKosten = nullptr;
    QLabel* m_proStunde = nullptr;
    bool m_abfrage = true;
};

} // namespace kw
