/*
 * Holds a grid's content and moves it to and from semicolon-separated CSV. Column count, alignment
 * and width come from the stored lists, with defaults for short ones, and fitColumns derives them
 * from the texts. tableToCsv writes the headings, the data rows and then the sum rows, each padded
 * to the column count. parseTableCsv splits the text with a quote-aware scanner, then takes the
 * first line as headings and the last lines as sum rows.
 */
#include "report/table_data.h"

#include "core/base/number_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#include "core/base/bytes.h"

namespace kw {

int TableData::columnCount() const
{
    // The count is the widest of the headings, data rows and sum rows, so ragged rows still get a
    // column for every cell.
    qsizetype n = headers.size();
    for (const QStringList& r : rows)
        n = std::max(n, r.size());
    for (const QStringList& r : sumRows)
        n = std::max(n, r.size());
    return int(n);
}

QString TableData::cell(int col, int row) const
{
    if (col < 0)
        return QString();
    if (row == 0)
        return headers.value(col);
    // Rows 1 to rows.size() map to rows[row - 1]; value() gives an empty string for a column past
    // the end of a short row.
    if (row < 1 || row > rows.size())
        return QString();
    return rows.at(row - 1).value(col);
}

ReportAlign TableData::alignment(int col) const
{
    return (col >= 0 && col < alignments.size()) ? alignments.at(col) : ReportAlign::Left;
}

int TableData::width(int col) const
{
    return (col >= 0 && col < widths.size()) ? widths.at(col) : 64;
}

void TableData::fitColumns()
{
    // A number is an optional sign, a digit, then more digits, dots or commas, then an optional
    // unit of up to six other characters with an optional "/" part. For example, "1.234,50 €" and
    // "12 kg/ha" match, but "12/3" does not.
    static const QRegularExpression number(
        QStringLiteral("^[-+]?\\d[\\d.,]*(\\s*[^\\d\\s/]{1,6}(/[^\\d\\s]{1,4})?)?$"));
    const int n = columnCount();
    widths.clear();
    alignments.clear();
    for (int c = 0; c < n; ++c) {
        qsizetype chars = headers.value(c).size();
        bool numeric = false, other = false;
        for (const QStringList& r : rows) {
            const QString t = r.value(c).trimmed();
            chars = std::max(chars, t.size());
            // Empty cells neither make a column numeric nor spoil it.
            if (t.isEmpty())
                continue;
            (number.match(t).hasMatch() ? numeric : other) = true;
        }
        for (const QStringList& r : sumRows)
            chars = std::max(chars, r.value(c).trimmed().size());
        // Width is 7 per character plus 12, with the count held between 3 and 60. A 10-character
        // column gets 82, an empty one 33, and a very long one 432. Sum rows widen columns but do
        // not change alignment.
        widths << int(std::clamp<qsizetype>(chars, 3, 60) * 7 + 12);
        // A column is right-aligned only if at least one cell looks like a number and no cell is
        // other text.
        alignments << ((numeric && !other) ? ReportAlign::Right : ReportAlign::Left);
    }
}

namespace {
// Headings stay as they are; cells shown as numbers or short dates take their CSV form.
void appendLine(QString& out, const QStringList& cells, int n, bool heading)
{
    for (int c = 0; c < n; ++c) {
        if (c > 0)
            out += QLatin1Char(';');
        const QString cell = cells.value(c);
        out += CsvFeld(heading ? cell : CsvAusAnzeige(cell));
    }
    out += QLatin1String("\r\n");
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

QByteArray tableToCsv(const TableData& table)
{
    const int n = table.columnCount();
    QString out;
    appendLine(out, table.headers, n, true);
    for (const QStringList& r : table.rows)
        appendLine(out, r, n, false);
    for (const QStringList& r : table.sumRows)
        appendLine(out, r, n, false);
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

bool writeTableCsv(const TableData& table, const QString& file, QString* error)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(file, f.errorString()));
        return false;
    }
    const QByteArray bytes = tableToCsv(table);
    // A short write or a failed commit leaves any old file in place, because QSaveFile replaces it
    // only on commit.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        setError(error, QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(file, f.errorString()));
        return false;
    }
    return true;
}

bool parseTableCsv(const QByteArray& bytes, TableData* table, QString* error, int sumRowCount)
{
    QByteArray b = bytes;
    // A leading byte-order mark is dropped before decoding.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(b);
    // Text that is not valid UTF-8 is decoded again as Windows-1252.
    if (utf8.hasError())
        text = fromCp1252(b);

    QList<QStringList> lines;
    QStringList cur;
    QString field;
    bool quoted = false, fieldStarted = false;
    const auto endField = [&] {
        cur << field;
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote. A single quote closes the
                // quoting, and any characters after it join the same field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"') && field.isEmpty() && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == QLatin1Char(';')) {
            endField();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CRLF counts as one line end, and a lone CR or LF also ends a line.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endField();
            lines << cur;
            cur.clear();
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (quoted) {
        setError(error, QStringLiteral("Die Datei endet in einem Feld in Anführungszeichen."));
        return false;
    }
    // A last line without a line end is kept when it holds anything.
    if (fieldStarted || !field.isEmpty() || !cur.isEmpty()) {
        endField();
        lines << cur;
    }
    // Blank lines carry no row.
    lines.removeIf([](const QStringList& l) { return l.size() == 1 && l.first().trimmed().isEmpty(); });
    if (lines.isEmpty()) {
        setError(error, QStringLiteral("Die Datei enthält keine Tabelle."));
        return false;
    }
    // At most two sum rows are allowed, and the heading line must remain. With three lines,
    // sumRowCount may be 2, which leaves the headings and no data rows.
    if (sumRowCount < 0 || sumRowCount > 2 || sumRowCount > lines.size() - 1) {
        setError(error, QStringLiteral("Es können höchstens zwei Summenzeilen unter den Datenzeilen stehen."));
        return false;
    }
    TableData t;
    t.headers = lines.takeFirst();
    for (int i = 0; i < sumRowCount; ++i)
        t.sumRows.prepend(lines.takeLast());
    t.rows = lines;
    t.fitColumns();
    *table = t;
    return true;
}

bool readTableCsv(const QString& file, TableData* table, QString* error, int sumRowCount)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(file, f.errorString()));
        return false;
    }
    return parseTableCsv(f.readAll(), table, error, sumRowCount);
}

} // namespace kw
