/*
 * Names, locates, reads and writes the three record files of a harvest year. ReadRecordFile
 * streams records through a callback in blocks of about 1 MiB. RecordFileReader instead reads
 * records straight into caller buffers, on Unix with readv; it counts what it delivered and the
 * bytes of a partial last record so that finish can classify any damage. YearFileContents joins
 * the header with the raw record bytes. WriteYearFiles backs up, then writes the fields,
 * operations and parcels files in that order, stopping at the first failure.
 */
#include "core/store/year_files.h"

#include "core/base/file_io.h"
#include "core/store/harvest_year.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <climits>
#include <sys/uio.h>
#include <unistd.h>
#endif
#include <vector>

namespace kw {

#ifdef Q_OS_UNIX
namespace {
// Caps one scatter read both at the system limit and at 1024, and so bounds the iovec array built
// on the stack in readInto.
constexpr int kMaxIov = IOV_MAX < 1024 ? IOV_MAX : 1024;
}
#endif

// Each name is the fixed prefix with the year appended in decimal.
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
    // Without QDir::CaseSensitive the name filter matches regardless of case, and the exact
    // compare keeps only names differing in case. Sorting by name makes the choice fixed when
    // several files match.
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

// Records are handed over in file order, and the result records whether the file opened and what
// damage was found.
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
    // The file did open, so opened stays true while damaged marks the missing header.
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
    // Bytes of a partial record left over from the previous read; they are moved to the front so
    // the next read completes the record.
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
            // The check comes before the callback, so a file of exactly maxRecords records passes,
            // and the first record beyond the limit stops reading with damage.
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
        // A read of 0 bytes is end of file. It is checked only after the records are handed over,
        // so whatever is still carried is left for the check below.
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

// wholeInFile counts the complete records after the header and trailing the bytes of a partial
// last record. delivered counts records across all readInto calls, and shortLastRead records that
// the partial record was handed over zero-padded. result keeps errors from opening and reading.
struct RecordFileReader::Impl {
    QFile file;
    std::size_t recordSize = 0;
    qint64 maxRecords = 0;
    qint64 wholeInFile = 0;
    qint64 delivered = 0;
    qint64 trailing = 0;
    bool shortLastRead = false;
    RecordReadResult result;
};

RecordFileReader::RecordFileReader(const QString& path, std::size_t recordSize, qsizetype headerSize, qint64 maxRecords)
    : d_(new Impl)
{
    d_->recordSize = recordSize;
    d_->maxRecords = maxRecords;
    d_->file.setFileName(path);
    RecordReadResult& r = d_->result;
    // Unbuffered, so that the file position after the header is where the scatter reads start.
    if (!d_->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        r.error = QStringLiteral("Datei kann nicht geöffnet werden: ") + d_->file.errorString();
        r.damaged = true;
        return;
    }
    r.opened = true;
    const qint64 size = d_->file.size();
    if (size < headerSize) {
        r.damaged = true;
        r.error = QStringLiteral("Datei zu kurz (%1 Bytes), Kopf fehlt").arg(size);
        return;
    }
    if (headerSize > 0) {
        // A header longer than 64 bytes is reported as a header read error.
        char head[64];
        if (headerSize > qsizetype(sizeof head) || d_->file.read(head, headerSize) != headerSize) {
            r.damaged = true;
            r.error = QStringLiteral("Lesefehler im Dateikopf: ") + d_->file.errorString();
            return;
        }
    }
    // For example, a size of 1006, a header of 6 and 300-byte records give 3 whole records, 100
    // trailing bytes and min(4, maxRecords) still to read.
    d_->wholeInFile = (size - headerSize) / qint64(recordSize);
    d_->trailing = (size - headerSize) % qint64(recordSize);
    // A short last record is read as far as it goes (the missing bytes zero) rather than lost.
    remaining_ = std::min(d_->wholeInFile + (d_->trailing > 0 ? 1 : 0), maxRecords);
}

RecordFileReader::~RecordFileReader() { delete d_; }

std::size_t RecordFileReader::readInto(std::uint8_t* const* buffers, std::size_t count)
{
    // Asking for more than remaining_ never reads past the limit or the partial record.
    count = std::min<std::size_t>(count, std::size_t(remaining_));
    const std::size_t rs = d_->recordSize;
    std::size_t done = 0; // whole records filled
    std::size_t part = 0; // bytes of the record being filled
#ifdef Q_OS_UNIX
    const int fd = d_->file.handle();
    while (done < count) {
        iovec iov[kMaxIov];
        int n = 0;
        for (std::size_t i = done; i < count && n < kMaxIov; ++i, ++n) {
            // Only the first record of a batch may be partly filled by an earlier short readv; its
            // iovec starts after those part bytes.
            const std::size_t skip = i == done ? part : 0;
            iov[n].iov_base = buffers[i] + skip;
            iov[n].iov_len = rs - skip;
        }
        const ssize_t got = ::readv(fd, iov, n);
        // A read interrupted by a signal is retried with the same iovecs.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0) {
                d_->result.damaged = true;
                d_->result.error = QStringLiteral("Lesefehler: ") + QString::fromLocal8Bit(std::strerror(errno));
            }
            break;
        }
        // readv may fill fewer bytes than asked: with 300-byte records and part 0, a return of 750
        // gives done 2 and part 150, so the next iovec covers bytes 150 to 299 of buffers[2].
        const std::size_t total = part + std::size_t(got);
        done += total / rs;
        part = total % rs;
    }
