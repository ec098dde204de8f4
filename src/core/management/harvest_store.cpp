/*
 * Reads, checks and writes the per-year storage file of store records, and builds the storage view
 * of one crop: the year's harvest lines grouped into the store named by their delivery text.
 * Einlesen loads the file into all_ with a synthetic "<alle>" entry first and lists the crop's
 * stores in cropStores_; Execute then adds the harvest lines and creates stores that are named but
 * not yet in the file. Edits go to the selected store, or through "<alle>" to every store of the
 * crop, and Synchronize recomputes "<alle>" as the values those stores share. Abspeichern writes
 * every record of all_ except "<alle>".
 */
#include "core/management/harvest_store.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/units.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace kw {

namespace {
// The descriptor table is expanded from the same field list as the record's accessors, so both use
// the same offsets.
constexpr FieldDesc kFields[] = {KW_LAGER_FIELDS(KW_DESC_VALUE, KW_DESC_STRING, KW_DESC_ARRAY)};
// Five aeration entries of 60 bytes from offset 111 fill bytes 111..410, five checks of 64 bytes
// from 411 fill 411..730, and the note at 731 follows; aeration entry k=2 starts at 111+2*60=231.
constexpr std::size_t kBelOff = 111, kBelSize = 60, kUebOff = 411, kUebSize = 64;
// Each record in the file is a two-byte marker followed by the record itself.
constexpr std::size_t kFileRecord = 2 + tLagerRecord::Size;

// Cutting to the stored width lets longer operation texts compare equal to the names kept in the
// file.
QString first20(const QString& s) { return s.left(20); }

// Case is ignored too, so "WEIZEN" and "Weizen" match.
bool sameCrop(const QString& a, const QString& b) { return first20(a).compare(first20(b), Qt::CaseInsensitive) == 0; }

// A day of 0 marks an unset date and passes whatever the month; a set date only needs day up to 31
// and month 1..12.
bool validDate(const PackedDate& d) { return d.Tag == 0 || (d.Tag <= 31 && d.Monat >= 1 && d.Monat <= 12); }
} // namespace

std::span<const FieldDesc> tLagerRecord::fields() { return kFields; }

// Within an entry: date as u32 at +0, action as a short string of width 20 at +4 (21 bytes with
// its length byte), amount f64 at +25, unit byte at +33, note of width 25 at +34, ending exactly
// at +60.
LagerBelueftung tLagerRecord::Belueftung(int k) const
{
    const std::size_t o = kBelOff + std::size_t(k) * kBelSize;
    LagerBelueftung e;
    e.Datum = PackedDate::fromU32(getU32(bytes(), o));
    e.Massnahme = getShortString(bytes(), o + 4, 20);
    e.Menge = getF64(bytes(), o + 25);
    e.Einh = getU8(bytes(), o + 33);
    e.Vermerk = getShortString(bytes(), o + 34, 25);
    return e;
}

void tLagerRecord::setBelueftung(int k, const LagerBelueftung& e)
{
    const std::size_t o = kBelOff + std::size_t(k) * kBelSize;
    setU32(bytes(), o, e.Datum.toU32());
    setShortString(bytes(), o + 4, 20, e.Massnahme);
    setF64(bytes(), o + 25, e.Menge);
    setU8(bytes(), o + 33, std::uint8_t(e.Einh));
    setShortString(bytes(), o + 34, 25, e.Vermerk);
}

// The raw bytes let SetBelueftung find an equal entry without comparing field by field.
QByteArray tLagerRecord::BelueftungRaw(int k) const
{
    return toByteArray().mid(qsizetype(kBelOff + std::size_t(k) * kBelSize), qsizetype(kBelSize));
}

// Date at +0, temperature f64 at +4, remark of width 30 at +12 and checker of width 20 at +43;
// 43+21 ends the 64-byte entry.
LagerUeberwachung tLagerRecord::Ueberwachung(int k) const
{
    const std::size_t o = kUebOff + std::size_t(k) * kUebSize;
    LagerUeberwachung e;
    e.Datum = PackedDate::fromU32(getU32(bytes(), o));
    e.Temperatur = getF64(bytes(), o + 4);
    e.Bemerkung = getShortString(bytes(), o + 12, 30);
    e.Pruefer = getShortString(bytes(), o + 43, 20);
    return e;
}

void tLagerRecord::setUeberwachung(int k, const LagerUeberwachung& e)
{
    const std::size_t o = kUebOff + std::size_t(k) * kUebSize;
    setU32(bytes(), o, e.Datum.toU32());
    setF64(bytes(), o + 4, e.Temperatur);
    setShortString(bytes(), o + 12, 30, e.Bemerkung);
    setShortString(bytes(), o + 43, 20, e.Pruefer);
}

