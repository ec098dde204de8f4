#pragma once
// The fertiliser plan of one field for its harvest year (the core of TDPlanungN): the nutrient balance of
// the field over a period of years, the requirement of the crop, up to five planned applications and what
// remains to be applied; the file "DUENGEPLAN.DAT" that keeps one plan per field and year; the setting
// "NMINKORREKTUR"; the spreading list of one fertiliser over the plans of a year (TDPlanSumme).

#include "core/base/bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toDuengerListe;
class toDNG;
class toFruchtListe;
class toFRT;
class TSchlag5;

// ---- "NMINKORREKTUR" ---------------------------------------------------------------------------------------
struct NminKorrektur {
    static QString BuiltIn() { return QStringLiteral("NminKorrektur=S,utL,tL,T,20,0,20"); }
    QStringList Boeden;
    int ZuschlagLeicht = 0;   // surcharge for light soils
    int AbzugVieh = 0;        // deduction for high livestock density
    int AbzugVorfrucht = 0;   // deduction for previous crop / green manure
    // A text without "=" is the settings' default ("1"): the built-in text applies.
    static NminKorrektur Parse(const QString& text);
    QString Text() const;     // "NMINKORREKTUR=S,utL,tL,T,20,0,20"
};

// ---- "DUENGEPLAN.DAT" ------------------------------------------------------------------------------------
// One planned application, 164 bytes; a row whose name has length 0 is empty.
struct TPlanZeileRecord : FixedRecord<164> {
    QString Name() const { return getShortString(bytes(), 0, 25); }
    void setName(const QString& v) { setShortString(bytes(), 0, 25, v); }
    bool Leer() const { return getU8(bytes(), 0) == 0; }
    double Flaeche() const { return getF64(bytes(), 26); }
    void setFlaeche(double v) { setF64(bytes(), 26, v); }
    int Einh() const { return getU8(bytes(), 34); }
    void setEinh(int v) { setU8(bytes(), 34, std::uint8_t(v)); }
    int PEinh() const { return getU8(bytes(), 35); }
    void setPEinh(int v) { setU8(bytes(), 35, std::uint8_t(v)); }
    double Menge() const { return getF64(bytes(), 36); }
    void setMenge(double v) { setF64(bytes(), 36, v); }
    double Dichte() const { return getF64(bytes(), 44); }
    void setDichte(double v) { setF64(bytes(), 44, v); }
    double Preis() const { return getF64(bytes(), 52); }
    void setPreis(double v) { setF64(bytes(), 52, v); }
    double Gehalt(int i) const { return getF64(bytes(), 60 + 8 * std::size_t(i)); }
    void setGehalt(int i, double v) { setF64(bytes(), 60 + 8 * std::size_t(i), v); }
};

struct TDuengePlanRecord : FixedRecord<2204> {
    static constexpr int Zeilen = 5;
    int SchlagNr() const { return getI32(bytes(), 0); }
    void setSchlagNr(int v) { setI32(bytes(), 0, v); }
    int Teil() const { return getI32(bytes(), 4); }
    void setTeil(int v) { setI32(bytes(), 4, v); }
    int Erntejahr() const { return getI32(bytes(), 8); }
    void setErntejahr(int v) { setI32(bytes(), 8, v); }
    int Anfangsjahr() const { return getI32(bytes(), 12); }
    void setAnfangsjahr(int v) { setI32(bytes(), 12, v); }
    double Datum() const { return getF64(bytes(), 16); }
    void setDatum(double v) { setF64(bytes(), 16, v); }
    QString Frucht() const { return getShortString(bytes(), 24, 25); }
    void setFrucht(const QString& v) { setShortString(bytes(), 24, 25, v); }
    double Ertragserwartung() const { return getF64(bytes(), 54); }
    void setErtragserwartung(double v) { setF64(bytes(), 54, v); }
    bool KorrBodenart() const { return getU8(bytes(), 62) != 0; }
    void setKorrBodenart(bool v) { setU8(bytes(), 62, v ? 1 : 0); }
    bool KorrVorfrucht() const { return getU8(bytes(), 63) != 0; }
    void setKorrVorfrucht(bool v) { setU8(bytes(), 63, v ? 1 : 0); }
    double FruchtBedarf(int i) const { return getF64(bytes(), 64 + 8 * std::size_t(i)); }
    void setFruchtBedarf(int i, double v) { setF64(bytes(), 64 + 8 * std::size_t(i), v); }
    int ZuschlagLeicht() const { return getI32(bytes(), 172); }
    void setZuschlagLeicht(int v) { setI32(bytes(), 172, v); }
    int AbzugVieh() const { return getI32(bytes(), 176); }
    void setAbzugVieh(int v) { setI32(bytes(), 176, v); }
    int AbzugVorfrucht() const { return getI32(bytes(), 180); }
    void setAbzugVorfrucht(int v) { setI32(bytes(), 180, v); }
    std::uint32_t NminDatum() const { return getU32(bytes(), 184); }   // packed date (day, month, year-1900, 0)
    void setNminDatum(std::uint32_t v) { setU32(bytes(), 184, v); }
    double NminWert() const { return getF64(bytes(), 188); }
    void setNminWert(double v) { setF64(bytes(), 188, v); }
    TPlanZeileRecord Zeile(int i) const;
    void setZeile(int i, const TPlanZeileRecord& z);
};

