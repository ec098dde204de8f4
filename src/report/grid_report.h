#pragma once
// The grid report: prints any table with its column headings, its rows and up to two sum rows, the
// columns scaled to the page. Layout 1 is portrait (tables of fewer than 7 columns), layout 2 landscape.

#include <QString>
#include <vector>

#include "report/prepared_report.h"
#include "report/report_template.h"
#include "report/table_data.h"

class QWidget;

namespace kw {

class TFrGridReport3 {
public:
    static constexpr int kLayoutPortrait = 1;
    static constexpr int kLayoutLandscape = 2;
    static int layoutFor(int columnCount) { return columnCount < 7 ? kLayoutPortrait : kLayoutLandscape; }

    struct ColumnPlace {
        int x = 0;
        int width = 0;
    };
    // Column i starts at L + round(k * P) and is round(k * width) wide, P being the widths before it and
    // k = (W - L - 5) / (S + L) with S the sum of all widths. Negative widths (hidden columns) count as 0.
    static std::vector<ColumnPlace> columnPlaces(const QList<int>& widths, double pageWidth, double leftMargin);

    // The empty template of a layout, with its named memos and bands.
    static ReportTemplate layoutTemplate(int layout);

    // The template of the layout filled for this table (title, farm header, date, column views).
    // The footer band is shown when the table has sum rows.
    ReportTemplate buildTemplate(const TableData& grid, const QString& dateText, const QString& title, int layout);
    PreparedReport prepare(const TableData& grid, const QString& dateText, const QString& title, int layout);

    // Mode 0 prints one copy on the printer of the settings, mode 1 shows the preview.
    bool PrintGrid(int mode, const TableData& grid, const QString& dateText, const QString& title, int layout,
                   QWidget* parent = nullptr, QString* error = nullptr);

    int currentRow() const { return m_row; }

private:
    QString variable(const QString& name) const;

    const TableData* m_grid = nullptr;
    int m_row = 0;
};

// The grid report of a table written as a PDF file, layout chosen by the column count.
bool printTableToPdf(const TableData& table, const QString& title, const QString& file, QString* error = nullptr,
                     const QString& dateText = QString());

struct TitledTable {
    QString title;
    TableData table;
};
// Several tables, each as its own grid report (own layout, page numbers and headings), in one PDF file.
bool printTablesToPdf(const QList<TitledTable>& tables, const QString& file, QString* error = nullptr,
                      const QString& dateText = QString());

} // namespace kw
