#pragma once
// The field card's working state without any window: the working copy of one field, the texts of every
// row, nutrient sums with the nitrogen credit, machine costs, and the edits the card makes on its rows
// (passes replaced after a dialog, rows deleted, notes inserted, copy and paste through the clipboard
// shared by all cards, saving back into the store).
//
// Ownership: the model owns the working copy (a TSchlag5 with its own TArbeiten); the stored field and the
// store belong to the caller and must outlive the model. Row i of the card is record i of the working
// copy's list.

#include "core/store/field_record.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;

enum FieldCardColumn : int {
    fcDatum = 0,
    fcBezeichnung,
    fcMenge,
    fcZusatz,
    fcPreis,
    fcZeit,
    fcMaschine,
    fcMaschinenkosten,
    fcSummeHa,
    fcGesamtSumme,
    fcColumnCount
};

// "Datum", "Bezeichnung", ... in logical order.
const QStringList& fieldCardColumnNames();
// Default widths in pixels of the ten logical columns.
const std::array<int, fcColumnCount>& fieldCardDefaultWidths();

// A column map: one signed position per logical column, the magnitude the 1-based position, 0 or less
// hidden. Parsed from "1,2,-3,..." (one value per column, each followed by ","); the default map when the
// text does not hold ten whole numbers.
std::vector<int> parseFieldCardColumnMap(const QString& text);
QString fieldCardColumnMapText(const std::vector<int>& map);
std::vector<int> defaultFieldCardColumnMap();
// The shown logical columns in display order.
std::vector<int> shownFieldCardColumns(const std::vector<int>& map);

enum class FieldCardRowType { Header, New, Note, Operation };

struct FieldCardOptions {
    bool chronologisch = false;
    bool naehrstoffanzeige = true; // nutrient amounts in the "Zusatz" column
    bool naehrstoffsumme = true;   // sums on the fertilisation new row
    bool nEffektiv = true;         // nitrogen credited (true) or total
    bool vorfruchtanzeige = true;
    bool quickMode = false;
    // The program settings in force.
    static FieldCardOptions fromSettings();
};

// What one row shows; texts already formatted.
struct FieldCardRowView {
    FieldCardRowType type = FieldCardRowType::Operation;
    std::array<QString, fcColumnCount> cells;
    // Sub-values of the "Zusatz" column, drawn side by side with the weights below (header rows: captions).
    QStringList zusatz;
    std::vector<int> zusatzWeights;
    QString caption;       // header rows: group caption ("Düngung", "Datum" in date order)
    QString nameMark;      // right of the name: product type letter, harvest type, "Art" on headers
    QString dateMark;      // right of the date: "T" for a part-area record
    bool dateHidden = false; // continuation: the date is written invisibly
    bool sumLine = false;  // new row of the fertilisation group that carries the nutrient sums
    bool foldable = false; // harvest main row with continuation records
};

// Nutrients of one fertiliser row in kg/ha: [0] N, [1] mineral N (both credited), [2] P2O5, [3] K2O,
// [4] MgO, [5] CaO, [6] S (uncredited).
using FieldCardNutrients = std::array<double, 7>;

class FieldCardModel {
public:
    // Takes a working copy of `stored` (which stays owned by the caller); store may be null (no saving).
    FieldCardModel(TSchlag5& stored, tGesamt_Schlagdaten* store, const FieldCardOptions& options);
    ~FieldCardModel();
    FieldCardModel(const FieldCardModel&) = delete;
    FieldCardModel& operator=(const FieldCardModel&) = delete;

    TSchlag5& work() const { return *m_work; }
    TSchlag5& stored() const { return m_stored; }
    const FieldCardOptions& options() const { return m_opt; }
    void setOptions(const FieldCardOptions& o) { m_opt = o; }
    bool chronologisch() const { return m_opt.chronologisch; }
    // Re-sorts the rows by kind or by date, keeping every unsaved edit.
    void setChronologisch(bool on);

    int Count() const { return m_work->Arbeiten.Count(); }
    toArb* at(int i) const { return m_work->Arbeiten.at(i); }
    FieldCardRowType rowType(int i) const;
    static FieldCardRowType rowTypeOf(const toArb& a);
    bool isOperation(int i) const { return i >= 0 && i < Count() && rowType(i) == FieldCardRowType::Operation; }

