/*
 * Keeps a journal of receipts and consumption per product. Receipts come from a file that starts
 * with "V5.0.0" and then holds fixed-length records. Consumption lines are rebuilt from the
 * store's aPFS operations within from_..to_. BestandBerechnen then runs a balance per product in
 * one stock unit per product. Saving writes back only the receipts. After any change to the
 * journal, BestandBerechnen must run (JournalAufbauen calls it) so that Bestand and BestandEinh
 * match the current lines.
 */
#include "core/management/psm_stock.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/units.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>

namespace kw {

namespace {
constexpr FieldDesc kFields[] = {KW_PFSITEM_FIELDS(KW_DESC_VALUE, KW_DESC_STRING, KW_DESC_ARRAY)};
// Length of the "V5.0.0" header that comes before the first record.
constexpr std::size_t kHeader = 6;
} // namespace

std::span<const FieldDesc> TPFSItem::fields() { return kFields; }

// The bytes written to the file: bytes 34 to 59 and 97 to the end are set to zero, so whatever
// they held in memory is not stored.
QByteArray TPFSItem::FileRecord() const
{
    QByteArray a = toByteArray();
    std::fill(a.begin() + 34, a.begin() + 60, '\0');
    std::fill(a.begin() + 97, a.end(), '\0');
    return a;
}

// The list takes ownership; the returned pointer stays valid until the item is deleted or the list
// cleared.
TPFSItem* toPFSListe::Add(std::unique_ptr<TPFSItem> item)
{
    items_.push_back(std::move(item));
    return items_.back().get();
}

// An index out of range is ignored.
void toPFSListe::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

// Returns the factor that turns an amount in unit from into unit to, or 0 when the units can't be
// converted. Within one dimension it is the ratio of the unit factors; for example, factors 1000
// and 1 give 1000. Between mass and volume it needs a nonzero density.
double PsmConv(int from, int to, double density)
{
    if (from == to)
        return 1.0;
    const double ff = unitFactor(from), ft = unitFactor(to);
    if (ff == 0.0 || ft == 0.0)
        return 0.0;
    if ((isMassUnit(from) && isMassUnit(to)) || (isVolumeUnit(from) && isVolumeUnit(to)))
        return ff / ft;
    if (density == 0.0)
        return 0.0;
    if (to >= 8)
        return density;
    // A volume source is multiplied by the density; any other source is divided by it.
    if (isVolumeUnit(from))
        return density * ff / ft;
    return (1.0 / density) * ff / ft;
}

// Any check that fails returns a damaged result with no items, so a partly read file is never
// used.
PsmFileResult ParsePsmFile(const QByteArray& bytes)
{
    PsmFileResult r;
    r.exists = true;
    auto damaged = [&r](const QString& why) {
        r.damaged = true;
        r.error = why;
        r.items.clear();
        return std::move(r);
    };
    const qsizetype size = bytes.size();
    if (size < qsizetype(kHeader))
        return damaged(QStringLiteral("Datei zu kurz (%1 Bytes)").arg(size));
    if (bytes.left(6) != QByteArray("V5.0.0"))
        return damaged(QStringLiteral("Dateikopf \"V5.0.0\" fehlt"));
    // The body must be whole records: with 6 + 3*Size bytes, n is 3; one extra byte marks the file
    // as damaged.
    if ((size - qsizetype(kHeader)) % qsizetype(TPFSItem::Size) != 0)
        return damaged(QStringLiteral("Dateigröße %1 ist kein Vielfaches der Satzlänge %2").arg(size - 6).arg(TPFSItem::Size));
    const qsizetype n = (size - qsizetype(kHeader)) / qsizetype(TPFSItem::Size);
    for (qsizetype i = 0; i < n; ++i) {
        auto item = std::make_unique<TPFSItem>();
        item->assign(bytes.constData() + kHeader + std::size_t(i) * TPFSItem::Size);
        const QString at = QStringLiteral("Satz %1: ").arg(i + 1);
        for (double v : {item->Datum(), item->Zugang(), item->Abgang(), item->Dichte(), item->Bestand()})
            if (!std::isfinite(v))
                return damaged(at + QStringLiteral("ungültige Zahl"));
        for (int u : {item->ZugangEinh(), item->AbgangEinh(), item->PEinh(), item->BestandEinh()})
            if (u >= kUnitCount)
                return damaged(at + QStringLiteral("ungültige Einheit %1").arg(u));
        // Byte 8 holds the name length, which may not exceed the 25 characters that AddEntry also
        // keeps.
        if (item->raw[8] > 25)
            return damaged(at + QStringLiteral("ungültige Länge des Mittelnamens"));
        if (item->raw[96] > 1)
            return damaged(at + QStringLiteral("ungültige Kennung Ist-Bestand"));
        r.items.push_back(std::move(item));
    }
    return r;
}

// A missing file returns the untouched default result, which is not marked damaged. A file that
// can't be opened or is larger than 64 MiB is marked damaged without being parsed.
PsmFileResult ReadPsmFile(const QString& path)
{
    PsmFileResult r;
    QFile f(path);
    if (!QFileInfo::exists(path))
        return r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.exists = true;
        r.damaged = true;
        r.error = QStringLiteral("Datei kann nicht geöffnet werden: ") + f.errorString();
        return r;
    }
    if (f.size() > qint64(64) * 1024 * 1024) {
        r.exists = true;
        r.damaged = true;
        r.error = QStringLiteral("Datei ist zu groß");
        return r;
    }
    return ParsePsmFile(f.readAll());
}

