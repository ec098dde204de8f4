/*
 * Builds an editable list of the harvest operations of one year and the chosen crops, lets the
 * caller change amount, units, price and delivery text per row, lists the pending differences and
 * writes them back. Execute copies each matching operation into a tDX row that keeps a pointer to
 * it, so edits touch only the rows until Save copies them into the operations. The store's change
 * counter, read at Execute and after each successful Save, guards Save: rows built on an older
 * state are not written. Save commits the year in one call and restores each operation's bytes
 * when that call fails.
 */
#include "core/management/harvest_settlement.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
// Numbers count as different only from 0.001 apart: 10.0 against 10.0005 is no change, against
// 10.002 it is.
bool differs(double a, double b) { return std::fabs(a - b) >= 0.001; }
// Fixed four decimals; Preview compares these texts, so values that agree to four places give no
// preview entry.
QString num(double v) { return QString::number(v, 'f', 4); }
} // namespace

TErnteabrechnungModel::TErnteabrechnungModel(tGesamt_Schlagdaten& store) : store_(store)
{
    LogCall(QStringLiteral("[Ernteabrechnung] Start"));
}

TErnteabrechnungModel::~TErnteabrechnungModel() { LogCall(QStringLiteral("[Ernteabrechnung] Ende")); }

QString TErnteabrechnungModel::Caption() const
{
    // value(0) yields an empty QString when no crop was passed; only the first chosen crop appears
    // in the caption.
    return QStringLiteral("Ernteabrechnung ") + crops_.value(0) + QStringLiteral(" zum Erntejahr %1").arg(year_);
}

// True once the store's counter moved since the rows were built or last saved; Save refuses in
// that case.
bool TErnteabrechnungModel::StoreChanged() const { return store_.ChangeCount() != builtAt_; }

void TErnteabrechnungModel::Execute(const QList<int>& years, const QStringList& crops)
{
    LogAblauf(QStringLiteral("[Ernteabrechnung] Execute "));
    // Rows, flags and year of an earlier run are dropped first, so pending edits are lost.
    rows_.clear();
    crops_ = crops;
    modified_ = false;
    year_ = 0;
    // Only the first requested year is used, and only when the store holds it; otherwise year_
    // stays 0.
    if (!years.isEmpty() && store_.HasYear(years.front()))
        year_ = years.front();
    LogDetail(Caption());
    // Read before the rows are collected, so any later change to the store is seen by
    // StoreChanged.
    builtAt_ = store_.ChangeCount();
    TOSchlaege* y = store_.GetYear(year_);
    if (!y)
        return;
    // The position i in the year's operation list is kept in each row as Index.
    const auto& ops = y->AllOperations();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        toArb* op = ops[i];
        if (op->Art() != aERN)
            continue;
        const QString crop = op->Bezeichnung();
        // Crop names must match whole but ignoring case, so "weizen" matches "Weizen".
        if (!std::any_of(crops.begin(), crops.end(), [&](const QString& c) { return c.compare(crop, Qt::CaseInsensitive) == 0; }))
            continue;
        // Operations whose field and part can't be found, or whose field is parked, are left out.
        const int fi = y->FindIndex(op->SchlagNr(), op->Teil());
        const TSchlag5* f = fi >= 0 ? y->at(fi) : nullptr;
        if (!f || f->Geparkt())
            continue;
        auto r = std::make_unique<tDX>();
        r->op = op;
        r->Index = int(i);
        r->Datum = op->Datum();
        r->SchlagName = f->Name();
        r->Teil = op->Teil();
        r->Flaeche = op->TFGroesse();
        r->Teilflaeche = op->Teilflaeche();
        r->ErnteTyp = op->ErnteTyp();
        r->LieferNr = op->LieferNr();
        r->Menge = op->Menge();
        r->Preis = op->Preis();
        r->Waehrung = op->Waehrung();
        r->Einh = op->Einh();
        r->PEinh = op->PEinh();
        r->Frucht = crop;
        // This flag decides how SetGesamt turns a typed total back into Menge.
        r->Lieferzeile = op->Zeilentyp() == 1;
        rows_.push_back(std::move(r));
    }
}

// The text is cut to 25 characters before comparing, so a longer text whose first 25 characters
// equal the stored one is no change. Premium rows and invalid row numbers return false.
bool TErnteabrechnungModel::SetLieferNr(int row, const QString& text)
{
    tDX* r = Zeile(row);
    if (!r || r->Praemie() || r->LieferNr == text.left(25))
        return false;
    r->LieferNr = text.left(25);
    r->Geaendert = modified_ = true;
    return true;
}

// A delivery line takes the total as its Menge; a main line stores it per ha, so a total of 200 on
// 2.5 ha gives Menge 80. A main line without a positive area is refused, as are non-finite totals.
bool TErnteabrechnungModel::SetGesamt(int row, double total)
{
    tDX* r = Zeile(row);
    if (!r || r->Praemie() || !std::isfinite(total) || !differs(total, r->Gesamt()))
        return false;
    if (r->Lieferzeile)
        r->Menge = total;
    else if (r->Flaeche > 0)
        r->Menge = total / r->Flaeche;
    else
        return false;
    r->Geaendert = modified_ = true;
    return true;
}

