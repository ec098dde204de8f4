#pragma once
// TAnbauplan ("Anbauplanung"): the crop rotation plan over TAnbauplanModel (core) with the plan grid, the sum
// grid, crop choice, splitting, parking, plan files, write-back into the fields and printing.

#include "core/management/crop_plan.h"
#include "gui/shell/mdi_child.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QMenu;
class QPushButton;
class QSlider;

namespace kw {

class THaupt;
class TExStringgrid;

class TAnbauplan : public MdiChild {
    Q_OBJECT
public:
    explicit TAnbauplan(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TAnbauplan() override;

    static QString caption() { return QStringLiteral("Anbauplanung"); }
    // Fills the year box; false (after the message) when the store holds no year.
    bool Start();
    void Aufbauen(int year);
    TAnbauplanModel& Model() { return *m_model; }
    void FillGrids();

    // Editing (data column c = grid column - 1, row = grid row - 1).
    void ChooseCrop(int row, int c, const QString& crop);
    void SplitRow(int row, double first);
    void ParkCell(int row, int c);

    // Menu commands.
    bool Speichern(const QString& path = QString());
    bool Laden(const QString& path = QString());
    // "Daten auf Schläge schreiben": asks, previews, writes; true when written.
    bool InSchlagSpeichern();
    bool saveDocument() override { return Speichern(); }
    void printDocument(bool preview) override;
    bool hasUnsavedChanges() const override { return m_model->Modified(); }

    // How conflicts of the write-back are asked (question, second crop); tests replace it.
    using Asker = std::function<PlanAntwort(const QString&, bool)>;
    void setAsker(Asker a) { m_asker = std::move(a); }
    // File dialogs; tests replace them (empty: cancelled).
    using FileAsker = std::function<QString(bool save, const QString& suggested)>;
    void setFileAsker(FileAsker a) { m_fileAsker = std::move(a); }

    TExStringgrid* PlanGrid() const { return m_plan; }
    TExStringgrid* SummenGrid() const { return m_sums; }
    QComboBox* YearBox() const { return m_year; }
    QComboBox* CropList() const { return m_crops; }
    QMenu* PopupMenu() const { return m_menu; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setModified(bool m);
    void cellDoubleClicked(int col, int gridRow);
    void showSplitPanel();
    QString suggestedName() const;

    std::unique_ptr<TAnbauplanModel> m_model;
    tGesamt_Schlagdaten& m_store;
    TExStringgrid* m_plan = nullptr;
    TExStringgrid* m_sums = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_crops = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_m2 = nullptr;
    QAction* m_ar = nullptr;
    QAction* m_ohneZw = nullptr;
    QAction* m_save = nullptr;
    QFrame* m_split = nullptr;
    QSlider* m_slider = nullptr;
    QDoubleSpinBox* m_first = nullptr;
    QDoubleSpinBox* m_second = nullptr;
    int m_nachkomma = 4;
    int m_shownYear = 0;
    int m_editRow = -1;
    int m_editCol = -1;
    Asker m_asker;
    FileAsker m_fileAsker;
};

void openAnbauplan(THaupt& haupt);

} // namespace kw
