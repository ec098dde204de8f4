#pragma once
// TPreisnachtragBase with TPreisnachtragDNG (products) and TPreisnachtragMAS (machines): the price
// supplement windows. The groups and every number live in TPreisnachtragModel (core); the window edits them,
// shows the preview of what "Übernehmen" writes, and closes only when the commit succeeded.

#include "core/management/price_supplement.h"
#include "gui/shell/mdi_child.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class QCheckBox;

namespace kw {

class THaupt;
class TExStringgrid;
class TNumEdit;

class TPreisnachtragBase : public MdiChild {
    Q_OBJECT
public:
    TPreisnachtragBase(tGesamt_Schlagdaten& store, PreisnachtragArt art, THaupt* haupt = nullptr, QWidget* parent = nullptr);
    ~TPreisnachtragBase() override;

    void SetData(const QList<int>& years, double fromDate, double toDate);
    TPreisnachtragModel& Model() { return *m_model; }

    // Grid columns of the editors and the breakdown for the window's kind.
    int PriceColumn() const;
    int AmountColumn() const; // -1 in the machine window
    int ListColumn() const;
    int ContentColumn() const; // -1 outside the fertiliser window

    // A click on the cell of a group (grid row = group + 1).
    void CellClicked(int col, int gridRow);
    // The editors over the grid; committing stores the value.
    TNumEdit* PriceEditor() const { return m_priceEdit; }
    TNumEdit* AmountEditor() const { return m_amountEdit; }
    void CommitEditors();

    // "Übernehmen": preview, Apply, commit; true when written (the window then closes).
    bool Uebernehmen();
    bool saveDocument() override;
    void printDocument(bool preview) override;
    bool hasUnsavedChanges() const override { return m_model->Modified(); }

    void FillGrid();
    TExStringgrid* Grid() const { return m_grid; }
    QPushButton* UebernehmenButton() const { return m_ok; }
    QPushButton* AbbrechenButton() const { return m_cancel; }
    QLabel* Zeitraum() const { return m_head; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool writeChanges();
    void setModified(bool m);
    void openBreakdown(int group);
    void openContents(int group);

    tGesamt_Schlagdaten& m_store;
    THaupt* m_haupt;
    std::unique_ptr<TPreisnachtragModel> m_model;
    TExStringgrid* m_grid = nullptr;
    QLabel* m_head = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    TNumEdit* m_priceEdit = nullptr;
    TNumEdit* m_amountEdit = nullptr;
    int m_editGroup = -1;
    bool m_closing = false;
};

// The product windows (fertiliser, plant protection, seed, other work).
class TPreisnachtragDNG : public TPreisnachtragBase {
    Q_OBJECT
public:
    using TPreisnachtragBase::TPreisnachtragBase;
};

// The machine window.
class TPreisnachtragMAS : public TPreisnachtragBase {
    Q_OBJECT
public:
    TPreisnachtragMAS(tGesamt_Schlagdaten& store, THaupt* haupt = nullptr, QWidget* parent = nullptr)
        : TPreisnachtragBase(store, PreisnachtragArt::Maschinen, haupt, parent)
    {
    }
};

// "Einzelauflistung": the operations of one group with their working amounts; product windows let the
// amounts be changed, which "Übernehmen" hands back to the window (nothing is written here).
class TGeldnachSub : public QDialog {
    Q_OBJECT
public:
    TGeldnachSub(const TPreisnachtragModel& model, int group, QWidget* parent = nullptr);
    // Working amounts changed in the dialog.
    const std::map<const toArb*, double>& Mengen() const { return m_changed; }
    QTableWidget* Tabelle = nullptr;
    QPushButton* UebernehmenButton = nullptr;
    QPushButton* ZurueckButton = nullptr;
    // Sets the working amount of a row as the editor does.
    void SetMenge(int row, double menge);

private:
    void refill();
    const TPreisnachtragModel& m_model;
    int m_group;
    std::vector<const toArb*> m_ops;
    std::map<const toArb*, double> m_changed;
    bool m_filling = false;
};

// "Anpassung der Nährstoffwerte".
class TInhaltsanpassung : public QDialog {
    Q_OBJECT
public:
    TInhaltsanpassung(const std::array<double, 13>& values, QWidget* parent = nullptr);
    std::array<double, 13> Werte() const;
    QCheckBox* Box(int slot) const;
    TNumEdit* Feld(int slot) const;

private:
    std::array<QCheckBox*, 13> m_boxes{};
    std::array<TNumEdit*, 13> m_fields{};
};

void openPreisnachtrag(THaupt& haupt, PreisnachtragArt art);

} // namespace kw
