/*
 * Owns all harvest years and routes their saving and change counting through itself. LoadAll first
 * finishes or undoes an interrupted save and marks years whose files stayed unresolved as
 * unreadable. It then loads each year from kFirstYear to kLastYear whose fields file exists in
 * either format. Each year is adopted, so it shares the folder and callbacks, saves through
 * SaveYears and raises changeCount_ on edits. SaveYears stages the three files of every requested
 * year in one FileCommit and commits only when all staging succeeded. The store's flat lists join
 * the years' freshly rebuilt lists.
 */
#include "core/store/multi_year_store.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/geo/field_boundaries.h"
#include "core/store/file_commit.h"
#include "core/store/store_callbacks.h"
#include "core/store/year_files.h"

#include <QFile>
#include <algorithm>
#include <exception>

namespace kw {

namespace {
QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }
} // namespace

tGesamt_Schlagdaten::tGesamt_Schlagdaten(StoreCallbacks* callbacks) : callbacks_(callbacks) {}

tGesamt_Schlagdaten::~tGesamt_Schlagdaten()
{
    arbeiten_.clear();
    fluren_.clear();
    jahre_.clear();
}

QString tGesamt_Schlagdaten::dataDir() const { return dataDir_.isEmpty() ? programSettings().DatenDir : dataDir_; }

StoreCallbacks& tGesamt_Schlagdaten::callbacks() const { return callbacks_ ? *callbacks_ : defaultStoreCallbacks(); }

// Passes on the store's own folder setting (when that is empty, each year falls back to DatenDir
// as well) and its callbacks. The lambdas capture this, so a year must not outlive the store that
// adopted it.
void tGesamt_Schlagdaten::adopt(TOSchlaege& year)
{
    year.setDataDir(dataDir_);
    year.setCallbacks(callbacks_);
    year.setSaver([this](TOSchlaege& y) { return SaveYear(y.Jahr); });
    year.setChangeNotifier([this] { ++changeCount_; });
}

int tGesamt_Schlagdaten::IndexOfYear(int year) const
{
    for (std::size_t i = 0; i < jahre_.size(); ++i)
        if (jahre_[i]->Jahr == year)
            return int(i);
    return -1;
}

// No check is made for an existing year with the same number; IndexOfYear and GetYear would then
// find the earlier one.
TOSchlaege* tGesamt_Schlagdaten::AddYear(std::unique_ptr<TOSchlaege> year)
{
    adopt(*year);
    jahre_.push_back(std::move(year));
    ++changeCount_;
    return jahre_.back().get();
}