// Consumption lines are left out because JournalAufbauen rebuilds them from the operations each
// time.
QByteArray PsmFileBytes(const toPFSListe& journal)
{
    QByteArray out("V5.0.0");
    for (const auto& e : journal)
        if (!e->IsVerbrauch())
            out += e->FileRecord();
    return out;
}

TPSMBestandModel::TPSMBestandModel(tGesamt_Schlagdaten& store) : store_(store) {}

// dir_, when set, overrides the store's data folder.
QString TPSMBestandModel::filePath() const { return DataFilePath(dir_.isEmpty() ? store_.dataDir() : dir_, QLatin1String(kPSMEinkaufFile)); }

// The journal is cleared first. On a damaged file it stays empty, and fileDamaged_ makes
// SpeichereEinkauf keep a copy before overwriting the file.
bool TPSMBestandModel::LadeEinkauf()
{
    journal_.Clear();
    loadError_.clear();
    fileDamaged_ = false;
    const QString path = filePath();
    PsmFileResult r = ReadPsmFile(path);
    if (r.damaged) {
        fileDamaged_ = true;
        loadError_ = QStringLiteral("Die Datei %1 ist beschädigt und wird nicht eingelesen: %2").arg(path, r.error);
        LogError(QStringLiteral("[PSM Verwaltung] Einlesen ") + path + QStringLiteral(" : ") + r.error);
        return false;
    }
    for (auto& item : r.items)
        journal_.Add(std::move(item));
    modified_ = false;
    return true;
}

