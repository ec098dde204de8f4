#pragma once
// TPflanzenschutzmittelverwaltung ("Pflanzenschutz Mittelverwaltung"): the journal of receipts, stocktakes
// and consumption per product and the current stock, over TPSMBestandModel (core).

#include "core/management/psm_stock.h"
#include "gui/shell/mdi_child.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kw {

class THaupt;
class TExStringgrid;
class TNumEdit;

class TPflanzenschutzmittelverwaltung : public MdiChild {
    Q_OBJECT
public:
    static QString caption() { return QStringLiteral("Pflanzenschutz Mittelverwaltung"); }
    // today: the day the period ends and new entries are dated (0: the current date).
    explicit TPflanzenschutzmittelverwaltung(tGesamt_Schlagdaten& store, double today = 0, QWidget* parent = nullptr);
    ~TPflanzenschutzmittelverwaltung() override;

    TPSMBestandModel& Model() { return *m_model; }
    void JournalAufbauen();
    void FillJournal();
    void ZeigeLagerbestand(bool on);
    bool LagerbestandShown() const { return m_stockShown; }
    // "Übernehmen" of the input row.
    bool Uebernehmen();
    // A click on the marker column of a grid row.
    void MarkerClicked(int gridRow);
    bool saveDocument() override;
    bool hasUnsavedChanges() const override { return m_model->Modified(); }

    TExStringgrid* Grid() const { return m_grid; }
    QListWidget* Produkte() const { return m_products; }
    QComboBox* MittelInput() const { return m_mittel; }
    TNumEdit* MengeInput() const { return m_menge; }
    QComboBox* EinheitInput() const { return m_einh; }
    QRadioButton* BestandRadio() const { return m_bestand; }
    QDateEdit* DatumInput() const { return m_datum; }
    QPushButton* UebernehmenButton() const { return m_add; }
    QPushButton* LagerbestandButton() const { return m_stockButton; }
    QPushButton* AlleButton() const { return m_alle; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fillProducts();
    void setModified(bool m);
    void updateAddEnabled();

    std::unique_ptr<TPSMBestandModel> m_model;
    TExStringgrid* m_grid = nullptr;
    QListWidget* m_products = nullptr;
    QDateEdit* m_von = nullptr;
    QDateEdit* m_bis = nullptr;
    QDateEdit* m_datum = nullptr;
    QComboBox* m_mittel = nullptr;
    TNumEdit* m_menge = nullptr;
    QComboBox* m_einh = nullptr;
    QRadioButton* m_zugang = nullptr;
    QRadioButton* m_bestand = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_stockButton = nullptr;
    QPushButton* m_alle = nullptr;
    bool m_stockShown = false;
    bool m_alleTicks = false;
    bool m_filling = false;
};

void openPsmVerwaltung(THaupt& haupt);

} // namespace kw
