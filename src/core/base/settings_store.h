#pragma once
// The per-user settings store: an INI file of sections holding keys with text values. Section and key
// names compare without regard to case (the program writes "Setup" and reads "SETUP"); the spelling first
// written is kept in the file. Sections and keys keep their order, so a section can be listed as stored.
// Changes are kept in memory and written whole (atomically) by sync() and when the store is destroyed.

#include <QString>
#include <QStringList>
#include <vector>

namespace kw {

class SettingsStore {
public:
    // How values lie in the file. Our own files escape backslashes and line breaks; the old Windows
    // KRUMWART.INI holds them as they are (C:\neu\, \\server\daten), blanks and quotes around a
    // value not counting, and the first of two equal keys winning.
    enum class Values { Escaped, Windows };

    // Opens (or prepares to create) the file at path and reads what is there.
    explicit SettingsStore(const QString& path, Values values = Values::Escaped);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // AppConfigLocation/KRUMWART.ini.
    static QString defaultPath();
    QString path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal text; the default when missing or not a whole number.
    int readInteger(const QString& section, const QString& key, int def) const;
    // "1"/"0"; any whole number other than 0 is true; the default when missing or not a number.
    bool readBool(const QString& section, const QString& key, bool def) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;      // in stored order
    QStringList values(const QString& section) const;    // in stored order
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Writes the file when something changed; false (and a logged ERROR) when it could not be written.
    bool sync();
    // Reads the file again, dropping unsaved changes.
    void reload();
    // Text form of the whole store, as written to the file.
    QByteArray serialize() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& sectionFor(const QString& name);
    void parse(const QByteArray& data);

    QString m_path;
    std::vector<Section> m_sections;
    bool m_dirty = false;
    bool m_cp1252 = false; // an old file in the Windows code page is written back in it
    Values m_values = Values::Escaped;
};

// The program's one store; opened at defaultPath() on first use unless openSettingsStore chose a file.
SettingsStore& settingsStore();
// Replaces the program's store by one on path (tests, or a folder given on the command line).
void openSettingsStore(const QString& path);
// Writes and closes the program's store.
void closeSettingsStore();

} // namespace kw
