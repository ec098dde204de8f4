/*
 * Declares the modal entry dialog for one crop entry (toFRT), built on THilfItemDialog. Load
 * copies an entry's values into the controls and Store writes them back. The public accessors
 * return the dialog's controls. TSVerlassen and CodeVerlassen are the handlers for leaving the "%
 * TS" field and the code field, and eventFilter is overridden alongside them. The private helpers
 * fill the designation and coding boxes, keep the category controls in step, and react when one of
 * the two unit boxes or a designation changes.
 */
#pragma once
// THilfFruchtItem: the entry dialog of a crop ("Frucht").

#include "gui/lists/hilf_item_dialog.h"

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kw {

class TEinheitAuswahl;
class TNumEdit;
class toFRT;
class toFruchtListe;

class THilfFruchtItem : public THilfItemDialog {
    Q_OBJECT
public:
    // Indexes of EntzugHaupt / EntzugNeben the dialog shows, in column order N, P2O5, K2O, MgO, S.
    static constexpr std::array<int, 5> EntzugIndex{0, 2, 3, 4, 5};

    // The designations of the land register come from the crop list (the program's list when none given).
    explicit THilfFruchtItem(QWidget* parent = nullptr, const toFruchtListe* fruechte = nullptr);

    // Load and Store are the two directions between the controls and a toFRT; Store is const
    // because it changes only the entry passed in.
    void Load(const toFRT& entry);
    void Store(toFRT& entry) const;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* AlterNameEdit() const { return m_alterName; }
    QLineEdit* EppoEdit() const { return m_eppo; }
    TEinheitAuswahl* EinheitBox() const { return m_einheit; }
    TEinheitAuswahl* PreisEinheitBox() const { return m_preisEinheit; }
    QButtonGroup* KategorieGroup() const { return m_kategorie; }
    QCheckBox* LeguminoseCheck() const { return m_leguminose; }
    TNumEdit* NBindungEdit() const { return m_nBindung; }
    // col is the dialog column 0..4, whose matching EntzugHaupt index is EntzugIndex[col], e.g.
    // col 1 (P2O5) is index 2. at() throws std::out_of_range for any other col.
    TNumEdit* HauptEdit(int col) const { return m_haupt.at(std::size_t(col)); }
    // Same column numbering and bounds check as HauptEdit, for the by-product values.
    TNumEdit* NebenEdit(int col) const { return m_neben.at(std::size_t(col)); }
    TNumEdit* RueckfuhrEdit() const { return m_rueckfuhr; }
    TNumEdit* TSEdit() const { return m_ts; }
    TNumEdit* StandardTSEdit() const { return m_standardTS; }
    TNumEdit* NBedarfEdit() const { return m_nBedarf; }
    TNumEdit* NiveauEdit() const { return m_niveau; }
    TNumEdit* StufungEdit() const { return m_stufung; }
    TNumEdit* ZuschlagEdit() const { return m_zuschlag; }
    TNumEdit* AbschlagEdit() const { return m_abschlag; }
    TNumEdit* NminEdit() const { return m_nmin; }
    TNumEdit* FolgeNEdit() const { return m_folgeN; }
    TNumEdit* HumusEntzugEdit() const { return m_humusEntzug; }
    TNumEdit* Haupt2RestEdit() const { return m_haupt2Rest; }
    TNumEdit* CodeEdit() const { return m_code; }
    QCheckBox* AntragCheck() const { return m_antrag; }
    QComboBox* CodeAltBox() const { return m_codeAlt; }
    QComboBox* CodierungBox() const { return m_codierung; }

    // Leaving the "% TS" field / the code field (also run from their focus-out).
    void TSVerlassen();
    void CodeVerlassen();

protected:
    QString nameForOkRule() const override;
    // Overrides the base filter, which moves focus on Enter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDesignations(const toFruchtListe& fruechte);
    void fillCodierung();
    void updateKategorie();
    // previous is the selection before the change, as kept in m_lastEinheit or m_lastPreisEinheit.
    void einheitChanged(TEinheitAuswahl* changed, TEinheitAuswahl* other, int previous);
    void designationChosen(int index);

    QLineEdit* m_name = nullptr;
    QLineEdit* m_alterName = nullptr;
    QLineEdit* m_eppo = nullptr;
    TEinheitAuswahl* m_einheit = nullptr;
    TEinheitAuswahl* m_preisEinheit = nullptr;
    // The last selection of each unit box, handed to einheitChanged as previous.
    int m_lastEinheit = 1;
    int m_lastPreisEinheit = 2;
    QButtonGroup* m_kategorie = nullptr;
    QCheckBox* m_leguminose = nullptr;
    // A separate row widget, so the N-binding field can be handled together with its label.
    QWidget* m_nBindungRow = nullptr;
    TNumEdit* m_nBindung = nullptr;
    std::array<TNumEdit*, 5> m_haupt{};
    std::array<TNumEdit*, 5> m_neben{};
    TNumEdit* m_rueckfuhr = nullptr;
    TNumEdit* m_ts = nullptr;
    TNumEdit* m_standardTS = nullptr;
    TNumEdit* m_nBedarf = nullptr;
    TNumEdit* m_niveau = nullptr;
    TNumEdit* m_stufung = nullptr;
    TNumEdit* m_zuschlag = nullptr;
    TNumEdit* m_abschlag = nullptr;
    TNumEdit* m_nmin = nullptr;
    TNumEdit* m_folgeN = nullptr;
    TNumEdit* m_humusEntzug = nullptr;
    TNumEdit* m_haupt2Rest = nullptr;
    TNumEdit* m_code = nullptr;
    QCheckBox* m_antrag = nullptr;
    QComboBox* m_codeAlt = nullptr;
    std::vector<int> m_codeAltCodes; // Fruchtcode of each designation
    QComboBox* m_codierung = nullptr;
};

} // namespace kw
