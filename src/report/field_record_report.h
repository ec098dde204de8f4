#pragma once
// The field record printouts ("Schlagkartei"): the report table built from a field's operations, the
// report variables, the sections and the column layout taken from the field card's columns, and the
// two printouts built on them: by kind (TFrSchlagReportArt, one section per kind of work) and continuous
// (TFrSchlagReportChr, one table in list order). The field card, the browse window, the collective
// printout and `krumenwart-cli print` all print through here.

#include "report/prepared_report.h"
#include "report/report_template.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <functional>
#include <vector>

class QWidget;

namespace kw {

class SettingsStore;
class TSchlag5;
class toArb;

enum class FieldReportKind { Art, Chr };

struct FieldReportOptions {
    bool printGeld = true;        // "PRINTGELD": money columns filled
    bool naehrstoffSumme = true;  // "NAEHRSTOFFSUMME": fertilisation sum line
    bool vorfruchtAnzeige = true; // "VORFRUCHTANZEIGE": previous-crops line
    static FieldReportOptions fromSettings();
};

// One row of the report table; names as the table fields.
struct FieldReportRow {
    int Art = 0;
    bool Notiz = false;
    bool N_min = false;
    bool Zeilentyp1 = false; // further line of a pass (no date)
    QString Part;
    double TF_Groesse = 0;
    QString Datum, Name, Menge, Einh, Preis, PEinh, Zeit, Maschine, MKosten, MEinh, Ges_ha, Gesamt, Notiztext, Typ;
    QString N_N, N_P, N_K, N_Mg, N_Ca, N_S;
    QString TKG, Keim, PflQm, Beize;
    QString Ind, Warte; // "PSM_Ind"/"PSM_Warte" by kind, "P_Ind"/"P_Warte" continuous
    QString Feuchte, Schmutz, Qualitaet, LieferNr;

    // Every table field as (name, text), in the order of the table.
    std::vector<std::pair<QString, QString>> fields(FieldReportKind kind) const;
};

struct FieldReportSums {
    double N = 0, P = 0, K = 0, Mg = 0, Ca = 0, S = 0;
    // "N_Sum" ... "S_Sum" as printed ("%4.0f").
    std::vector<std::pair<QString, QString>> texts() const;
};

// A section of the printout by kind: rows [first, end) of the table.
struct FieldReportSection {
    QString title;
    int kind = 0;
    int first = 0;
    int end = 0;
};

// One printed element of a card column: heading and value, at x with width (report units).
struct FieldReportColumn {
    int card = 0;    // logical card column (0 "Datum" ... 9 "GesamtSumme")
    double x = 0;
    double width = 0;
};

struct FieldReportLayout {
    bool landscape = false;
    double scale = 1;
    double total = 0;   // W, the sum of the shown card widths
    std::vector<FieldReportColumn> columns; // shown card columns, in display order
    const FieldReportColumn* column(int card) const;
};

// The operation list of a field for the printout: by kind in ascending kind order, or in list order.
std::vector<const toArb*> FieldReportOperations(const TSchlag5& field, FieldReportKind kind);

std::vector<FieldReportRow> GenerateFieldReportTable(const TSchlag5& field, const std::vector<const toArb*>& ops,
                                                     FieldReportKind kind, const FieldReportOptions& opt);
FieldReportSums FieldReportNutrientSums(const TSchlag5& field, const std::vector<const toArb*>& ops);
std::vector<FieldReportSection> FieldReportSections(const std::vector<FieldReportRow>& rows);
// widths and positions of the ten card columns; when no column is shown the card's built-in columns are.
FieldReportLayout FieldReportColumnLayout(const std::vector<int>& widths, const std::vector<int>& positions,
                                          double pageWidthPortrait, double pageWidthLandscape, double leftMargin);
// A report variable by name ("TITEL", "Flaeche", ..., "AnwenderStr"); empty for an unknown name.
QString FieldReportVariable(const TSchlag5& field, const std::vector<const toArb*>& ops, const QString& name);
QStringList FieldReportVariableNames(FieldReportKind kind);
// "dd.mm.yy" of a day number; empty for no date.
QString FieldReportDateText(double day);

// Everything of one field's printout, built once; prepare() lays it out into pages.
class FieldRecordReport {
public:
    FieldRecordReport(const TSchlag5& field, FieldReportKind kind, const std::vector<int>& widths,
                      const std::vector<int>& positions, const FieldReportOptions& opt = FieldReportOptions::fromSettings());
    // With an own list of operations (the browse window's rows, in its order).
    FieldRecordReport(const TSchlag5& field, const std::vector<const toArb*>& ops, FieldReportKind kind,
                      const std::vector<int>& widths, const std::vector<int>& positions,
                      const FieldReportOptions& opt = FieldReportOptions::fromSettings());

