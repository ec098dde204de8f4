#pragma once
// The nitrogen requirement of every field of one harvest year under the fertiliser ordinance, and the file
// "Duenger_Bedarf" + year + ".dat" that keeps a calculation.
//
// A row (TBedarfItem) is its 289-byte file record plus what the window needs besides: the field's keys,
// the crop entry, the mark and which cells are empty. The record bytes are the truth; bytes nothing sets
// travel unchanged from the file to the next save.

#include "core/base/bytes.h"

#include <QByteArray>
#include <algorithm>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class toFruchtListe;
class toFRT;
class TNaehrstoffklassen;
class TSchlag5;

// Rounds to the nearest integer, halves to the even neighbour.
int roundHalfEven(double v);

class TBedarfItem : public FixedRecord<289> {
public:
    static constexpr std::size_t OldSize = 152;

    QString SchlagName() const { return getShortString(bytes(), 0, 25); }
    void setSchlagName(const QString& v) { setShortString(bytes(), 0, 25, v); }
    QString FruchtName() const { return getShortString(bytes(), 26, 25); }
    void setFruchtName(const QString& v) { setShortString(bytes(), 26, 25, v); }
    double Flaeche() const { return getF64(bytes(), 52); }
    void setFlaeche(double v) { setF64(bytes(), 52, v); }
    double ErtragDUEV() const { return getF64(bytes(), 64); }
    void setErtragDUEV(double v) { setF64(bytes(), 64, v); }
    double Erwartet() const { return getF64(bytes(), 72); }
    void setErwartet(double v) { setF64(bytes(), 72, v); }
    int NBedarf() const { return getI32(bytes(), 80); }
    void setNBedarf(int v) { setI32(bytes(), 80, v); }
    int ZuAbschlag() const { return getI32(bytes(), 84); }
    void setZuAbschlag(int v) { setI32(bytes(), 84, v); }
    int NMin() const { return getI32(bytes(), 88); }
    void setNMin(int v) { setI32(bytes(), 88, v); }
    int Duengebedarf() const { return getI32(bytes(), 92); }
    void setDuengebedarf(int v) { setI32(bytes(), 92, v); }
    double Humus() const { return getF64(bytes(), 96); }
    void setHumus(double v) { setF64(bytes(), 96, v); }
    int VorZwFrucht() const { return getI32(bytes(), 104); }
    void setVorZwFrucht(int v) { setI32(bytes(), 104, v); }
    int OrgVorjahr() const { return getI32(bytes(), 108); }
    void setOrgVorjahr(int v) { setI32(bytes(), 108, v); }
    QString Bodenart() const { return getShortString(bytes(), 116, 25); }
    void setBodenart(const QString& v) { setShortString(bytes(), 116, 25, v); }
    double P2O5() const { return getF64(bytes(), 142); }
    void setP2O5(double v) { setF64(bytes(), 142, v); }
    QChar Klasse() const { return fromCp1252Char(getU8(bytes(), 150)); }
    void setKlasse(QChar c) { setU8(bytes(), 150, std::uint8_t(toCp1252Char(c))); }
    int HerbstN() const { return getI32(bytes(), 152); }
    void setHerbstN(int v) { setI32(bytes(), 152, v); }
    int Erntejahr() const { return getI32(bytes(), 156); }
    void setErntejahr(int v) { setI32(bytes(), 156, v); }
    bool RotG() const { return getBool(bytes(), 160); }
    void setRotG(bool v) { setBool(bytes(), 160, v); }
    int Nmin030() const { return getU8(bytes(), 161); }
    void setNmin030(int v) { setU8(bytes(), 161, std::uint8_t(std::clamp(v, 0, 255))); }
    int Nmin3060() const { return getU8(bytes(), 162); }
    void setNmin3060(int v) { setU8(bytes(), 162, std::uint8_t(std::clamp(v, 0, 255))); }

    // ---- in memory only ----
    int SchlagNr = -1;             // -1: a loaded row whose field is not in the year
    int Teil = -1;
    const toFRT* Frucht = nullptr; // the row's crop entry (not owned)
    bool Markiert = false;
    bool CropCells = false;        // "dt ErtragDÜV", "dt Erwartet" and "N-Bedarf" hold values
    bool BedarfShown = false;      // "Düngebedarf" holds a value
    int NminLayer3 = -1;           // 60-90 cm of the adopted sampling; -1 when unknown
    bool HasField() const { return SchlagNr >= 0; }
};

