#pragma once
// The ids the program gave in task data for one harvest year, kept in "TaskdataZuordnung<J>.json" in the data
// folder: partfield ids per field, product ids per product name, task ids per planned application, and the
// tasks already booked from a terminal. A number once handed out for a kind of id is never handed out
// again, in no year: new numbers continue above the highest found in every year's file, so an id names one
// field of one year for good and an import finds the year from the id alone.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace kw::isoxml {

struct FieldKey {
    int year = 0, schlagNr = 0, teil = 0;
    bool operator==(const FieldKey&) const = default;
};

struct BookedTask {
    QString id, source, start;   // task id, source (terminal), start of its first time ("" when none)
    QString field;               // "NR/TEIL"
    QString date;                // YYYY-MM-DD
};

class TaskdataZuordnung {
public:
    static QString FileName(int year);   // "TaskdataZuordnung2026.json"

    // Reads the year's file (a missing file is an empty store) and the highest numbers of every year's file.
    // False with a German message when a file exists but cannot be read; nothing may be handed out then.
    bool Load(const QString& dataDir, int year, QString* error = nullptr);
    // Writes the year's file (".bak" copy first, then an atomic replace).
    bool Save(QString* error = nullptr) const;

    int year() const { return year_; }
    QString FieldId(int schlagNr, int teil);                 // the field's id, a new one when it has none
    QString ProductId(const QString& name);                  // letter case of the name ignored
    QString TaskId(const QString& key);                      // key of a planned application
    bool HasField(int schlagNr, int teil) const;
    const QMap<QString, QString>& Fields() const { return fields_; }   // "NR/TEIL" -> id
    const QMap<QString, QString>& Tasks() const { return tasks_; }     // id -> key

    bool IsBooked(const QString& id, const QString& source, const QString& start) const;
    void AddBooked(const BookedTask& b) { booked_.append(b); }
    const QList<BookedTask>& Booked() const { return booked_; }

private:
    QString next(const QString& prefix);
    QString dataDir_;
    int year_ = 0;
    QMap<QString, QString> fields_, products_, tasks_;
    QHash<QString, QString> taskByKey_;                     // key -> id, the reverse of tasks_
    QHash<QString, int> highest_;                           // per prefix, over every year
    QList<BookedTask> booked_;
};

// Every year's ids of one data folder, for an import.
struct TaskdataIdIndex {
    QHash<QString, FieldKey> partfields;    // PFD id -> field
    QHash<QString, FieldKey> tasks;         // TSK id -> field (planned applications we exported)
    QList<std::pair<int, BookedTask>> booked;
    QStringList errors;                     // files that could not be read
    std::optional<FieldKey> field(const QString& pfdId) const;
    bool isBooked(const QString& id, const QString& source, const QString& start) const;
};
TaskdataIdIndex LoadTaskdataIdIndex(const QString& dataDir);

} // namespace kw::isoxml
