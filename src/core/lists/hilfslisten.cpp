/*
 * Keeps the program's master-data lists in one set that is created on first use and lives until
 * DestroyHilfslisten, and offers name lookups on some of the lists. THilfslisten::Load and Save
 * walk the seven lists in the order Lists() gives, then handle the users file on its own path. The
 * lessor list converts a file of old fixed-size records into the current file when only the old
 * one is there. The free functions forward to that one set and use the HilfslistenDir setting when
 * they get an empty folder.
 */
#include "core/lists/hilfslisten.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace kw {

namespace {
// Case-insensitive equality, used by the crop and plant protection lookups.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A function-local static, so the pointer exists before first use; DestroyHilfslisten resets it
// and the next Hilfslisten call builds a new set.
std::unique_ptr<THilfslisten>& globalLists()
{
    static std::unique_ptr<THilfslisten> lists;
    return lists;
}

// Takes the file findFileInDir reports; when it finds none, the path is dir plus the plain file
// name, so a later save creates the file there.
QString anwenderPath(const QString& dir)
{
    const QString name = QString::fromLatin1(TPSMAnwender::FileName);
    const QString found = findFileInDir(dir, name);
    return found.isEmpty() ? QDir(dir).filePath(name) : found;
}

QString folderOrSetting(const QString& dir)
{
    return dir.isEmpty() ? programSettings().HilfslistenDir : dir;
}
} // namespace

// Linear scan with exact, case-sensitive comparison; with duplicate names the lowest index wins.
int toMaschinenliste::IndexOfMaschine(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (at(i)->Maschine() == name)
            return i;
    return -1;
}

int toSchlepperliste::IndexOfSchlepper(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (at(i)->Schlepper() == name)
            return i;
    return -1;
}

// Both the stored name and the query are cut to 25 characters first, so two products that differ
// only after character 25 both match, and the earlier one's number is returned.
QString toPflanzenschutzListe::ZulassungsNr(const QString& name) const
{
    const QString wanted = name.left(25);
    for (int i = 0; i < Count(); ++i)
        if (sameText(at(i)->Name().left(25), wanted))
            return at(i)->ZulassungsNr();
    return QStringLiteral("-");
}

// Each entry is checked on Name and then on AlterName before the next entry, so an earlier crop's
// alternative name wins over a later crop's main name.
toFRT* toFruchtListe::FindFrucht(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        toFRT* f = at(i);
        if (sameText(f->Name(), name))
            return f;
        const QString alt = f->AlterName();
        if (!alt.isEmpty() && sameText(alt, name))
            return f;
    }
    return nullptr;
}

// Only Name is compared here; an AlterName match gives no code.
QString toFruchtListe::EppoCode(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameText(at(i)->Name(), name))
            return at(i)->EPPO();
    return QString();
}

bool toVerpaechterListe::Load(const QString& dir)
{
    // Cleared first, so a reload replaces entries instead of appending to them.
    Clear();
    const QString current = CurrentFilePath(dir);
    if (QFileInfo::exists(current)) {
        const bool ok = LoadCurrentFile(current);
        SetLoadDamaged(!ok);
        SetChanged(false);
        return ok;
    }
    SetLoadDamaged(false);
    const QString oldPath = findFileInDir(dir, OldFileName());
    if (oldPath.isEmpty()) {
        SetChanged(false);
        return true;
    }
    QFile f(oldPath);
    if (!f.open(QIODevice::ReadOnly)) {
        LogError(QStringLiteral("Hilfsliste lesen ") + oldPath + QStringLiteral(" ") + f.errorString());
        SetChanged(false);
        return false;
    }
    const QByteArray data = f.readAll();
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    // Only whole records are read: 360 bytes give records at 0 and 175, and the 10 bytes from 350
    // on are dropped.
    for (qsizetype pos = 0; pos + qsizetype(toVRP::OldVrpSize) <= data.size(); pos += qsizetype(toVRP::OldVrpSize)) {
        auto e = std::make_unique<toVRP>();
        e->ReadOldVrp(ConstBytes(p + pos, toVRP::OldVrpSize));
        Add(std::move(e));
    }
    // From now on the current file exists; a failed write is retried by the next save.
    SetChanged(true);
    // Load reports success whether or not this write succeeds.
    if (Save(dir))
        SetChanged(false);
    return true;
}

// An unchanged list writes nothing, reports success and leaves error untouched.
bool toVerpaechterListe::Save(const QString& dir, QString* error)
{
    if (!Changed())
        return true;
    return WriteFile(dir, error);
}

// Anwender is not a toHilfsliste and is loaded and saved separately after these.
std::array<toHilfsliste*, 7> THilfslisten::Lists()
{
    return {&Maschinen, &Pflanzenschutz, &Duenger, &Fruechte, &Schlepper, &Sonstiges, &Verpaechter};
}

// A failing list does not stop the others; each failure adds one text naming that list's current
// file name in dir.
QStringList THilfslisten::Load(const QString& dir)
{
    QStringList problems;
    for (toHilfsliste* l : Lists())
        if (!l->Load(dir))
            problems << QStringLiteral("Die Datei %1 ist beschädigt oder nicht lesbar; es wurde geladen, was lesbar war.")
                            .arg(QDir::toNativeSeparators(QDir(dir).filePath(l->FileName())));
    const QString anwPath = anwenderPath(dir);
    if (!Anwender.Load(anwPath))
        problems << QStringLiteral("Die Datei %1 ist beschädigt oder nicht lesbar.").arg(QDir::toNativeSeparators(anwPath));
    return problems;
}

// One error string is reused for every file; each failing save's text is appended, and errors may
// be null.
bool THilfslisten::Save(const QString& dir, QStringList* errors)
{
    bool ok = true;
    QString error;
    for (toHilfsliste* l : Lists()) {
        if (!l->Save(dir, &error)) {
            ok = false;
            if (errors)
                *errors << error;
        }
    }
    if (!Anwender.Save(anwenderPath(dir), &error)) {
        ok = false;
        if (errors)
            *errors << error;
    }
    return ok;
}

// Repeated calls keep the existing set.
void CreateHilfslisten()
{
    if (!globalLists())
        globalLists() = std::make_unique<THilfslisten>();
}

void DestroyHilfslisten()
{
    globalLists().reset();
}

// The returned reference stays valid until DestroyHilfslisten.
THilfslisten& Hilfslisten()
{
    CreateHilfslisten();
    return *globalLists();
}

// Each accessor goes through Hilfslisten and so creates the set if needed.
toMaschinenliste& MaschinenListe() { return Hilfslisten().Maschinen; }
toPflanzenschutzListe& PflanzenschutzListe() { return Hilfslisten().Pflanzenschutz; }
toDuengerListe& DuengerListe() { return Hilfslisten().Duenger; }
toFruchtListe& FruchtListe() { return Hilfslisten().Fruechte; }
toSchlepperliste& SchlepperListe() { return Hilfslisten().Schlepper; }
toSonstigesListe& SonstigesListe() { return Hilfslisten().Sonstiges; }
toVerpaechterListe& VerpaechterListe() { return Hilfslisten().Verpaechter; }
TPSMAnwender& PSMAnwender() { return Hilfslisten().Anwender; }

QStringList LoadHilfslisten(const QString& dir)
{
    return Hilfslisten().Load(folderOrSetting(dir));
}

bool SaveHilfslisten(QStringList* errors, const QString& dir)
{
    return Hilfslisten().Save(folderOrSetting(dir), errors);
}

void ImportLegacyAnwender(const QStringList& names)
{
    PSMAnwender().ImportLegacy(names);
}

} // namespace kw
