/*
 * Keeps the crop rotation plan as rows of raw file records built from the field store of the plan
 * year and the years around it. Aufbauen clears the rows, lets RealitaetErstellen fill them
 * through ZeileFinden and sums them with SummeErmitteln; every edit and every load ends in
 * SummeErmitteln as well. LadenBytes checks a whole plan file before it either merges it into the
 * current rows or rebuilds the rows from the store and adds the imported ones. The write-back
 * happens in two steps: PlanRueckschreiben only collects changes and asks about conflicts, and
 * Rueckschreiben applies them. Rueckschreiben refuses when the store's change count differs from
 * builtAt_, the count taken by Aufbauen.
 */
#include "core/management/crop_plan.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/store/multi_year_store.h"

#include <QFile>
#include <cmath>
#include <unordered_set>

namespace kw {

namespace {
// Field descriptors for the fixed header fields of toAnbau, generated from the same list as its
// accessors.
constexpr FieldDesc kFields[] = {KW_TOANBAU_FIELDS(KW_DESC_VALUE, KW_DESC_STRING, KW_DESC_ARRAY)};
// Record size of the legacy plan format ("Dateiformat 4"); the first record of such a file is a
// header holding the base year.
constexpr qsizetype kLegacySize = 497;
// Record size of the still older format, which is only recognised so that it can be refused.
constexpr qsizetype kOldSize = 154;

// Crop and field names are compared without regard to case through this.
QString up(const QString& s) { return s.toUpper(); }

// Fills the year pair starting at odd column m from one field record: both columns get year, area,
// parked flag and land use and are marked occupied, m gets the main crop and m + 1 the second
// crop.
void fillColumns(toAnbau& r, int m, int jahr, const TSchlag5& f)
{
    for (int c : {m, m + 1}) {
        r.setSpJahr(c, jahr);
        r.setSpFlaeche(c, f.Flaeche());
        r.setSpGeparkt(c, f.Geparkt());
        r.setSpNutzung(c, f.Nutzungsart());
        r.setSpBelegt(c, true);
    }
    r.setSpFrucht(m, f.AnbauFrucht());
    r.setSpFrucht(m + 1, f.ZwFrucht());
}
} // namespace

std::span<const FieldDesc> toAnbau::fields() { return kFields; }

void toAnbau::CopyColumn(int to, const toAnbau& o, int from)
{
    // Out-of-range columns are ignored, so a shifted merge can pass columns past 16 or below 1
    // without checks.
    if (to < 1 || to > kPlanColumns || from < 1 || from > kPlanColumns)
        return;
    setSpJahr(to, o.SpJahr(from));
    setSpWert(to, o.SpWert(from));
    setSpGeparkt(to, o.SpGeparkt(from));
    setSpFlaeche(to, o.SpFlaeche(from));
    // Crop and text strings are copied as raw 26 bytes (length byte plus 25 characters), because
    // the text column has no setter.
    std::memcpy(raw.data() + 248 + 26 * std::size_t(to - 1), o.raw.data() + 248 + 26 * std::size_t(from - 1), 26);
    std::memcpy(raw.data() + 664 + 26 * std::size_t(to - 1), o.raw.data() + 664 + 26 * std::size_t(from - 1), 26);
    setSpNutzung(to, o.SpNutzung(from));
    setSpBelegt(to, o.SpBelegt(from));
}

TAnbauplanModel::TAnbauplanModel(tGesamt_Schlagdaten& store) : store_(store) { LogCall(QStringLiteral("[Anbauplanung] Start")); }

TAnbauplanModel::~TAnbauplanModel() { LogCall(QStringLiteral("[Anbauplanung] Ende")); }

void TAnbauplanModel::Aufbauen(int planYear)
{
    LogCall(QStringLiteral("[Anbauplan]-Execute Start"));
    // Rows and extra rows are dropped first, so RealitaetErstellen starts from an empty index.
    planYear_ = planYear;
    rows_.clear();
    extra_.clear();
    RealitaetErstellen();
    // Columns 11 to 14 take area, land use and value from the plan year's main column 9, and all
    // four get the year after column 9.
    for (const auto& r : rows_)
        for (int c = 11; c <= 14; ++c) {
            r->setSpFlaeche(c, r->SpFlaeche(9));
            r->setSpNutzung(c, r->SpNutzung(9));
            r->setSpWert(c, r->SpWert(9));
            r->setSpJahr(c, r->SpJahr(9) + 1);
        }
    // The fresh build counts as unmodified, and the store's change count is kept so that a later
    // write-back can see whether the fields changed meanwhile.
    modified_ = false;
    builtAt_ = store_.ChangeCount();
    SummeErmitteln();
}

toAnbau* TAnbauplanModel::ZeileFinden(const TSchlag5& f, bool otherYear)
{
    // Field number in the high 16 bits, part in the low ones; field 3, part 2 gives 0x00030002.
    const quint32 key = (quint32(f.SchlagNr()) << 16) | quint32(f.Teil());
    const QString name = up(f.Name());
    // A row matches only when key and name agree, names compared without case, so two fields
    // sharing number and part stay apart.
    for (toAnbau* r : rowIndex_[key])
        if (up(r->Name()) == name)
            return r;
    auto make = [&f] {
        auto r = std::make_unique<toAnbau>();
        r->setName(f.Name());
        r->setSchlagNr(f.SchlagNr());
        r->setTeil(f.Teil());
        return r;
    };
    // Records of the plan year itself become plan rows; records of other years that match no plan
    // row go to the extra rows, which are neither summed nor saved.
    if (!otherYear) {
        LogAblauf(QStringLiteral("[Anbauplanung] Zeile neu anlegen : ") + f.Name());
        rows_.push_back(make());
        rowIndex_[key].push_back(rows_.back().get());
        return rows_.back().get();
    }
    // Other-year records of the same field are gathered into one extra row, so several years fill
    // the columns of that row.
    for (toAnbau* r : extraIndex_[key])
        if (up(r->Name()) == name)
            return r;
    extra_.push_back(make());
    extraIndex_[key].push_back(extra_.back().get());
    return extra_.back().get();
}

void TAnbauplanModel::RealitaetErstellen()
{
    LogAblauf(QStringLiteral("[Anbauplan] Realität erstellen "));
    // Both indexes are rebuilt from scratch; any rows already present are indexed again before the
    // store is read.
    rowIndex_.clear();
    extraIndex_.clear();
    for (const auto& r : rows_)
        rowIndex_[(quint32(r->SchlagNr()) << 16) | quint32(r->Teil())].push_back(r.get());
    try {
        if (TOSchlaege* y = store_.GetYear(planYear_)) {
            for (const auto& fp : *y) {
                const TSchlag5& f = *fp;
                auto r = std::make_unique<toAnbau>();
                r->setName(f.Name());
                r->setSchlagNr(f.SchlagNr());
                r->setNummer(f.Nummer());
                r->setTeil(f.Teil());
                r->setFlaeche(f.Flaeche());
                // Columns 9 and 10 hold the plan year; the record's previous and pre-previous
                // crops fill columns 7/8 and 5/6.
                fillColumns(*r, 9, planYear_, f);
                rowIndex_[(quint32(f.SchlagNr()) << 16) | quint32(f.Teil())].push_back(r.get());
                r->setSpFrucht(7, f.Vorfrucht());
                r->setSpFrucht(8, f.VorZwFrucht());
                r->setSpFrucht(5, f.VorVorFrucht());
                r->setSpFrucht(6, f.VorVorZwFrucht());
                // The future columns copy the parked flag of column 10; for land use 1 or 2 they
                // repeat the crops (odd from 9, even from 10), for 3 only the use is set, for any
                // other use they keep use 0 and no crop.
                for (int c = 11; c <= 16; ++c) {
                    r->setSpBelegt(c, true);
                    r->setSpGeparkt(c, r->SpGeparkt(10));
                    if (f.Nutzungsart() == 1 || f.Nutzungsart() == 2) {
                        r->setSpNutzung(c, f.Nutzungsart());
                        r->setSpFrucht(c, r->SpFrucht(c % 2 == 1 ? 9 : 10));
                    } else if (f.Nutzungsart() == 3) {
                        r->setSpNutzung(c, 3);
                    }
                }
                rows_.push_back(std::move(r));
            }
        }
        // Years back from the plan year: p = -1..-4 gives m = 7, 5, 3, 1. The record's own
        // previous crops also fill the two pairs before m; an older year, handled later, then
        // overwrites those pairs with its own record, so a year's own entry wins over a later
        // record's history.
        for (int p = -1; p >= -4; --p) {
            TOSchlaege* y = store_.GetYear(planYear_ + p);
            if (!y)
                continue;
            for (const auto& fp : *y) {
                const TSchlag5& f = *fp;
                toAnbau* r = ZeileFinden(f, true);
                LogDetail(f.Name() + QStringLiteral("  gefunden"));
                const int m = 9 + 2 * p;
                fillColumns(*r, m, planYear_, f);
                // With m = 3 only the pair 1/2 is filled from the previous crop; m - 4 = -1 is
                // skipped.
                if (m - 2 >= 1) {
                    for (int c : {m - 2, m - 1}) {
                        r->setSpJahr(c, planYear_ - 1);
                        r->setSpFlaeche(c, f.Flaeche());
                    }
                    r->setSpFrucht(m - 2, f.Vorfrucht());
                    r->setSpFrucht(m - 1, f.VorZwFrucht());
                }
                if (m - 4 >= 1) {
                    for (int c : {m - 4, m - 3}) {
                        r->setSpJahr(c, planYear_ - 2);
                        r->setSpFlaeche(c, f.Flaeche());
                    }
                    r->setSpFrucht(m - 4, f.VorVorFrucht());
                    r->setSpFrucht(m - 3, f.VorVorZwFrucht());
                }
            }
        }
        // The two following years fill columns 11/12 and 13/14 with the record's own harvest year,
        // overwriting what Aufbauen would otherwise copy from column 9.
        for (int p = 1; p <= 2; ++p) {
            TOSchlaege* y = store_.GetYear(planYear_ + p);
            if (!y)
                continue;
            for (const auto& fp : *y) {
                toAnbau* r = ZeileFinden(*fp, true);
                fillColumns(*r, 9 + 2 * p, fp->Erntejahr(), *fp);
            }
        }
    } catch (const std::exception& e) {
        // An exception ends the build early; the rows created until then stay in the plan.
        LogError(QStringLiteral("[Anbauplan] Realität erstellen ") + QString::fromUtf8(e.what()));
    }
}

void TAnbauplanModel::SummeErmitteln()
{
    LogCall(QStringLiteral("[Anbauplanung]-Summe ermitteln Spalte "));
    // Sums are rebuilt in full on every call, column by column, in row order.
    sums_.clear();
    try {
        for (int c = 1; c <= kPlanColumns; ++c) {
            for (const auto& rp : rows_) {
                const toAnbau& r = *rp;
                // Parked and unoccupied cells are not counted.
                if (r.SpGeparkt(c) || !r.SpBelegt(c))
                    continue;
                const QString crop = r.SpFrucht(c);
                const int use = r.SpNutzung(c);
                toSumme* found = nullptr;
                bool searched = false;
                // Arable cells and land use 3 are grouped by crop alone, without case. Land use 1
                // or 2 is grouped only in odd columns, by land use in that column and exact crop.
                // In even columns with land use 1 or 2 nothing is searched, so such a cell is
                // dropped unless the list is still empty.
                if (use != 1 && use != 2) {
                    searched = true;
                    for (auto& s : sums_)
                        if (up(s.Frucht) == up(crop)) {
                            found = &s;
                            break;
                        }
                } else if (c % 2 == 1) {
                    searched = true;
                    for (auto& s : sums_)
                        if (s.Nutzung[std::size_t(c)] == use && s.Frucht == crop) {
                            found = &s;
                            break;
                        }
                }
                // A new sum is added when a search ran without result, or as the very first sum of
                // the list.
                if (found) {
                    found->Flaeche[std::size_t(c)] += r.SpFlaeche(c);
                    found->Nutzung[std::size_t(c)] = use;
                } else if (searched || sums_.empty()) {
                    toSumme s;
                    s.Frucht = crop;
                    s.Flaeche[std::size_t(c)] = r.SpFlaeche(c);
                    s.Nutzung[std::size_t(c)] = use;
                    // A new sum with land use other than 0 carries that use into columns c to 15,
                    // so it drops out of the share totals of those later columns.
                    if (use != 0)
                        for (int k = c; k <= 15; ++k)
                            s.Nutzung[std::size_t(k)] = use;
                    sums_.push_back(s);
                }
            }
        }
        // Shares are percentages of the area of sums with land use 0 in that column: 30 ha wheat
        // and 10 ha barley give 75 and 25. Sums with another use get a share of that same total,
        // and a column with no such area keeps all shares at 0.
        for (int c = 1; c <= kPlanColumns; ++c) {
            double total = 0;
            for (const auto& s : sums_)
                if (s.Nutzung[std::size_t(c)] == 0)
                    total += s.Flaeche[std::size_t(c)];
            if (total > 0)
                for (auto& s : sums_)
                    s.Anteil[std::size_t(c)] = s.Flaeche[std::size_t(c)] * 100.0 / total;
        }
        // Arable rows first, then grassland and permanent crops (land use of column 8).
        std::stable_sort(sums_.begin(), sums_.end(), [](const toSumme& a, const toSumme& b) { return a.Nutzung[8] < b.Nutzung[8]; });
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Summe ermitteln ") + QString::fromUtf8(e.what()));
    }
}

bool TAnbauplanModel::Editable(int row, int c) const
{
    const toAnbau* r = Zeile(row);
    // Only the plan year and later columns are editable, and not when parked or when the crop
    // contains '%'.
    return r && c >= 9 && c <= kPlanColumns && !r->SpGeparkt(c) && !r->SpFrucht(c).contains(QLatin1Char('%'));
}

bool TAnbauplanModel::SetCrop(int row, int c, const QString& crop)
{
    if (!Editable(row, c))
        return false;
    toAnbau* r = Zeile(row);
    r->setSpFrucht(c, crop);
    r->setSpBelegt(c, true);
    modified_ = true;
    SummeErmitteln();
    return true;
}

void TAnbauplanModel::ClearCell(int row, int c)
{
    toAnbau* r = Zeile(row);
    if (!r || c < 1 || c > kPlanColumns)
        return;
    // Only the crop is cleared; the occupied flag and the other values of the cell stay.
    r->setSpFrucht(c, QString());
    modified_ = true;
    SummeErmitteln();
}

bool TAnbauplanModel::Park(int row, int c)
{
    toAnbau* r = Zeile(row);
    // The pair is found from its odd column: c = 8 gives 7/8, c = 9 or 10 gives 9/10. The second
    // column takes the toggled flag of the first, so the pair is always parked together.
    if (!r || c < 8 || c > 14)
        return false;
    LogAblauf(QStringLiteral("Schlag Parken Spalte : %1").arg(c + 1));
    const int m = c % 2 == 1 ? c : c - 1;
    r->setSpGeparkt(m, !r->SpGeparkt(m));
    r->setSpGeparkt(m + 1, r->SpGeparkt(m));
    modified_ = true;
    SummeErmitteln();
    return true;
}

bool TAnbauplanModel::Split(int row, double first)
{
    toAnbau* r = Zeile(row);
    // The test is written with negation so that NaN, zero, negative values and values not below
    // the row's area are all rejected.
    if (!r || !(first > 0) || !(first < r->Flaeche()))
        return false;
    const double second = r->Flaeche() - first;
    auto n = std::make_unique<toAnbau>(*r);
    // The new part number is one above the highest part of this field number among plan rows and
    // plan-year fields: parts 1 and 3 give 4.
    int teil = 0;
    for (const auto& o : rows_)
        if (o->SchlagNr() == r->SchlagNr())
            teil = std::max<int>(teil, o->Teil());
    if (TOSchlaege* y = store_.GetYear(planYear_))
        for (const auto& f : *y)
            if (f->SchlagNr() == r->SchlagNr())
                teil = std::max<int>(teil, f->Teil());
    r->setFlaeche(first);
    n->setFlaeche(second);
    n->setTeil(std::uint16_t(teil + 1));
    // For columns 1..14 an area above first is split: 10 ha with first 4 leaves 4 here and 6 in
    // the new row. An area up to first stays whole here and the new row gets 0. Columns 15 and 16
    // keep the copied values in both rows.
    for (int c = 1; c <= 14; ++c) {
        if (!(r->SpFlaeche(c) > first)) {
            n->setSpFlaeche(c, 0);
        } else {
            n->setSpFlaeche(c, r->SpFlaeche(c) - first);
            r->setSpFlaeche(c, first);
        }
    }
    // The new row goes directly below the split row, so row indexes after it move by one.
    rows_.insert(rows_.begin() + row + 1, std::move(n));
    modified_ = true;
    SummeErmitteln();
    return true;
}

QString TAnbauplanModel::LetzterAnbau(int row, int c) const
{
    const toAnbau* r = Zeile(row);
    if (!r || c < 1 || c > kPlanColumns)
        return QString();
    QString crop = r->SpFrucht(c);
    // A leading '%' is dropped before the search.
    if (crop.startsWith(QLatin1Char('%')))
        crop.remove(0, 1);
    if (crop.isEmpty())
        return QString();
    const QString name = r->Name();
    int start = 0;
    // Only columns 8 to 11 start a search; for any other column start stays 0, the loop does not
    // run and the "not registered" message is returned.
    if (c == 8 || c == 9)
        start = planYear_ - 1;
    else if (c == 10 || c == 11)
        start = planYear_;
    try {
        // The loop runs down from start until a year is missing or has no fields. In each year
        // only the first field of exactly the cell row's name is checked; its own crops give that
        // year, its previous crops one year earlier, its pre-previous crops two earlier. With plan
        // year 2024, column 9 and a hit in the 2023 previous crop, the answer is 2022.
        for (int y = start; start > 0; --y) {
            const TOSchlaege* year = store_.GetYear(y);
            if (!year || year->Count() == 0)
                break;
            for (const auto& f : *year) {
                if (f->Name() != name)
                    continue;
                const QString u = up(crop);
                int back = -1;
                if (up(f->AnbauFrucht()) == u || up(f->ZwFrucht()) == u)
                    back = 0;
                else if (up(f->Vorfrucht()) == u || up(f->VorZwFrucht()) == u)
                    back = 1;
                else if (up(f->VorVorFrucht()) == u || up(f->VorVorZwFrucht()) == u)
                    back = 2;
                if (back >= 0)
                    return QStringLiteral("Letzter Anbau von ") + crop + QStringLiteral(" erfolgte in %1").arg(y - back);
                // The named field of this year lacks the crop, so the search goes on with the year
                // before.
                break;
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Letzter Anbau ") + QString::fromUtf8(e.what()));
    }
    return QStringLiteral("Es ist kein Anbau von ") + crop + QStringLiteral(" auf ") + name + QStringLiteral(" registriert.");
}

QByteArray TAnbauplanModel::PlanBytes() const
{
    // The 6-byte tag is followed by the raw records of the plan rows only; extra rows are not
    // saved.
    QByteArray out("V5.0.0");
    out.reserve(6 + qsizetype(rows_.size()) * qsizetype(toAnbau::Size));
    for (const auto& r : rows_)
        out += r->toByteArray();
    return out;
}

bool TAnbauplanModel::Speichern(const QString& path, QString* error)
{
    LogIO(QStringLiteral("[Anbauplanung] speichern unter ") + path);
    // The backup is made before the write, and the modified flag is cleared only after the write
    // succeeded.
    MakeBackup(path);
    QString err;
    if (!writeFileAtomic(path, PlanBytes(), &err)) {
        LogError(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gespeichert : ") + err);
        if (error)
            *error = err;
        return false;
    }
    modified_ = false;
    return true;
}

PlanLoadResult TAnbauplanModel::Laden(const QString& path)
{
    LogAblauf(QStringLiteral("[Anbauplan] Aufruf lesen"));
    QFile f(path);
    PlanLoadResult r;
    // Files above 256 MiB are refused before reading; the message tells apart an oversized file
    // from one that could not be opened.
    if (!f.open(QIODevice::ReadOnly) || f.size() > qint64(256) * 1024 * 1024) {
        r.error = f.isOpen() ? QStringLiteral("Datei ist zu groß") : f.errorString();
        LogError(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gelesen : ") + r.error);
        return r;
    }
    r = LadenBytes(f.readAll());
    if (!r.ok)
        LogError(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gelesen : ") + r.error);
    return r;
}

PlanLoadResult TAnbauplanModel::LadenBytes(const QByteArray& bytes)
{
    PlanLoadResult res;
    auto fail = [&res](const QString& why) {
        res.error = why;
        return res;
    };
    if (bytes.startsWith("V5.0.0")) {
        // Never re-read as an older format: a damaged current plan is refused.
        res.format = QStringLiteral("V5.0.0");
        const qsizetype body = bytes.size() - 6;
        // The body after the tag must be whole records of 1112 bytes.
        if (body % qsizetype(toAnbau::Size) != 0)
            return fail(QStringLiteral("Dateigröße passt nicht zur Satzlänge %1").arg(toAnbau::Size));
        std::vector<toAnbau> recs(std::size_t(body / qsizetype(toAnbau::Size)));
        // Keys of the rows as they will stand: a record whose field has no row yet becomes one, and a later
        // record of the same field is merged into it and must fit the columns just like a built row.
        std::unordered_set<quint32> keys;
        // Keys of the rows already present, so the first check pass sees which records will merge.
        for (const auto& row : rows_)
            keys.insert((quint32(row->SchlagNr()) << 16) | quint32(row->Teil()));
        for (std::size_t i = 0; i < recs.size(); ++i) {
            toAnbau& a = recs[i];
            a.assign(bytes.constData() + 6 + i * toAnbau::Size);
            const QString at = QStringLiteral("Satz %1: ").arg(i + 1);
            // Each record is checked in full before any row changes: finite areas, land use at
            // most 3, and name, crop and text length bytes at most 25.
            if (!std::isfinite(a.Flaeche()) || a.raw[0] > 25)
                return fail(at + QStringLiteral("ungültiger Wert"));
            for (int c = 1; c <= kPlanColumns; ++c)
                if (!std::isfinite(a.SpFlaeche(c)) || a.SpNutzung(c) > 3 || a.raw[248 + 26 * std::size_t(c - 1)] > 25
                    || a.raw[664 + 26 * std::size_t(c - 1)] > 25)
                    return fail(at + QStringLiteral("ungültiger Wert in Spalte %1").arg(c));
            // d is twice the years between this plan year and the record's plan year (its column
            // 9); plan year 2024 and record year 2022 give d = 4, so columns 9 to 12 take the
            // record's columns 13 to 16.
            const int d = 2 * (planYear_ - a.SpJahr(9));
            // Only records that will merge are refused when the shift would put column 9 before
            // column 1, i.e. a record planned five or more years after this plan year; records
            // with new keys are added unshifted.
            if (!keys.insert((quint32(a.SchlagNr()) << 16) | quint32(a.Teil())).second && 9 + d < 1)
                return fail(at + QStringLiteral("die Planung von %1 liegt außerhalb der Spalten des Planjahres %2").arg(a.SpJahr(9)).arg(planYear_));
        }
        for (const toAnbau& a : recs) {
            const int d = 2 * (planYear_ - a.SpJahr(9));
            toAnbau* row = nullptr;
            for (const auto& r : rows_)
                if (r->SchlagNr() == a.SchlagNr() && r->Teil() == a.Teil()) {
                    row = r.get();
                    break;
                }
            if (!row) {
                rows_.push_back(std::make_unique<toAnbau>(a));
                continue;
            }
            // Columns from 9 on take the shifted record column while it stays within 16; earlier
            // columns of the row are kept.
            for (int c = 9; c <= kPlanColumns && c + d <= kPlanColumns; ++c)
                row->CopyColumn(c, a, c + d);
            // The merged row belongs to this plan year now; otherwise the next load would shift it again.
            row->setSpJahr(9, planYear_);
        }
        SummeErmitteln();
        res.ok = true;
        return res;
    }
    LogIO(QStringLiteral("[Anbauplanung] lesen aus Datei"));
    // A size that fits whole 154-byte records and a value in the checked range at offset 18 mark
    // the older format, which is refused without changing the plan.
    if (bytes.size() >= kOldSize && bytes.size() % kOldSize == 0) {
        const int base = getI16(ConstBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 18);
        if (base >= 91 && base <= 109) {
            LogIO(QStringLiteral("[Anbauplanung] Altes Dateiformat erkannt, Filegröße %1").arg(bytes.size()));
            res.format = QStringLiteral("Altes Dateiformat");
            return fail(QStringLiteral("Pläne im alten Dateiformat (154 Bytes je Satz) können nicht übernommen werden"));
        }
    }
    res.format = QStringLiteral("Dateiformat 4");
    LogIO(QStringLiteral("[Anbauplanung lesen] Korrektes Dateiformat 4"));
    // The message reports the bytes past the last whole 497-byte record.
    if (bytes.size() < kLegacySize || bytes.size() % kLegacySize != 0)
        return fail(QStringLiteral("[Anbauplan] Laden D4 nur %1 bytes gelesen").arg(bytes.size() % kLegacySize));
    const ConstBytes all(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    // The base year sits at offset 21 of the header record; values outside 1900..2200 are refused.
    const int base = getI16(all, 21);
    LogDetail(QStringLiteral(" * Basisjahr: %1   Basisjahr des Files : %2").arg(planYear_).arg(base));
    if (base < 1900 || base > 2200)
        return fail(QStringLiteral("ungültiges Basisjahr %1").arg(base));
    const qsizetype n = bytes.size() / kLegacySize;
    std::vector<toAnbau> imported;
    // Record 0 is the header, so data records start at 1; all of them are parsed and checked
    // before the rows are touched.
    for (qsizetype i = 1; i < n; ++i) {
        const ConstBytes rec = all.subspan(std::size_t(i * kLegacySize), std::size_t(kLegacySize));
        // The name length byte must fit string[20].
        if (rec[0] > 20)
            return fail(QStringLiteral("Satz %1: ungültiger Name").arg(i));
        toAnbau a;
        a.setName(getShortString(rec, 0, 20));
        a.setSchlagNr(std::uint16_t(getI16(rec, 21)));
        a.setNummer(std::uint16_t(getI16(rec, 23)));
        a.setTeil(std::uint16_t(getI16(rec, 25)));
        a.setFlaeche(getReal48(rec, 27));
        // The file's columns are moved by the difference in years: base 2022 and plan year 2024
        // give d = -4, so column 1 takes file column 5. Columns taken from before column 1 or past
        // column 16 of the file stay empty.
        const int d = 2 * (base - planYear_);
        for (int c = 1; c <= kPlanColumns; ++c) {
            const int from = c - d;
            if (from < 1 || from > kPlanColumns)
                continue;
            // Each legacy column takes 29 bytes from offset 33: year, value, 32-bit area and crop
            // as string[20].
            const std::size_t o = 33 + std::size_t(from - 1) * 29;
            if (rec[o + 8] > 20 || !std::isfinite(getF32(rec, o + 4)))
                return fail(QStringLiteral("Satz %1: ungültiger Wert in Spalte %2").arg(i).arg(from));
            a.setSpJahr(c, getI16(rec, o));
            a.setSpWert(c, getI16(rec, o + 2));
            a.setSpFlaeche(c, getF32(rec, o + 4));
            a.setSpFrucht(c, getShortString(rec, o + 8, 20));
        }
        imported.push_back(a);
    }
    // After a successful parse the plan is rebuilt from the store, and imported rows are added
    // only where no built row matches.
    rows_.clear();
    extra_.clear();
    RealitaetErstellen();
    for (const toAnbau& a : imported) {
        // A row of the same field number and part counts as a match too: two rows of one key would merge
        // into one when the saved plan is read again.
        bool matched = false;
        for (const auto& r : rows_)
            if (r->Teil() == a.Teil() && (up(r->Name()) == up(a.Name()) || r->SchlagNr() == a.SchlagNr()))
                matched = true;
        if (!matched)
            rows_.push_back(std::make_unique<toAnbau>(a));
    }
    SummeErmitteln();
    res.ok = true;
    return res;
}

std::vector<PlanAenderung> TAnbauplanModel::PlanRueckschreiben(const std::function<PlanAntwort(const QString&, bool)>& ask, bool* cancelled) const
{
    LogAblauf(QStringLiteral("[Anbauplanung] In Schlag speichern"));
    std::vector<PlanAenderung> out;
    *cancelled = false;
    const TOSchlaege* y = store_.GetYear(planYear_);
    if (!y)
        return out;
    const int m = 9, z = 10;
    bool allMain = false, allSecond = false;
    for (const auto& r : rows_)
        for (const auto& f : *y) {
            if (f->SchlagNr() != r->SchlagNr() || f->Teil() != r->Teil())
                continue;
            struct Crop {
                const char* feld;
                QString alt;
                QString neu;
                bool* all;
                const char* what;
            } crops[] = {{"AnbauFrucht", f->AnbauFrucht(), r->SpFrucht(m), &allMain, " enthält bereits den Fruchteintrag "},
                         {"ZwFrucht", f->ZwFrucht(), r->SpFrucht(z), &allSecond, " enthält bereits den Zwischenfruchteintrag "}};
            for (Crop& c : crops) {
                bool write = true;
                // A question is asked only when both old and new crop are filled and differ, and
                // "yes to all" has not been given for that crop.
                if (!*c.all && !c.alt.isEmpty() && !c.neu.isEmpty() && c.alt != c.neu) {
                    const QString q = QStringLiteral("Der Schlag ") + f->Name() + QStringLiteral("/%1").arg(f->Teil()) + QString::fromUtf8(c.what)
                        + c.alt + QStringLiteral(".") + QStringLiteral("\n") + QStringLiteral("Soll dieser mit ") + c.neu
                        + QStringLiteral(" überschrieben werden?");
                    // The second argument tells the caller whether the question is about the
                    // second crop.
                    switch (ask(q, c.all == &allSecond)) {
                    case PlanAntwort::Abbrechen:
                        *cancelled = true;
                        return {};
                    case PlanAntwort::Nein: write = false; break;
                    case PlanAntwort::Alle:
                        // Yes to all for the main crop stops asking for both crops.
                        if (c.all == &allMain)
                            allMain = allSecond = true;
                        else
                            allSecond = true;
                        break;
                    case PlanAntwort::Ja: break;
                    }
                }
                // Every difference not declined becomes a change, so an empty plan cell against a
                // filled field crop is recorded without a question.
                if (write && c.alt != c.neu)
                    out.push_back({f->SchlagNr(), f->Teil(), f->Name(), QLatin1String(c.feld), c.alt, c.neu});
            }
        }
    return out;
}

bool TAnbauplanModel::Rueckschreiben(const std::vector<PlanAenderung>& changes, QString* error)
{
    TOSchlaege* y = store_.GetYear(planYear_);
    // Without a plan year the result is false; an empty change list succeeds without touching the
    // store.
    if (!y || changes.empty())
        return y != nullptr;
    // The change count taken at build or at the last write-back must still hold, so changes to the
    // fields made meanwhile are not overwritten.
    if (store_.ChangeCount() != builtAt_) {
        if (error)
            *error = QStringLiteral("Die Schlagdaten wurden inzwischen geändert. Bitte das Fenster neu öffnen.");
        return false;
    }
    // Each field's raw record is saved once, before its first change, so a failed save can restore
    // it whole.
    std::vector<std::pair<TSchlag5*, decltype(TSchlag5::raw)>> old;
    for (const PlanAenderung& a : changes) {
        const int i = y->FindIndex(a.SchlagNr, a.Teil);
        if (i < 0)
            continue;
        TSchlag5* f = y->at(i);
        if (std::none_of(old.begin(), old.end(), [f](const auto& p) { return p.first == f; }))
            old.emplace_back(f, f->raw);
        // Any field name other than "AnbauFrucht" is written as the second crop.
        if (a.Feld == QLatin1String("AnbauFrucht"))
            f->setAnbauFrucht(a.Neu);
        else
            f->setZwFrucht(a.Neu);
    }
    // When saving the plan year fails, every changed field gets its saved record back.
    if (!store_.SaveYears({planYear_})) {
        for (auto& [f, raw] : old)
            f->raw = raw;
        if (error)
            *error = QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(planYear_);
        return false;
    }
    // The new change count lets a further write-back of this plan pass the check above.
    builtAt_ = store_.ChangeCount();
    return true;
}

} // namespace kw
