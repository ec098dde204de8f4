/*
 * Declares the plant protection product dialog. Load and Store convert a tOPSM to and from its
 * controls; the accessors expose each control; Hinzufuegen and Entfernen edit the indication list.
 */
#pragma once
// THilfPFSItem: the entry dialog of a plant protection product ("Pflanzenschutzmittel").

#include "gui/lists/hilf_item_dialog.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kw {

class TEinheitAuswahl;
class TNumEdit;
class tOPSM;

class THilfPFSItem : public THilfItemDialog {
    Q_OBJECT
public:
    // Longest text the indication field takes.
    static constexpr int MaxIndikationLength = 85;

    explicit THilfPFSItem(QWidget* parent = nullptr);
    ~THilfPFSItem() override;

    void Load(const tOPSM& entry);
    void Store(tOPSM& entry) const;

    QLineEdit* NameEdit() const { return m_name; }
    QButtonGroup* ArtGroup() const { return m_art; }
    TNumEdit* PreisEdit() const { return m_preis; }
    TEinheitAuswahl* PreisEinheitBox() const { return m_preisEinheit; }
    TEinheitAuswahl* EinheitBox() const { return m_einheit; }
    TNumEdit* FaktorEdit() const { return m_faktor; }
    bool UmrechnungShown() const;
    TNumEdit* WartezeitEdit() const { return m_wartezeit; }
    QLineEdit* ZulassungEdit() const { return m_zulassung; }
    QLineEdit* WirkstoffeEdit() const { return m_wirkstoffe; }
    QListWidget* IndikationList() const { return m_indikationen; }
    QLineEdit* IndikationEdit() const { return m_indikation; }
    QPushButton* HinzufuegenButton() const { return m_hinzu; }
    QPushButton* EntfernenButton() const { return m_entfernen; }

    // Public, so callers can add and remove indications the way the buttons do.
    void Hinzufuegen();
    void Entfernen();

protected:
    QString nameForOkRule() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the units as arguments so Load can judge the row by a different pair than the
    // selectors hold.
    void judgeUmrechnung(int preisEinheit, int einheit);
    void updateUmrechnung();
    void updateButtons();

    QLineEdit* m_name = nullptr;
    QButtonGroup* m_art = nullptr;
    TNumEdit* m_preis = nullptr;
    TEinheitAuswahl* m_preisEinheit = nullptr;
    TEinheitAuswahl* m_einheit = nullptr;
    // Container of the conversion row; UmrechnungShown reports its hidden state, and Store relies
    // on that state.
    QWidget* m_umrechnung = nullptr;
    QLabel* m_preisEinheitLabel = nullptr;
    QLabel* m_einheitLabel = nullptr;
    TNumEdit* m_faktor = nullptr;
    TNumEdit* m_wartezeit = nullptr;
    QLineEdit* m_zulassung = nullptr;
    QLineEdit* m_wirkstoffe = nullptr;
    QListWidget* m_indikationen = nullptr;
    QLineEdit* m_indikation = nullptr;
    QPushButton* m_hinzu = nullptr;
    QPushButton* m_entfernen = nullptr;
};

} // namespace kw