// Old consumption lines are dropped first, so calling this again never counts an operation twice.
// Each new line carries Menge times TFGroesse together with one share record of the operation.
void TPSMBestandModel::JournalAufbauen()
{
    auto& items = journal_.items();
    std::erase_if(items, [](const std::unique_ptr<TPFSItem>& e) { return e->IsVerbrauch(); });
    for (toArb* op : store_.AllOperations()) {
        if (op->Art() != aPFS || op->Notiz())
            continue;
        const double d = op->Datum();
        // The period counts whole days: an operation at noon of the last day is inside.
        if (d < std::floor(from_) || d >= std::floor(to_) + 1.0)
            continue;
        auto e = std::make_unique<TPFSItem>();
        e->setDatum(d);
        e->setMittel(op->Bezeichnung());
        e->setAbgang(op->Menge() * op->TFGroesse());
        e->setAbgangEinh(op->Einh());
        e->setPEinh(op->PEinh());
        e->setBestandEinh(op->PEinh());
        e->setDichte(op->Dichte());
        e->Arbeiten = std::make_unique<TPFSAnteile>();
        e->Arbeiten->Add({d, op->SchlagNr(), op->Teil(), op->Menge(), op->Einh()});
        items.push_back(std::move(e));
    }
    // A stable sort keeps the earlier order of lines that share a date, so receipts and
    // consumption keep their relative order within a day.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->Datum() < b->Datum(); });
    // Within a run of equal dates, a consumption line joins the first earlier one of the same product and unit.
    std::vector<std::unique_ptr<TPFSItem>> merged;
    merged.reserve(items.size());
    // Keyed by the raw name bytes and the outflow unit, and cleared at each new date. Receipts
    // never enter it, so a receipt between two matching consumption lines does not stop them
    // merging. For example, 2 l and 3 l of one product on one date become a single line of 5 l
    // with two share records.
    std::map<std::pair<QByteArray, int>, TPFSItem*> firstOfDay;
    double day = 0;
    for (auto& e : items) {
        // merged.empty() catches the first line even when its date equals the starting day of 0.
        if (merged.empty() || e->Datum() != day) {
            firstOfDay.clear();
            day = e->Datum();
        }
        if (e->IsVerbrauch()) {
            const auto key = std::make_pair(e->MittelRaw(), int(e->AbgangEinh()));
            const auto it = firstOfDay.find(key);
            if (it != firstOfDay.end()) {
                TPFSItem& into = *it->second;
                into.setAbgang(into.Abgang() + e->Abgang());
                into.Arbeiten->Append(*e->Arbeiten);
                continue;
            }
            firstOfDay.emplace(key, e.get());
        }
        merged.push_back(std::move(e));
    }
    items = std::move(merged);
    // Products seen for the first time are ticked; existing ticks are kept.
    for (const auto& e : items)
        if (!ticks_.contains(e->Mittel()))
            ticks_.insert(e->Mittel(), true);
    BestandBerechnen();
}

// The stock unit comes from productUnits_ if set, else from the inflow unit of the product's first
// receipt, else from the price unit of its first line. Every product in the journal ends up with a
// unit.
void TPSMBestandModel::assignUnits()
{
    stockUnits_.clear();
    for (const auto& e : journal_) {
        const QString m = e->Mittel();
        if (stockUnits_.contains(m))
            continue;
        if (productUnits_.contains(m))
            stockUnits_.insert(m, productUnits_.value(m));
    }
    for (const auto& e : journal_)
        if (!e->IsVerbrauch() && !stockUnits_.contains(e->Mittel()))
            stockUnits_.insert(e->Mittel(), e->ZugangEinh());
    for (const auto& e : journal_)
        if (!stockUnits_.contains(e->Mittel()))
            stockUnits_.insert(e->Mittel(), e->PEinh());
}

// An unknown product falls back to eKg.
int TPSMBestandModel::StockUnit(const QString& mittel) const { return stockUnits_.value(mittel, eKg); }

// The balance runs in journal order. Each line first subtracts its outflow (with density 1 when
// none is positive) and then applies its inflow. A line marked IstBestand replaces the balance:
// with 10 kg in stock, 2 kg out and a counted 7 kg, the balance becomes 7, not 15.
void TPSMBestandModel::BestandBerechnen()
{
    assignUnits();
    QMap<QString, double> stock;
    for (const auto& e : journal_) {
        const QString m = e->Mittel();
        const int unit = stockUnits_.value(m);
        e->setBestandEinh(std::uint8_t(unit));
        double s = stock.value(m, 0.0);
        const double d = e->Dichte() > 0 ? e->Dichte() : 1.0;
        s -= e->Abgang() * PsmConv(e->AbgangEinh(), unit, d);
        if (e->IstBestand())
            s = e->Zugang() * PsmConv(e->ZugangEinh(), unit, 1.0);
        else
            s += e->Zugang() * PsmConv(e->ZugangEinh(), unit, 1.0);
        e->setBestand(s);
        stock.insert(m, s);
    }
}

