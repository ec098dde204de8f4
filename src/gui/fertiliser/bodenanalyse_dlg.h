#pragma once
// "Bodenuntersuchung": the soil analysis values of one field with the class letter beside each nutrient.

#include "core/fertiliser/bodenanalyse.h"

#include <QDialog>
#include <array>

class QDateEdit;
class QLineEdit;

namespace kw {

class TNumEdit;
class TNaehrstoffklassen;

class TBodenanalyse : public QDialog {
    Q_OBJECT
public:
    // classes: the table used for the class boxes; nullptr means the program's table.
    explicit TBodenanalyse(QWidget* parent = nullptr, const TNaehrstoffklassen* classes = nullptr);

    void SetData(const TBodenanalyseDaten& d);
    TBodenanalyseDaten GetData() const;
    void UpdateClasses();                   // fills every class box whose value is above 0

    // controls, for the field card's tests
    TNumEdit* valueEdit(int nutrientIndex) const; // 2, 3, 4, 5, 7, 8, 9
    QLineEdit* classBox(int nutrientIndex) const;
    TNumEdit* phEdit() const { return m_ph; }
    TNumEdit* caoEdit() const { return m_cao; }
    QDateEdit* dateEdit() const { return m_datum; }

private:
    static constexpr std::array<int, 7> kNutrients{2, 3, 4, 5, 7, 8, 9};
    const TNaehrstoffklassen* m_classes;
    QDateEdit* m_datum = nullptr;
    TNumEdit* m_ph = nullptr;
    TNumEdit* m_cao = nullptr;
    std::array<TNumEdit*, 7> m_values{};
    std::array<QLineEdit*, 7> m_classBoxes{};
    QString m_bart;
    bool m_flach = false;
};

} // namespace kw
