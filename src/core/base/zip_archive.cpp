/*
 * Builds and reads zip archives in memory, using zlib for raw deflate and CRC-32. ZipBytes writes
 * each entry's local header and data to the output while it collects the matching central
 * directory records in a second buffer, then appends that directory and the end record that points
 * to it. ReadZip goes the other way: it finds the end record at the tail, walks the central
 * directory, and follows each record's offset to its local header and data. put16/put32 and
 * at16/at32 write and read the little-endian fields that every zip structure uses.
 */
#include "core/base/zip_archive.h"

#include <QDateTime>
#include <zlib.h>

#include <cstdint>

namespace kw {

namespace {

// Record signatures of the zip format, written and read as little-endian 32-bit values: local file
// header, central directory entry, and end of central directory.
constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;

// Appends the low byte first; put32 builds on this, so every multi-byte field comes out
// little-endian.
void put16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, std::uint16_t(v & 0xffff));
    put16(b, std::uint16_t(v >> 16));
}
// No bounds check here: the caller must make sure that off+1 (off+3 for at32) lies inside b.
std::uint16_t at16(const QByteArray& b, qint64 off)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + off;
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t at32(const QByteArray& b, qint64 off)
{
    return std::uint32_t(at16(b, off)) | (std::uint32_t(at16(b, off + 2)) << 16);
}

std::uint32_t crcOf(const QByteArray& data)
{
    // crc32 takes a uInt length, so large buffers are fed in pieces of at most 1<<30 bytes; the
    // running value carries over, which gives the same result as one call, and an empty buffer
    // yields the initial value 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(data.constData());
    qint64 left = data.size();
    while (left > 0) {
        const uInt n = uInt(std::min<qint64>(left, 1 << 30));
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return std::uint32_t(crc);
}

// Raw deflate (no zlib header), as zip stores it; empty on failure.
QByteArray deflateRaw(const QByteArray& in, bool* ok)
{
    *ok = false;
    // Negative window bits select raw deflate with no header or trailer; the output is sized by
    // deflateBound so one Z_FINISH call can finish, and ok is set only when the stream really
    // ended.
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(in.size()))));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // Shrinks the buffer to what was written; on failure the partial bytes are returned, but ok
    // stays false.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    *ok = rc == Z_STREAM_END;
    return out;
}

// Inflates into a buffer of exactly the expected size: data that would unpack to more cannot reach
// Z_STREAM_END in that space, and less fails the length check, so success means the declared size
// was exact.
bool inflateRaw(const QByteArray& in, qint64 expected, QByteArray& out)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    out.resize(qsizetype(expected));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = inflate(&zs, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && qint64(zs.total_out) == expected;
    inflateEnd(&zs);
    return ok;
}

} // namespace

QByteArray ZipBytes(const std::vector<ZipEntry>& entries)
{
    // Every entry gets the current local time in MS-DOS form: hour in bits 11–15, minute in bits
    // 5–10, seconds halved in bits 0–4 (14:35:47 gives 14, 35, 23). The date counts years from
    // 1980, with earlier years clamped to 1980, then month and day.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const std::uint16_t dosTime = std::uint16_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    const std::uint16_t dosDate = std::uint16_t(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
    QByteArray out, central;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        bool deflated = false;
        QByteArray packed = deflateRaw(e.data, &deflated);
        // Deflated data is kept only when it is strictly shorter; a failed deflate, or one that
        // does not shrink (as with tiny or already packed data), stores the bytes with method 0.
        const bool store = !deflated || packed.size() >= e.data.size();
        if (store)
            packed = e.data;
        // The CRC is taken over the unpacked bytes for both methods.
        const std::uint32_t crc = crcOf(e.data);
        // Taken before this entry's local header is appended, so it is where that header starts;
        // the central record stores it for the reader.
        const std::uint32_t offset = std::uint32_t(out.size());
        // One writer for both headers keeps their shared fields identical; the central form adds
        // version-made-by after the signature, and the comment, disk, attribute and offset fields
        // before the name.
        auto header = [&](QByteArray& b, bool centralHeader) {
            put32(b, centralHeader ? kCentralSig : kLocalSig);
            if (centralHeader)
                put16(b, 20);                       // made by
            put16(b, 20);                           // needed to extract
            put16(b, 0x0800);                       // names in UTF-8
            put16(b, store ? 0 : 8);
            put16(b, dosTime);
            put16(b, dosDate);
            put32(b, crc);
            put32(b, std::uint32_t(packed.size()));
            put32(b, std::uint32_t(e.data.size()));
            put16(b, std::uint16_t(name.size()));
            put16(b, 0);                            // extra
            if (centralHeader) {
                put16(b, 0);                        // comment
                put16(b, 0);                        // disk
                put16(b, 0);                        // internal attributes
                put32(b, 0);                        // external attributes
                put32(b, offset);
            }
            b.append(name);
        };
        header(out, false);
        out.append(packed);
        header(central, true);
    }
    // The directory starts right after the last entry's data; the end record holds disk numbers 0,
    // the entry count twice (this disk and total), the directory size and start, and an empty
    // comment.
    const std::uint32_t cdOffset = std::uint32_t(out.size());
    out.append(central);
    put32(out, kEndSig);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::uint16_t(entries.size()));
    put16(out, std::uint16_t(entries.size()));
    put32(out, std::uint32_t(central.size()));
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

