#pragma once
// Prepares a report template into pages: places the bands top to bottom, breaks pages before a band
// that does not fit above the page footer, repeats the page header and the marked headers on every new
// page, drives the data bands through their data sets and answers the variables of the text views.
//
// Built-in variables: "PAGE#" (page number), "TOTALPAGES", "DATE" (dd.MM.yyyy of today()), "TIME".
// Every other "[NAME]" goes to the variable callback; without one it prints as nothing.

#include <QDate>
#include <functional>

#include "report/prepared_report.h"
#include "report/report_template.h"

class QFont;

namespace kw {

using ReportVariableFn = std::function<QString(const QString& name)>;

// Several prepared documents printed as one (a collective printout): their page numbers and page totals
// count across all of them. Only documents prepared with deferred page numbers carry the marks it fills.
void NumberPagesAcross(std::vector<PreparedReport>& docs);

class ReportEngine {
public:
    explicit ReportEngine(const ReportTemplate& tmpl) : m_tmpl(tmpl) {}

    void setVariableCallback(ReportVariableFn fn) { m_vars = std::move(fn); }
    // Leaves "PAGE#" and "TOTALPAGES" as marks for NumberPagesAcross, which numbers several documents
    // printed as one.
    void setDeferredPageNumbers(bool on) { m_deferPages = on; }
    PreparedReport prepare();

    // The Qt font of a report font (family from the settings when the font names none).
    static QFont qFont(const ReportFont& f);
    // Height in report units that the text needs in a view of that width.
    static double textHeight(const ReportMemo& memo, const QString& text);

    // A run-away data set (one whose end never comes) stops after this many pages.
    static constexpr int kMaxPages = 20000;
    static constexpr long long kMaxRows = 10'000'000;

private:
    struct Resolved {
        ReportBand band;
        std::vector<QString> texts; // per memo
        double height = 0;
    };

    QString substitute(const QString& text) const;
    Resolved resolve(const ReportBand& tmplBand) const;
    void placeResolved(const Resolved& r);
    void placeBand(const ReportBand& band);
    void placeRaw(const ReportBand& band);
    void newPage();
    void finishPage();
    void runSection(const ReportSection& s);
    double contentBottom() const;

    const ReportTemplate& m_tmpl;
    ReportVariableFn m_vars;
    PreparedReport m_doc;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_pageOpen = false;
    bool m_stopped = false;
    bool m_deferPages = false;
    std::vector<const ReportBand*> m_repeatHeaders;
};

} // namespace kw