int tGesamt_Schlagdaten::LoadAll()
{
    LogCall(QStringLiteral("Gesamt Schlagdaten einlesen"));
    const QString dir = dataDir();
    int count = 0;
    ++changeCount_;
    // A save cut off by a crash is finished (or undone) before any year is read.
    const QStringList unresolved = RecoverCommit(dir);
    QList<int> blocked;
    for (const QString& name : unresolved) {
        bool ok = false;
        // Reads the four characters before the last four as the year, so a name ending in 2023.dat
        // yields 2023. That year is blocked only when the name equals one of the three year file
        // names of some year in range.
        const int y = name.mid(name.size() - 8, 4).toInt(&ok);
        for (int ej = kFirstYear; ok && ej <= kLastYear; ++ej)
            if (name.compare(FieldsFileName(ej), Qt::CaseInsensitive) == 0 || name.compare(OperationsFileName(ej), Qt::CaseInsensitive) == 0
                || name.compare(ParcelsFileName(ej), Qt::CaseInsensitive) == 0)
                blocked << y;
        // An unresolved commit list blocks every year from kFirstYear to kLastYear.
        if (name == QLatin1String(kCommitListName))
            for (int ej = kFirstYear; ej <= kLastYear; ++ej)
                blocked << ej;
    }
    if (!unresolved.isEmpty())
        callbacks().error(QStringLiteral("Ein abgebrochener Speichervorgang im Datenordner konnte nicht abgeschlossen werden (%1). "
                                         "Die betroffenen Erntejahre werden nicht gespeichert, bis die Datei %2 geprüft wurde.")
                              .arg(unresolved.join(QStringLiteral(", ")), QLatin1String(kCommitListName)));
    try {
        for (int ej = kFirstYear; ej <= kLastYear; ++ej) {
            // Years with neither a current nor an old-format fields file are skipped without
            // creating an object.
            if (FindDataFile(dir, FieldsFileName(ej)).isEmpty() && FindDataFile(dir, OldFieldsFileName(ej)).isEmpty())
                continue;
            auto year = std::make_unique<TOSchlaege>(callbacks_);
            adopt(*year);
            // Only the first year loaded in the store's lifetime runs the consistency check; later
            // LoadAll or ReloadAll calls never run it again.
            const bool check = !consistencyChecked_;
            consistencyChecked_ = true;
            // A year is dropped only when loading returned 0 and no current fields file exists
            // afterwards, so a year with damaged files is still kept.
            if (year->LoadYear(ej, check) == 0 && FindDataFile(dir, FieldsFileName(ej)).isEmpty())
                continue; // an old-format year that could not be converted
            // Marking comes after the load because LoadYear resets the unreadable flag.
            if (blocked.contains(ej))
                year->MarkUnreadable();
            jahre_.push_back(std::move(year));
            ++count;
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Gesamt Schlagdaten einlesen ") + errorText(e));
    }
    LogDetail(QStringLiteral("%1 Jahre eingelesen").arg(count));
    return count;
}

bool tGesamt_Schlagdaten::SaveYear(int year) { return SaveYears({year}); }

bool tGesamt_Schlagdaten::SaveAll()
{
    LogCall(QStringLiteral("Gesamt Schlagdaten speichern"));
    std::vector<int> years;
    for (const auto& y : jahre_)
        years.push_back(y->Jahr);
    try {
        return SaveYears(years);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Gesamt Schlagdaten speichern ") + errorText(e));
    }
    return false;
}

bool tGesamt_Schlagdaten::SaveYears(const std::vector<int>& years)
{
    // Every requested year is validated before anything is staged: a missing or unreadable year
    // ends the whole save with nothing written. A year listed twice is saved once.
    std::vector<TOSchlaege*> targets;
    for (int year : years) {
        LogCall(QStringLiteral("Jahresdaten speichern %1").arg(year));
        TOSchlaege* y = GetYear(year);
        if (!y) {
            LogError(QStringLiteral("JahrSpeichern %1 : Erntejahr nicht vorhanden, nichts gespeichert").arg(year));
            callbacks().error(QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(year));
            return false;
        }
        if (y->Unreadable()) {
            LogError(QStringLiteral("JahrSpeichern %1 : Jahresdateien waren beim Einlesen nicht lesbar, nicht gespeichert").arg(year));
            callbacks().error(QStringLiteral("Das Erntejahr %1 wird nicht gespeichert: seine Dateien konnten beim Einlesen nicht "
                                             "gelesen werden, und Speichern würde die nicht gelesenen Daten überschreiben. "
                                             "Bitte die Zugriffsrechte des Datenordners prüfen und das Programm neu starten.")
                                  .arg(year));
            return false;
        }
        if (std::find(targets.begin(), targets.end(), y) == targets.end())
            targets.push_back(y);
    }
    FileCommit commit(dataDir());
    int failedYear = 0;
    bool anyFlag = false;
    try {
        for (TOSchlaege* y : targets) {
            anyFlag = anyFlag || y->Geaendert;
            failedYear = y->Jahr;
            // Staging stops at the first file that fails; commit.failed() then leads to the abort
            // and error report below, with failedYear naming the year being staged.
            const YearFileBytes bytes = YearFileContents(*y);
            if (!commit.stage(FieldsFileName(y->Jahr), bytes.fields) || !commit.stage(OperationsFileName(y->Jahr), bytes.operations)
                || !commit.stage(ParcelsFileName(y->Jahr), bytes.parcels))
                break;
        }
        if (!commit.failed()) {
            // Before the commit the reported year falls back to the first target. After a failed
            // commit, the loop below narrows it to a year whose number followed by .dat appears in
            // the error, and the last match wins.
            failedYear = targets.empty() ? 0 : targets.front()->Jahr;
            // Records whether anything was staged. Together with the Geaendert flags, this decides
            // whether a successful commit counts as a change.
            const bool wrote = !commit.stagedNames().isEmpty();
            if (commit.commit()) {
                for (TOSchlaege* y : targets)
                    y->Geaendert = false;
                if (wrote || anyFlag)
                    ++changeCount_;
                return true;
            }
            // Name the year of the file that could not be replaced.
            for (TOSchlaege* y : targets)
                if (commit.error().contains(QStringLiteral("%1.dat").arg(y->Jahr), Qt::CaseInsensitive))
                    failedYear = y->Jahr;
        }
    } catch (const std::exception& e) {
        // Any exception aborts the staged files before the error is reported.
        commit.abort();
        LogError(QStringLiteral("JahrSpeichern %1 : %2").arg(failedYear).arg(errorText(e)));
        callbacks().error(QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(failedYear));
        return false;
    }
    // Reached after a staging failure or a failed commit.
    commit.abort();
    LogError(QStringLiteral("JahrSpeichern %1 : %2").arg(failedYear).arg(commit.error()));
    callbacks().error(QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(failedYear));
    return false;
}

TOSchlaege* tGesamt_Schlagdaten::GetYear(int year) const
{
    const int i = IndexOfYear(year);
    return i >= 0 ? jahre_[std::size_t(i)].get() : nullptr;
}

int tGesamt_Schlagdaten::MaxYear() const
{
    // Returns -1 when no year is loaded, otherwise the highest year, whatever the order of the
    // list.
    int m = -1;
    for (const auto& y : jahre_)
        m = std::max(m, y->Jahr);
    return m;
}

// Asks first. On confirmation it deletes the year's six files and its boundaries, removes the year
// from memory and sets year to the one to show next: -1 when none is left, the new last year when
// the last was deleted, the new first year when the first was deleted, and otherwise the entry at
// idx+1 after erasing. Deleting 2021 from 2020..2023 gives 2023. A file that cannot be removed
// stops the deletion before the year leaves memory.
void tGesamt_Schlagdaten::DeleteYear(int& year)
{
    const int idx = IndexOfYear(year);
    if (idx < 0)
        return;
    if (!callbacks().confirm(QStringLiteral("Wollen Sie wirklich alle Schlagdaten des Jahres %1 löschen?").arg(year)))
        return;
    try {
        const QString dir = dataDir();
        // The old-format files go too: otherwise the year would be converted again at the next start.
        for (const QString& name : {FieldsFileName(year), OperationsFileName(year), ParcelsFileName(year),
                                    OldFieldsFileName(year), OldOperationsFileName(year), OldParcelsFileName(year)}) {
            const QString path = FindDataFile(dir, name);
            if (!path.isEmpty() && !QFile::remove(path))
                throw std::runtime_error(QStringLiteral("%1 kann nicht gelöscht werden").arg(path).toStdString());
        }
        // A year made again later must not find the boundaries of this one.
        if (!deleteBoundaryFile(dir, year))
            LogError(QStringLiteral("Jahr Löschen: %1 kann nicht gelöscht werden").arg(boundaryFileName(year)));
        // The store's flat lists may point into the year about to be freed, so they are emptied
        // first.
        arbeiten_.clear();
        fluren_.clear();
        ++changeCount_;
        const bool wasLast = idx == int(jahre_.size()) - 1;
        jahre_.erase(jahre_.begin() + idx);
        if (jahre_.empty())
            year = -1;
        else if (wasLast)
            year = jahre_.back()->Jahr;
        else if (idx == 0)
            year = jahre_.front()->Jahr;
        else if (idx + 1 < int(jahre_.size()))
            year = jahre_[std::size_t(idx + 1)]->Jahr;
        else
            year = jahre_.back()->Jahr;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Jahr Löschen ") + errorText(e));
    }
}

void tGesamt_Schlagdaten::CopyYear(TOSchlaege& source, TOSchlaege& target)
{
    // Appends duplicates of every source field to target, keyed to the target year. For fields
    // with Nutzungsart 0 the crops are cleared, then shifted one year forward or back when the
    // years are adjacent, and otherwise left empty.
    const int from = source.Jahr;
    const int to = target.Jahr;
    try {
        for (const auto& src : source) {
            auto f = src->Duplicate();
            if (f->Nutzungsart() == 0) {
                f->setAnbauFrucht(QString());
                f->setSorte(QString());
                f->setZwFrucht(QString());
                f->setVorfrucht(QString());
                f->setVorZwFrucht(QString());
                f->setVorVorFrucht(QString());
                f->setVorVorZwFrucht(QString());
                // Copying 2023 to 2024 makes this year's crop the new Vorfrucht and the old
                // Vorfrucht the new VorVorFrucht; copying to 2022 shifts the crops the other way.
                if (to == from + 1) {
                    f->setVorfrucht(src->AnbauFrucht());
                    f->setVorZwFrucht(src->ZwFrucht());
                    f->setVorVorFrucht(src->Vorfrucht());
                    f->setVorVorZwFrucht(src->VorZwFrucht());
                } else if (to == from - 1) {
                    f->setAnbauFrucht(src->Vorfrucht());
                    f->setZwFrucht(src->VorZwFrucht());
                    f->setVorfrucht(src->VorVorFrucht());
                    f->setVorZwFrucht(src->VorVorZwFrucht());
                }
            }
            f->SetKeys(f->SchlagNr(), f->Teil(), to);
            // Shares are cloned and given the target year.
            for (const auto& s : src->Fluren) {
                auto c = s->Clone();
                c->setErntejahr(to);
                f->Fluren.Add(std::move(c));
            }
            target.Add(std::move(f));
        }
        // Any part 2 or higher may be merged back. On yes its area is added to part 1 and it is
        // removed with RemoveAt, which also deletes its operations and shares; i stays put because
        // the next field moves into slot i. Without a part 1 the part is kept.
        for (int i = 0; i < target.Count();) {
            TSchlag5* part = target[i];
            if (part->Teil() >= 2) {
                const QString q = QStringLiteral("Der Schlag ") + part->Name() + QStringLiteral(" ist im Schlagjahr %1").arg(from)
                    + QStringLiteral(" geteilt") + QStringLiteral("\n\r")
                    + QStringLiteral("Soll diese Teilung für %1 aufgehoben werden?").arg(to);
                if (callbacks().askYesNo(q)) {
                    const int first = target.FindIndex(part->SchlagNr(), 1);
                    if (first >= 0) {
                        target[first]->setFlaeche(target[first]->Flaeche() + part->Flaeche());
                        target.RemoveAt(i);
                        continue;
                    }
                }
            }
            ++i;
        }
        // Rebuilds the target's flat lists, since Add does not.
        target.AllOperations();
        target.AllParcels();
        target.Geaendert = true;
        ++changeCount_;
        // Boundaries are copied for every field number and part now in the target; a failure only
        // warns.
        QList<QPair<int, int>> carried;
        for (const auto& f : target)
            carried.append({f->SchlagNr(), f->Teil()});
        QString error;
        if (!copyBoundaries(dataDir(), from, to, carried, &error))
            callbacks().warning(error);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Jahr kopieren ") + errorText(e));
    }
}

// Returns the name of the first field with that number in the year, whatever its part, or "-" when
// the year or field is missing.
QString tGesamt_Schlagdaten::GetSchlagname(int schlagNr, int year) const
{
    try {
        if (const TOSchlaege* y = GetYear(year))
            for (const auto& f : *y)
                if (f->SchlagNr() == schlagNr)
                    return f->Name();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Getschlagname] ") + errorText(e));
    }
    return QStringLiteral("-");
}

