#pragma once
// TPflanzenschutzItem ("Pflanzenschutz"): one spraying pass: any number of products (a tank mix) each with
// amount, unit, price and indication, up to two fertilisers applied with the spray, the sprayer with nozzle,
// pressure, speed and water volume, working time, the user, part area and two pictures. Writes one kind-4
// record per product (the first carries machine, time and user; the others have Zeilentyp 1) and one kind-1
// record per fertiliser (Zeilentyp 2), all with the pass's Gruppe.

#include "gui/fieldcard/operation_dialog.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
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
class tOPSM;
class ttime_ed;

class TPflanzenschutzItem : public TOperationDialog {
    Q_OBJECT
public:
    explicit TPflanzenschutzItem(QWidget* parent = nullptr);
    ~TPflanzenschutzItem() override;

    // Opens the dialog modally for one spraying pass of `field`. `lines` holds the pass's product records
    // (kind 4, main line first) and its fertiliser records (kind 1), or is empty for a new pass. On OK the list
    // is emptied and refilled with the product records in use in grid order, then the fertiliser records in
    // use, and true is returned; Cancel leaves it as it was.
    static bool edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines);

    void SetArea(double area);
    // fert1 / fert2 may be nullptr.
    void SetData(const TArbeiten& products, const toArb* fert1, const toArb* fert2, int year, int schlagNr, int teil);
    void GetData(TArbeiten& products, toArb& fert1, toArb& fert2);
    void SetSammelData(int fieldCount, const TArbeiten& products, const toArb* fert1, const toArb* fert2, double area);

    // Grid rows holding a record (the caption row not counted; the last one is the entry row).
    int RowCount() const { return int(m_rows.size()); }
    // Selects a data row (1-based) and loads it into the row editors.
    void SelectRow(int row);
    int CurrentRow() const { return m_cur + 1; }
    const toArb& RowRecord(int row) const { return *m_rows[std::size_t(row - 1)]; }
    // Opens the indication selection for the current row ("...").
    void IndikationClick();
    // The grid's pop-up menu: "Entfernen" drops the product of a row (the entry row stays), "Einfügen" puts
    // an empty row before it.
    void RemoveRow(int row);
    void InsertRow(int row);

    TDroppedComboBox* ProductBox() const { return m_product; }
    TNumEdit* AmountEdit() const { return m_amount; }
    TEinheitAuswahl* UnitBox() const { return m_unit; }
    TNumEdit* PriceEdit() const { return m_price; }
    TEinheitAuswahl* PriceUnitBox() const { return m_priceUnit; }
    QLineEdit* IndicationEdit() const { return m_indication; }
    QPushButton* IndicationButton() const { return m_indButton; }
    QTableWidget* Grid() const { return m_grid; }
    TDroppedComboBox* MachineBox() const { return m_machine; }
    QLineEdit* NozzleEdit() const { return m_nozzle; }
    TNumEdit* PressureEdit() const { return m_pressure; }
    TNumEdit* SpeedEdit() const { return m_speed; }
    TNumEdit* WaterEdit() const { return m_water; }
    ttime_ed* TimeEdit() const { return m_time; }
    QComboBox* UserBox() const { return m_user; }
    TDroppedComboBox* FertiliserBox(int line) const { return m_fert[std::size_t(line)].box; }
    TNumEdit* FertiliserAmountEdit(int line) const { return m_fert[std::size_t(line)].amount; }
    TEinheitAuswahl* FertiliserUnitBox(int line) const { return m_fert[std::size_t(line)].unit; }
    TNumEdit* FertiliserPriceEdit(int line) const { return m_fert[std::size_t(line)].price; }
    TEinheitAuswahl* FertiliserPriceUnitBox(int line) const { return m_fert[std::size_t(line)].priceUnit; }
    TfrPicture* Pictures() const { return m_pictures; }

    // The hook that runs the indication dialog (tests answer it); default TIndikatAuswahlDlg::choose.
    using IndicationChooser = std::function<bool(QWidget*, const QString& uses, QString& text)>;
    static void setIndicationChooser(IndicationChooser chooser);

protected:
    void updateDivisors() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FertLine {
        TDroppedComboBox* box = nullptr;
        TNumEdit* amount = nullptr;
        TEinheitAuswahl* unit = nullptr;
        TNumEdit* price = nullptr;
        TEinheitAuswahl* priceUnit = nullptr;
        QPushButton* inhalt = nullptr;
        std::unique_ptr<toDNG> entry;
    };
    void buildUi();
    std::unique_ptr<toArb> freshProduct() const;
    void loadRowEditors();
    void redrawRow(int index);
    void writeEditorsToRow();
    void ProductDatenuebernahme(const QString& text);
    void ProductNeuesElement(const QString& text);
    void takeProduct(const tOPSM& product);
    void productTextChanged();
    void updateEnabling();
    void MachineDatenuebernahme(const QString& text);
    void FertDatenuebernahme(int line, const QString& text);
    void FertNeuesElement(int line, const QString& text);
    void clearMachineIfEmpty();

    TWorkingList<tOPSM> m_psm;
    TWorkingList<toDNG> m_duenger;
    TWorkingList<toMAS> m_maschinen;
    std::unique_ptr<toMAS> m_machineEntry;
    std::vector<std::unique_ptr<toArb>> m_rows;
    int m_cur = 0;
    bool m_loading = false;
    int m_schlagNr = 0, m_teil = 0;

    QTableWidget* m_grid = nullptr;
    TDroppedComboBox* m_product = nullptr;
    TNumEdit* m_amount = nullptr;
    TEinheitAuswahl* m_unit = nullptr;
    TNumEdit* m_price = nullptr;
    TEinheitAuswahl* m_priceUnit = nullptr;
    QLineEdit* m_indication = nullptr;
    QPushButton* m_indButton = nullptr;
    TDroppedComboBox* m_machine = nullptr;
    QPushButton* m_mDaten = nullptr;
    QLineEdit* m_nozzle = nullptr;
    TNumEdit* m_pressure = nullptr;
    TNumEdit* m_speed = nullptr;
    TNumEdit* m_water = nullptr;
    ttime_ed* m_time = nullptr;
    QComboBox* m_user = nullptr;
    std::array<FertLine, 2> m_fert;
    TfrPicture* m_pictures = nullptr;
};

} // namespace kw
