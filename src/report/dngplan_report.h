#pragma once
// The printout of a fertiliser plan (TFrDngPlanReport): the field's data and soil analysis, the balance
// lines of the period with their sums, the crop's requirement, the planned applications and what remains.

#include "report/prepared_report.h"
#include "report/report_template.h"

#include <QString>

class QWidget;

namespace kw {

class TDuengePlan;

class TFrDngPlanReport {
public:
    explicit TFrDngPlanReport(const TDuengePlan& plan) : m_plan(plan) {}
    ReportTemplate buildTemplate() const;
    PreparedReport prepare();
    // Mode 0 prints one copy on the printer of the settings, mode 1 shows the preview.
    bool Execute(int mode, QWidget* parent = nullptr, QString* error = nullptr);
    bool writePdf(const QString& file, QString* error = nullptr);
    // The named values the template asks for ("N_Sum", "Duenger_Plan", ...), for the current rows.
    QString variable(const QString& name) const;

private:
    const TDuengePlan& m_plan;
    int m_bilanzRow = 0;
    int m_planRow = 0;
};

} // namespace kw