#else
    // One read per record. A short read keeps its byte count in part, so the partial last record
    // below can still be recognised.
    while (done < count) {
        const qint64 got = d_->file.read(reinterpret_cast<char*>(buffers[done]), qint64(rs));
        if (got != qint64(rs)) {
            if (got < 0) {
                d_->result.damaged = true;
                d_->result.error = QStringLiteral("Lesefehler: ") + d_->file.errorString();
            } else {
                part = std::size_t(got);
            }
            break;
        }
        ++done;
    }
#endif
    // The file's short last record: keep what is there, the rest zero.
    if (done < count && part > 0 && qint64(part) == d_->trailing && d_->delivered + qint64(done) == d_->wholeInFile) {
        std::memset(buffers[done] + part, 0, rs - part);
        ++done;
        d_->shortLastRead = true;
    }
    d_->delivered += qint64(done);
    // After any short result remaining_ drops to 0, which ends a loop driven by remaining(), as in
    // ReadRecordsInto.
    remaining_ = done < count ? 0 : remaining_ - qint64(done);
    return done;
}

// Read errors win, then too few records delivered, then too many records in the file, then a
// partial last record. records is always the count handed over.
RecordReadResult RecordFileReader::finish()
{
    RecordReadResult r = d_->result;
    r.records = d_->delivered;
    if (r.damaged)
        return r;
    // For example, 3 whole records with a limit of 1000 and only 2 delivered gives a premature
    // end.
    if (d_->delivered < std::min(d_->wholeInFile, d_->maxRecords)) {
        r.damaged = true;
        r.error = QStringLiteral("Datei endet vorzeitig");
    } else if (d_->wholeInFile + (d_->trailing > 0 ? 1 : 0) > d_->maxRecords) {
        r.damaged = true;
        r.error = QStringLiteral("mehr als %1 Datensätze; der Rest wird nicht gelesen").arg(d_->maxRecords);
    } else if (d_->trailing > 0) {
        r.damaged = true;
        r.error = d_->shortLastRead
            ? QStringLiteral("unvollständiger letzter Datensatz (%1 von %2 Bytes), fehlende Bytes als 0 gelesen")
                  .arg(d_->trailing)
                  .arg(d_->recordSize)
            : QStringLiteral("unvollständiger letzter Datensatz (%1 von %2 Bytes) wird nicht gelesen")
                  .arg(d_->trailing)
                  .arg(d_->recordSize);
    }
    return r;
}

namespace {
template <class Rec>
void append(QByteArray& out, const Rec& rec)
{
    // The record's bytes are appended exactly as they are held, with no conversion.
    out.append(reinterpret_cast<const char*>(rec.raw.data()), qsizetype(rec.raw.size()));
}

QByteArray header(qsizetype reserve)
{
    QByteArray a;
    // Reserving the header plus every record keeps appends from reallocating.
    a.reserve(kYearFileHeaderSize + reserve);
    a.append(kYearFileHeader, kYearFileHeaderSize);
    return a;
}
} // namespace

YearFileBytes YearFileContents(TOSchlaege& year)
{
    YearFileBytes out;
    out.fields = header(qsizetype(year.Count()) * qsizetype(TSchlag5::Size));
    for (const auto& f : year)
        append(out.fields, *f);
    const auto& ops = year.AllOperations();
    // Operations linked to fields come first, then orphan operations; parcels follow the same
    // order below.
    out.operations = header(qsizetype(ops.size() + std::size_t(year.OrphanOperations().Count())) * qsizetype(toArb::Size));
    for (const toArb* op : ops)
        append(out.operations, *op);
    for (const auto& op : year.OrphanOperations())
        append(out.operations, *op);
    const auto& parcels = year.AllParcels();
    out.parcels = header(qsizetype(parcels.size() + std::size_t(year.OrphanParcels().Count())) * qsizetype(toFlur::Size));
    for (const toFlur* s : parcels)
        append(out.parcels, *s);
    for (const auto& s : year.OrphanParcels())
        append(out.parcels, *s);
    return out;
}

bool WriteYearFiles(TOSchlaege& year, const QString& dir, QString* error)
{
    const QString fieldsPath = DataFilePath(dir, FieldsFileName(year.Jahr));
    const QString opsPath = DataFilePath(dir, OperationsFileName(year.Jahr));
    const QString parcelsPath = DataFilePath(dir, ParcelsFileName(year.Jahr));
    // All three backups are made before anything is written.
    MakeBackup(fieldsPath);
    MakeBackup(opsPath);
    MakeBackup(parcelsPath);
    const YearFileBytes bytes = YearFileContents(year);
    // The && chain stops at the first failed write, so later files are not written and error holds
    // that failure's text.
    return writeFileAtomic(fieldsPath, bytes.fields, error) && writeFileAtomic(opsPath, bytes.operations, error)
        && writeFileAtomic(parcelsPath, bytes.parcels, error);
}

} // namespace kw