    bool changed() const { return m_changed; }
    void setChanged(bool on) { m_changed = on; }

    // ---- display -----------------------------------------------------------------------------------
    FieldCardRowView rowView(int i) const;
    // Nutrients of a fertiliser row (kinds 1 and 3, not N-min, not notes); zero otherwise.
    FieldCardNutrients nutrients(const toArb& a) const;
    // Sums over every fertiliser row in use, except the last row of the list.
    FieldCardNutrients nutrientSums() const;
    // Applied mass in dt/ha of a fertiliser record, scaled by worked / field area for a part area.
    double appliedMassDt(const toArb& a) const;
    // Machine cost of a record in the display currency: area × cost/ha + hours × (machine + tractor)/h.
    double machineCost(const toArb& a) const;
    // The two lines of the header bar.
    QString headerLine1() const;
    QString headerLine2() const;
    // Index of the first new row after the first row; -1 when none.
    int firstNewRow() const;

    // ---- passes --------------------------------------------------------------------------------------
    // The first record of the pass of row i (continuation rows move up to it).
    int passStart(int i) const;
    // Rows of the pass that starts at `start`: the start, its following continuation rows of the same
    // pass key, and (sowing and plant protection) the companion rows of that key anywhere in the list.
    std::vector<int> passRows(int start) const;
    // Last row of the contiguous block start + following continuation rows.
    int passEnd(int start) const;
    // Replaces the pass at `start` (or fills the new row `start`) by the records in `result`, which hold
    // the dialog's records in use. Companion records of another kind go into their kind group (by kind)
    // or directly after the pass (by date). Returns the row of the pass's first record, -1 when the pass
    // is gone. On a new row the records go in front of it; keepNewRow false removes that row (a fresh row
    // inserted for this pass).
    int applyPass(int start, TArbeiten& result, bool keepNewRow = true);
    // Removes the pass of row i (first record and following continuation rows); false when i is no
    // operation row.
    bool deletePass(int i);
    // Inserts a fresh record of the row's kind before operation row i; returns its row.
    int insertFreshBefore(int i);
    // Removes row i (a fresh row abandoned by the user).
    void removeRow(int i);
    // Inserts a note row after row i (after the pass's last continuation row); returns its row.
    int insertNote(int i, const QString& text);
    void setNoteText(int i, const QString& text);
    // The new row at the end of the kind group of row i.
    int groupNewRow(int i) const;
    // After a sowing pass: crop and variety into the header, or as catch crop when the crop differs.
    void takeSowingCrop(const toArb& sowing);

    // ---- clipboard -------------------------------------------------------------------------------
    // Copies the given rows (whole passes for kinds 1, 4 and 6); returns the number of records copied.
    int copyRows(const std::vector<int>& rows);
    // Copies and removes the rows.
    int cutRows(const std::vector<int>& rows);
    // Pastes the clipboard; returns the number of records inserted (harvest and kind 3 are left out).
    int paste();
    static TArbeiten& clipboard();
    static int clipboardCount() { return clipboard().Count(); }

    // ---- saving --------------------------------------------------------------------------------------
    // Writes the working copy back, saves the year and takes a fresh working copy. False when the year
    // files could not be written (the store keeps the data in memory, Changed stays set).
    bool save();

private:
    std::set<int> rowsWithTheirPasses(const std::vector<int>& rows) const;
    void rebuild(bool chronologisch);
    int insertionBeforeNextHeader(int from) const;
    int kindNewRow(int kind) const;
    double fieldArea() const;
    std::unique_ptr<toArb> freshRecord(int kind, bool header = false) const;

    TSchlag5& m_stored;
    tGesamt_Schlagdaten* m_store;
    FieldCardOptions m_opt;
    std::unique_ptr<TSchlag5> m_work;
    bool m_changed = false;
};

// Working time of a pasted record scaled from the copied record's worked area to the new area, rounded
// to whole minutes; hours stop at 255.
void scaleWorkingTime(int hours, int minutes, double oldArea, double newArea, int& outHours, int& outMinutes);

// Group caption of a kind ("Bodenbearbeitung", "Düngung", ...).
QString fieldCardKindCaption(int kind);

// A soil value of the header bar: empty for 0 (not measured), else with up to two decimals ("0.4", "18").
QString soilValueText(double v);

} // namespace kw