QString LagerFileName(int year) { return QStringLiteral("Lager%1.DAT").arg(year); }

// Parses the whole file or nothing: the first bad record empties records and marks the result
// damaged, with a message naming the record counted from 1.
LagerFileResult ParseLagerFile(const QByteArray& bytes)
{
    LagerFileResult r;
    r.exists = true;
    // The lambda moves r out, so it is only used in a return.
    auto damaged = [&r](const QString& why) {
        r.damaged = true;
        r.error = why;
        r.records.clear();
        return std::move(r);
    };
    // A size that is not a whole number of file records is refused before any record is read; an
    // empty file has no records and passes.
    if (bytes.size() % qsizetype(kFileRecord) != 0)
        return damaged(QStringLiteral("Dateigröße %1 ist kein Vielfaches der Satzlänge %2").arg(bytes.size()).arg(kFileRecord));
    const qsizetype n = bytes.size() / qsizetype(kFileRecord);
    for (qsizetype i = 0; i < n; ++i) {
        const char* p = bytes.constData() + std::size_t(i) * kFileRecord;
        const QString at = QStringLiteral("Satz %1: ").arg(i + 1);
        // The two bytes before a record mark its layout; older writers left other values there, and the
        // record behind them is the same, so the marker is not checked (saving writes 40000 again).
        tLagerRecord rec;
        rec.assign(p + 2);
        const ConstBytes b = rec.bytes();
        // A length byte above its field width marks the record damaged; the pairs are offset and
        // width of Frucht, Lager, Vorher, Reinigung and Vermerk.
        for (auto [off, len] : {std::pair{2, 20}, {23, 20}, {44, 20}, {69, 40}, {731, 255}})
            if (b[std::size_t(off)] > len)
                return damaged(at + QStringLiteral("ungültige Textlänge"));
        if (!validDate(rec.ReinigungDatum()))
            return damaged(at + QStringLiteral("ungültiges Datum"));
        // Each of the five aeration and check entries is decoded and its dates, unit and length
        // bytes are checked; a NaN or infinite amount or temperature is refused.
        for (int k = 0; k < 5; ++k) {
            const std::size_t o = kBelOff + std::size_t(k) * kBelSize;
            const LagerBelueftung e = rec.Belueftung(k);
            if (!validDate(e.Datum) || !std::isfinite(e.Menge) || e.Einh >= kUnitCount || b[o + 4] > 20 || b[o + 34] > 25)
                return damaged(at + QStringLiteral("ungültiger Belüftungseintrag %1").arg(k + 1));
            const std::size_t u = kUebOff + std::size_t(k) * kUebSize;
            const LagerUeberwachung c = rec.Ueberwachung(k);
            if (!validDate(c.Datum) || !std::isfinite(c.Temperatur) || b[u + 12] > 30 || b[u + 43] > 20)
                return damaged(at + QStringLiteral("ungültiger Überwachungseintrag %1").arg(k + 1));
        }
        r.records.push_back(rec);
    }
    return r;
}

// The marker goes low byte first, and every record gets it whatever marker it had when read.
QByteArray LagerFileBytes(const std::vector<tLagerRecord>& records)
{
    QByteArray out;
    out.reserve(qsizetype(records.size() * kFileRecord));
    for (const tLagerRecord& r : records) {
        out.append(char(kLagerMarker & 0xFF));
        out.append(char(kLagerMarker >> 8));
        out += r.toByteArray();
    }
    return out;
}

// A missing file is not damaged: exists stays false and records empty, so Einlesen continues with
// only "<alle>".
LagerFileResult ReadLagerFile(const QString& path)
{
    LagerFileResult r;
    if (!QFileInfo::exists(path))
        return r;
    QFile f(path);
    // Files above 64 MiB are refused unread; the message tells an open failure from the size limit
    // by whether the file got opened.
    if (!f.open(QIODevice::ReadOnly) || f.size() > qint64(64) * 1024 * 1024) {
        r.exists = true;
        r.damaged = true;
        r.error = f.isOpen() ? QStringLiteral("Datei ist zu groß") : f.errorString();
        return r;
    }
    return ParseLagerFile(f.readAll());
}

