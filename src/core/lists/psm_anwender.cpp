/*
 * Holds a fixed number of user slots, each a record with a number and a name, loaded from a file
 * of records laid end to end. Load leaves the slots as they are when the file is missing, and Save
 * writes every slot back with writeFileAtomic.
 */
#include "core/lists/psm_anwender.h"

#include "core/base/file_io.h"
#include "core/base/log.h"

#include <QFile>
#include <QFileInfo>

namespace kw {

// An index outside the slots is ignored; slot i stores the number i + 1 and the name cut to
// NameLength.
void TPSMAnwender::SetName(int i, const QString& name)
{
    if (i < 0 || i >= Count)
        return;
    Bytes b = recs_[std::size_t(i)].bytes();
    setI32(b, 0, i + 1);
    setShortString(b, 4, NameLength, name.left(NameLength));
}

QStringList TPSMAnwender::Names() const
{
    QStringList names;
    for (int i = 0; i < Count; ++i)
        names << Name(i);
    return names;
}

void TPSMAnwender::Clear()
{
    for (auto& r : recs_)
        r.clear();
}

// Only whole records are copied, at most Count of them; slots that the data does not reach keep
// their contents. With fewer than Count whole records, any leftover bytes make the result false.
bool TPSMAnwender::LoadFromBytes(const QByteArray& data)
{
    const qsizetype whole = data.size() / RecordSize;
    const int n = int(std::min<qsizetype>(whole, Count));
    for (int i = 0; i < n; ++i)
        recs_[std::size_t(i)].assign(data.constData() + qsizetype(i) * RecordSize);
    // Reading stops silently after the ninth record; only a short record among the first nine is damage.
    return whole >= Count || data.size() % RecordSize == 0;
}

bool TPSMAnwender::Load(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        LogError(QStringLiteral("Anwender lesen ") + path + QStringLiteral(" ") + f.errorString());
        return false;
    }
    const bool ok = LoadFromBytes(f.readAll());
    if (!ok)
        LogError(QStringLiteral("Anwender lesen ") + path + QStringLiteral(": unvollständiger Datensatz am Dateiende"));
    return ok;
}

// Every slot is appended, empty ones included, so the file always has the same record layout.
QByteArray TPSMAnwender::ToBytes() const
{
    QByteArray data;
    data.reserve(Count * RecordSize);
    for (const auto& r : recs_)
        data.append(r.toByteArray());
    return data;
}

// error is set only when writing fails.
bool TPSMAnwender::Save(const QString& path, QString* error) const
{
    QString why;
    if (!writeFileAtomic(path, ToBytes(), &why)) {
        LogError(QStringLiteral("Anwender speichern ") + path + QStringLiteral(" ") + why);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

// Names beyond Count are dropped, and slots past the last name keep their contents.
void TPSMAnwender::ImportLegacy(const QStringList& names)
{
    for (int i = 0; i < names.size() && i < Count; ++i)
        SetName(i, names[i]);
}

} // namespace kw
