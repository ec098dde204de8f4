/*
 * Generates a deterministic synthetic farm and writes three files per harvest year: fields,
 * operation lines and parcel shares. Each file starts with the year-file header, followed by the
 * records' byte images in field order. The seeded generator makes every run with the same size
 * produce the same bytes. largeFarmSizeFromEnvironment lets two environment variables change the
 * size before writeLargeFarm is called, and yearFiles lists what a folder holds afterwards.
 */
#include "large_farm.h"

#include "core/base/utils.h"
#include "core/store/field_record.h"
#include "core/store/year_files.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace kw::bench {

namespace {
// Six crops; a field's crop and its preceding crop are both picked from this table by an index
// taken modulo 6.
const char* const kCrops[] = {"Winterweizen", "Wintergerste", "Winterraps", "Silomais", "Zuckerrüben", "Sommergerste"};
const char* const kProducts[][2] = {
    {"Grubber 4 m", ""}, {"KAS 27 % N", "Düngerstreuer 24 m"}, {"Winterweizen", "Drillmaschine 3 m"},
    {"", ""}, {"Tebuconazol 250", "Feldspritze 24 m"}, {"Bodenprobe", ""}, {"Winterweizen", "Mähdrescher 7,5 m"},
};
// Operation kinds laid out over one season in order; each value is also a row index into
// kProducts, which has rows 0 to 6.
const int kKinds[] = {0, 0, 1, 1, 1, 1, 2, 4, 4, 4, 4, 5, 6};

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    // Unset, non-numeric, zero and negative values all give the fallback.
    return ok && v > 0 ? v : fallback;
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // Truncates any existing file, and succeeds only when the open worked and every byte of data
    // was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
} // namespace

LargeFarmSize largeFarmSizeFromEnvironment()
{
    LargeFarmSize s;
    s.years = envInt("KW_LARGE_FARM_YEARS", s.years);
    s.fields = envInt("KW_LARGE_FARM_FIELDS", s.fields);
    return s;
}

qint64 writeLargeFarm(const QString& dir, const LargeFarmSize& size)
{
    QDir().mkpath(dir);
    // Fixed seed: the same size always yields the same files, so benchmark runs compare like with
    // like.
    QRandomGenerator rng(1995);
    qint64 total = 0;
    for (int y = size.firstYear; y < size.firstYear + size.years; ++y) {
        QByteArray fields(kYearFileHeader, kYearFileHeaderSize);
        QByteArray ops(kYearFileHeader, kYearFileHeaderSize);
        QByteArray parcels(kYearFileHeader, kYearFileHeaderSize);
        // Reserves room for every operation line of the year up front, so appending the records
        // does not reallocate.
        ops.reserve(ops.size() + qsizetype(size.fields) * size.operationsPerField * qsizetype(toArb::Size));
        for (int n = 1; n <= size.fields; ++n) {
            TSchlag5 f(n, y, 1);
            f.setName(QStringLiteral("Schlag %1").arg(n));
            f.setNummer(std::uint16_t(n));
            // bounded(2000) gives 0 to 1999, so areas range from 1.00 to 20.99.
            f.setFlaeche(1.0 + rng.bounded(2000) / 100.0);
            f.setAnbauFrucht(QString::fromUtf8(kCrops[(n + y) % 6]));
            // One index below the crop, which is what the same field grows the year before: field
            // 1 in 1995 grows kCrops[4] after kCrops[3], and in 1994 it grows kCrops[3].
            f.setVorfrucht(QString::fromUtf8(kCrops[(n + y - 1) % 6]));
            f.setBArt(QStringLiteral("sL"));
            f.setAckerzahl(std::uint8_t(30 + n % 50));
            for (int k = 0; k < 10; ++k)
                f.setBU(k, rng.bounded(300) / 10.0);
            fields += f.toByteArray();
            double group = 0;
            for (int i = 0; i < size.operationsPerField; ++i) {
                // Spreads the 13 kinds over the lines in order: with 30 lines, i = 0 maps to index
                // 0 and i = 29 to 29 * 13 / 30 = 12, so the index stays inside the table for any
                // positive count.
                const int art = kKinds[i * int(std::size(kKinds)) / size.operationsPerField];
                toArb op(art, false, 1, n, y);
                op.setBelegt(true);
                // Every third line (i = 2, 5, 8, ...) gets row type 1. A new group value is drawn
                // only for type 0 lines, so a type 1 line keeps the group of the line before it.
                op.setZeilentyp(i % 3 == 2 ? 1 : 0);
                if (op.Zeilentyp() == 0)
                    group = rng.generateDouble();
                op.setGruppe(group);
                // Dates start 30 past the value of January 1 of the year and step by 7 per line.
                op.setDatum(DateToDouble(QDate(y, 1, 1)) + 30 + i * 7);
                op.setBezeichnung(QString::fromUtf8(kProducts[art][0]));
                op.setMaschine(QString::fromUtf8(kProducts[art][1]));
                op.setMenge(rng.bounded(1000) / 10.0);
                op.setEinh(1);
                op.setPreis(rng.bounded(5000) / 100.0);
                op.setPEinh(2);
                op.setDichte(1.0);
                op.setMKostenHa(rng.bounded(50));
                op.setStunden(std::uint8_t(rng.bounded(4)));
                op.setMinuten(std::uint8_t(rng.bounded(60)));
                // As the dialogs store it: a whole-field line carries the field's area.
                op.setTFGroesse(f.Flaeche());
                // Only kind 1 gets a nutrient entry: slot 0 with value 27.
                if (art == 1)
                    op.setNaehrstoffe(0, 27);
                ops += op.toByteArray();
            }
            // With parcelsPerField 0 this loop is skipped, so the division below never divides by
            // zero.
            for (int p = 0; p < size.parcelsPerField; ++p) {
                toFlur s(y, 1, n);
                s.setGemarkung(QStringLiteral("Gemarkung %1").arg(n % 7));
                s.setFlur(QString::number(n % 12));
                s.setFlurstueck(QStringLiteral("%1/%2").arg(n).arg(p));
                s.setFlaeche(f.Flaeche() / size.parcelsPerField);
                s.setGesamtFlaeche(f.Flaeche() / size.parcelsPerField);
                parcels += s.toByteArray();
            }
        }
        // Any failed write ends the run with 0, even when files for earlier years are already on
        // disk.
        if (!writeAll(QDir(dir).filePath(FieldsFileName(y)), fields) || !writeAll(QDir(dir).filePath(OperationsFileName(y)), ops)
            || !writeAll(QDir(dir).filePath(ParcelsFileName(y)), parcels))
            return 0;
        // Header bytes are counted too, so the total matches the sizes of the files written.
        total += fields.size() + ops.size() + parcels.size();
    }
    return total;
}

// Returns every file in dir matching *.dat, as full paths sorted by name. The list is empty when
// the folder is missing or holds no such file.
QStringList yearFiles(const QString& dir)
{
    QStringList out;
    const QDir d(dir);
    for (const QString& n : d.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        out << d.filePath(n);
    return out;
}

} // namespace kw::bench
