/*
 * Writes the field store as JSON or as three CSV files, driven by each record type's descriptor
 * table so that every named field is exported without per-field code. valueText turns one field
 * element into text for either style. jsonRecord and csvRow walk a record's descriptors with it,
 * and jsonList and the CSV loops walk a field's operations and parcel shares. selectedYears
 * chooses and sorts the years, and records the store keeps without a matching field are written
 * after each year's fields.
 */
#include "core/store/record_export.h"

#include "core/base/utils.h"
#include "core/store/multi_year_store.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>
#include <charconv>
#include <cmath>

namespace kw {

namespace {

// Values as JSON or CSV text; the two differ only in how "no value" and texts are written.
enum class Style { Json, Csv };

QByteArray numberText(double v)
{
    char buf[40];
    // to_chars without a format gives the shortest text that reads back to the same double, e.g.
    // 0.1 as "0.1"; 40 bytes hold any double.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(res.ptr - buf));
}

QByteArray jsonString(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() + 2);
    out.append('"');
    for (QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                out.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1());
            else
                out.append(QString(c).toUtf8());
        }
    }
    out.append('"');
    return out;
}

QByteArray csvString(const QString& s)
{
    // Only texts containing a semicolon, quote or line break are quoted; inside the quotes each
    // quote is doubled, so a"b;c becomes "a""b;c".
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s.toUtf8();
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QByteArray("\"") + q.toUtf8() + "\"";
}

QByteArray valueText(ConstBytes b, const FieldDesc& d, int index, Style style)
{
    // No value is written as null in JSON and as an empty column in CSV.
    const QByteArray none = style == Style::Json ? QByteArray("null") : QByteArray();
    switch (d.type) {
    // Array elements sit one after another, so element i lies at offset + i × element size (1, 2,
    // 4 or 8 bytes).
    case FieldType::U8: return QByteArray::number(getU8(b, d.offset + std::size_t(index)));
    case FieldType::I16: return QByteArray::number(getI16(b, d.offset + 2 * std::size_t(index)));
    case FieldType::U16: return QByteArray::number(getU16(b, d.offset + 2 * std::size_t(index)));
    case FieldType::I32: return QByteArray::number(getI32(b, d.offset + 4 * std::size_t(index)));
    // Booleans are written as true/false in both styles.
    case FieldType::Bool: return getBool(b, d.offset + std::size_t(index)) ? "true" : "false";
    case FieldType::F64: {
        const double v = getF64(b, d.offset + 8 * std::size_t(index));
        // NaN and infinities have no JSON number form and are written as no value.
        if (!std::isfinite(v))
            return none;
        // CSV for German spreadsheets: decimal comma.
        return style == Style::Json ? numberText(v) : numberText(v).replace('.', ',');
    }
    case FieldType::Date: {
        const double v = getF64(b, d.offset + 8 * std::size_t(index));
        // A date of 0 means no date; valid dates are written as ISO yyyy-MM-dd and are quoted in
        // JSON only.
        if (v == 0.0 || !std::isfinite(v))
            return none;
        const QDate date = DoubleToDate(v);
        if (!date.isValid())
            return none;
        const QByteArray t = date.toString(Qt::ISODate).toLatin1();
        return style == Style::Json ? "\"" + t + "\"" : t;
    }
    case FieldType::String: {
        const QString s = getShortString(b, d.offset, d.strLen);
        return style == Style::Json ? jsonString(s) : csvString(s);
    }
    }
    return none;
}

template <class Rec>
void jsonRecord(QIODevice& out, const Rec& r)
{
    // Writes only the members of an object, without braces, so callers can append lists with
    // jsonList before closing it.
    bool first = true;
    for (const FieldDesc& d : Rec::fields()) {
        out.write(first ? "\"" : ",\"");
        first = false;
        out.write(d.name);
        out.write("\":");
        // A field with more than one element becomes a JSON array of its elements.
        if (d.count > 1) {
            out.write("[");
            for (int i = 0; i < d.count; ++i) {
                if (i)
                    out.write(",");
                out.write(valueText(r.bytes(), d, i, Style::Json));
            }
            out.write("]");
        } else {
            out.write(valueText(r.bytes(), d, 0, Style::Json));
        }
    }
}

template <class List>
void jsonList(QIODevice& out, const char* name, const List& list)
{
    // Starts with a comma, so it must follow at least one member already written by jsonRecord.
    out.write(",\"");
    out.write(name);
    out.write("\":[");
    bool first = true;
    for (const auto& item : list) {
        out.write(first ? "{" : ",{");
        first = false;
        jsonRecord(out, *item);
        out.write("}");
    }
    out.write("]");
}

