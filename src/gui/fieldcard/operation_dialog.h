#pragma once
// Common frame of the operation entry dialogs: date with growth stage, part area with the worked area,
// the bulk-entry fields, the OK rules (date inside the harvest year, the dialog's own completeness check,
// the bulk-entry question) and the working copies of the master lists that fill the selection boxes.
//
// A dialog never owns what it shows: the caller's records are copied into the controls, and GetData writes
// into records the caller supplies. Messages go through showUserMessage so that tests can answer them.

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace kw {

class TDateStageBox;
class TNumEdit;
class toHilfsliste;
class tOBaseListe;
class toMAS;

// Copies of the active entries of a master list, each remembering its list entry in Quelle.
template <class E>
class TWorkingList {
public:
    void Build(const toHilfsliste& list);
    int Count() const { return int(m_items.size()); }
    E* at(int i) const { return m_items[std::size_t(i)].get(); }
    // First entry whose display name equals name exactly; nullptr when none.
    E* Find(const QString& name) const;
    QStringList Names() const;
    // Machines are shown by their Maschine, every other kind by Name.
    static QString DisplayName(const E& e);

private:
    std::vector<std::unique_ptr<E>> m_items;
};

class TOperationDialog : public QDialog {
    Q_OBJECT
public:
    TOperationDialog(const QString& caption, QWidget* parent);
    ~TOperationDialog() override;

    // Harvest year of the field; dates outside it are refused on OK (0: no check). SetData takes it from the
    // records when the caller did not set it.
    void SetHarvestYear(int year) { m_year = year; }
    int HarvestYear() const { return m_year; }
    double Gruppe() const { return m_gruppe; }
    double FieldArea() const { return m_fieldArea; }
    // The worked area when the part-area box is ticked, otherwise the field area.
    double EffectiveArea() const;
    bool IsBulk() const { return m_bulk; }

    TDateStageBox* DateBox() const { return m_date; }
    QCheckBox* TeilflaecheBox() const { return m_teilflaeche; }
    TNumEdit* WorkedAreaEdit() const { return m_workedArea; }
    TNumEdit* FieldCountEdit() const { return m_fieldCount; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

protected:
    // The dialog's own completeness check: empty when OK may close, else the message (the dialog also
    // focuses the control concerned).
    virtual QString incompleteMessage() { return {}; }
    // Recomputes the "+" divisors; called when the worked area or the part-area box changes.
    virtual void updateDivisors() {}

    // Builds the common top row (date, part area, bulk fields) into the grid at the given row.
    void addCommonRow(QGridLayout* grid, int row);
    QDialogButtonBox* makeButtons();
    void setAreaLimits(double area, double minimum);
    void showBulk(int fieldCount, double area);
    // Date and Gruppe of a record in use, or today and a fresh Gruppe.
    void takeDateAndGruppe(bool inUse, double datum, int stadium, double gruppe);
    void setPartArea(bool on, double worked);
    // Takes the harvest year of a record when none was set.
    void adoptYear(int year)
    {
        if (m_year <= 0 && year > 0)
            m_year = year;
    }
    void showEvent(QShowEvent* event) override;
    // Enter moves to the next control and never closes the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void installEnterFilter();
    // Enter in `from` moves to `to` instead of the next control.
    void setEnterTarget(QWidget* from, QWidget* to) { m_enterTargets.insert(from, to); }
    // Tab runs through these controls in this order (a product box, its amount, unit, price ...). Applied
    // when the dialog is first shown, once every control sits in its final parent: a control moved into
    // a page's layout would otherwise land at the end of the tab chain.
    void tabChain(std::initializer_list<QWidget*> widgets) { m_tabChains.push_back(QList<QWidget*>(widgets)); }
    // A currency field with 2 decimals, a number field, a text field of n characters.
    TNumEdit* moneyEdit(int digits = 8);
    TNumEdit* numberEdit(int decimals, int digits = 8, bool blankZero = true);

    double m_fieldArea = 0;
    double m_gruppe = 0;
    int m_year = 0;
    bool m_bulk = false;
    TDateStageBox* m_date = nullptr;
    QCheckBox* m_teilflaeche = nullptr;
    TNumEdit* m_workedArea = nullptr;
    QLabel* m_haLabel = nullptr;
    QLabel* m_schlaegeLabel = nullptr;
    TNumEdit* m_fieldCount = nullptr;
    QPushButton* m_ok = nullptr;
    QHash<QWidget*, QWidget*> m_enterTargets;
    QList<QList<QWidget*>> m_tabChains;
    bool m_tabChainsSet = false;
};

// Shows an error message with the caption of the dialogs (through showUserMessage).
void operationError(const QString& text);

} // namespace kw
