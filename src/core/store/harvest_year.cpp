/*
 * Holds one harvest year's fields and keeps the flat operation and parcel lists in step with them.
 * LoadYear reads the fields file first and indexes the fields by a packed SchlagNr/Teil key. It
 * then attaches each operation and parcel share to its field, or to the orphan lists when no field
 * matches, drops empty duplicate fields and can run CheckParcels. Structural edits call changed()
 * so that an installed notifier can count them, and most of them rebuild the flat lists, because
 * those hold raw pointers into the fields. Save uses an installed saver when there is one, else it
 * writes the year files itself.
 */
#include "core/store/harvest_year.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/store/store_callbacks.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <exception>
#include <unordered_map>

namespace kw {

namespace {
QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Packs the field number into the high 16 bits and the part into the low 16 bits, so SchlagNr 3
// with Teil 2 gives 0x00030002. Values outside 0..65535 wrap, which is why the parcel loader
// checks the range before it looks a key up.
std::uint32_t key(int schlagNr, int teil) { return (std::uint32_t(std::uint16_t(schlagNr)) << 16) | std::uint16_t(teil); }

// A few keys of records without a field, for the log line.
QString keyList(const std::vector<std::uint32_t>& keys)
{
    QStringList parts;
    // Shows at most ten keys, each decoded back to SchlagNr/Teil; a longer list ends in an
    // ellipsis.
    for (std::size_t i = 0; i < keys.size() && i < 10; ++i)
        parts << QStringLiteral("%1/%2").arg(keys[i] >> 16).arg(keys[i] & 0xFFFF);
    if (keys.size() > 10)
        parts << QStringLiteral("...");
    return parts.join(QStringLiteral(", "));
}

// Sets the busy state for the lifetime of a scope, so it is cleared again on every return and also
// when an exception leaves the scope.
struct BusyGuard {
    StoreCallbacks& cb;
    explicit BusyGuard(StoreCallbacks& c) : cb(c) { cb.setBusy(true); }
    ~BusyGuard() { cb.setBusy(false); }
};

// Upper bounds on the records read from the fields file and from the operation and parcel files;
// the field limit equals the largest 16-bit field number in the key.
constexpr qint64 kMaxFields = 65535;
constexpr qint64 kMaxRecords = qint64(1) << 31;
} // namespace

TOSchlaege::TOSchlaege(StoreCallbacks* callbacks) : callbacks_(callbacks) { LogCall(QStringLiteral("[Schlaege] Create")); }

TOSchlaege::~TOSchlaege()
{
    LogCall(QStringLiteral("[Schlaege] Free"));
    arbeiten_.clear();
    fluren_.clear();
    schlaege_.clear();
}

// A folder set explicitly wins; an empty one falls back to the DatenDir setting on each call.
QString TOSchlaege::dataDir() const { return dataDir_.isEmpty() ? programSettings().DatenDir : dataDir_; }

// Without installed callbacks the shared default callbacks are used, so callers always get a
// usable reference.
StoreCallbacks& TOSchlaege::callbacks() const { return callbacks_ ? *callbacks_ : defaultStoreCallbacks(); }

// With a saver installed (the multi-year store installs one in adopt) the saver alone decides the
// result and handles Geaendert. Otherwise the files are written here, and Geaendert is cleared
// only on success.
bool TOSchlaege::Save()
{
    if (saver_)
        return saver_(*this);
    QString err;
    if (!WriteYearFiles(*this, dataDir(), &err)) {
        LogError(QStringLiteral("JahrSpeichern %1 : %2").arg(Jahr).arg(err));
        callbacks().error(QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(Jahr));
        return false;
    }
    Geaendert = false;
    return true;
}

void TOSchlaege::changed()
{
    if (notify_)
        notify_();
}

// Notifies and then appends. The flat lists are not rebuilt, so callers that need them call
// AllOperations()/AllParcels().
TSchlag5* TOSchlaege::Add(std::unique_ptr<TSchlag5> field)
{
    changed();
    schlaege_.push_back(std::move(field));
    return schlaege_.back().get();
}

// Clamps index into 0..Count(): -5 inserts at the front, and 99 on a list of three appends. The
// flat lists are not rebuilt.
TSchlag5* TOSchlaege::InsertAt(std::unique_ptr<TSchlag5> field, int index)
{
    if (index < 0)
        index = 0;
    if (index > Count())
        index = Count();
    TSchlag5* p = field.get();
    changed();
    schlaege_.insert(schlaege_.begin() + index, std::move(field));
    return p;
}

// An out-of-range index returns null without notifying. Otherwise the field leaves with its
// operations and shares still attached, so the flat lists are rebuilt to drop pointers to them.
std::unique_ptr<TSchlag5> TOSchlaege::Take(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    auto p = std::move(schlaege_[std::size_t(index)]);
    schlaege_.erase(schlaege_.begin() + index);
    rebuildLists();
    changed();
    return p;
}

// Moves every operation and share of the field onto the orphan lists before erasing it, so they
// outlive the field and are saved with the year. rebuildLists() afterwards walks only fields, so
// the flat lists no longer show them.
void TOSchlaege::RemoveKeepingRecords(int index)
{
    if (index < 0 || index >= Count())
        return;
    TSchlag5* f = at(index);
    changed();
    LogCall(QStringLiteral("Schlag %1  %2 entfernen, Datens\u00E4tze bleiben").arg(index).arg(f->Name()));
    while (f->Arbeiten.Count() > 0)
        orphanArbeiten_.Add(f->Arbeiten.Remove(0));
    while (f->Fluren.Count() > 0)
        orphanFluren_.Add(f->Fluren.Remove(0));
    schlaege_.erase(schlaege_.begin() + index);
    rebuildLists();
    Geaendert = true;
}

// Kept operations count with their number cast to 16 bits, while kept shares count only when their
// number lies in 0..65535.
std::uint16_t TOSchlaege::MaxSchlagNr() const
{
    int m = 0;
    for (const auto& f : schlaege_)
        m = std::max<int>(m, f->SchlagNr());
    for (const auto& op : orphanArbeiten_)
        m = std::max<int>(m, std::uint16_t(op->SchlagNr()));
    for (const auto& s : orphanFluren_)
        if (s->SchlagNr() >= 0 && s->SchlagNr() <= 65535)
            m = std::max<int>(m, s->SchlagNr());
    // Bit value 8 of the log level enables the detailed trace lines here, in FindIndex and in
    // Split.
    if ((logConfig().LogLevel & 8) != 0)
        LogDetail(QStringLiteral("Max SchlagNr = %1").arg(m));
    return std::uint16_t(m);
}

// Linear search in list order; returns the first field with that number and part, or -1.
int TOSchlaege::FindIndex(int schlagNr, int teil) const
{
    if ((logConfig().LogLevel & 8) != 0)
        LogDetail(QStringLiteral("FindeIndex ") + QString::asprintf("SchlagNr %2d / %2d", schlagNr, teil));
    for (std::size_t i = 0; i < schlaege_.size(); ++i)
        if (schlaege_[i]->SchlagNr() == schlagNr && schlaege_[i]->Teil() == teil)
            return int(i);
    return -1;
}

// An out-of-range index only marks the year changed. A valid one deletes the field together with
// its operations and shares, unlike RemoveKeepingRecords, and rebuilds the flat lists before
// notifying.
void TOSchlaege::RemoveAt(int index)
{
    if (index < 0 || index >= Count()) {
        Geaendert = true;
        return;
    }
    TSchlag5* f = at(index);
    LogCall(QStringLiteral("Schlag %1  %2 entfernen").arg(index).arg(f->Name()));
    while (f->Arbeiten.Count() > 0)
        f->Arbeiten.Delete(0);
    while (f->Fluren.Count() > 0)
        f->Fluren.Delete(0);
    schlaege_.erase(schlaege_.begin() + index);
    rebuildLists();
    Geaendert = true;
    changed();
}

TSchlag5* TOSchlaege::Split(TSchlag5* field, double areaA, double areaB, bool save)
{
    // Both areas must exceed 0.0001 ha; the negated comparisons also reject NaN.
    if (!field || !(areaA > 0.0001) || !(areaB > 0.0001))
        return nullptr;
    try {
        LogCall(QStringLiteral("Schlag ") + field->Name() + QStringLiteral(" teilen ") + FormatShort(areaA).trimmed()
                + QStringLiteral("/") + FormatShort(areaB).trimmed() + QStringLiteral(" ha"));
        // The new part number is one above the highest part of this field number, starting from 1:
        // with parts 1 and 3 present the new part gets 4.
        int highest = 1;
        for (const auto& f : schlaege_) {
            if (f->SchlagNr() == field->SchlagNr())
                highest = std::max<int>(highest, f->Teil());
            if ((logConfig().LogLevel & 8) != 0)
                LogDetail(QStringLiteral("Größte bisherige Teilnummer %1").arg(highest));
        }
        auto part = field->Split(highest + 1, areaA, areaB);
        if (!part)
            return nullptr;
        // The record split leaves the shares (ratios) as areas; the year is saved below, so it must hold
        // the entered areas already, not 0.6 ha for a part of 6 ha should the caller never get to set them.
        field->setFlaeche(areaA);
        part->setFlaeche(areaB);
        // The new part goes directly behind the field being split; a FindIndex result of -1 would
        // give position 0.
        const int pos = FindIndex(field->SchlagNr(), field->Teil()) + 1;
        TSchlag5* newPart = InsertAt(std::move(part), pos);
        // A single parcel share is split here: the original keeps areaA and a clone gets areaB.
        // With several shares, the new part gets none here.
        if (field->Fluren.Count() == 1) {
            auto clone = field->Fluren[0]->Clone();
            field->Fluren[0]->setFlaeche(areaA);
            clone->setFlaeche(areaB);
            // The share belongs to the new part; with the old part number it would attach to the old one.
            clone->setTeil(newPart->Teil());
            newPart->Fluren.Add(std::move(clone));
        }
        rebuildLists();
        Geaendert = true;
        changed();
        // Save's result is not checked; the new part is returned either way.
        if (save)
            Save();
        return newPart;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Schlag teilen ") + errorText(e));
        return nullptr;
    }
}

void TOSchlaege::UndoSplit(int index, int teil, int otherTeil)
{
    LogCall(QStringLiteral("Rückgängig machen einer Teilung"));
    LogDetail(QStringLiteral("Schlag  Teil %1 und %2").arg(teil).arg(otherTeil));
    // Only part 1 can be the target of the merge.
    if (teil != 1) {
        LogError(QStringLiteral("nicht erster Teil"));
        return;
    }
    try {
        if (index < 0 || index >= Count())
            throw std::out_of_range("Schlagindex außerhalb der Liste");
        const int nr = at(index)->SchlagNr();
        const int iFirst = FindIndex(nr, 1);
        const int iOther = FindIndex(nr, otherTeil);
        // Both parts must exist and differ, so merging part 1 into itself is rejected.
        if (iFirst < 0 || iOther < 0 || iFirst == iOther)
            throw std::invalid_argument("Teil nicht gefunden");
        TSchlag5* first = at(iFirst);
        TSchlag5* other = at(iOther);
        first->setFlaeche(first->Flaeche() + other->Flaeche());
        while (other->Fluren.Count() > 0) {
            auto s = other->Fluren.Remove(0);
            // Moved shares carry the part they now belong to, or they would be lost on the next load.
            s->setTeil(1);
            first->Fluren.Add(std::move(s));
        }
        // Merges shares of the same parcel and block pairwise: the later share's area is added to
        // the earlier one and the later share is deleted, so j advances only when nothing was
        // deleted. Shares A 1.0, B 0.5, A 0.3 become A 1.3, B 0.5.
        for (int i = 0; i < first->Fluren.Count(); ++i) {
            for (int j = i + 1; j < first->Fluren.Count();) {
                toFlur* a = first->Fluren[i];
                toFlur* b = first->Fluren[j];
                if (a->SameParcelAndBlock(*b)) {
                    a->setFlaeche(a->Flaeche() + b->Flaeche());
                    first->Fluren.Delete(j);
                } else {
                    ++j;
                }
            }
        }
        // RemoveAt deletes what is left in the other part, which by now is only its operations,
        // because its shares were moved out above.
        RemoveAt(iOther);
    } catch (const std::exception& e) {
        LogError(errorText(e));
    }
    // Runs after an error too, so the flat lists and the change flag are refreshed either way.
    rebuildLists();
    Geaendert = true;
    changed();
}

void TOSchlaege::InsertCollectiveLine(int schlagNr, int teil, std::unique_ptr<toArb> op, int art, bool rebuild)
{
    try {
        const int idx = FindIndex(schlagNr, teil);
        if (idx < 0)
            throw std::out_of_range("Schlag nicht gefunden");
        if (!op)
            throw std::invalid_argument("keine Arbeitszeile");
        TSchlag5* f = at(idx);
        const double date = op->Datum();
        // The line goes before the first existing line with a higher Art, or before one with the
        // same Art that is not a note and has a later date; otherwise it is appended. With Art 2
        // on day 10, Art 2 on day 20 and Art 5, a new Art 2 line on day 15 lands at position 1.
        int pos = f->Arbeiten.Count();
        for (int i = 0; i < f->Arbeiten.Count(); ++i) {
            const toArb* e = f->Arbeiten[i];
            if (e->Art() > art || (e->Art() == art && !e->Notiz() && e->Datum() > date)) {
                pos = i;
                break;
            }
        }
        // Name and variety are read before the move, since op is empty afterwards.
        const QString crop = op->Bezeichnung();
        const QString variety = op->SatSorte();
        if (pos >= f->Arbeiten.Count())
            f->Arbeiten.Add(std::move(op));
        else
            f->Arbeiten.Insert(std::move(op), pos);
        // A sowing line fills in the field's crop and variety only when no crop is set yet.
        if (art == aSAT && f->AnbauFrucht().isEmpty()) {
            f->setAnbauFrucht(crop);
            f->setSorte(variety);
        }
        if (rebuild)
            rebuildLists();
        Geaendert = true;
        changed();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Sammelzeile einfügen ") + errorText(e));
    }
}

QStringList TOSchlaege::CheckParcels() { return CheckParcels(AllParcels()); }

// Runs two checks: each field's area against the sum of the shares carrying its number and part,
// and, per parcel, the stated total areas against each other and against the area used.
QStringList TOSchlaege::CheckParcels(const std::vector<toFlur*>& parcels)
{
    LogAblauf(QStringLiteral("Flurstücksprüfung"));
    BusyGuard busy(callbacks());
    QStringList findings;
    const QString br = QStringLiteral("\n\r");
    auto fmt = [](double v) { return QString::asprintf("%8.4f", v); };

    // Check 1: field area against the sum of its shares (the year is not compared).
    std::unordered_map<std::uint32_t, double> sums;
    for (const toFlur* s : parcels) {
        double& sum = sums[key(s->SchlagNr(), s->Teil())];
        // Each running sum passes through throughReal48 after every addition, not once at the end.
        sum = throughReal48(sum + s->Flaeche());
    }
    for (const auto& f : schlaege_) {
        auto it = sums.find(key(f->SchlagNr(), f->Teil()));
        // Fields without any share are skipped, and a sum of 0.0001 ha or less never reports.
        if (it == sums.end())
            continue;
        const double sum = it->second;
        const double area = f->Flaeche();
        // The tolerance absorbs the binary error of values entered with four decimals.
        if (sum > 0.0001 && std::fabs(sum - area) - 0.0001 > 1e-9) {
            LogError(QStringLiteral("Schlag ") + f->Name() + QStringLiteral(" EJ= %1  Schlagfläche = ").arg(Jahr) + fmt(area)
                     + QStringLiteral(" ha  Summe der Flurstücke = ") + fmt(sum));
            findings << QStringLiteral("Beim Schlag ") + f->Name() + QStringLiteral(" stimmen im Erntejahr %1").arg(Jahr)
                    + QStringLiteral(" die Angaben zu Schlag ") + QStringLiteral(" und Flurstücksflächen nicht überein!") + br
                    + QStringLiteral("Schlag :") + fmt(area) + QStringLiteral(" ha  /  Summe der Flurstücke :") + fmt(sum)
                    + QStringLiteral(" ha") + br + QStringLiteral("Bitte überprüfen Sie die Eingaben.");
        }
    }

    // Check 2: shares of one parcel among themselves.
    std::vector<std::vector<const toFlur*>> groups;
    QHash<QByteArray, std::size_t> groupIndex;
    for (const toFlur* s : parcels) {
        // Joins the raw Gemarkung, Flur and Flurstück bytes with NUL separators, so "a"+"bc" and
        // "ab"+"c" stay apart. Groups keep the order in which they were first seen.
        QByteArray k = s->GemarkungRaw();
        k.append('\0').append(s->FlurRaw()).append('\0').append(s->FlurstueckRaw());
        auto it = groupIndex.find(k);
        if (it == groupIndex.end()) {
            groupIndex.insert(k, groups.size());
            groups.push_back({s});
        } else {
            groups[*it].push_back(s);
        }
    }
    for (const auto& g : groups) {
        const QString name = g.front()->Gemarkung() + QStringLiteral("/") + g.front()->Flur() + QStringLiteral("/")
            + g.front()->Flurstueck();
        for (std::size_t i = 1; i < g.size(); ++i) {
            // Compares neighbours only, so each adjacent pair whose total areas differ by about
            // 0.0001 ha or more adds its own finding.
            if (std::fabs(g[i]->GesamtFlaeche() - g[i - 1]->GesamtFlaeche()) >= 0.0001 - 1e-9) {
                const QString t = QStringLiteral("Flurstücksteile zum Flurstück ") + name
                    + QStringLiteral(" haben unterschiedliche Angaben zur Gesamtfläche!");
                LogError(t);
                findings << t;
            }
        }
        // The used area sums every share of the parcel across all fields. Each share whose stated
        // total falls more than 0.00005 below it adds a finding, so one overrun can be reported
        // once per share.
        double used = 0;
        for (const toFlur* s : g)
            used += s->Flaeche();
        for (const toFlur* s : g) {
            if (s->GesamtFlaeche() + 0.00005 < used) {
                const QString t = QStringLiteral("Das Summe der Teilflächen zum Flurstück ") + name
                    + QStringLiteral(" übersteigt die Angaben zur Gesamtfläche des Flurstücks!");
                LogError(t);
                findings << t;
            }
        }
    }
    // All findings are shown as one warning, separated by blank lines; with no findings nothing is
    // shown.
    if (!findings.isEmpty())
        callbacks().warning(findings.join(QStringLiteral("\n\n")));
    return findings;
}

// Rebuilds the operation list from the fields only, so operations kept without a field, which
// LoadYear put into the list, are missing from it after this call. If an exception occurs, the
// partial list is returned.
const std::vector<toArb*>& TOSchlaege::AllOperations()
{
    try {
        arbeiten_.clear();
        for (const auto& f : schlaege_)
            for (const auto& op : f->Arbeiten)
                arbeiten_.push_back(op.get());
        LogCall(QString::asprintf("EJ %d Gesamtarbeiten %d", Jahr, int(arbeiten_.size())));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[GesamtArb   ] ") + errorText(e));
    }
    return arbeiten_;
}

const std::vector<toFlur*>& TOSchlaege::AllParcels()
{
    try {
        fluren_.clear();
        for (const auto& f : schlaege_)
            for (const auto& s : f->Fluren)
                fluren_.push_back(s.get());
        LogCall(QString::asprintf("EJ %d GesamtFluren %d", Jahr, int(fluren_.size())));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[GesamtFlur   ] ") + errorText(e));
    }
    return fluren_;
}

// Does the same rebuild as AllOperations and AllParcels in one pass without logging, and it also
// leaves out the records without a field.
void TOSchlaege::rebuildLists()
{
    arbeiten_.clear();
    fluren_.clear();
    for (const auto& f : schlaege_) {
        for (const auto& op : f->Arbeiten)
            arbeiten_.push_back(op.get());
        for (const auto& s : f->Fluren)
            fluren_.push_back(s.get());
    }
}

int TOSchlaege::LoadYear(int jahr, bool consistencyCheck)
{
    LogCall(QStringLiteral("Schlagliste einlesen %1").arg(jahr));
    BusyGuard busy(callbacks());
    // Everything from a previous load is discarded first, including orphans and findings. A
    // missing fields file triggers ImportOldYear, and 0 is returned only when no fields file
    // exists even after that. Missing operation or parcel files are not errors.
    Jahr = jahr;
    loadFindings_.clear();
    unreadable_ = false;
    arbeiten_.clear();
    fluren_.clear();
    schlaege_.clear();
    orphanArbeiten_.Clear();
    orphanFluren_.Clear();

    const QString dir = dataDir();
    QString fieldsPath = FindDataFile(dir, FieldsFileName(jahr));
    if (fieldsPath.isEmpty()) {
        ImportOldYear(jahr);
        fieldsPath = FindDataFile(dir, FieldsFileName(jahr));
        if (fieldsPath.isEmpty())
            return 0;
    }
    // Reports one damaged file. A file that could not be opened at all marks the year unreadable,
    // which blocks later saves; a file that opened but broke partway through only adds findings.
    auto damaged = [&](const QString& path, const RecordReadResult& r, const QString& message) {
        const QString name = QFileInfo(path).fileName();
        if (!r.opened)
            unreadable_ = true;
        LogError(QStringLiteral("Einlesen ") + name + QStringLiteral(" : ") + r.error);
        loadFindings_ << QStringLiteral("Einlesen ") + name + QStringLiteral(" : ") + r.error;
        callbacks().error(message + name);
    };

    // Fields. A damaged file keeps the fields read so far and the other files are still read.
    LogIO(QStringLiteral("Datei V5 einlesen ") + fieldsPath);
    {
        // Fields are appended as they are read, so a file damaged partway through keeps the fields
        // that came before the damage.
        const RecordReadResult r = ReadRecordsInto<TSchlag5>(
            fieldsPath, kYearFileHeaderSize, kMaxFields, [] { return std::make_unique<TSchlag5>(0, 0, 0); },
            [&](std::unique_ptr<TSchlag5> f) { schlaege_.push_back(std::move(f)); });
        if (r.damaged)
            damaged(fieldsPath, r, QStringLiteral("Fehler beim Lesen der Datei "));
    }

    // Index used to attach records. With duplicate keys, emplace keeps the first field, so records
    // of a duplicate field go to the earliest one.
    std::unordered_map<std::uint32_t, TSchlag5*> byKey;
    byKey.reserve(schlaege_.size() * 2);
    for (const auto& f : schlaege_)
        byKey.emplace(key(f->SchlagNr(), f->Teil()), f.get());

    // Operations.
    std::vector<std::uint32_t> orphanKeys;
    const QString opsPath = FindDataFile(dir, OperationsFileName(jahr));
    LogIO(QStringLiteral("Datei V5 einlesen ") + QDir(dir).filePath(OperationsFileName(jahr)));
    if (!opsPath.isEmpty()) {
        const RecordReadResult r = ReadRecordsInto<toArb>(
            opsPath, kYearFileHeaderSize, kMaxRecords, [] { return std::make_unique<toArb>(); }, [&](std::unique_ptr<toArb> op) {
            const std::uint32_t k = key(op->SchlagNr(), op->Teil());
            auto it = byKey.find(k);
            toArb* p = nullptr;
            if (it != byKey.end()) {
                p = it->second->Arbeiten.Add(std::move(op));
            } else {
                orphanKeys.push_back(k);
                p = orphanArbeiten_.Add(std::move(op));
            }
            // Unlike rebuildLists, the flat list here also holds the operations kept without a
            // field.
            arbeiten_.push_back(p);
        });
        if (r.damaged)
            damaged(opsPath, r, QStringLiteral("Fehler beim Einlesen der Arbeitsdaten "));
    }
    if (!orphanKeys.empty()) {
        const QString t = QStringLiteral("Einlesen %1 : %2 Arbeitszeilen ohne Schlag (SchlagNr/Teil %3) werden aufbewahrt")
                              .arg(OperationsFileName(jahr))
                              .arg(orphanKeys.size())
                              .arg(keyList(orphanKeys));
        LogError(t);
        loadFindings_ << t;
        // The key list is reused for the parcel file, so it is emptied after the operation
        // finding.
        orphanKeys.clear();
    }

    // Parcel shares, each repaired before use.
    const QString parcelsPath = FindDataFile(dir, ParcelsFileName(jahr));
    LogIO(QStringLiteral("Datei V5 einlesen ") + QDir(dir).filePath(ParcelsFileName(jahr)));
    if (!parcelsPath.isEmpty()) {
        const RecordReadResult r = ReadRecordsInto<toFlur>(
            parcelsPath, kYearFileHeaderSize, kMaxRecords, [] { return std::make_unique<toFlur>(); }, [&](std::unique_ptr<toFlur> s) {
            // Repair runs before the key is taken, so the repaired numbers decide which field the
            // share joins.
            s->Repair();
            const std::uint32_t k = key(s->SchlagNr(), s->Teil());
            // Numbers outside 0..65535 would wrap in the packed key and could match an unrelated
            // field, so such shares go straight to the orphans.
            auto it = (s->SchlagNr() >= 0 && s->SchlagNr() <= 65535 && s->Teil() >= 0 && s->Teil() <= 65535)
                ? byKey.find(k)
                : byKey.end();
            toFlur* p = nullptr;
            if (it != byKey.end()) {
                p = it->second->Fluren.Add(std::move(s));
            } else {
                orphanKeys.push_back(k);
                p = orphanFluren_.Add(std::move(s));
            }
            fluren_.push_back(p);
        });
        if (r.damaged)
            damaged(parcelsPath, r, QStringLiteral("Fehler beim Einlesen der Flurdaten "));
    }
    if (!orphanKeys.empty()) {
        const QString t = QStringLiteral("Einlesen %1 : %2 Flurstücksanteile ohne Schlag (SchlagNr/Teil %3) werden aufbewahrt")
                              .arg(ParcelsFileName(jahr))
                              .arg(orphanKeys.size())
                              .arg(keyList(orphanKeys));
        LogError(t);
        loadFindings_ << t;
    }

    // Duplicate fields: a later field with the same number and part and nothing attached goes.
    LogIO(QStringLiteral("[Start] Doppelschläge checken %1 Schlaege").arg(Count()));
    {
        // Keeps the first field of each key. A later field is dropped only when it has no
        // operations and no shares; records attached here all went to the first field through
        // byKey. The message shows the name of the kept first field.
        std::unordered_map<std::uint32_t, const TSchlag5*> first;
        first.reserve(schlaege_.size() * 2);
        std::vector<std::unique_ptr<TSchlag5>> kept;
        kept.reserve(schlaege_.size());
        for (auto& f : schlaege_) {
            auto [it, isNew] = first.emplace(key(f->SchlagNr(), f->Teil()), f.get());
            if (!isNew && f->Arbeiten.Count() == 0 && f->Fluren.Count() == 0) {
                const TSchlag5* i = it->second;
                const QString t = QString::asprintf(" Schlag %s %d / %d wird gelöscht", qUtf8Printable(i->Name()),
                                                    int(i->SchlagNr()), int(i->Teil()));
                LogError(t);
                loadFindings_ << t.trimmed();
                continue;
            }
            kept.push_back(std::move(f));
        }
        // Dropped duplicates are freed here; no flat-list pointer refers to them, because they
        // held no records.
        schlaege_ = std::move(kept);
    }
    LogIO(QStringLiteral("[Ende] Doppelschläge checken %1 Schlaege").arg(Count()));

    // The parcel check runs over fluren_, which here still includes the shares without a field,
    // and its findings join the load findings.
    if (consistencyCheck) {
        LogAblauf(QStringLiteral("Prüfung der Datenkonsistenz"));
        if (programSettings().Flurpruefung)
            loadFindings_ << CheckParcels(fluren_);
    }
    return 1;
}

} // namespace kw