void tGesamt_Schlagdaten::GetSortenliste(const QString& crop, QStringList& list) const
{
    // Collects the distinct varieties of sowing lines across all years whose crop matches,
    // ignoring case and surrounding blanks; a blank crop never matches. Entries already in list
    // are kept, and the whole list is sorted.
    try {
        const QString wanted = crop.trimmed();
        for (const auto& y : jahre_)
            for (const auto& f : *y)
                for (const auto& op : f->Arbeiten) {
                    if (op->Art() != aSAT)
                        continue;
                    const QString name = op->Bezeichnung().trimmed();
                    if (name.isEmpty() || name.compare(wanted, Qt::CaseInsensitive) != 0)
                        continue;
                    const QString v = op->SatSorte();
                    if (!v.isEmpty() && !list.contains(v))
                        list << v;
                }
        list.sort();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[GetSortenliste] ") + errorText(e));
    }
}

// Joins each year's freshly rebuilt list, so operations without a field are left out; on an
// exception the result is empty rather than partial.
const std::vector<toArb*>& tGesamt_Schlagdaten::AllOperations()
{
    LogCall(QStringLiteral("[GesamtSchlagdaten] AlleArbeiten"));
    arbeiten_.clear();
    try {
        for (const auto& y : jahre_) {
            const auto& ops = y->AllOperations();
            arbeiten_.insert(arbeiten_.end(), ops.begin(), ops.end());
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("AlleArbeiten ") + errorText(e));
        arbeiten_.clear();
    }
    return arbeiten_;
}

