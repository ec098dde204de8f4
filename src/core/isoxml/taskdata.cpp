/*
 * Converts between TaskData and TASKDATA.XML text. Writing runs one QXmlStreamWriter over a
 * QString and encodes it to UTF-8 once at the end, with boundary points spliced into that same
 * string by hand. Reading goes through an anonymous Reader that fills a ReadResult: first the
 * root's attributes, then the top-level elements. XFR references are fetched through the caller's
 * callback and parsed as further top-level content. Any error wipes the data, so callers get
 * either a complete result or an empty one.
 */
#include "core/isoxml/taskdata.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>

namespace kw::isoxml {

// Unknown codes keep their number in the text, e.g. 7 gives "unbekannt (7)".
QString TaskStatusText(int status)
{
    switch (status) {
    case StatusPlanned: return QStringLiteral("geplant");
    case StatusRunning: return QStringLiteral("laufend");
    case StatusPaused: return QStringLiteral("unterbrochen");
    case StatusCompleted: return QStringLiteral("abgeschlossen");
    case StatusTemplate: return QStringLiteral("Vorlage");
    case StatusCanceled: return QStringLiteral("abgebrochen");
    default: return QStringLiteral("unbekannt (%1)").arg(status);
    }
}

// Linear search returning the first partfield with the id, or nullptr. The pointer points into the
// list and becomes invalid once partfields is modified.
const Partfield* TaskData::partfield(const QString& id) const
{
    for (const Partfield& p : partfields)
        if (p.id == id)
            return &p;
    return nullptr;
}

const Product* TaskData::product(const QString& id) const
{
    for (const Product& p : products)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Tries the millisecond ISO form first, then plain ISO. Blank or unparsable text yields an invalid
// QDateTime.
QDateTime ParseXmlDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate);
    return d;
}

// ---- writing ----------------------------------------------------------------------------------------------

namespace {

// n counts QChars (UTF-16 code units), not bytes.
QString cut(const QString& s, int n = 32) { return s.left(n); }
// Writes the DDI as four upper-case hex digits, zero padded, so 0x74 gives "0074".
QString hexDdi(int ddi) { return QStringLiteral("%1").arg(ddi, 4, 16, QLatin1Char('0')).toUpper(); }

void attr(QXmlStreamWriter& w, const char* name, const QString& value)
{
    w.writeAttribute(QLatin1String(name), value);
}
// Empty values leave the attribute out entirely, so optional references never appear as empty
// attributes.
void optAttr(QXmlStreamWriter& w, const char* name, const QString& value)
{
    if (!value.isEmpty())
        attr(w, name, value);
}

// <PNT A="2" C="lat" D="lon"/> per point, one per line, four levels deep.
void appendPoints(QString& out, const QList<QPointF>& points)
{
    // The longest line is about 54 characters, e.g. with -90.000000000 and -180.000000000, so 128
    // bytes is ample.
    char buf[128];
    for (const QPointF& pt : points) {
        if (!(std::abs(pt.x()) <= 180 && std::abs(pt.y()) <= 90))
            continue;   // no position (NaN included)
        char* p = buf;
        auto put = [&p](const char* s) {
            while (*s)
                *p++ = *s++;
        };
        put("\n    <PNT A=\"2\" C=\"");
        // C holds latitude (y) and D longitude (x), both fixed with nine decimals. to_chars writes
        // no terminator and returns the end pointer, which becomes the new p.
        p = std::to_chars(p, buf + sizeof buf, pt.y(), std::chars_format::fixed, 9).ptr;
        put("\" D=\"");
        p = std::to_chars(p, buf + sizeof buf, pt.x(), std::chars_format::fixed, 9).ptr;
        put("\"/>");
        // A Latin-1 view is exact here because the literals and to_chars produce ASCII only.
        out += QLatin1StringView(buf, p - buf);
    }
    // The newline and three spaces put the closing LSG tag at its autoformatted depth, one level
    // shallower than the points.
    out += QLatin1StringView("\n   ");
}

} // namespace

