#pragma once
// The content of a grid as a plain table: headings, rows, per-column alignment and width, and up to two
// sum rows under it. Grid windows hand it to the grid report and the CSV export; the CLI builds it from
// a CSV file. No widgets involved.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "report/report_template.h"

namespace kw {

struct TableData {
    QStringList headers;          // row 0 of the grid
    QList<QStringList> rows;      // the data rows; a short row reads as empty cells
    QList<ReportAlign> alignments; // per column; missing entries are left-aligned
    QList<int> widths;            // per column in screen pixels; missing entries count as 64
    QList<QStringList> sumRows;   // the sum grid's rows (none, one or two)
    ReportFont font;              // the grid's font; an empty family means the printer font

    int columnCount() const;
    // Grid addressing: row 0 is the heading row, rows 1.. the data rows.
    int rowCount() const { return int(rows.size()) + 1; }
    QString cell(int col, int row) const;
    ReportAlign alignment(int col) const;
    int width(int col) const;

    // Widths from the texts, right alignment for columns holding numbers only.
    void fitColumns();
};

// Semicolon-separated, UTF-8 with byte-order mark, CRLF line ends; fields holding a semicolon, a quote
// or a line break are quoted. The sum rows follow the data rows.
QByteArray tableToCsv(const TableData& table);
bool writeTableCsv(const TableData& table, const QString& file, QString* error = nullptr);

// Reads such a file (UTF-8 with or without byte-order mark, or Windows-1252 as older spreadsheets
// write it); the first line holds the headings. The last `sumRowCount` lines become sum rows.
bool parseTableCsv(const QByteArray& bytes, TableData* table, QString* error = nullptr, int sumRowCount = 0);
bool readTableCsv(const QString& file, TableData* table, QString* error = nullptr, int sumRowCount = 0);

} // namespace kw