// ---- the grid's columns, shared by the window, the printout and the command line ----------------------
enum BedarfSpalte : int {
    bsMark, bsSchlag, bsFrucht, bsFlaeche, bsErtragDUEV, bsErwartet, bsPlus, bsNBedarf, bsZuAbschlag, bsNMin,
    bsHumus4, bsVorZw, bsOrgVorjahr, bsHerbstN, bsRotG, bsDuengebedarf, bsErntereste, bsP2O5, bsBodenart,
    bsKlasse, bsFaktor, bsEntzug, bsCount
};
QString BedarfSpaltenTitel(int column);
// Columns of the tabs: "N" shows dt ErtragDÜV and the N columns, "P2O5" the phosphate ones.
bool BedarfSpalteImTabN(int column);
bool BedarfSpalteImTabP(int column);
// Text of a cell as the grid shows it.
QString BedarfZellText(const TBedarfItem& row, int column);
// "2", "1,5", "1", "0,5", "0" for class A..E; empty otherwise.
QString FaktorText(QChar klasse);
int EntzugP2O5(const TBedarfItem& row);  // 0 without a crop entry

// ---- questions of the calculation -------------------------------------------------------------------------
struct BedarfPrompts {
    // "Die Frucht ... Trotzdem Fortfahen?" (Yes/Cancel): false cancels the calculation.
    std::function<bool(const QString&)> askContinue;
    // A warning with an OK button.
    std::function<void(const QString&)> warn;
    // Through showUserMessage (message boxes in the program).
    static BedarfPrompts standard();
};

// ---- the computation ---------------------------------------------------------------------------------------
// N-Min of a Nmin sampling for a crop's sampling depth: 0-30 cm up to 30, 0-60 cm up to 60, else 0-90 cm.
int NminFuerTiefe(double depth, double l1, double l2, double l3);
// Row computation: Zu-/Abschlag, Düngebedarf, from the row's values and its crop entry.
void BerechneZeile(TBedarfItem& row);
// Gives the row a crop (or none): crop columns, the expected yield for the year, N-Min re-derived for
// the crop's sampling depth; then the row is recomputed.
void SetzeFrucht(TBedarfItem& row, const toFRT* crop, const tGesamt_Schlagdaten& store, const toFruchtListe& crops,
                 int year);

struct BedarfBerechnung {
    std::vector<TBedarfItem> rows;
    bool cancelled = false;
    QString error;                 // set when the calculation stopped on an error
};
// Builds the rows of year J from the store (the rows of fields that are not parked, in container order).
BedarfBerechnung BerechneBedarf(const tGesamt_Schlagdaten& store, int year, const toFruchtListe& crops,
                                const TNaehrstoffklassen* klassen, const BedarfPrompts& prompts);

// The deductions from the field of the year before: "Vor-/Zwfrucht" (20 after a catch crop sown after the
// last tillage and harvest) and "org Vorjahr" (10 % of the organic N applied). vj may be null.
void VorjahrAbzuege(const TSchlag5* vj, int& vorZw, int& orgVorjahr);

// ---- the file -------------------------------------------------------------------------------------------
QString BedarfFileName(int year);                  // "Duenger_Bedarf2024.dat"
// The year from the four characters before ".dat"; 0 when they are no year.
int BedarfYearFromFileName(const QString& path);

struct BedarfFile {
    std::vector<TBedarfItem> rows;
    bool ok = true;                // false: foreign, damaged or unreadable (message in error)
    bool foreign = false;          // not a requirement file: nothing was read
    bool converted = false;        // "V5.0.0" records converted
    QString error;
    QByteArray tail;               // bytes behind the last whole record
};
BedarfFile ReadBedarfBytes(const QByteArray& data, int year);
BedarfFile ReadBedarfFile(const QString& path);
QByteArray BedarfFileBytes(const std::vector<TBedarfItem>& rows);
// Writes rows to path after the ".bak" copy; a file at path that is no requirement file is not written over.
// tail (the bytes a damaged load could not read) travels behind the records.
bool SaveBedarfFile(const QString& path, const std::vector<TBedarfItem>& rows, QString* error = nullptr,
                    const QByteArray& tail = {});
// After a load: field keys, crop entries and the 60-90 cm layer from the store, then every row recomputed
// (stored N-Min, deductions and flags are kept).
void NachLaden(std::vector<TBedarfItem>& rows, const tGesamt_Schlagdaten& store, int year, const toFruchtListe& crops);

} // namespace kw
