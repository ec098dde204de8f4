#pragma once
// The parcel list of one field: its shares as a working copy, the sums against the field's area, the
// question asked on saving, the write-back into the stored field, and the parcel check of the parcel
// dialog against the other shares of the same parcel in that year.

#include "core/land/land_common.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kw {

class TSchlag5;
class toFlur;
class tGesamt_Schlagdaten;

class TFlurStueckListeDaten {
public:
    static constexpr int kColumnCount = 10;
    static constexpr double kToleranz = 0.00005;

    enum class Frage { Keine, ZuWenig, ZuViel };
    enum class Ergebnis { Gespeichert, SchlagFehlt, SpeichernFehlgeschlagen, WeiterBearbeiten };
    // The answer to the question of Pruefen: Ja / Abbrechen keep the list open, Nein adopts the sum.
    enum class Antwort { Ja, Nein, Abbrechen };

    TFlurStueckListeDaten();
    ~TFlurStueckListeDaten();

    // Takes a copy of the field's shares and remembers the field by year, number and part.
    void SetSchlag(const TSchlag5& field);
    int Jahr() const { return jahr_; }
    int SchlagNr() const { return schlagNr_; }
    int Teil() const { return teil_; }
    QString Name() const { return name_; }
    double SchlagFlaeche() const { return flaeche_; }

    int Count() const { return int(rows_.size()); }
    toFlur* at(int i) const { return rows_[std::size_t(i)].get(); }
    int IndexOf(const toFlur* share) const;
    // Inserts at index (clamped) and returns the share.
    toFlur* Insert(int index, std::unique_ptr<toFlur> share);
    void Delete(int index);
    // Puts the shares into the given order (a sorted grid); shares not named keep their place behind.
    void SetOrder(const std::vector<toFlur*>& order);

    double haSumme() const;
    double Restflaeche() const { return flaeche_ - haSumme(); }

    // A new share for the empty last row: the field's keys; with shares above, Gemarkung, Flur and
    // Feldblock of the last one; both areas the remainder when it is above 0.
    std::unique_ptr<toFlur> NeuFuerLeerzeile() const;
    // A new share for "Zeile einfügen": areas the remainder when above 0; Feldblock and Gemarkung of the
    // first share when there is one.
    std::unique_ptr<toFlur> NeuZumEinfuegen() const;

    static const std::vector<LandColumn>& Columns();
    // The ten cells of a share; areaDecimals 4 or 2.
    static QStringList Cells(const toFlur& s, int areaDecimals);
    // Whether any share is leased (the lease columns are shown then).
    bool PachtSichtbar() const;
    static int Compare(const QStringList& a, const QStringList& b, int col, bool numeric);
    LandTable Table(int areaDecimals) const;

    // The question saving asks, by the remainder: none within ±0.00005 ha, and none without any share
    // (the field's area then stays as it is).
    Frage Pruefen() const;
    static QString FrageText(Frage f);

    // Writes the shares and the area (the sum of the shares; unchanged without shares) into the stored
    // field found again by year, number and part, and saves that year. Nothing else of the field is
    // touched. On a failure the error text is set and the list keeps its state.
    Ergebnis Uebernehmen(tGesamt_Schlagdaten& store, QString* fehler = nullptr);
    // Saving as the window's OK and "krumenwart-cli flurstuecke --uebernehmen" do it: the question (asked
    // only when the remainder lies outside the tolerance), then, unless the answer keeps the list open
    // (WeiterBearbeiten), the sum is adopted as the field's area and the year saved. A remainder within the
    // tolerance is adopted without a question. frage receives the question asked (Keine when none).
    Ergebnis Abspeichern(tGesamt_Schlagdaten& store, const std::function<Antwort(Frage)>& ask, Frage* frage = nullptr,
                         QString* fehler = nullptr);

private:
    std::vector<std::unique_ptr<toFlur>> rows_;
    int jahr_ = 0;
    int schlagNr_ = 0;
    int teil_ = 0;
    QString name_;
    double flaeche_ = 0;
};

// What the parcel dialog has entered for one share.
struct FlurEingabe {
    QString Gemarkung;
    QString Flur;
    QString Flurstueck;
    double Gesamt = 0;
    double Genutzt = 0;
    double LEFlaeche = 0;
    bool Neu = true;
    double AlteFlaeche = 0; // used area of the share when the dialog opened
};

struct FlaechenpruefungErgebnis {
    int Treffer = 0;            // shares of the same parcel in the year
    double GenutztSumme = 0;    // their used areas
    bool GesamtAbweichend = false;
    QString Warnung;            // differing totals (empty when none is shown)
    double ImGebrauch = 0;      // the parcel's total in use with the entry
    QString Fehler;             // the sum exceeds the total (empty when not)
};

// The parcel check over the year's shares (the stored ones, not the list's working copy).
FlaechenpruefungErgebnis Flaechenpruefung(const std::vector<toFlur*>& jahresFluren, const FlurEingabe& e);
// The dialog may close with OK: total − used − element area is not below −0.0001 ha.
bool FlaechenSchluessig(double gesamt, double genutzt, double leFlaeche);
QString FlaechenSchluessigFehler();
// The total of the last share of the year that belongs to the parcel, if any.
std::optional<double> GesamtflaecheImJahr(const std::vector<toFlur*>& jahresFluren, const QString& gemarkung,
                                          const QString& flur, const QString& flurstueck);

} // namespace kw