// Only unit codes 0..kUnitCount-1 are accepted; Menge is kept as it is, not converted into the new
// unit.
bool TErnteabrechnungModel::SetEinh(int row, int unit)
{
    tDX* r = Zeile(row);
    if (!r || r->Praemie() || unit < 0 || unit >= kUnitCount || unit == r->Einh)
        return false;
    r->Einh = unit;
    r->Geaendert = modified_ = true;
    return true;
}

// Unlike the other setters this one also works on premium rows. A change of currency alone counts
// as an edit even when the price stays within 0.001.
bool TErnteabrechnungModel::SetPreis(int row, double price, int currency)
{
    tDX* r = Zeile(row);
    if (!r || !std::isfinite(price) || (!differs(price, r->Preis) && currency == r->Waehrung))
        return false;
    r->Preis = price;
    r->Waehrung = currency;
    r->Geaendert = modified_ = true;
    return true;
}

// Only the price unit changes; Preis is not rescaled.
bool TErnteabrechnungModel::SetPEinh(int row, int unit)
{
    tDX* r = Zeile(row);
    if (!r || unit < 0 || unit >= kUnitCount || unit == r->PEinh)
        return false;
    r->PEinh = unit;
    r->Geaendert = modified_ = true;
    return true;
}

// Rows are ordered by field name ignoring case, then part, then date; stable_sort keeps the
// earlier order among rows equal in all three.
void TErnteabrechnungModel::Sortieren()
{
    LogAblauf(QStringLiteral("Ernteabrechnung Sortieren"));
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) {
        const int c = a->SchlagName.compare(b->SchlagName, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        if (a->Teil != b->Teil)
            return a->Teil < b->Teil;
        return a->Datum < b->Datum;
    });
}

// Lists, for each edited row, every field whose formatted stored value differs from the row's; a
// row whose edits were set back to the old values yields nothing. Zeile is the row's current index
// in Zeilen().
std::vector<SettlementChange> TErnteabrechnungModel::Preview() const
{
    std::vector<SettlementChange> out;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const tDX& r = *rows_[i];
        if (!r.Geaendert)
            continue;
        // Compared against the operation itself, which stays untouched until Save writes into it.
        const toArb& o = *r.op;
        auto add = [&](const char* feld, const QString& alt, const QString& neu) {
            if (alt != neu)
                out.push_back({int(i), r.SchlagName, r.Teil, r.Datum, QLatin1String(feld), alt, neu});
        };
        add("Menge", num(o.Menge()), num(r.Menge));
        add("Einh", unitShortName(o.Einh()), unitShortName(r.Einh));
        add("Preis", num(o.Preis()), num(r.Preis));
        add("Waehrung", CurrencySymbolOf(o.Waehrung()), CurrencySymbolOf(r.Waehrung));
        add("PEinh", unitShortName(o.PEinh()), unitShortName(r.PEinh));
        add("LieferNr", o.LieferNr(), r.LieferNr);
    }
    return out;
}

// Checks run in a fixed order: changed store, nothing edited, open field card, then the write;
// none of them touches an operation.
TErnteabrechnungModel::SaveResult TErnteabrechnungModel::Save(const std::function<bool(int, int, int)>& isFieldOpen)
{
    if (StoreChanged()) {
        LogError(QStringLiteral("[Ernteabrechnung] Die Schlagdaten wurden inzwischen geändert."));
        return SaveResult::StoreChanged;
    }
    std::vector<tDX*> changed;
    for (const auto& r : rows_)
        if (r->Geaendert)
            changed.push_back(r.get());
    if (changed.empty()) {
        modified_ = false;
        return SaveResult::NothingToDo;
    }
    // Every changed row is checked before any operation is written, so an open card leaves all
    // operations as they were.
    for (const tDX* r : changed)
        if (isFieldOpen && isFieldOpen(year_, r->op->SchlagNr(), r->op->Teil()))
            return SaveResult::FieldCardOpen;
    // The whole raw record is kept, so a failed commit restores each operation byte for byte,
    // including fields the setters below don't touch.
    std::vector<std::pair<toArb*, decltype(toArb::raw)>> old;
    for (tDX* r : changed) {
        toArb& o = *r->op;
        old.emplace_back(&o, o.raw);
        o.setMenge(r->Menge);
        o.setPreis(r->Preis);
        o.setWaehrung(std::uint8_t(r->Waehrung));
        o.setEinh(std::uint8_t(r->Einh));
        o.setPEinh(std::uint8_t(r->PEinh));
        o.setLieferNr(r->LieferNr);
    }
    // One SaveYears call for the year; on failure the in-memory writes are undone and the rows
    // stay marked, so the edits can be saved again.
    if (!store_.SaveYears({year_})) {
        for (auto& [op, raw] : old)
            op->raw = raw;
        return SaveResult::Failed;
    }
    for (tDX* r : changed)
        r->Geaendert = false;
    modified_ = false;
    // Read again after the commit, so the next Save compares against the state this commit left.
    builtAt_ = store_.ChangeCount();
    return SaveResult::Saved;
}

} // namespace kw
