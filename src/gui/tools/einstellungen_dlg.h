#pragma once
// TEinstellungen: the modal settings dialog (four pages, tab strip at the bottom). Fill before showing,
// TakeOver after OK; Cancel changes nothing.

#include "core/tools/einstellungen_werte.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace kw {

class TEinstellungen final : public QDialog {
    Q_OBJECT
public:
    explicit TEinstellungen(QWidget* parent = nullptr);

    // Sets every control from memory and the store.
    void Fill();
    // Copies the controls into memory (with the fixed extras) and switches tool tips.
    void TakeOver();
    EinstellungenWerte values() const;
    void setValues(const EinstellungenWerte& w);

    QTabWidget* pages() const { return m_tabs; }
    QCheckBox* naehrstoffanzeige() const { return m_naehrAnzeige; }
    QCheckBox* naehrstoffsumme() const { return m_naehrSumme; }
    QLineEdit* datenEdit() const { return m_daten; }
    QCheckBox* bakBox() const { return m_bak; }

    void accept() override;

private:
    QWidget* grundPage();
    QWidget* anschriftPage();
    QWidget* auswertungPage();
    QWidget* ordnerPage();
    void chooseFolder(QLineEdit* edit);

    EinstellungenWerte m_loaded;
    QTabWidget* m_tabs = nullptr;
    QRadioButton* m_zeitStd = nullptr;
    QRadioButton* m_zeitDez = nullptr;
    QRadioButton* m_sortiert = nullptr;
    QRadioButton* m_chrono = nullptr;
    QCheckBox* m_vorfrucht = nullptr;
    QCheckBox* m_naehrAnzeige = nullptr;
    QCheckBox* m_naehrSumme = nullptr;
    QCheckBox* m_bak = nullptr;
    QCheckBox* m_flurpruefung = nullptr;
    QCheckBox* m_vollbild = nullptr;
    QCheckBox* m_update = nullptr;
    QLineEdit* m_betrieb = nullptr;
    QLineEdit* m_strasse = nullptr;
    QLineEdit* m_ort = nullptr;
    QLineEdit* m_nummer = nullptr;
    QCheckBox* m_report = nullptr;
    QRadioButton* m_dbEin = nullptr;
    QRadioButton* m_dbGetrennt = nullptr;
    QLineEdit* m_daten = nullptr;
    QLineEdit* m_hilfslisten = nullptr;
    QCheckBox* m_abfrage = nullptr;
    QCheckBox* m_hlEigen = nullptr;
};

} // namespace kw
