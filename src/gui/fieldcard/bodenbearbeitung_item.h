#pragma once
// TBodenbearbeitungItem ("Bodenbearbeitung"): one tillage pass (kind 0) with its machine, working time and
// depth.

#include "gui/fieldcard/operation_dialog.h"

#include <memory>

namespace kw {

class TArbeiten;
class TDroppedComboBox;
class TSchlag5;
class toArb;
class toMAS;
class ttime_ed;

class TBodenbearbeitungItem : public TOperationDialog {
    Q_OBJECT
public:
    explicit TBodenbearbeitungItem(QWidget* parent = nullptr);
    ~TBodenbearbeitungItem() override;

    // Opens the dialog modally for one tillage record of `field`: `lines` holds that record or is empty for a
    // new one. On OK the list holds the one resulting record and true is returned; Cancel leaves it as it was.
    static bool edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines);

    void SetArea(double area);
    void SetData(const toArb& record);
    void GetData(toArb& record);
    void SetSammelData(int fieldCount, double area);

    TDroppedComboBox* MachineBox() const { return m_machine; }
    QPushButton* MDatenButton() const { return m_mDaten; }
    ttime_ed* TimeEdit() const { return m_time; }
    TNumEdit* DepthEdit() const { return m_depth; }

protected:
    QString incompleteMessage() override;

private:
    void MaschineDatenuebernahme(const QString& text);
    void MaschineNeuesElement(const QString& text);
    void MDatenClick();
    void machineTextChanged();
    void clearMachineIfEmpty();

    TWorkingList<toMAS> m_maschinen;
    std::unique_ptr<toMAS> m_entry;
    TDroppedComboBox* m_machine = nullptr;
    QPushButton* m_mDaten = nullptr;
    ttime_ed* m_time = nullptr;
    TNumEdit* m_depth = nullptr;
};

} // namespace kw