    const std::vector<FieldReportRow>& rows() const { return m_rows; }
    const std::vector<FieldReportSection>& sections() const { return m_sections; }
    const FieldReportSums& sums() const { return m_sums; }
    const FieldReportLayout& layout() const { return m_layout; }
    QString variable(const QString& name) const;

    // current receives the table row the data bands are on (for a variable callback of one's own).
    ReportTemplate buildTemplate(std::shared_ptr<int> current = nullptr) const;
    // deferPageNumbers: page numbers left for NumberPagesAcross (several fields printed as one document).
    PreparedReport prepare(bool deferPageNumbers = false) const;

private:
    void build(const std::vector<int>& widths, const std::vector<int>& positions);
    void addHeader(ReportTemplate& t) const;
    void addColumns(ReportBand& band, int kind, bool heading) const;

    const TSchlag5& m_field;
    std::vector<const toArb*> m_ops;
    FieldReportKind m_kind;
    FieldReportOptions m_opt;
    std::vector<FieldReportRow> m_rows;
    std::vector<FieldReportSection> m_sections;
    FieldReportSums m_sums;
    FieldReportLayout m_layout;
};

// The collective printout: the printouts of all fields as one document, page numbers counted across it.
std::vector<PreparedReport> PrepareFieldReports(const std::vector<const TSchlag5*>& fields, FieldReportKind kind,
                                                const std::vector<int>& widths, const std::vector<int>& positions,
                                                const FieldReportOptions& opt = FieldReportOptions::fromSettings(),
                                                const std::function<void(int done)>& progress = {});

// The printout by kind. Mode 0 prints one copy, mode 1 shows the preview.
class TFrSchlagReportArt {
public:
    PreparedReport prepare(const TSchlag5& field, const std::vector<int>& widths, const std::vector<int>& positions);
    bool Execute(int mode, const TSchlag5& field, const std::vector<int>& widths, const std::vector<int>& positions,
                 QWidget* parent = nullptr, QString* error = nullptr);
};

// The continuous printout of the given operations in their order.
class TFrSchlagReportChr {
public:
    PreparedReport prepare(const TSchlag5& field, const std::vector<const toArb*>& ops, const std::vector<int>& widths,
                           const std::vector<int>& positions);
    bool Execute(int mode, const TSchlag5& field, const std::vector<const toArb*>& ops, const std::vector<int>& widths,
                 const std::vector<int>& positions, QWidget* parent = nullptr, QString* error = nullptr);
};

// The collective printout of fields: the column configuration by name (empty: the card's built-in
// columns) as positions and widths.
struct FieldReportColumns {
    std::vector<int> widths;
    std::vector<int> positions;
};
// From the given settings: the configuration of that name, or with an empty name the field card's own
// columns and widths.
FieldReportColumns FieldReportColumnsOfConfig(const SettingsStore& settings, const QString& configName);
// The names of the column configurations (keys of "ColumnSettings").
QStringList FieldReportColumnConfigs(const SettingsStore& settings);

} // namespace kw
