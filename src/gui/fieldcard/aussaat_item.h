#pragma once
// TAussaatItem ("Aussaat"): one sowing pass: crop and variety, seed amount and price, certified or
// farm-processed seed, thousand-grain weight, germination and plants per m², depth and drill setting, a seed
// dressing, the drill, and in the same pass a tillage implement and a fertiliser placed with the seed.
// Writes the sowing record (kind 2) and, when given, a tillage record (kind 0) and a fertiliser record
// (kind 1), both with Zeilentyp 2 and the pass's Gruppe.

#include "gui/fieldcard/operation_dialog.h"

#include <functional>
#include <vector>
#include <memory>

class QLineEdit;

namespace kw {

class TArbeiten;
class TDroppedComboBox;
class TEinheitAuswahl;
class TSchlag5;
class TfrPicture;
class toArb;
class toDNG;
class toFRT;
class toMAS;
class tOPSM;
class ttime_ed;

class TAussaatItem : public TOperationDialog {
    Q_OBJECT
public:
    explicit TAussaatItem(QWidget* parent = nullptr);
    ~TAussaatItem() override;

    // Opens the dialog modally for one sowing pass of `field`. `lines` holds the pass's sowing record and, when
    // they exist, the tillage and fertiliser records of the same Gruppe (the first of each kind counts), or is
    // empty for a new pass. On OK the list is emptied and refilled with the sowing record followed by the
    // tillage and fertiliser records in use; a companion whose box stayed empty is kept as it was passed in.
    static bool edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines);

    // Where the variety proposals come from: lines "crop;variety" of every sowing of all loaded years. The
    // store installs it; without one the dialog proposes the varieties of the records it was given.
    using ProposalSource = std::function<QStringList()>;
    static void setProposalSource(ProposalSource source);
    // The proposal lines of a list of operations (the store's all-years list): "crop;variety" per sowing,
    // the crop cut to 25 characters.
    static QStringList ProposalsFrom(const std::vector<toArb*>& operations);

    void SetArea(double area);
    void SetData(const toArb& sowing, const toArb* tillage, const toArb* fertiliser);
    void GetData(toArb& sowing, toArb* tillage, toArb* fertiliser);
    void SetSammelData(int fieldCount, double area);
    void AddProposals(const QStringList& lines);

    TDroppedComboBox* CropBox() const { return m_crop; }
    TDroppedComboBox* VarietyBox() const { return m_variety; }
    QCheckBox* CertifiedBox() const { return m_certified; }
    QLineEdit* CertificateEdit() const { return m_certificate; }
    QLabel* CertificateLabel() const { return m_certLabel; }
    TNumEdit* AmountEdit() const { return m_amount; }
    TEinheitAuswahl* UnitBox() const { return m_unit; }
    TNumEdit* PriceEdit() const { return m_price; }
    TEinheitAuswahl* PriceUnitBox() const { return m_priceUnit; }
    TNumEdit* ProcessingEdit() const { return m_processing; }
    TNumEdit* TkgEdit() const { return m_tkg; }
    TNumEdit* GerminationEdit() const { return m_germination; }
    TNumEdit* PlantsEdit() const { return m_plants; }
    TNumEdit* DepthEdit() const { return m_depth; }
    QLineEdit* SettingEdit() const { return m_setting; }
    TDroppedComboBox* DressingBox() const { return m_dressing; }
    TNumEdit* DressingAmountEdit() const { return m_dressAmount; }
    TEinheitAuswahl* DressingUnitBox() const { return m_dressUnit; }
    TNumEdit* DressingPriceEdit() const { return m_dressPrice; }
    TEinheitAuswahl* DressingPriceUnitBox() const { return m_dressPriceUnit; }
    ttime_ed* TimeEdit() const { return m_time; }
    TDroppedComboBox* MachineBox() const { return m_machine; }
    TDroppedComboBox* TillageBox() const { return m_tillage; }
    TDroppedComboBox* FertiliserBox() const { return m_fert; }
    TNumEdit* FertiliserAmountEdit() const { return m_fertAmount; }
    TEinheitAuswahl* FertiliserUnitBox() const { return m_fertUnit; }
    TfrPicture* Pictures() const { return m_pictures; }
    // Seed, dressing and processing money per ha.
    double CostPerHa() const;
    // Runs the rules of leaving a unit selector (the seed's units are both Einh or both mass units).
    void QuantityUnitLeft();
    void PriceUnitLeft();
    // Leaving plants per m²: the seed amount follows.
    void PlantsLeft();

protected:
    QString incompleteMessage() override;
    void updateDivisors() override;

private:
    void buildUi();
    void CropDatenuebernahme(const QString& text);
    void CropNeuesElement(const QString& text);
    void takeCrop(const toFRT& crop);
    void MachineDatenuebernahme(const QString& text);
    void TillageDatenuebernahme(const QString& text);
    void MachineNeuesElement(TDroppedComboBox* box, toMAS& entry, const QString& text);
    void MDatenClick();
    void TillageMDatenClick();
    void FertDatenuebernahme(const QString& text);
    void FertNeuesElement(const QString& text);
    void recomputePlants();
    void unitsChanged();
    void updateEnabling();
    void certifiedChanged();
    void rebuildVarieties();
    void clearEmptyMachines();

    TWorkingList<toFRT> m_fruechte;
    TWorkingList<toMAS> m_maschinen;
    TWorkingList<tOPSM> m_psm;
    TWorkingList<toDNG> m_duenger;
    std::unique_ptr<toFRT> m_cropEntry;
    std::unique_ptr<toMAS> m_drillEntry;
    std::unique_ptr<toMAS> m_tillageEntry;
    std::unique_ptr<toDNG> m_fertEntry;
    QStringList m_proposals;
    QString m_lastCropName;

    TDroppedComboBox* m_crop = nullptr;
    TDroppedComboBox* m_variety = nullptr;
    QCheckBox* m_certified = nullptr;
    QLabel* m_certLabel = nullptr;
    QLineEdit* m_certificate = nullptr;
    TNumEdit* m_amount = nullptr;
    TEinheitAuswahl* m_unit = nullptr;
    TNumEdit* m_price = nullptr;
    TEinheitAuswahl* m_priceUnit = nullptr;
    QLabel* m_processingLabel = nullptr;
    QLabel* m_processingUnitLabel = nullptr;
    TNumEdit* m_processing = nullptr;
    QLabel* m_tkgLabel = nullptr;
    QLabel* m_tkgUnitLabel = nullptr;
    TNumEdit* m_tkg = nullptr;
    TNumEdit* m_germination = nullptr;
    TNumEdit* m_plants = nullptr;
    TNumEdit* m_depth = nullptr;
    QLineEdit* m_setting = nullptr;
    TDroppedComboBox* m_dressing = nullptr;
    TNumEdit* m_dressAmount = nullptr;
    QLabel* m_dressPerLabel = nullptr;
    TEinheitAuswahl* m_dressUnit = nullptr;
    TNumEdit* m_dressPrice = nullptr;
    TEinheitAuswahl* m_dressPriceUnit = nullptr;
    ttime_ed* m_time = nullptr;
    TDroppedComboBox* m_machine = nullptr;
    QPushButton* m_mDaten = nullptr;
    TDroppedComboBox* m_tillage = nullptr;
    QPushButton* m_tillageMDaten = nullptr;
    TDroppedComboBox* m_fert = nullptr;
    TNumEdit* m_fertAmount = nullptr;
    TEinheitAuswahl* m_fertUnit = nullptr;
    QLabel* m_costLabel = nullptr;
    TfrPicture* m_pictures = nullptr;
};

} // namespace kw