QByteArray TaskDataXml(const TaskData& data)
{
    // Written into a string and encoded once: far faster than many small writes to a device.
    QString out;
    // 64 KiB is reserved up front to cut reallocations as the writer and appendPoints append.
    out.reserve(1 << 16);
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    // One space per level. appendPoints hardcodes the depths this produces, so changing the indent
    // here misaligns the points.
    w.setAutoFormattingIndent(1);
    // The declaration names the encoding the bytes get below (a string target would leave it out).
    out += QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // writeStartDocument is never called, so the hand-written declaration above is the only one.
    w.writeStartElement(QStringLiteral("ISO11783_TaskData"));
    attr(w, "VersionMajor", QString::number(data.versionMajor));
    attr(w, "VersionMinor", QString::number(data.versionMinor));
    attr(w, "ManagementSoftwareManufacturer", data.softwareManufacturer);
    attr(w, "ManagementSoftwareVersion", data.softwareVersion);
    optAttr(w, "TaskControllerManufacturer", data.controllerManufacturer);
    optAttr(w, "TaskControllerVersion", data.controllerVersion);
    attr(w, "DataTransferOrigin", QString::number(data.dataTransferOrigin));
    for (const Customer& c : data.customers) {
        w.writeStartElement(QStringLiteral("CTR"));
        attr(w, "A", c.id);
        attr(w, "B", cut(c.name));
        w.writeEndElement();
    }
    for (const Farm& f : data.farms) {
        w.writeStartElement(QStringLiteral("FRM"));
        attr(w, "A", f.id);
        attr(w, "B", cut(f.name));
        optAttr(w, "C", cut(f.street));
        // The postal code is limited to 10 characters; the other address parts keep the default
        // 32.
        optAttr(w, "E", cut(f.postalCode, 10));
        optAttr(w, "F", cut(f.city));
        optAttr(w, "I", f.customerRef);
        w.writeEndElement();
    }
    for (const Product& p : data.products) {
        w.writeStartElement(QStringLiteral("PDT"));
        attr(w, "A", p.id);
        attr(w, "B", cut(p.designator));
        w.writeEndElement();
    }
    for (const Partfield& p : data.partfields) {
        w.writeStartElement(QStringLiteral("PFD"));
        attr(w, "A", p.id);
        attr(w, "C", cut(p.designator));
        // The area is written in whole m², as stored in Partfield.
        attr(w, "D", QString::number(p.area));
        optAttr(w, "E", p.customerRef);
        optAttr(w, "F", p.farmRef);
        for (const Polygon& pg : p.polygons) {
            w.writeStartElement(QStringLiteral("PLN"));
            attr(w, "A", QString::number(pg.type));
            for (const Ring& r : pg.rings) {
                w.writeStartElement(QStringLiteral("LSG"));
                attr(w, "A", QString::number(r.type));
                // Boundaries are most of the file and QXmlStreamWriter spends far more per point than the
                // text itself costs: the start tag is closed by empty characters and the points follow as
                // text of the same document, at the indentation autoformatting would give them.
                w.writeCharacters(QString());
                // Appending to out directly relies on the writer also writing into out, so the
                // points land between the start tag closed above and the end tag written next.
                appendPoints(out, r.points);
                // After character content the writer adds no newline or indent before the end tag,
                // which is why appendPoints ends with its own.
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const Task& t : data.tasks) {
        w.writeStartElement(QStringLiteral("TSK"));
        attr(w, "A", t.id);
        optAttr(w, "B", cut(t.designator));
        optAttr(w, "C", t.customerRef);
        optAttr(w, "D", t.farmRef);
        optAttr(w, "E", t.partfieldRef);
        attr(w, "G", QString::number(t.status));
        // H is written only for a set default zone; -1 means none, and the reader maps a missing H
        // back to -1.
        if (t.defaultZone >= 0)
            attr(w, "H", QString::number(t.defaultZone));
        for (const TreatmentZone& z : t.zones) {
            w.writeStartElement(QStringLiteral("TZN"));
            attr(w, "A", QString::number(z.code));
            optAttr(w, "B", cut(z.designator));
            for (const ProcessDataValue& v : z.values) {
                w.writeStartElement(QStringLiteral("PDV"));
                attr(w, "A", hexDdi(v.ddi));
                attr(w, "B", QString::number(v.value));
                optAttr(w, "C", v.productRef);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        for (const Time& tm : t.times) {
            w.writeStartElement(QStringLiteral("TIM"));
            // A is always written, and an invalid start gives an empty A.
            attr(w, "A", tm.start.toString(Qt::ISODate));
            if (tm.stop.isValid())
                attr(w, "B", tm.stop.toString(Qt::ISODate));
            attr(w, "D", QString::number(tm.type));
            for (const DataLogValue& v : tm.values) {
                w.writeStartElement(QStringLiteral("DLV"));
                attr(w, "A", hexDdi(v.ddi));
                attr(w, "B", QString::number(v.value));
                // Unlike the optional references above, C is written even when empty.
                attr(w, "C", v.elementRef);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        for (const QString& log : t.timeLogs) {
            w.writeStartElement(QStringLiteral("TLG"));
            attr(w, "A", log);
            w.writeEndElement();
        }
        for (const QString& pan : t.productAllocations) {
            w.writeStartElement(QStringLiteral("PAN"));
            attr(w, "A", pan);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // Encoded once to UTF-8, matching the declaration written at the start.
    return out.toUtf8();
}

// ---- reading ----------------------------------------------------------------------------------------------

namespace {

// Holds references to the result and the callback, both owned by ReadTaskDataXml, so a Reader must
// not outlive that call. Every method appends straight into r_.data.
class Reader {
public:
    Reader(ReadResult& r, const ExternalFileFn& external) : r_(r), external_(external) {}

    bool readMain(const QByteArray& xml)
    {
        QXmlStreamReader x(xml);
        // For empty or unparsable input, the parser's own error text is used first; the plain
        // "empty" message is only a fallback when the parser reported none.
        if (!x.readNextStartElement()) {
            fail(x, QStringLiteral("TASKDATA.XML"));
            if (r_.error.isEmpty())
                r_.error = QStringLiteral("TASKDATA.XML ist leer.");
            return false;
        }
        if (x.name() != QLatin1String("ISO11783_TaskData")) {
            r_.error = QStringLiteral("TASKDATA.XML ist keine ISOXML-Auftragsdatei (das Wurzelelement heißt \"%1\").")
                           .arg(x.name().toString());
            return false;
        }
        const QXmlStreamAttributes a = x.attributes();
        TaskData& d = r_.data;
        // Missing or non-numeric attributes fall back to 0, and missing strings become empty.
        d.versionMajor = toInt(a.value(QLatin1String("VersionMajor")), 0);
        d.versionMinor = toInt(a.value(QLatin1String("VersionMinor")), 0);
        d.softwareManufacturer = a.value(QLatin1String("ManagementSoftwareManufacturer")).toString();
        d.softwareVersion = a.value(QLatin1String("ManagementSoftwareVersion")).toString();
        d.controllerManufacturer = a.value(QLatin1String("TaskControllerManufacturer")).toString();
        d.controllerVersion = a.value(QLatin1String("TaskControllerVersion")).toString();
        d.dataTransferOrigin = toInt(a.value(QLatin1String("DataTransferOrigin")), 0);
        // Only the main file may follow XFR references, so external files cannot chain further.
        readTopLevel(x, true);
        return finish(x, QStringLiteral("TASKDATA.XML"));
    }

private:
    // Trims before converting, so " 3 " parses. The fallback separates an absent value from a real
    // one, e.g. a missing H gives -1.
    static int toInt(QStringView v, int fallback)
    {
        bool ok = false;
        const int i = v.trimmed().toInt(&ok);
        return ok ? i : fallback;
    }
    static qint64 toLong(QStringView v, bool* ok) { return v.trimmed().toLongLong(ok); }
    // Reads hex without a prefix, so "0006" gives 6. Unparsable text or anything outside 0..0xFFFF
    // gives -1, which callers use to drop the entry.
    static int toDdi(QStringView v)
    {
        bool ok = false;
        const int i = v.trimmed().toInt(&ok, 16);
        return ok && i >= 0 && i <= 0xffff ? i : -1;
    }
    static QString s(const QXmlStreamAttributes& a, const char* name) { return a.value(QLatin1String(name)).toString(); }

    // Sets the error only when the parser has one, and overwrites any earlier message.
    void fail(const QXmlStreamReader& x, const QString& file)
    {
        if (x.hasError())
            r_.error = QStringLiteral("%1 ist kein lesbares XML (Zeile %2, Spalte %3: %4).")
                           .arg(file)
                           .arg(x.lineNumber())
                           .arg(x.columnNumber())
                           .arg(x.errorString());
    }
    bool finish(QXmlStreamReader& x, const QString& file)
    {
        if (x.hasError()) {
            fail(x, file);
            return false;
        }
        return true;
    }

    // Children of the root (or of an external file's XFC).
    void readTopLevel(QXmlStreamReader& x, bool allowExternal)
    {
        // readNextStartElement stops at the end of the current element, so this loops over direct
        // children only. Every branch must consume its element fully, or the loop would descend
        // into it.
        while (x.readNextStartElement()) {
            const QStringView n = x.name();
            const QXmlStreamAttributes a = x.attributes();
            if (n == QLatin1String("CTR")) {
                r_.data.customers.append({s(a, "A"), s(a, "B")});
                x.skipCurrentElement();
            } else if (n == QLatin1String("FRM")) {
                r_.data.farms.append({s(a, "A"), s(a, "B"), s(a, "C"), s(a, "E"), s(a, "F"), s(a, "I")});
                x.skipCurrentElement();
            } else if (n == QLatin1String("PDT")) {
                r_.data.products.append({s(a, "A"), s(a, "B")});
                x.skipCurrentElement();
            } else if (n == QLatin1String("PFD")) {
                readPartfield(x, a);
            } else if (n == QLatin1String("TSK")) {
                readTask(x, a);
            } else if (n == QLatin1String("XFR") && allowExternal) {
                const QString name = s(a, "A");
                // The XFR element is skipped before loading, since readExternal uses its own
                // reader and x must already sit past XFR.
                x.skipCurrentElement();
                readExternal(name);
            } else {
                x.skipCurrentElement();
            }
        }
    }

    void readExternal(const QString& name)
    {
        // With no callback or with empty bytes, the name is recorded in externalFiles and reading
        // continues without it.
        const QByteArray bytes = external_ ? external_(name) : QByteArray();
        if (bytes.isEmpty()) {
            r_.externalFiles << name;
            return;
        }
        QXmlStreamReader x(bytes);
        // The external root is not checked by name. Its children are read as top-level elements
        // with XFR disabled.
        if (x.readNextStartElement())
            readTopLevel(x, false);
        // Errors in an external file are reported only if nothing failed before, with ".XML"
        // appended to the name for the message.
        if (x.hasError() && r_.error.isEmpty())
            fail(x, name + QStringLiteral(".XML"));
    }

    void readPartfield(QXmlStreamReader& x, const QXmlStreamAttributes& a)
    {
        Partfield p;
        p.id = s(a, "A");
        p.designator = s(a, "C");
        bool ok = false;
        // A missing or non-numeric D gives area 0.
        p.area = toLong(a.value(QLatin1String("D")), &ok);
        if (!ok)
            p.area = 0;
        p.customerRef = s(a, "E");
        p.farmRef = s(a, "F");
        // Only the PLN, LSG and PNT levels are read; any other child at each level is skipped
        // whole.
        while (x.readNextStartElement()) {
            if (x.name() != QLatin1String("PLN")) {
                x.skipCurrentElement();
                continue;
            }
            Polygon pg;
            pg.type = toInt(x.attributes().value(QLatin1String("A")), 0);
            while (x.readNextStartElement()) {
                if (x.name() != QLatin1String("LSG")) {
                    x.skipCurrentElement();
                    continue;
                }
                Ring ring;
                ring.type = toInt(x.attributes().value(QLatin1String("A")), 0);
                while (x.readNextStartElement()) {
                    if (x.name() == QLatin1String("PNT")) {
                        const QXmlStreamAttributes pa = x.attributes();
                        bool okLat = false, okLon = false;
                        const double lat = pa.value(QLatin1String("C")).trimmed().toDouble(&okLat);
                        const double lon = pa.value(QLatin1String("D")).trimmed().toDouble(&okLon);
                        // Points with unparsable or out-of-range coordinates are dropped silently
                        // while the rest of the ring is kept, stored as x = lon, y = lat.
                        if (okLat && okLon && std::abs(lat) <= 90 && std::abs(lon) <= 180)
                            ring.points.append(QPointF(lon, lat));
                    }
                    // Every child of LSG, PNT or not, is skipped to its end so the loop stays at
                    // ring level.
                    x.skipCurrentElement();
                }
                // A ring is kept even if all its points were dropped.
                pg.rings.append(ring);
            }
            p.polygons.append(pg);
        }
        r_.data.partfields.append(p);
    }

    void readTask(QXmlStreamReader& x, const QXmlStreamAttributes& a)
    {
        Task t;
        t.id = s(a, "A");
        t.designator = s(a, "B");
        t.customerRef = s(a, "C");
        t.farmRef = s(a, "D");
        t.partfieldRef = s(a, "E");
        t.status = toInt(a.value(QLatin1String("G")), 0);
        t.defaultZone = toInt(a.value(QLatin1String("H")), -1);
        while (x.readNextStartElement()) {
            const QStringView n = x.name();
            const QXmlStreamAttributes ca = x.attributes();
            if (n == QLatin1String("TZN")) {
                TreatmentZone z;
                // A missing zone code becomes -1.
                z.code = toInt(ca.value(QLatin1String("A")), -1);
                z.designator = s(ca, "B");
                while (x.readNextStartElement()) {
                    if (x.name() == QLatin1String("PDV")) {
                        const QXmlStreamAttributes va = x.attributes();
                        bool ok = false;
                        ProcessDataValue v;
                        v.ddi = toDdi(va.value(QLatin1String("A")));
                        v.value = toLong(va.value(QLatin1String("B")), &ok);
                        v.productRef = s(va, "C");
                        // A PDV is kept only with a valid DDI and a parseable integer value; the
                        // same rule applies to DLV below.
                        if (ok && v.ddi >= 0)
                            z.values.append(v);
                    }
                    x.skipCurrentElement();
                }
                t.zones.append(z);
            } else if (n == QLatin1String("TIM")) {
                Time tm;
                // A missing A or B yields an invalid QDateTime.
                tm.start = ParseXmlDateTime(s(ca, "A"));
                tm.stop = ParseXmlDateTime(s(ca, "B"));
                tm.type = toInt(ca.value(QLatin1String("D")), 0);
                while (x.readNextStartElement()) {
                    if (x.name() == QLatin1String("DLV")) {
                        const QXmlStreamAttributes va = x.attributes();
                        bool ok = false;
                        DataLogValue v;
                        v.ddi = toDdi(va.value(QLatin1String("A")));
                        v.value = toLong(va.value(QLatin1String("B")), &ok);
                        v.elementRef = s(va, "C");
                        if (ok && v.ddi >= 0)
                            tm.values.append(v);
                    }
                    x.skipCurrentElement();
                }
                t.times.append(tm);
            } else if (n == QLatin1String("TLG")) {
                // Names that are blank after trimming are dropped; the same holds for PAN
                // references below.
                const QString name = s(ca, "A").trimmed();
                if (!name.isEmpty())
                    t.timeLogs << name;
                x.skipCurrentElement();
            } else if (n == QLatin1String("PAN")) {
                const QString ref = s(ca, "A").trimmed();
                if (!ref.isEmpty())
                    t.productAllocations << ref;
                x.skipCurrentElement();
            } else {
                x.skipCurrentElement();
            }
        }
        r_.data.tasks.append(t);
    }

    ReadResult& r_;
    const ExternalFileFn& external_;
};

} // namespace

ReadResult ReadTaskDataXml(const QByteArray& xml, const ExternalFileFn& external)
{
    ReadResult r;
    Reader reader(r, external);
    // A readable main file can still leave r.error set by an external file, which also makes ok
    // false.
    r.ok = reader.readMain(xml) && r.error.isEmpty();
    if (!r.ok)
        r.data = TaskData{};
    return r;
}

} // namespace kw::isoxml
