#pragma once
// TFrDBReport: the printout of a contribution margin. The results, groups and sub-rows are three data sets
// of one template; the texts come from the variables below (see Variable).

#include "core/evaluation/db_rec.h"
#include "report/prepared_report.h"

#include <array>

class QWidget;

namespace kw {

class TFrDBReport {
public:
    // mode 0 prints one copy, 1 shows the preview. Returns false with a German text on failure.
    bool Execute(int mode, const std::array<TDBRec, 5>& results, bool premiumsShown, bool harvestExpanded,
                 bool machinesExpanded, bool psmExpanded, const QString& title, QWidget* parent = nullptr,
                 QString* error = nullptr);
    PreparedReport Prepare(const std::array<TDBRec, 5>& results, bool premiumsShown, bool harvestExpanded,
                           bool machinesExpanded, bool psmExpanded, const QString& title);

    // The value of a report variable for the current result, group and sub-row.
    QString Variable(const QString& name) const;

private:
    double groupAmount(int group) const;
    int subCount(int group) const;
    const TDBRec& current() const { return m_results[std::size_t(m_result)]; }

    std::array<TDBRec, 5> m_results{};
    QString m_title;
    bool m_premiums = true;
    std::array<int, 8> m_subMax{}; // per group: number of sub-rows when expanded
    int m_result = 0;
    int m_group = 1;
    std::vector<int> m_subs;       // sub indexes of the current group
    int m_sub = 0;                 // position in m_subs
};

} // namespace kw
