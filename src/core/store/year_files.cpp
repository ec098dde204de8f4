#include "core/store/year_files.h"

#include "core/base/file_io.h"
#include "core/store/harvest_year.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace kw {

QString FieldsFileName(int year) { return QStringLiteral("Schlaege%1.dat").arg(year); }
QString OperationsFileName(int year) { return QStringLiteral("Arbeiten%1.dat").arg(year); }
QString ParcelsFileName(int year) { return QStringLiteral("Fluren%1.dat").arg(year); }
QString OldFieldsFileName(int year) { return QStringLiteral("SCHL%1.DAT").arg(year); }
QString OldOperationsFileName(int year) { return QStringLiteral("ARB%1.DAT").arg(year); }
QString OldParcelsFileName(int year) { return QStringLiteral("FLUR%1.DAT").arg(year); }

QString FindDataFile(const QString& dir, const QString& name)
{
    const QDir d(dir);
    const QString exact = d.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList matches = d.entryList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& m : matches)
        if (m.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(m);
    return QString();
}

QString DataFilePath(const QString& dir, const QString& name)
{
    const QString found = FindDataFile(dir, name);
    return found.isEmpty() ? QDir(dir).filePath(name) : found;
}

RecordReadResult ReadRecordFile(const QString& path, std::size_t recordSize, qsizetype headerSize,
                                qint64 maxRecords, const std::function<void(ConstBytes)>& onRecord)
{
    RecordReadResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("Datei kann nicht geöffnet werden: ") + f.errorString();
        r.damaged = true;
        return r;
    }
    r.opened = true;
    const qint64 size = f.size();
    if (size < headerSize) {
        r.damaged = true;
        r.error = QStringLiteral("Datei zu kurz (%1 Bytes), Kopf fehlt").arg(size);
        return r;
    }
    if (headerSize > 0 && f.read(headerSize).size() != headerSize) {
        r.damaged = true;
        r.error = QStringLiteral("Lesefehler im Dateikopf: ") + f.errorString();
        return r;
    }
    // Read in blocks of whole records so that even a large file needs only a small buffer.
    const std::size_t perBlock = std::max<std::size_t>(1, (std::size_t(1) << 20) / recordSize);
    std::vector<std::uint8_t> buf(perBlock * recordSize);
    std::size_t carried = 0;
    for (;;) {
        const qint64 got = f.read(reinterpret_cast<char*>(buf.data() + carried), qint64(buf.size() - carried));
        if (got < 0) {
            r.damaged = true;
            r.error = QStringLiteral("Lesefehler: ") + f.errorString();
            return r;
        }
        const std::size_t avail = carried + std::size_t(got);
        const std::size_t whole = avail / recordSize;
        for (std::size_t i = 0; i < whole; ++i) {
            if (r.records >= maxRecords) {
                r.damaged = true;
                r.error = QStringLiteral("mehr als %1 Datensätze; der Rest wird nicht gelesen").arg(maxRecords);
                return r;
            }
            onRecord(ConstBytes(buf.data() + i * recordSize, recordSize));
            ++r.records;
        }
        carried = avail - whole * recordSize;
        if (carried > 0)
            std::memmove(buf.data(), buf.data() + whole * recordSize, carried);
        if (got == 0)
            break;
    }
    if (carried > 0) {
        r.damaged = true;
        r.error = QStringLiteral("unvollständiger letzter Datensatz (%1 von %2 Bytes) wird nicht gelesen")
                      .arg(carried)
                      .arg(recordSize);
    }
    return r;
}

namespace {
template <class Rec>
void append(QByteArray& out, const Rec& rec)
{
    out.append(reinterpret_cast<const char*>(rec.raw.data()), qsizetype(rec.raw.size()));
}

QByteArray header(qsizetype reserve)
{
    QByteArray a;
    a.reserve(kYearFileHeaderSize + reserve);
    a.append(kYearFileHeader, kYearFileHeaderSize);
    return a;
}
} // namespace

bool WriteYearFiles(TOSchlaege& year, const QString& dir, QString* error)
{
    const QString fieldsPath = DataFilePath(dir, FieldsFileName(year.Jahr));
    const QString opsPath = DataFilePath(dir, OperationsFileName(year.Jahr));
    const QString parcelsPath = DataFilePath(dir, ParcelsFileName(year.Jahr));
    MakeBackup(fieldsPath);
    MakeBackup(opsPath);
    MakeBackup(parcelsPath);

    QByteArray fields = header(qsizetype(year.Count()) * qsizetype(TSchlag5::Size));
    for (const auto& f : year)
        append(fields, *f);
    if (!writeFileAtomic(fieldsPath, fields, error))
        return false;
    fields = QByteArray();

    const auto& ops = year.AllOperations();
    QByteArray opBytes = header(qsizetype(ops.size() + std::size_t(year.OrphanOperations().Count())) * qsizetype(toArb::Size));
    for (const toArb* op : ops)
        append(opBytes, *op);
    for (const auto& op : year.OrphanOperations())
        append(opBytes, *op);
    if (!writeFileAtomic(opsPath, opBytes, error))
        return false;
    opBytes = QByteArray();

    const auto& parcels = year.AllParcels();
    QByteArray parcelBytes = header(qsizetype(parcels.size() + std::size_t(year.OrphanParcels().Count())) * qsizetype(toFlur::Size));
    for (const toFlur* s : parcels)
        append(parcelBytes, *s);
    for (const auto& s : year.OrphanParcels())
        append(parcelBytes, *s);
    return writeFileAtomic(parcelsPath, parcelBytes, error);
}

} // namespace kw
