/*
 * Keeps an INI file in memory as ordered sections of key/value entries. The constructor reads the
 * file through reload and parse, which decode UTF-8 or fall back to Windows-1252 and remember
 * which, so that serialize writes the same encoding. Reads find sections and keys by a
 * case-insensitive linear search, and writes that change something set m_dirty. sync, also run by
 * the destructor, writes the whole serialized text atomically only while m_dirty is set. One
 * program-wide store lives in a function-local static and is created, replaced or closed through
 * settingsStore, openSettingsStore and closeSettingsStore.
 */
#include "core/base/settings_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <memory>

#include "core/base/bytes.h"
#include "core/base/file_io.h"
#include "core/base/log.h"

namespace kw {

namespace {
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Backslash, LF and CR become two-character sequences so every value stays on one line: C:\x
// followed by a line break is stored as C:\\x\n.
QString escapeValue(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Reverses escapeValue; any other backslash pair, and a lone backslash at the end, stay unchanged.
QString unescapeValue(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v.at(i + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char('n') || n == QLatin1Char('r')) {
                out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// A value as Windows reads an INI file: blanks around it and one pair of enclosing quotes do not count.
QString windowsValue(const QString& raw)
{
    // "  \"C:\neu\\\"  " written in the file as   "C:\neu\"   gives C:\neu\; a single quote
    // character or mismatched quotes stay as they are.
    QString v = raw.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

std::unique_ptr<SettingsStore>& programStore()
{
    // Function-local static, so it starts empty and lives until program end or closeSettingsStore.
    static std::unique_ptr<SettingsStore> s;
    return s;
}
} // namespace

SettingsStore::SettingsStore(const QString& path, Values values) : m_path(path), m_values(values) { reload(); }

// Destruction writes any pending changes.
SettingsStore::~SettingsStore() { sync(); }

QString SettingsStore::defaultPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Used when Qt reports no config folder.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/.config/Krumenwart");
    return dir + QStringLiteral("/KRUMWART.ini");
}

void SettingsStore::reload()
{
    // Everything is dropped first; a file that cannot be opened leaves an empty, unchanged store,
    // and sync will create it.
    m_sections.clear();
    m_dirty = false;
    m_cp1252 = false;
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly))
        parse(f.readAll());
}

void SettingsStore::parse(const QByteArray& data)
{
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(data);
        // Any invalid UTF-8 switches the whole file to Windows-1252, and m_cp1252 makes serialize
        // write that encoding again.
        if (utf8.hasError()) {
            text = fromCp1252(data);
            m_cp1252 = true;
        }
    }
    // A leading byte-order mark is removed, so the first section header is still recognized.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        // Blank lines and ';' comment lines are not kept, so the next sync drops them from the
        // file.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // sectionFor merges a repeated header into the section already read.
            current = &sectionFor(t.mid(1, t.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any header, and lines with nothing before '=', are ignored.
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        const bool windows = m_values == Values::Windows;
        const QString value = windows ? windowsValue(line.mid(eq + 1)) : unescapeValue(line.mid(eq + 1));
        // For duplicate keys, Windows mode keeps the first value and escaped mode the last one.
        bool found = false;
        for (Entry& e : current->entries) {
            if (sameName(e.key, key)) {
                if (!windows)
                    e.value = value;
                found = true;
                break;
            }
        }
        if (!found)
            current->entries.push_back(Entry{key, value});
    }
    // Loading does not count as a change.
    m_dirty = false;
}

QByteArray SettingsStore::serialize() const
{
    QString out;
    for (const Section& s : m_sections) {
        // Sections are separated by one blank line.
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += e.key + QLatin1Char('=') + (m_values == Values::Windows ? e.value : escapeValue(e.value))
                + QLatin1Char('\n');
    }
    return m_cp1252 ? toCp1252(out) : out.toUtf8();
}

bool SettingsStore::sync()
{
    if (!m_dirty)
        return true;
    try {
        // Only '/' is searched for the folder part, and that folder is created when missing.
        const QString dir = m_path.left(m_path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        QString err;
        // On failure m_dirty stays set, so a later sync tries again.
        if (!writeFileAtomic(m_path, serialize(), &err))
            return false;
        m_dirty = false;
        return true;
    } catch (...) {
        LogError(QStringLiteral("Ini schreiben ") + m_path);
        return false;
    }
}

const SettingsStore::Section* SettingsStore::findSection(const QString& name) const
{
    for (const Section& s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

SettingsStore::Section* SettingsStore::findSection(const QString& name)
{
    for (Section& s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

SettingsStore::Section& SettingsStore::sectionFor(const QString& name)
{
    if (Section* s = findSection(name))
        return *s;
    // New sections are appended, so serialize writes them after the existing ones.
    m_sections.push_back(Section{name, {}});
    return m_sections.back();
}

QString SettingsStore::readString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries) {
            if (sameName(e.key, key))
                return e.value;
        }
    }
    return def;
}

int SettingsStore::readInteger(const QString& section, const QString& key, int def) const
{
    // Missing and non-numeric values both yield def: " 12 " gives 12, "abc" gives def.
    if (!valueExists(section, key))
        return def;
    bool ok = false;
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool SettingsStore::readBool(const QString& section, const QString& key, bool def) const
{
    // "2" gives true, "0" false, and "ja" the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void SettingsStore::writeString(const QString& section, const QString& key, const QString& value)
{
    Section& s = sectionFor(section);
    for (Entry& e : s.entries) {
        if (sameName(e.key, key)) {
            // Writing an equal value leaves the store clean, so sync does not rewrite the file.
            if (e.value != value) {
                e.value = value;
                m_dirty = true;
            }
            return;
        }
    }
    // An unknown key is appended in the spelling passed.
    s.entries.push_back(Entry{key, value});
    m_dirty = true;
}

void SettingsStore::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void SettingsStore::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingsStore::valueExists(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries) {
            if (sameName(e.key, key))
                return true;
        }
    }
    return false;
}

bool SettingsStore::sectionExists(const QString& section) const { return findSection(section) != nullptr; }

QStringList SettingsStore::sections() const
{
    QStringList r;
    for (const Section& s : m_sections)
        r << s.name;
    return r;
}

QStringList SettingsStore::keys(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries)
            r << e.key;
    }
    return r;
}

QStringList SettingsStore::values(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries)
            r << e.value;
    }
    return r;
}

void SettingsStore::deleteKey(const QString& section, const QString& key)
{
    if (Section* s = findSection(section)) {
        // Removes the first match only; when nothing matches, the store stays clean.
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
            if (sameName(it->key, key)) {
                s->entries.erase(it);
                m_dirty = true;
                return;
            }
        }
    }
}

void SettingsStore::eraseSection(const QString& section)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (sameName(it->name, section)) {
            m_sections.erase(it);
            m_dirty = true;
            return;
        }
    }
}

SettingsStore& settingsStore()
{
    std::unique_ptr<SettingsStore>& s = programStore();
    // Created at defaultPath on first use when no store was opened.
    if (!s)
        s = std::make_unique<SettingsStore>(SettingsStore::defaultPath());
    return *s;
}

void openSettingsStore(const QString& path)
{
    std::unique_ptr<SettingsStore>& s = programStore();
    // The old store is destroyed and synced before the new one reads, so reopening the same path
    // sees its pending changes.
    s.reset();
    s = std::make_unique<SettingsStore>(path);
}

// The destructor syncs the store; the next settingsStore call opens defaultPath again.
void closeSettingsStore() { programStore().reset(); }

} // namespace kw
