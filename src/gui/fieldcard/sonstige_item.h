#pragma once
// TSonstigeItem ("Sonstiges"): one other-work record (kind 5) from the other-items list, counted in units
// per ha with a price per ha or per unit; in bulk entry also an area premium ("Flächenprämie").

#include "gui/fieldcard/operation_dialog.h"

#include <memory>

namespace kw {

class TArbeiten;
class TDroppedComboBox;
class TEinheitAuswahl;
class TSchlag5;
class toArb;
class toSOL;

class TSonstigeItem : public TOperationDialog {
    Q_OBJECT
public:
    explicit TSonstigeItem(QWidget* parent = nullptr);
    ~TSonstigeItem() override;

    // Opens the dialog modally for one other-work record of `field` (`lines` holds it, or is empty for a new
    // one). On OK the list holds the one resulting record and true is returned.
    static bool edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines);

    void SetArea(double area);
    void SetData(const toArb& record);
    void GetData(toArb& record);
    void SetSammelData(int fieldCount, double area);
    void SetPraemie();

    TDroppedComboBox* NameBox() const { return m_name; }
    TNumEdit* AmountEdit() const { return m_amount; }
    TNumEdit* PriceEdit() const { return m_price; }
    TEinheitAuswahl* PriceUnitBox() const { return m_priceUnit; }

protected:
    QString incompleteMessage() override;
    void updateDivisors() override;

private:
    void ItemDatenuebernahme(const QString& text);
    void ItemNeuesElement(const QString& text);
    void priceUnitChanged();

    TWorkingList<toSOL> m_items;
    std::unique_ptr<toSOL> m_entry;
    TDroppedComboBox* m_name = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_amountLabel = nullptr;
    QLabel* m_amountUnitLabel = nullptr;
    QLabel* m_priceLabel = nullptr;
    TNumEdit* m_amount = nullptr;
    TNumEdit* m_price = nullptr;
    TEinheitAuswahl* m_priceUnit = nullptr;
};

} // namespace kw