const std::vector<toFlur*>& tGesamt_Schlagdaten::AllParcels()
{
    LogCall(QStringLiteral("[GesamtSchlagdaten] AlleFluren"));
    fluren_.clear();
    try {
        for (const auto& y : jahre_) {
            const auto& ps = y->AllParcels();
            fluren_.insert(fluren_.end(), ps.begin(), ps.end());
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("AlleFluren ") + errorText(e));
        fluren_.clear();
    }
    return fluren_;
}

// These read each year's current flat lists without rebuilding them, so they show what the last
// load or rebuild left there; right after LoadYear that includes records without a field.
void tGesamt_Schlagdaten::YearList(QStringList& list) const
{
    list.clear();
    for (const auto& y : jahre_)
        list << QString::number(y->Jahr);
}

void tGesamt_Schlagdaten::YearsWithOperations(QStringList& list) const
{
    list.clear();
    for (const auto& y : jahre_)
        if (!y->Arbeiten().empty())
            list << QString::number(y->Jahr);
}

void tGesamt_Schlagdaten::YearsWithParcels(QStringList& list) const
{
    list.clear();
    for (const auto& y : jahre_)
        if (!y->Fluren().empty())
            list << QString::number(y->Jahr);
}

// Drops all years and loads them again; the consistency check does not run, because
// consistencyChecked_ stays set.
int tGesamt_Schlagdaten::ReloadAll()
{
    LogCall(QStringLiteral("Gesamt Schlagdaten neu einlesen"));
    arbeiten_.clear();
    fluren_.clear();
    jahre_.clear();
    return LoadAll();
}

