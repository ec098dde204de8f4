#pragma once
// TFlurStueckListe ("Eingabe Flurstücke"): the parcel shares of one field, entered and edited through the
// parcel dialog and squared with the field's area on saving. Works on a copy; saving writes only the
// shares and the area back into the stored field, found again by year, number and part.

#include "core/land/flurstueck_liste_daten.h"
#include "gui/shell/mdi_child.h"
#include "report/table_data.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace kw {

class TExStringgrid;
class TSchlag5;
class tGesamt_Schlagdaten;

class TFlurStueckListe : public MdiChild {
    Q_OBJECT
public:
    explicit TFlurStueckListe(tGesamt_Schlagdaten* store, QWidget* parent = nullptr);
    ~TFlurStueckListe() override;

    void SetSchlag(TSchlag5& field);
    void FillGrid();
    void DatenEingabe();
    // Reconciles and writes back; true when the list was saved (or nothing was to be saved).
    bool Abspeichern();
    double haSumme() const { return m_daten.haSumme(); }
    double Restflaeche() const { return m_daten.Restflaeche(); }
    void SetModified(bool flag);
    bool Modified() const { return m_modified; }

    void ZeileEinfuegen();
    void ZeileEntfernen();
    void SetAreaDecimals(int n);
    int AreaDecimals() const { return m_decimals; }
    void SetNumericSort(bool on);
    bool NumericSort() const { return m_numeric; }

    const TFlurStueckListeDaten& Daten() const { return m_daten; }
    TExStringgrid* Grid() const { return m_grid; }
    QLabel* FlaecheLabel() const { return m_flaeche; }
    QLabel* DifferenzLabel() const { return m_differenz; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* AbbrechenButton() const { return m_abbrechen; }
    QMenu* PopupMenu() const { return m_menu; }
    TableData tableData() const;

    // MdiChild
    void printDocument(bool preview) override;
    bool saveDocument() override { return Abspeichern(); }
    bool hasUnsavedChanges() const override { return m_modified; }

protected:
    void closeEvent(QCloseEvent* ev) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void okClicked();
    void abbrechenClicked();
    void updateFooter();
    void takeGridOrder();
    std::vector<toFlur*> jahresFluren() const;

    tGesamt_Schlagdaten* m_store;
    TFlurStueckListeDaten m_daten;
    TSchlag5* m_field = nullptr;
    int m_decimals = 4;
    bool m_numeric = true;
    bool m_modified = false;
    bool m_closing = false;

    TExStringgrid* m_grid = nullptr;
    QLabel* m_flaeche = nullptr;
    QLabel* m_differenz = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_nummerisch = nullptr;
    QAction* m_alpha = nullptr;
    QAction* m_m2 = nullptr;
    QAction* m_ar = nullptr;
};

} // namespace kw
