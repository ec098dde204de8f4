#pragma once
// TDuengungItem ("Düngung"): one fertilisation pass with up to three fertilisers, the spreader and its
// setting, working time, part area and two pictures; or, on the tab "N-min", a soil mineral-nitrogen
// sample. Writes up to three kind-1 records that share one Gruppe.

#include "gui/fieldcard/operation_dialog.h"

#include "core/fieldcard/operation_calc.h"

#include <array>
#include <memory>

class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace kw {

class TArbeiten;
class TDroppedComboBox;
class TEinheitAuswahl;
class TSchlag5;
class TfrPicture;
class toArb;
class toDNG;
class toMAS;
class ttime_ed;

class TDuengungItem : public TOperationDialog {
    Q_OBJECT
public:
    explicit TDuengungItem(QWidget* parent = nullptr);
    ~TDuengungItem() override;

    // Opens the dialog modally for one pass of `field`. `lines` holds the records of the pass (the main
    // line first, then the further fertiliser lines of the same Gruppe; or one N-min sample) or is empty
    // for a new pass. On OK the list is emptied and refilled with the records of the pass that are in
    // use (a new record carries the field's keys) and true is returned; on Cancel `lines` is unchanged.
    static bool edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines);

    void SetArea(double area);
    // rec2 and rec3 may be nullptr; rec1 nullptr or not in use means a new pass.
    void SetData(const toArb* rec1, const toArb* rec2, const toArb* rec3);
    void GetData(toArb& rec1, toArb& rec2, toArb& rec3);
    void SetSammelData(int fieldCount, double area);

    // True while the result is a mineral-nitrogen sample (the tab "N-min" still exists).
    bool IsNMinResult() const;

    // Controls, for tests and the bulk entry.
    TDroppedComboBox* FertiliserBox(int line) const { return m_lines[std::size_t(line)].box; }
    TNumEdit* AmountEdit(int line) const { return m_lines[std::size_t(line)].amount; }
    TEinheitAuswahl* UnitBox(int line) const { return m_lines[std::size_t(line)].unit; }
    TNumEdit* PriceEdit(int line) const { return m_lines[std::size_t(line)].price; }
    TEinheitAuswahl* PriceUnitBox(int line) const { return m_lines[std::size_t(line)].priceUnit; }
    QPushButton* InhaltButton(int line) const { return m_lines[std::size_t(line)].inhalt; }
    TDroppedComboBox* MachineBox() const { return m_machine; }
    QPushButton* MDatenButton() const { return m_mDaten; }
    QLineEdit* EinstellungEdit() const { return m_einstellung; }
    TNumEdit* SpeedEdit() const { return m_speed; }
    ttime_ed* TimeEdit() const { return m_time; }
    QTabWidget* Tabs() const { return m_tabs; }
    QTableWidget* NutrientTable() const { return m_table; }
    TNumEdit* NMinEdit(int layer) const { return m_nmin[std::size_t(layer)]; }
    TNumEdit* NMinCostEdit() const { return m_nminCost; }
    TfrPicture* Pictures() const { return m_pictures; }
    // The nutrient amounts in kg/ha of a line (0..2) and the sum row (3), unrounded.
    NutrientRow NutrientRowOf(int row) const;
    // Cost per ha of a line in its price's currency.
    double LineCostPerHa(int line) const;

protected:
    QString incompleteMessage() override;
    void updateDivisors() override;

private:
    struct Line {
        TDroppedComboBox* box = nullptr;
        TNumEdit* amount = nullptr;
        TEinheitAuswahl* unit = nullptr;
        TNumEdit* price = nullptr;
        TEinheitAuswahl* priceUnit = nullptr;
        QPushButton* inhalt = nullptr;
        QLabel* cost = nullptr;
        std::unique_ptr<toDNG> entry;
    };
    void buildUi();
    void takeFertiliser(int line, const toDNG& src);
    void DuengerDatenuebernahme(int line, const QString& text);
    void DuengerNeuesElement(int line, const QString& text);
    void MaschineDatenuebernahme(const QString& text);
    void MaschineNeuesElement(const QString& text);
    void MDatenClick();
    void InhaltClick(int line);
    void updateEnabling();
    void redrawTable();
    void removeTab(QWidget* page);
    void fillLine(int line, const toArb& rec);
    void clearMachineIfEmpty();
    void onFocusChanged(QWidget* old, QWidget* now);

    TWorkingList<toDNG> m_duenger;
    TWorkingList<toMAS> m_maschinen;
    std::unique_ptr<toMAS> m_machineEntry;
    std::array<Line, 3> m_lines;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_pageDuengung = nullptr;
    QWidget* m_pageNMin = nullptr;
    TDroppedComboBox* m_machine = nullptr;
    QPushButton* m_mDaten = nullptr;
    QLineEdit* m_einstellung = nullptr;
    TNumEdit* m_speed = nullptr;
    ttime_ed* m_time = nullptr;
    QTableWidget* m_table = nullptr;
    TfrPicture* m_pictures = nullptr;
    std::array<TNumEdit*, 3> m_nmin{};
    QLabel* m_nminTotal = nullptr;
    TNumEdit* m_nminCost = nullptr;
};

} // namespace kw