template <class Rec>
QByteArray csvHeader()
{
    QList<QByteArray> cols;
    for (const FieldDesc& d : Rec::fields()) {
        // Each array element gets its own column named Name[i], in the same order in which csvRow
        // writes the values.
        if (d.count > 1)
            for (int i = 0; i < d.count; ++i)
                cols << QByteArray(d.name) + "[" + QByteArray::number(i) + "]";
        else
            cols << QByteArray(d.name);
    }
    // Spreadsheet programs take the file as UTF-8 only with the byte order mark.
    return "\xEF\xBB\xBF" + cols.join(';') + "\n";
}

template <class Rec>
QByteArray csvRow(const Rec& r)
{
    QList<QByteArray> cols;
    // Writes every element of every field in descriptor order, so the columns match csvHeader.
    for (const FieldDesc& d : Rec::fields())
        for (int i = 0; i < d.count; ++i)
            cols << valueText(r.bytes(), d, i, Style::Csv);
    return cols.join(';') + "\n";
}

std::vector<TOSchlaege*> selectedYears(tGesamt_Schlagdaten& store, int year)
{
    std::vector<TOSchlaege*> years;
    // Year 0 selects every year; the result is sorted by year whatever order the store holds the
    // years in.
    for (int i = 0; i < store.YearCount(); ++i)
        if (year == 0 || store.yearAt(i)->Jahr == year)
            years.push_back(store.yearAt(i));
    std::sort(years.begin(), years.end(), [](const TOSchlaege* a, const TOSchlaege* b) { return a->Jahr < b->Jahr; });
    return years;
}

} // namespace

void WriteStoreJson(QIODevice& out, tGesamt_Schlagdaten& store, int year)
{
    // The output is an object with one array Jahre; each year holds its fields, and each field
    // holds its record members plus the Arbeiten and Fluren arrays. With no selected year the text
    // is {"Jahre": []}.
    out.write("{\"Jahre\": [");
    bool firstYear = true;
    for (TOSchlaege* y : selectedYears(store, year)) {
        out.write(firstYear ? "\n  {\"Jahr\": " : ",\n  {\"Jahr\": ");
        firstYear = false;
        out.write(QByteArray::number(y->Jahr));
        out.write(", \"Schlaege\": [");
        bool firstField = true;
        for (const auto& f : *y) {
            out.write(firstField ? "\n    {" : ",\n    {");
            firstField = false;
            jsonRecord(out, *f);
            jsonList(out, "Arbeiten", f->Arbeiten);
            jsonList(out, "Fluren", f->Fluren);
            out.write("}");
        }
        // A year with no fields closes its array directly, giving [].
        out.write(firstField ? "]" : "\n  ]");
        // Records whose field is missing are kept by the store; they are exported beside the fields.
        if (y->OrphanOperations().Count() > 0)
            jsonList(out, "ArbeitenOhneSchlag", y->OrphanOperations());
        if (y->OrphanParcels().Count() > 0)
            jsonList(out, "FlurenOhneSchlag", y->OrphanParcels());
        out.write("}");
    }
    out.write(firstYear ? "]}\n" : "\n]}\n");
}

void WriteOperationJson(QIODevice& out, const toArb& op)
{
    out.write("{");
    jsonRecord(out, op);
    out.write("}");
}

void WriteFieldJson(QIODevice& out, const TSchlag5& field)
{
    out.write("{");
    jsonRecord(out, field);
    jsonList(out, "Arbeiten", field.Arbeiten);
    jsonList(out, "Fluren", field.Fluren);
    out.write("}");
}

// All three files are built fully in memory before any of them is written, with the rows of each
// selected year in year order.
bool WriteStoreCsv(const QString& dir, tGesamt_Schlagdaten& store, int year, QString* error)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(dir);
        return false;
    }
    QByteArray fields = csvHeader<TSchlag5>();
    QByteArray ops = csvHeader<toArb>();
    QByteArray parcels = csvHeader<toFlur>();
    for (TOSchlaege* y : selectedYears(store, year)) {
        for (const auto& f : *y) {
            fields += csvRow(*f);
            for (const auto& op : f->Arbeiten)
                ops += csvRow(*op);
            for (const auto& s : f->Fluren)
                parcels += csvRow(*s);
        }
        // Records without a field follow the year's fields in the same files.
        for (const auto& op : y->OrphanOperations())
            ops += csvRow(*op);
        for (const auto& s : y->OrphanParcels())
            parcels += csvRow(*s);
    }
    const std::pair<const char*, const QByteArray*> files[] = {
        {"Schlaege.csv", &fields}, {"Arbeiten.csv", &ops}, {"Fluren.csv", &parcels}};
    for (const auto& [name, data] : files) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the previous file in place; the loop stops at the first failure, after any
        // earlier files have already been replaced.
        QSaveFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        // A short write also counts as a failure.
        if (!f.open(QIODevice::WriteOnly) || f.write(*data) != data->size() || !f.commit()) {
            if (error)
                *error = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(f.fileName(), f.errorString());
            return false;
        }
    }
    return true;
}

} // namespace kw
