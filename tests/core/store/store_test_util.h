#pragma once
// Shared pieces of the store tests: answering callbacks, a log recorder and writers for year files.

#include "core/base/log.h"
#include "core/store/store_callbacks.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>

namespace kw::test {

class RecordingCallbacks : public StoreCallbacks {
public:
    std::deque<bool> answers; // answers to questions in order; No/Cancel when empty
    QStringList questions, warnings, errors;

    bool askYesNo(const QString& text) override { return answer(text); }
    bool confirm(const QString& text) override { return answer(text); }
    void warning(const QString& text) override { warnings << text; }
    void error(const QString& text) override { errors << text; }

private:
    bool answer(const QString& text)
    {
        questions << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Collects ERROR lines while alive.
class ErrorLog {
public:
    ErrorLog();
    ~ErrorLog();
    static QStringList& lines();
    bool contains(const QString& part) const;
};

inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QByteArray recordBytes(const QByteArray& b) { return b; }
template <class Rec>
QByteArray recordBytes(const Rec& r)
{
    return r.toByteArray();
}

// "V5.0.0" followed by the records (records or their bytes).
template <class... Recs>
QByteArray yearFile(const Recs&... recs)
{
    QByteArray a("V5.0.0");
    (a.append(recordBytes(recs)), ...);
    return a;
}

} // namespace kw::test