// The result takes the last entry's unit. An amount is converted only when both units are mass or
// both are volume; any other pair is added at factor 1. Entries of 20 dt and then 3 t give unit t
// and 20*unitFactor(dt)/unitFactor(t)+3.
void LagerGesamtmenge(const std::vector<LagerEintrag>& entries, double* menge, int* einh)
{
    *menge = 0;
    *einh = entries.empty() ? eDt : entries.back().Einh;
    for (const LagerEintrag& e : entries) {
        double f = 1.0;
        if (e.Einh != *einh && ((isMassUnit(e.Einh) && isMassUnit(*einh)) || (isVolumeUnit(e.Einh) && isVolumeUnit(*einh))))
            f = unitFactor(e.Einh) / unitFactor(*einh);
        *menge += e.Menge * f;
    }
}

TErntelagerungModel::TErntelagerungModel(tGesamt_Schlagdaten& store) : store_(store) {}

// A directory set with setDataDir wins over the store's data directory.
QString TErntelagerungModel::filePath() const
{
    return DataFilePath(dir_.isEmpty() ? store_.dataDir() : dir_, LagerFileName(year_));
}

void TErntelagerungModel::SetData(int year, const QString& crop)
{
    year_ = year;
    crop_ = crop;
    LogDetail(QStringLiteral("[Erntelagerung] Setdata ") + crop + QStringLiteral(" von %1").arg(year));
}

// On a damaged or unreadable file all lists stay empty, so Current() is null and the edit calls do
// nothing until a later read succeeds.
bool TErntelagerungModel::Einlesen()
{
    const QString path = filePath();
    LogAblauf(QStringLiteral("[Erntelagerung] Einlesen ") + path);
    all_.clear();
    cropStores_.clear();
    error_.clear();
    LagerFileResult r = ReadLagerFile(path);
    if (r.damaged) {
        LogError(QStringLiteral("Fehler beim öffnen der Datei ") + path + QStringLiteral(": ") + r.error);
        error_ = QStringLiteral("Fehler beim Öffnen der Datei ") + path + QStringLiteral(": ") + r.error;
        return false;
    }
    // "<alle>" is always all_[0] and cropStores_[0]; the loops that start at index 1 skip it.
    auto alle = std::make_unique<LagerStore>();
    alle->alle = true;
    all_.push_back(std::move(alle));
    cropStores_.push_back(all_.front().get());
    for (const tLagerRecord& rec : r.records) {
        auto s = std::make_unique<LagerStore>();
        s->rec = rec;
        // Records of other crops stay only in all_, so Abspeichern writes them back unchanged.
        if (sameCrop(rec.Frucht(), crop_))
            cropStores_.push_back(s.get());
        all_.push_back(std::move(s));
    }
    // "<alle>" gets its shared values from the file's stores before Execute adds entries.
    Synchronize();
    selected_ = 0;
    return true;
}

