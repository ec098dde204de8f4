#pragma once
// TSchlagteilen ("Schlag teilen"): splits a field into two parts. The areas and parcel shares are kept by
// the core SplitModel; this dialog shows it and passes the user's moves on.

#include "core/fieldcard/split_model.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QWidget;

namespace kw {

class TNumEdit;
class TOSchlaege;

class TSchlagteilen : public QDialog {
    Q_OBJECT
public:
    explicit TSchlagteilen(QWidget* parent = nullptr);
    ~TSchlagteilen() override;

    void SetField(TSchlag5* field);
    // The year the field belongs to; OK splits there.
    void SetYear(TOSchlaege* year) { m_year = year; }
    // After OK: the field and the new part (nullptr when none was made).
    void GetResult(TSchlag5*& field, TSchlag5*& newPart) const;
    SplitModel& model() { return m_model; }

    // Controls, for tests.
    TNumEdit* Teil1Edit() const { return m_teil1; }
    TNumEdit* Teil2Edit() const { return m_teil2; }
    QSlider* TrackBar() const { return m_track; }
    QListWidget* SrcList() const { return m_src; }
    QListWidget* DstList() const { return m_dst; }
    QWidget* ParcelPanel() const { return m_parcelPanel; }
    QWidget* DividePanel() const { return m_dividePanel; }
    QPushButton* button(const QString& text) const;
    TNumEdit* Splitt1Edit() const { return m_splitt1; }
    TNumEdit* Splitt2Edit() const { return m_splitt2; }

public Q_SLOTS:
    void accept() override;

private:
    void refresh();
    void fillList(QListWidget* list, const tFluren& shares);
    std::vector<int> selectedRows(QListWidget* list) const;
    void afterMove(QListWidget* from, int firstSelected);

    SplitModel m_model;
    TOSchlaege* m_year = nullptr;
    TSchlag5* m_newPart = nullptr;
    bool m_updating = false;
    TNumEdit* m_total = nullptr;
    TNumEdit* m_teil1 = nullptr;
    TNumEdit* m_teil2 = nullptr;
    QSlider* m_track = nullptr;
    QWidget* m_parcelPanel = nullptr;
    QListWidget* m_src = nullptr;
    QListWidget* m_dst = nullptr;
    TNumEdit* m_summe1 = nullptr;
    TNumEdit* m_summe2 = nullptr;
    QWidget* m_dividePanel = nullptr;
    QLabel* m_parcelText = nullptr;
    TNumEdit* m_splitt1 = nullptr;
    TNumEdit* m_splitt2 = nullptr;
    QList<QPushButton*> m_buttons;
};

// Registers the field window "teilen" with the main window.
void registerSchlagteilen();

} // namespace kw