void TPSMBestandModel::SetTicked(const QString& p, bool on)
{
    if (ticks_.contains(p))
        ticks_[p] = on;
}

void TPSMBestandModel::SetAllTicked(bool on)
{
    for (auto it = ticks_.begin(); it != ticks_.end(); ++it)
        it.value() = on;
}

// Journal indexes of lines whose product is ticked; products without a tick entry are hidden.
std::vector<int> TPSMBestandModel::VisibleRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < journal_.Count(); ++i)
        if (ticks_.value(journal_[i]->Mittel(), false))
            rows.push_back(i);
    return rows;
}

// For each visible product, the balance of its last visible line. The products are ordered by that
// line's position: with A at rows 2 and 7 and B at row 5, B comes before A.
std::vector<PsmStockRow> TPSMBestandModel::Lagerbestand() const
{
    QMap<QString, int> last;
    for (int i : VisibleRows())
        last.insert(journal_[i]->Mittel(), i);
    std::vector<std::pair<int, QString>> order;
    for (auto it = last.begin(); it != last.end(); ++it)
        order.emplace_back(it.value(), it.key());
    std::sort(order.begin(), order.end());
    std::vector<PsmStockRow> out;
    for (const auto& [i, m] : order)
        out.push_back({m, journal_[i]->Bestand(), journal_[i]->BestandEinh()});
    return out;
}

bool TPSMBestandModel::AddEntry(double date, const QString& mittel, double menge, int einh, bool istBestand)
{
    // The check menge > 0 also rejects NaN, and isfinite rejects infinity.
    if (mittel.trimmed().isEmpty() || !(menge > 0) || !std::isfinite(menge) || einh < 0 || einh >= kUnitCount)
        return false;
    auto e = std::make_unique<TPFSItem>();
    e->setDatum(date);
    e->setMittel(mittel.left(25));
    e->setZugang(menge);
    e->setZugangEinh(std::uint8_t(einh));
    e->setIstBestand(istBestand);
    const QString m = e->Mittel();
    e->setBestandEinh(std::uint8_t(productUnits_.contains(m) ? productUnits_.value(m) : stockUnits_.value(m, einh)));
    journal_.Add(std::move(e));
    modified_ = true;
    // The rebuild sorts the new receipt to its date and recomputes every balance, which also sets
    // BestandEinh again.
    JournalAufbauen();
    return true;
}

bool TPSMBestandModel::DeleteEntry(int journalIndex)
{
    // Consumption lines come from operations and can't be deleted here; the index counts journal
    // lines, not visible rows.
    if (journalIndex < 0 || journalIndex >= journal_.Count() || journal_[journalIndex]->IsVerbrauch())
        return false;
    journal_.Delete(journalIndex);
    modified_ = true;
    BestandBerechnen();
    return true;
}

bool TPSMBestandModel::SpeichereEinkauf(QString* error)
{
    const QString path = filePath();
    if (fileDamaged_ && QFileInfo::exists(path)) {
        // The receipts in the damaged file were never read: keep it for whoever repairs it.
        const QString aside = path + QStringLiteral(".defekt");
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(aside);
        // If the copy fails, nothing is written, so the unread receipts stay in the original file.
        if (!QFile::copy(path, aside)) {
            const QString msg = QStringLiteral("Die beschädigte Datei %1 konnte nicht nach %2 gesichert werden; sie wird nicht überschrieben.").arg(path, aside);
            LogError(QStringLiteral("[PSM Verwaltung] ") + msg);
            if (error)
                *error = msg;
            return false;
        }
        LogAblauf(QStringLiteral("[PSM Verwaltung] beschädigte Datei gesichert als ") + aside);
    }
    MakeBackup(path);
    QString err;
    if (!writeFileAtomic(path, PsmFileBytes(journal_), &err)) {
        if (error)
            *error = err;
        return false;
    }
    fileDamaged_ = false;
    modified_ = false;
    return true;
}

} // namespace kw
