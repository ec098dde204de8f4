/*
 * Keeps the link between the program's fields, product names and planned applications and their
 * task data ids, in one JSON file per harvest year, and gathers every year's ids for an import.
 * Load clears the state, then reads every TaskdataZuordnung*.json in the data folder to find the
 * highest number used for each prefix; it takes the maps and the booked list only from the chosen
 * year's file. Save writes those back together with the highest numbers. The id getters hand out
 * the prefix followed by one more than the highest number, so Load must succeed before any of them
 * is called. LoadTaskdataIdIndex reads the same files on its own and skips names without a
 * four-digit year.
 */
#include "core/isoxml/taskdata_ids.h"

#include "core/base/file_io.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kw::isoxml {

namespace {

// The kinds of id whose highest number is tracked and saved. The code here hands out only PFD, PDT
// and TSK, but CTR and FRM numbers found in the files are still carried along.
const QStringList kPrefixes{QStringLiteral("PFD"), QStringLiteral("PDT"), QStringLiteral("TSK"), QStringLiteral("CTR"),
                            QStringLiteral("FRM")};

// Matching is case-sensitive. For example "PFD12" with "PFD" gives 12, while "PFDX", "PFD0" and
// "TSK12" give 0.
int numberOf(const QString& id, const QString& prefix)
{
    if (!id.startsWith(prefix))
        return 0;
    bool ok = false;
    const int n = id.mid(prefix.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

struct Parsed {
    bool ok = false;
    QString error;
    QJsonObject root;
};

// A missing file counts as success with an empty root, so a year never exported loads as empty. A
// file that exists but cannot be read, or is not a JSON object, is an error. At most 64 MiB are
// read.
Parsed readFile(const QString& path)
{
    Parsed p;
    QFile f(path);
    if (!f.exists()) {
        p.ok = true;
        return p;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        p.error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path));
        return p;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(64 << 20), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        p.error = QStringLiteral("Die Datei %1 ist beschädigt (%2); die vergebenen Kennungen sind nicht lesbar.")
                      .arg(QDir::toNativeSeparators(path), pe.errorString());
        return p;
    }
    p.ok = true;
    p.root = doc.object();
    return p;
}

// Values that are not strings are dropped, and a value that is not an object gives an empty map.
QMap<QString, QString> stringMap(const QJsonValue& v)
{
    QMap<QString, QString> m;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isString())
            m.insert(it.key(), it.value().toString());
    return m;
}

// Entries without a string Id are skipped; any other missing field becomes an empty string.
QList<BookedTask> bookedList(const QJsonValue& v)
{
    QList<BookedTask> list;
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject o = e.toObject();
        if (!o.value(QStringLiteral("Id")).isString())
            continue;
        list.append({o.value(QStringLiteral("Id")).toString(), o.value(QStringLiteral("Quelle")).toString(),
                     o.value(QStringLiteral("Beginn")).toString(), o.value(QStringLiteral("Schlag")).toString(),
                     o.value(QStringLiteral("Datum")).toString()});
    }
    return list;
}

// Every id a file mentions, for the highest numbers.
void noteHighest(const QJsonObject& root, QHash<QString, int>& highest)
{
    // Each id is tested against every prefix; numberOf gives 0 for the prefixes that don't match,
    // so only the matching one can rise.
    auto note = [&](const QString& id) {
        for (const QString& p : kPrefixes)
            highest[p] = std::max(highest.value(p), numberOf(id, p));
    };
    for (const QString& id : stringMap(root.value(QStringLiteral("Schlaege"))))
        note(id);
    for (const QString& id : stringMap(root.value(QStringLiteral("Produkte"))))
        note(id);
    // In Auftraege the ids are the keys, while in Schlaege and Produkte they are the values.
    for (const QString& id : stringMap(root.value(QStringLiteral("Auftraege"))).keys())
        note(id);
    // The stored Hoechste block keeps a number from being handed out again even after the id that
    // used it has gone from the maps.
    const QJsonObject h = root.value(QStringLiteral("Hoechste")).toObject();
    for (const QString& p : kPrefixes)
        highest[p] = std::max(highest.value(p), h.value(p).toInt());
}

