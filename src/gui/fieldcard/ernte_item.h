#pragma once
// TErnte2Item ("Ernte"): one harvest pass: crop, harvested part (main product, by-product or premium), yield
// with moisture or dry matter, dirt and quality, price, storage, processing cost, harvesting machine and
// transport. The yield is typed as a total per ha ("Gesamt") or as single deliveries ("Einzel") from which
// the totals follow. Writes the main record (kind 6, Zeilentyp 0) and one record per delivery (Zeilentyp 1).

#include "gui/fieldcard/operation_dialog.h"

#include <QStringList>

#include <memory>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace kw {

class TArbeiten;
class TDroppedComboBox;
class TEinheitAuswahl;
class TSchlag5;
class toArb;
class toFRT;
class toMAS;
class ttime_ed;

class TErnte2Item : public TOperationDialog {
    Q_OBJECT
public:
    explicit TErnte2Item(QWidget* parent = nullptr);
    ~TErnte2Item() override;

    // Opens the dialog modally for one harvest pass of `field`: `lines` holds the main record followed by
    // the delivery records, or is empty for a new pass (the crop box then proposes `crop`). On OK the list
    // is emptied and refilled with the pass's records and true is returned; Cancel leaves it as it was.
    static bool edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines, const QString& crop = QString());

    void SetArea(double area);
    void SetCrop(const QString& name);
    void SetData(const TArbeiten& records, int year, int teil, int schlagNr);
    void GetData(TArbeiten& records);
    void SetSammelData(int fieldCount, const QString& crop1, const TArbeiten& records, const QString& crop2, double area);

    enum Mode { Gesamt = 0, Einzel = 1 };
    Mode CurrentMode() const;
    // Switches the mode as the radio buttons do (asks before dropping deliveries); false when refused.
    bool SetMode(Mode m);
    // Ernteteil: 0 Hauptpflanze, 1 Restpflanze, 2 Prämie.
    int ErnteTeil() const;
    void SetErnteTeil(int teil);

    // A delivery typed into the grid (row 1-based as in the grid's data rows); returns false and shows a
    // message when a value does not parse.
    bool SetDeliveryCell(int row, int column, const QString& text);
    int DeliveryRowCount() const;
    void RecomputeTotals();

    TDroppedComboBox* CropBox() const { return m_crop; }
    TNumEdit* YieldEdit() const { return m_yield; }
    TEinheitAuswahl* UnitBox() const { return m_unit; }
    TNumEdit* MoistureEdit() const { return m_moisture; }
    QLabel* MoistureLabel() const { return m_moistureLabel; }
    QRadioButton* TsButton() const { return m_ts; }
    QRadioButton* GesamtButton() const { return m_gesamt; }
    QButtonGroup* ErnteTeilGroup() const { return m_teilGroup; }
    QRadioButton* EinzelButton() const { return m_einzel; }
    TNumEdit* DirtEdit() const { return m_dirt; }
    TNumEdit* QualityEdit() const { return m_quality; }
    TNumEdit* PriceEdit() const { return m_price; }
    TEinheitAuswahl* PriceUnitBox() const { return m_priceUnit; }
    QLineEdit* StorageEdit() const { return m_storage; }
    TNumEdit* ProcessingEdit() const { return m_processing; }
    TNumEdit* PremiumEdit() const { return m_premium; }
    ttime_ed* HarvestTimeEdit() const { return m_time; }
    ttime_ed* TransportTimeEdit() const { return m_transportTime; }
    TDroppedComboBox* MachineBox() const { return m_machine; }
    TDroppedComboBox* TransportBox() const { return m_transport; }
    QTableWidget* DeliveryGrid() const { return m_grid; }

protected:
    QString incompleteMessage() override;
    void updateDivisors() override;

private:
    void buildUi();
    void ernteTeilChanged();
    void modeChanged();
    void unitChanged();
    void redrawRow(int row);
    void ensureEntryRow();
    void MachineDatenuebernahme(const QString& text);
    void TransportDatenuebernahme(const QString& text);
    void CropNeuesElement(const QString& text);
    std::unique_ptr<toArb> newHarvestRecord() const;
    void clearMachineIfEmpty();

    TWorkingList<toFRT> m_fruechte;
    TWorkingList<toMAS> m_maschinen;
    std::unique_ptr<toMAS> m_machineEntry;
    std::unique_ptr<toMAS> m_transportEntry;
    std::unique_ptr<toFRT> m_cropEntry;
    std::unique_ptr<toArb> m_main;
    // One record per data row of the grid (grid row i+1); the last one belongs to the empty entry row.
    std::vector<std::unique_ptr<toArb>> m_rows;
    int m_schlagNr = 0, m_teil = 0;
    bool m_altFormat = false;
    bool m_settingMode = false;
    Mode m_mode = Gesamt; // the mode the controls were last set up for
    QGroupBox* m_modeBox = nullptr;
    bool m_fillingGrid = false;
    // The transport identifications offered in the grid: those of the pass and those typed in this run.
    QStringList m_transportIds;

    TDroppedComboBox* m_crop = nullptr;
    QButtonGroup* m_teilGroup = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QRadioButton* m_gesamt = nullptr;
    QRadioButton* m_einzel = nullptr;
    QGroupBox* m_totals = nullptr;
    TNumEdit* m_yield = nullptr;
    TEinheitAuswahl* m_unit = nullptr;
    QLabel* m_perHaLabel = nullptr;
    QRadioButton* m_feuchte = nullptr;
    QRadioButton* m_ts = nullptr;
    QLabel* m_moistureLabel = nullptr;
    TNumEdit* m_moisture = nullptr;
    TNumEdit* m_dirt = nullptr;
    TNumEdit* m_quality = nullptr;
    TNumEdit* m_price = nullptr;
    TEinheitAuswahl* m_priceUnit = nullptr;
    QLabel* m_priceUnitLabel = nullptr;
    QLineEdit* m_storage = nullptr;
    TNumEdit* m_processing = nullptr;
    TEinheitAuswahl* m_processingUnit = nullptr;
    QWidget* m_premiumPanel = nullptr;
    TNumEdit* m_premium = nullptr;
    QTableWidget* m_grid = nullptr;
    QGroupBox* m_machines = nullptr;
    TDroppedComboBox* m_machine = nullptr;
    QPushButton* m_mDaten = nullptr;
    ttime_ed* m_time = nullptr;
    TDroppedComboBox* m_transport = nullptr;
    QPushButton* m_transportMDaten = nullptr;
    ttime_ed* m_transportTime = nullptr;
};

} // namespace kw