// info_ is cleared here and error_ in Einlesen, so after a false return exactly one of them
// explains why.
bool TErntelagerungModel::Execute()
{
    info_.clear();
    if (!Einlesen())
        return false;
    TOSchlaege* y = store_.GetYear(year_);
    // A year without fields ends with the same info text as a year without storage lines.
    if (!y || y->Count() == 0) {
        LogError(QStringLiteral("Keine Schläge vorhanden"));
        info_ = QStringLiteral("In den Ernteeinträgen wurden keine Lagereinträge gefunden");
        return false;
    }
    std::vector<LagerStore*> used;
    for (const auto& f : *y) {
        if (f->Geparkt())
            continue;
        const TArbeiten& ops = f->Arbeiten;
        for (int i = 0; i < ops.Count(); ++i) {
            const toArb* op = ops[i];
            // Only harvest operations with ErnteTyp 0 and the chosen crop are taken.
            if (op->Art() != aERN || op->ErnteTyp() != 0 || !sameCrop(op->Bezeichnung(), crop_))
                continue;
            // A delivery line is always taken; a main line only when no delivery line follows it
            // directly in the field's list, so a main line followed by delivery lines enters the
            // store only through them. Other line types are skipped.
            const bool take = op->Zeilentyp() == 1 || (op->Zeilentyp() == 0 && (i + 1 == ops.Count() || ops[i + 1]->Zeilentyp() != 1));
            if (!take)
                continue;
            // The store is named by the delivery text cut to 20, so lines whose texts share the
            // first 20 characters land in one store.
            const QString lagerName = first20(op->LieferNr());
            LagerStore* store = nullptr;
            // Only cropStores_ is searched, from index 1 past "<alle>", so a store of the same
            // name under another crop is not reused.
            for (std::size_t k = 1; k < cropStores_.size(); ++k)
                if (cropStores_[k]->rec.Lager() == lagerName && sameCrop(cropStores_[k]->rec.Frucht(), crop_)) {
                    store = cropStores_[k];
                    break;
                }
            // An unknown name becomes a new store of this year and crop; being in all_, it is
            // written by the next Abspeichern.
            if (!store) {
                auto s = std::make_unique<LagerStore>();
                s->rec.setJahr(std::int16_t(year_));
                s->rec.setLager(lagerName);
                s->rec.setFrucht(crop_);
                store = s.get();
                all_.push_back(std::move(s));
                cropStores_.push_back(store);
            }
            LagerEintrag e;
            e.SchlagName = f->Name().left(15);
            e.Lager = op->LieferNr();
            e.Frucht = op->Bezeichnung().left(15);
            e.Sorte = f->Sorte().left(15);
            // A delivery line carries the delivered amount itself; a main line an amount per ha.
            e.Menge = op->Zeilentyp() == 1 ? op->Menge() : op->Menge() * op->TFGroesse();
            e.Einh = op->Einh();
            e.Feuchte = op->Feuchte();
            e.Transport = op->TransportID();
            store->Eintraege.push_back(e);
            // Every entry also goes into "<alle>", which thus lists the lines of all the crop's
            // stores.
            cropStores_.front()->Eintraege.push_back(e);
            if (std::find(used.begin(), used.end(), store) == used.end())
                used.push_back(store);
        }
    }
    if (used.empty()) {
        info_ = QStringLiteral("In den Ernteeinträgen wurden keine Lagereinträge gefunden");
        LogAblauf(QStringLiteral("Keine Lagereinträge zu %1 gefunden.").arg(year_));
        return false;
    }
    // Stores of the crop without an entry this year are not shown (they stay in the file).
    std::erase_if(cropStores_, [&](LagerStore* s) { return !s->alle && std::find(used.begin(), used.end(), s) == used.end(); });
    // Run again because the set of crop stores changed, and "<alle>" must reflect only the stores
    // still listed.
    Synchronize();
    // The selection goes back to "<alle>".
    selected_ = 0;
    return true;
}

// Same order as CropStores(), so an index passed to Select addresses the matching store.
QStringList TErntelagerungModel::Choice() const
{
    QStringList c;
    for (const LagerStore* s : cropStores_)
        c << (s->alle ? QStringLiteral("<alle>") : s->rec.Lager());
    return c;
}

// Out-of-range indexes are ignored and keep the old selection.
void TErntelagerungModel::Select(int index)
{
    if (index >= 0 && index < int(cropStores_.size())) {
        selected_ = index;
        LogDetail(QStringLiteral("[Erntelager] Combobox1 : ") + Choice().value(index));
    }
}

LagerStore* TErntelagerungModel::Current() const
{
    return selected_ >= 0 && selected_ < int(cropStores_.size()) ? cropStores_[std::size_t(selected_)] : nullptr;
}

// Rebuilds the "<alle>" record: it starts as a copy of the first crop store, and every field that
// another store differs in is cleared, so it shows only values common to all. Check entries are
// taken from the first store as they are. With no crop store only year, name and crop are set.
void TErntelagerungModel::Synchronize()
{
    if (cropStores_.empty())
        return;
    // An exception leaves "<alle>" with its previous record and is only logged.
    try {
        tLagerRecord a;
        a.setJahr(std::int16_t(year_));
        a.setLager(QStringLiteral("<alle>"));
        a.setFrucht(crop_);
        if (cropStores_.size() > 1) {
            const tLagerRecord& first = cropStores_[1]->rec;
            a.setVorher(first.Vorher());
            a.setReinigung(first.Reinigung());
            a.setReinigungDatum(first.ReinigungDatum());
            a.setTrocknung(first.Trocknung());
            for (int k = 0; k < 5; ++k) {
                a.setBelueftung(k, first.Belueftung(k));
                a.setUeberwachung(k, first.Ueberwachung(k));
            }
            a.setVermerk(first.Vermerk());
            for (std::size_t i = 1; i < cropStores_.size(); ++i) {
                const tLagerRecord& s = cropStores_[i]->rec;
                if (s.Vorher() != a.Vorher())
                    a.setVorher(QString());
                // Cleaning text and date are cleared together when either differs.
                if (s.Reinigung() != a.Reinigung() || !(s.ReinigungDatum() == a.ReinigungDatum())) {
                    a.setReinigung(QString());
                    a.setReinigungDatum(PackedDate{});
                }
                // A drying flag that differs between stores shows as off.
                if (s.Trocknung() != a.Trocknung())
                    a.setTrocknung(false);
                // An aeration entry stays when the store holds an equal entry at any of its five
                // places, so a shared entry at different positions still counts as common.
                for (int k = 0; k < 5; ++k) {
                    const LagerBelueftung e = a.Belueftung(k);
                    bool found = false;
                    for (int j = 0; j < 5 && !found; ++j) {
                        const LagerBelueftung o = s.Belueftung(j);
                        found = o.Datum == e.Datum && o.Massnahme == e.Massnahme && o.Menge == e.Menge && o.Einh == e.Einh && o.Vermerk == e.Vermerk;
                    }
                    if (!found)
                        a.setBelueftung(k, LagerBelueftung{});
                }
            }
        }
        const auto entries = std::move(cropStores_.front()->Eintraege);
        // Only the record is replaced; the entries collected by Execute are kept.
        cropStores_.front()->rec = a;
        cropStores_.front()->Eintraege = entries;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[ErnteLager] Synchronize ") + QString::fromUtf8(e.what()));
    }
}