struct PlanFile {
    std::vector<TDuengePlanRecord> records;
    bool exists = false;
    bool ok = true;        // false: unreadable or damaged (message in error)
    bool unreadable = false;
    QString error;
    QByteArray tail;       // bytes behind the last whole record; written back unchanged
};
QString PlanFileName();    // "DUENGEPLAN.DAT"
PlanFile ReadPlanBytes(const QByteArray& data);
// Reads dir + "DUENGEPLAN.DAT" (the name compared without regard to case).
PlanFile ReadPlanFile(const QString& dir);
// Replaces the plan of the same field and year or inserts it in order of field number, part and year.
void MergePlan(std::vector<TDuengePlanRecord>& records, const TDuengePlanRecord& plan);
QByteArray PlanFileBytes(const std::vector<TDuengePlanRecord>& records, const QByteArray& tail = {});
// Merges plan into the file and rewrites it (".bak" copy first). A file that exists but cannot be read is
// not written over. Other plans and a damaged file's unread tail travel unchanged.
bool SavePlan(const QString& dir, const TDuengePlanRecord& plan, QString* error = nullptr);
const TDuengePlanRecord* FindPlan(const std::vector<TDuengePlanRecord>& records, int schlagNr, int teil, int year);

// ---- the plan ---------------------------------------------------------------------------------------------
// Columns of the nutrient rows: 0 N, 1 "N org.", then P2O5 … B (nutrient indexes 2 … 9).
inline constexpr int PlanSpalten = 10;
QString PlanSpaltenName(int c);        // "N", "N org.", "P2O5", "K2O", "MgO", "S", "CaO", "Cu", "Mn", "B"
using PlanWerte = std::array<double, PlanSpalten>;
inline double PlanLeer() { return std::numeric_limits<double>::quiet_NaN(); }
inline bool IstLeer(double v) { return std::isnan(v); }

struct BilanzZeile {
    int Jahr = 0;
    double Datum = 0;
    QString Bezeichnung;
    double Menge = 0;      // amount per ha in its unit (harvests: corrected yield in dt)
    int Einh = 0;
    int Art = 0;
    bool NMin = false;
    PlanWerte Werte{};     // contribution to the balance (harvests negative)
};

struct BodenPanel {
    bool vorhanden = false;
    int Jahr = 0;
    double Datum = 0;
    QString Bodenart;
    double ph = 0;
    // P2O5, K2O, MgO, S, Cu, Mn, B
    std::array<double, 7> Wert{};
    std::array<QChar, 7> Klasse{};
    static QString Name(int i);
    static int Naehrstoff(int i);   // nutrient index
};

struct PlanZeile {
    TPlanZeileRecord rec;
    int Duengerart = 0;    // from the fertiliser list (for the organic N), not stored
    double Erledigt = 0;   // amount per ha applied since the plan was made
    // kg per ha of each column (N org. only for manure and biogas substrate).
    PlanWerte Naehrstoffe() const;
    double MengeDt() const;  // amount per ha in dt
    double Kosten() const;   // per ha
};

struct PlanPrompts {
    std::function<void(const QString&)> error;   // error box
    std::function<void(const QString&)> warning; // warning box (a damaged plan file: what was kept)
    static PlanPrompts standard();
};

