#pragma once
// The printout of a field card: the field's header data and its operations by kind (one group per kind
// with its captions, notes across the row, the fertilisation sums), in the columns the card shows, scaled
// to the page; wider layouts than 800 units go landscape.

#include "report/prepared_report.h"
#include "report/report_template.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace kw {

class FieldCardModel;
class TSchlag5;

class TFrSchlagReportArt {
public:
    TFrSchlagReportArt();
    ~TFrSchlagReportArt();

    // widths: the ten logical column widths of the card; positions: their signed positions (0 or less hidden).
    ReportTemplate buildTemplate(const TSchlag5& field, const std::vector<int>& widths, const std::vector<int>& positions);
    PreparedReport prepare(const TSchlag5& field, const std::vector<int>& widths, const std::vector<int>& positions);
    // Mode 0 prints one copy on the printer of the settings, mode 1 shows the preview.
    bool Execute(int mode, const TSchlag5& field, const std::vector<int>& widths, const std::vector<int>& positions,
                 QWidget* parent = nullptr, QString* error = nullptr);

private:
    QString variable(const QString& name) const;

    std::unique_ptr<TSchlag5> m_scratch;
    std::unique_ptr<FieldCardModel> m_model;
    std::vector<int> m_rows; // model rows that are printed
    int m_current = 0;
};

} // namespace kw