// Applies f to the selected store, or with "<alle>" selected to every crop store but not "<alle>"
// itself, which Synchronize then derives. Without a selection nothing happens and modified_ stays
// as it was.
template <class F>
void TErntelagerungModel::editStores(F&& f)
{
    LagerStore* cur = Current();
    if (!cur)
        return;
    if (cur->alle) {
        for (std::size_t i = 1; i < cropStores_.size(); ++i)
            f(cropStores_[i]->rec);
    } else {
        f(cur->rec);
    }
    Synchronize();
    modified_ = true;
}

// Each text setter cuts to its field width before storing: 20 for Vorher, 40 for Reinigung, 255
// for Vermerk.
void TErntelagerungModel::SetVorher(const QString& text)
{
    editStores([&](tLagerRecord& r) { r.setVorher(text.left(20)); });
}

void TErntelagerungModel::SetReinigung(const QString& text, const PackedDate& date)
{
    editStores([&](tLagerRecord& r) {
        r.setReinigung(text.left(40));
        r.setReinigungDatum(date);
    });
}

void TErntelagerungModel::SetTrocknung(bool on)
{
    editStores([&](tLagerRecord& r) { r.setTrocknung(on); });
}

void TErntelagerungModel::SetVermerk(const QString& text)
{
    editStores([&](tLagerRecord& r) { r.setVermerk(text.left(255)); });
}

// Through "<alle>" an aeration entry can't be addressed by position, because the shared entry may
// sit at a different place in each store.
void TErntelagerungModel::SetBelueftung(int k, const LagerBelueftung& e)
{
    if (k < 0 || k >= 5)
        return;
    LagerStore* cur = Current();
    if (cur && cur->alle) {
        // Into the equal entry of each store, where one exists.
        const QByteArray old = cur->rec.BelueftungRaw(k);
        for (std::size_t i = 1; i < cropStores_.size(); ++i)
            for (int j = 0; j < 5; ++j)
                if (cropStores_[i]->rec.BelueftungRaw(j) == old) {
                    cropStores_[i]->rec.setBelueftung(j, e);
                    break;
                }
        cur->rec.setBelueftung(k, e);
        Synchronize();
        modified_ = true;
        return;
    }
    editStores([&](tLagerRecord& r) { r.setBelueftung(k, e); });
}

// Checks are set by position in every affected store, with no search for an equal entry.
void TErntelagerungModel::SetUeberwachung(int k, const LagerUeberwachung& e)
{
    if (k < 0 || k >= 5)
        return;
    editStores([&](tLagerRecord& r) { r.setUeberwachung(k, e); });
}

// Writes all_ in file order, so records of other crops and the stores added by Execute are
// included, and "<alle>" is not.
bool TErntelagerungModel::Abspeichern(QString* error)
{
    const QString path = filePath();
    LogAblauf(QStringLiteral("[Erntelagerung] Abspeichern ") + path);
    std::vector<tLagerRecord> records;
    for (const auto& s : all_)
        if (!s->alle)
            records.push_back(s->rec);
    const QByteArray out = LagerFileBytes(records);
    // The backup comes before the write; a failed write keeps modified_ set and reports the error
    // through the optional out-parameter.
    MakeBackup(path);
    QString err;
    if (!writeFileAtomic(path, out, &err)) {
        LogError(QStringLiteral("[Erntelager] Fehler beim Schreiben von ") + path + QStringLiteral(": ") + err);
        if (error)
            *error = err;
        return false;
    }
    modified_ = false;
    return true;
}

} // namespace kw
