#pragma once
// The print preview of a prepared report (Qt's preview dialog, German through the Qt translations).
// From the preview the user can print on the printer of the settings.

#include "report/prepared_report.h"

class QWidget;

namespace kw {

void showReportPreview(const PreparedReport& doc, QWidget* parent = nullptr);

} // namespace kw