class TDuengePlan {
public:
    TDuengePlan(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const toDuengerListe& duenger,
                QString dataDir, QString klassenDir = {}, PlanPrompts prompts = PlanPrompts::standard());

    // Opens the plan of a field: period from year - 3, crop, saved plan, balance, expected yield.
    // False when the field is not in the year.
    bool Oeffne(int schlagNr, int teil, int year);

    // ---- state ----
    int SchlagNr = 0, Teil = 0, Jahr = 0;
    int Ab = 0;                         // start year of the balance period
    QString SchlagName;
    double Flaeche = 0;
    bool Flachgruendig = false;
    QString Bodenart;
    double Humus = 0;
    QString Frucht;
    double Ertragserwartung = 0;
    int ErwEinh = 2;                    // unit of the expected yield (dt)
    double Basisertrag = 0;
    double NMin = 0;
    double NMinDatum = 0;
    double Humus4 = 0;                  // -20 or 0
    double NOrgVorjahr = 0;
    double NVorZw = 0;
    double NBasis = 0;
    double NErtrag = 0;                 // yield-dependent N: round(N(E) - N0)
    PlanWerte FruchtBedarf{}, BUAnpassung{}, AktuellerBedarf{}, Bilanz{}, Ausgebracht{}, Fehlbedarf{};
    std::array<double, 10> Verluste{};  // per year, by nutrient index (2 … 9 used)
    NminKorrektur Korrektur;
    bool KorrBodenart = false, KorrVorfrucht = false;
    double PlanDatum = 0;
    bool Gespeichert = false;           // the plan came from the file
    bool Geaendert = false;
    std::vector<BilanzZeile> Bilanzliste;
    BodenPanel Boden;
    std::vector<PlanZeile> Zeilen;      // at most five
    static constexpr int MaxZeilen = 5;

    // ---- operations ----
    void Aufsummieren();                // the balance of the period
    void BedarfErmitteln();             // the requirement of the crop
    void BerechneFehlbedarf();          // what remains, and the costs
    void NeuBerechnen();                // all three
    double KostenHa() const;
    double NorgPlan() const;            // N of the planned organic fertilisers
    double ErwartungDt() const;
    // Sets the crop and recomputes; false when the crop is not in the list.
    bool SetzeFrucht(const QString& name);
    // Sets planned row i (i == Zeilen.size() appends) to a fertiliser of the list; false when missing.
    bool SetzeDuenger(int i, const QString& name);
    void EntferneZeile(int i);
    TDuengePlanRecord Record() const;
    bool Speichern(QString* error = nullptr);
    // 1 loaded, 0 no plan stored, -1 the file could not be read.
    int Laden();
    QString Caption() const;

    const tGesamt_Schlagdaten& store() const { return store_; }
    const toFruchtListe& crops() const { return crops_; }
    const toDuengerListe& duenger() const { return duenger_; }
    QString dataDir() const { return dataDir_; }

private:
    const TSchlag5* feldImJahr(int year) const;
    const toFRT* frucht() const;
    double flaecheImJahr(int year) const;
    void erledigtBerechnen();

    const tGesamt_Schlagdaten& store_;
    const toFruchtListe& crops_;
    const toDuengerListe& duenger_;
    QString dataDir_, klassenDir_;
    PlanPrompts prompts_;
    std::array<double, 81> flaechen_{};  // field area per harvest year 1980 … 2060
    TDuengePlanRecord loaded_;           // the stored plan: bytes nothing sets travel unchanged
};

// ---- spreading list ---------------------------------------------------------------------------------------
struct AusbringZeile {
    int SchlagNr = 0, Teil = 0;
    QString Schlag, Frucht;
    double Flaeche = 0, MengeHa = 0, Gesamt = 0, ErledigtHa = 0;
    int Einh = 2;
};
struct AusbringListe {
    bool ok = true;
    QString error;                       // with ok: a damaged plan file, what was read of it
    QStringList Duenger;                 // fertilisers of the year's plans, sorted, without duplicates
    std::vector<AusbringZeile> Zeilen;
    double SummeFlaeche = 0, SummeGesamt = 0;
};
// A two-digit year below 70 gets 2000, one from 70 to 99 gets 1900.
int AusbringJahr(int entered);
AusbringListe BerechneAusbringListe(const tGesamt_Schlagdaten& store, const QString& dataDir, int year,
                                    const QString& duenger = {});

} // namespace kw
