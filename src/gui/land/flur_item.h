#pragma once
// TFlurItem ("Flurstücke"): the modal dialog of one parcel share. It checks the entered areas against
// the other shares of the same parcel in the year (the stored ones) when an area is left, and refuses OK
// while used and element area exceed the total.

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kw {

class TNumEdit;
class TSchlag5;
class toFlur;

class TFlurItem : public QDialog {
    Q_OBJECT
public:
    explicit TFlurItem(QWidget* parent = nullptr);

    // The year's stored shares that the parcel check and the total look-up run over.
    void setJahresFluren(std::vector<toFlur*> shares) { m_jahr = std::move(shares); }
    // jahr: the field's year.
    void SetData(int jahr, const toFlur& share, bool isNew);
    void GetData(toFlur& share) const;
    // The parcel check; shows its warning and error. Returns false when the sum exceeds the total.
    bool Flaechenpruefung();

    QLineEdit* GemarkungEdit() const { return m_gemarkung; }
    QLineEdit* FlurEdit() const { return m_flur; }
    QLineEdit* FlurstueckEdit() const { return m_flurstueck; }
    QLineEdit* FeldblockEdit() const { return m_feldblock; }
    TNumEdit* GesamtEdit() const { return m_gesamt; }
    TNumEdit* GenutztEdit() const { return m_genutzt; }
    QComboBox* LEArtBox() const { return m_leArt; }
    TNumEdit* LEFlaecheEdit() const { return m_leFlaeche; }
    QCheckBox* PachtBox() const { return m_pacht; }
    QGroupBox* PachtPanel() const { return m_pachtPanel; }
    QComboBox* VerpaechterBox() const { return m_verpaechter; }
    TNumEdit* PachtEdit() const { return m_pachtWert; }
    TNumEdit* PachtVonEdit() const { return m_von; }
    TNumEdit* PachtBisEdit() const { return m_bis; }
    QCheckBox* VerlaengerungBox() const { return m_verlaengerung; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void leArtChanged(int index);
    void gesamtLeft();
    void genutztLeft();
    void parcelTextLeft();
    void lessorLeft();
    void fillLessors();

    std::vector<toFlur*> m_jahr;
    int m_jahrNr = 0;
    bool m_neu = true;
    double m_alteFlaeche = 0;
    bool m_checking = false;

    QLineEdit* m_gemarkung = nullptr;
    QLineEdit* m_flur = nullptr;
    QLineEdit* m_flurstueck = nullptr;
    QLineEdit* m_feldblock = nullptr;
    TNumEdit* m_gesamt = nullptr;
    TNumEdit* m_genutzt = nullptr;
    QComboBox* m_leArt = nullptr;
    TNumEdit* m_leFlaeche = nullptr;
    QCheckBox* m_pacht = nullptr;
    QGroupBox* m_pachtPanel = nullptr;
    QComboBox* m_verpaechter = nullptr;
    TNumEdit* m_pachtWert = nullptr;
    TNumEdit* m_von = nullptr;
    TNumEdit* m_bis = nullptr;
    QCheckBox* m_verlaengerung = nullptr;
};

} // namespace kw