bool tGesamt_Schlagdaten::ReloadYear(int year)
{
    // Replaces the year in place, inserts it before the first later year, or removes it when its
    // files are gone. The new object is adopted and loaded before the old one is freed, so an
    // exception during loading leaves the old year in memory, and the result then tells whether
    // the year is still present.
    LogCall(QStringLiteral("Jahresdaten neu einlesen %1").arg(year));
    ++changeCount_;
    arbeiten_.clear();
    fluren_.clear();
    const QString dir = dataDir();
    const int index = IndexOfYear(year);
    try {
        auto fresh = std::make_unique<TOSchlaege>(callbacks_);
        adopt(*fresh);
        const bool present = !FindDataFile(dir, FieldsFileName(year)).isEmpty()
            || !FindDataFile(dir, OldFieldsFileName(year)).isEmpty();
        if (!present || (fresh->LoadYear(year, false) == 0 && FindDataFile(dir, FieldsFileName(year)).isEmpty())) {
            if (index >= 0)
                jahre_.erase(jahre_.begin() + index);
            return false;
        }
        if (index >= 0) {
            jahre_[std::size_t(index)] = std::move(fresh);
        } else {
            auto pos = std::find_if(jahre_.begin(), jahre_.end(), [year](const auto& y) { return y->Jahr > year; });
            jahre_.insert(pos, std::move(fresh));
        }
        return true;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Jahresdaten neu einlesen ") + errorText(e));
        return IndexOfYear(year) >= 0;
    }
}

} // namespace kw