// fail returns a copy of r with ok false and no entries, so a rejected archive yields no partial
// contents.
ZipContents ReadZip(const QByteArray& zip, qint64 maxTotal)
{
    ZipContents r;
    const qint64 size = zip.size();
    auto fail = [&](const QString& why) {
        r.ok = false;
        r.error = QStringLiteral("Die Zip-Datei ist beschädigt oder wird nicht unterstützt: ") + why;
        r.entries.clear();
        return r;
    };
    // 22 bytes is an end record without a comment, the smallest possible archive.
    if (size < 22)
        return fail(QStringLiteral("zu kurz"));
    qint64 end = -1;
    // The end record may be followed by a comment of up to 65535 bytes, so the search steps
    // backward that far from the last possible start; a signature counts only when its comment
    // length makes the record end exactly at the end of the file, which rejects the same bytes
    // turning up inside entry data.
    for (qint64 p = size - 22; p >= 0 && p >= size - 22 - 65535; --p)
        if (at32(zip, p) == kEndSig && p + 22 + at16(zip, p + 20) == size) {
            end = p;
            break;
        }
    if (end < 0)
        return fail(QStringLiteral("kein Inhaltsverzeichnis gefunden"));
    const int count = at16(zip, end + 10);
    const qint64 cdSize = at32(zip, end + 12);
    const qint64 cdOffset = at32(zip, end + 16);
    // Disk numbers must be 0 and this disk's entry count must equal the total, which is how a
    // single-part archive looks.
    if (at16(zip, end + 4) != 0 || at16(zip, end + 6) != 0 || at16(zip, end + 8) != count)
        return fail(QStringLiteral("mehrteilige Archive werden nicht unterstützt"));
    // The directory must end at or before the end record; the checks below use cdOffset+cdSize or
    // cdOffset as their upper bound.
    if (cdOffset + cdSize > end)
        return fail(QStringLiteral("Inhaltsverzeichnis außerhalb der Datei"));
    qint64 pos = cdOffset;
    qint64 total = 0;
    // Each record has 46 fixed bytes plus a name, an extra field and a comment, whose lengths sit
    // at offsets 28, 30 and 32; pos moves to next before any entry is skipped.
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > cdOffset + cdSize || at32(zip, pos) != kCentralSig)
            return fail(QStringLiteral("Eintrag %1 des Inhaltsverzeichnisses fehlt").arg(i + 1));
        const int flags = at16(zip, pos + 8);
        const int method = at16(zip, pos + 10);
        const std::uint32_t crc = at32(zip, pos + 16);
        const qint64 packedSize = at32(zip, pos + 20);
        const qint64 fullSize = at32(zip, pos + 24);
        const qint64 nameLen = at16(zip, pos + 28);
        const qint64 next = pos + 46 + nameLen + at16(zip, pos + 30) + at16(zip, pos + 32);
        const qint64 local = at32(zip, pos + 42);
        if (next > cdOffset + cdSize)
            return fail(QStringLiteral("Eintrag %1 des Inhaltsverzeichnisses ist abgeschnitten").arg(i + 1));
        const QByteArray rawName = zip.mid(pos + 46, nameLen);
        const QString name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        pos = next;
        // Folder entries end in '/' and are skipped without further checks.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        if (flags & 1)
            return fail(QStringLiteral("%1 ist verschlüsselt").arg(name));
        // All-ones sizes mean the real value sits in a zip64 extra field, which is not read.
        if (packedSize == 0xffffffff || fullSize == 0xffffffff)
            return fail(QStringLiteral("%1 ist zu groß (Zip64)").arg(name));
        if (method != 0 && method != 8)
            return fail(QStringLiteral("%1 ist mit einem unbekannten Verfahren gepackt").arg(name));
        // The running total uses the declared unpacked sizes and is checked before this entry is
        // inflated, so an oversized archive is refused before memory is allocated for it.
        total += fullSize;
        if (total > maxTotal)
            return fail(QStringLiteral("der entpackte Inhalt ist zu groß"));
        // The local header repeats the name and extra lengths at offsets 26 and 28, and these may
        // differ from the central copy, so the data offset is computed from the local ones.
        if (local + 30 > cdOffset || at32(zip, local) != kLocalSig)
            return fail(QStringLiteral("der Kopf von %1 fehlt").arg(name));
        const qint64 data = local + 30 + at16(zip, local + 26) + at16(zip, local + 28);
        if (data + packedSize > cdOffset)
            return fail(QStringLiteral("%1 ist abgeschnitten").arg(name));
        const QByteArray packed = zip.mid(data, packedSize);
        ZipEntry e;
        e.name = name;
        if (method == 0) {
            // Stored data must have equal packed and unpacked lengths.
            if (packedSize != fullSize)
                return fail(QStringLiteral("die Längen von %1 passen nicht zusammen").arg(name));
            e.data = packed;
        } else if (!inflateRaw(packed, fullSize, e.data)) {
            return fail(QStringLiteral("%1 lässt sich nicht entpacken").arg(name));
        }
        // The checksum is checked for both methods, so a damaged stored entry is caught too.
        if (crcOf(e.data) != crc)
            return fail(QStringLiteral("die Prüfsumme von %1 stimmt nicht").arg(name));
        r.entries.push_back(std::move(e));
    }
    r.ok = true;
    return r;
}

} // namespace kw