QStringList idFiles(const QString& dataDir)
{
    // Sorted by name without regard to case, so the four-digit years come in ascending order; the
    // pattern also lets through names that yearOfFile rejects.
    return QDir(dataDir).entryList({QStringLiteral("TaskdataZuordnung*.json")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

int yearOfFile(const QString& name)
{
    // Exactly four digits are accepted; any other name gives 0.
    static const QRegularExpression re(QStringLiteral("^TaskdataZuordnung(\\d{4})\\.json$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Turns "NR/TEIL", for example "12/3", into {year, 12, 3}; anything other than two integer parts
// gives nothing.
std::optional<FieldKey> parseKey(int year, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool a = false, b = false;
    const int nr = parts[0].toInt(&a), teil = parts[1].toInt(&b);
    if (!a || !b)
        return std::nullopt;
    return FieldKey{year, nr, teil};
}

} // namespace

QString TaskdataZuordnung::FileName(int year) { return QStringLiteral("TaskdataZuordnung%1.json").arg(year); }

// All state is cleared first, so a failed Load keeps no data of an earlier year, though highest_
// may already hold numbers from files read before the one that failed.
bool TaskdataZuordnung::Load(const QString& dataDir, int year, QString* error)
{
    dataDir_ = dataDir;
    year_ = year;
    fields_.clear();
    products_.clear();
    tasks_.clear();
    taskByKey_.clear();
    booked_.clear();
    highest_.clear();
    for (const QString& name : idFiles(dataDir)) {
        const Parsed p = readFile(QDir(dataDir).filePath(name));
        if (!p.ok) {
            if (error)
                *error = p.error;
            return false;
        }
        noteHighest(p.root, highest_);
        // The maps and the booked list are taken only from this year's file; every other file only
        // raises the highest numbers.
        if (yearOfFile(name) == year) {
            fields_ = stringMap(p.root.value(QStringLiteral("Schlaege")));
            products_ = stringMap(p.root.value(QStringLiteral("Produkte")));
            tasks_ = stringMap(p.root.value(QStringLiteral("Auftraege")));
            booked_ = bookedList(p.root.value(QStringLiteral("Gebucht")));
        }
    }
    return true;
}

// Writes only this year's maps and booked list. Because highest_ is the maximum over all years,
// each saved file's Hoechste block also carries numbers given out in other years. Prefixes whose
// number is 0 are left out.
bool TaskdataZuordnung::Save(QString* error) const
{
    QJsonObject root;
    auto obj = [](const QMap<QString, QString>& m) {
        QJsonObject o;
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    root.insert(QStringLiteral("Erntejahr"), year_);
    root.insert(QStringLiteral("Schlaege"), obj(fields_));
    root.insert(QStringLiteral("Produkte"), obj(products_));
    root.insert(QStringLiteral("Auftraege"), obj(tasks_));
    QJsonObject h;
    for (const QString& p : kPrefixes)
        if (highest_.value(p) > 0)
            h.insert(p, highest_.value(p));
    root.insert(QStringLiteral("Hoechste"), h);
    QJsonArray booked;
    for (const BookedTask& b : booked_)
        booked.append(QJsonObject{{QStringLiteral("Id"), b.id},
                                  {QStringLiteral("Quelle"), b.source},
                                  {QStringLiteral("Beginn"), b.start},
                                  {QStringLiteral("Schlag"), b.field},
                                  {QStringLiteral("Datum"), b.date}});
    root.insert(QStringLiteral("Gebucht"), booked);
    const QString path = QDir(dataDir_).filePath(FileName(year_));
    // The existing file is backed up before the atomic replace.
    MakeBackup(path);
    return writeFileAtomic(path, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

// For example, a highest PFD number of 41 gives "PFD42" and raises the stored highest to 42;
// numbers have no leading zeros.
QString TaskdataZuordnung::next(const QString& prefix)
{
    const int n = highest_.value(prefix) + 1;
    highest_[prefix] = n;
    return prefix + QString::number(n);
}

// The key is "NR/TEIL", for example "12/3" for field 12, part 3. A new id lives only in memory
// until Save.
QString TaskdataZuordnung::FieldId(int schlagNr, int teil)
{
    const QString key = QStringLiteral("%1/%2").arg(schlagNr).arg(teil);
    auto it = fields_.find(key);
    if (it != fields_.end())
        return it.value();
    const QString id = next(QStringLiteral("PFD"));
    fields_.insert(key, id);
    return id;
}

bool TaskdataZuordnung::HasField(int schlagNr, int teil) const
{
    return fields_.contains(QStringLiteral("%1/%2").arg(schlagNr).arg(teil));
}

QString TaskdataZuordnung::ProductId(const QString& name)
{
    // Names are trimmed and put in lower case, so "Name" and " name " share one id.
    const QString key = name.trimmed().toLower();
    auto it = products_.find(key);
    if (it != products_.end())
        return it.value();
    const QString id = next(QStringLiteral("PDT"));
    products_.insert(key, id);
    return id;
}

// taskByKey_ is built from tasks_ on first use after Load. If tasks_ holds the same key under two
// ids, the one later in id order wins.
QString TaskdataZuordnung::TaskId(const QString& key)
{
    if (taskByKey_.isEmpty() && !tasks_.isEmpty()) {
        taskByKey_.clear();
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
            taskByKey_.insert(it.value(), it.key());
    }
    if (auto it = taskByKey_.find(key); it != taskByKey_.end())
        return it.value();
    const QString id = next(QStringLiteral("TSK"));
    tasks_.insert(id, key);
    taskByKey_.insert(key, id);
    return id;
}

// All three values must match, so the same task id with another start is a separate booking.
bool TaskdataZuordnung::IsBooked(const QString& id, const QString& source, const QString& start) const
{
    for (const BookedTask& b : booked_)
        if (b.id == id && b.source == source && b.start == start)
            return true;
    return false;
}

std::optional<FieldKey> TaskdataIdIndex::field(const QString& pfdId) const
{
    auto it = partfields.find(pfdId);
    if (it == partfields.end())
        return std::nullopt;
    return it.value();
}

// Same test as IsBooked, but over the booked entries of every year.
bool TaskdataIdIndex::isBooked(const QString& id, const QString& source, const QString& start) const
{
    for (const auto& [year, b] : booked)
        if (b.id == id && b.source == source && b.start == start)
            return true;
    return false;
}

// Unlike Load, an unreadable file is added to errors and the remaining files are still read.
TaskdataIdIndex LoadTaskdataIdIndex(const QString& dataDir)
{
    TaskdataIdIndex index;
    for (const QString& name : idFiles(dataDir)) {
        const int year = yearOfFile(name);
        if (year == 0)
            continue;
        const Parsed p = readFile(QDir(dataDir).filePath(name));
        if (!p.ok) {
            index.errors << p.error;
            continue;
        }
        const QMap<QString, QString> fields = stringMap(p.root.value(QStringLiteral("Schlaege")));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (const auto key = parseKey(year, it.key()))
                index.partfields.insert(it.value(), *key);
        const QMap<QString, QString> tasks = stringMap(p.root.value(QStringLiteral("Auftraege")));
        for (auto it = tasks.begin(); it != tasks.end(); ++it)
            if (const auto key = parseKey(year, it.value().section(QLatin1Char('#'), 0, 0)))
                index.tasks.insert(it.key(), *key);
        for (const BookedTask& b : bookedList(p.root.value(QStringLiteral("Gebucht"))))
            index.booked.append({year, b});
    }
    return index;
}

} // namespace kw::isoxml
