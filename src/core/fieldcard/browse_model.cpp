/*
 * Drives the browse view: it tracks a year and an index into that year's fields and builds a
 * FieldCardModel for the field shown. It then keeps a list of that model's row numbers filtered by
 * the options. Every move (SetData, leafing by field or year, switching the order) ends in show,
 * which discards the previous card and row list and rebuilds both. The store is only read and
 * looked up, never saved.
 */
#include "core/fieldcard/browse_model.h"

#include "core/base/log.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"

namespace kw {

namespace {
// Both fertilisation kinds count as fertilisation for the sums rows.
bool isFert(int art) { return art == aGRD || art == aGRD3; }
} // namespace

BrowseModel::BrowseModel(tGesamt_Schlagdaten& store, const FieldCardOptions& options) : m_store(store), m_opt(options) {}

BrowseModel::~BrowseModel() = default;

// Null when the year is missing or the index lies outside it; callers such as show treat this as
// "nothing to display".
TSchlag5* BrowseModel::current() const
{
    TOSchlaege* y = m_store.GetYear(m_year);
    return y && m_index >= 0 && m_index < y->Count() ? y->at(m_index) : nullptr;
}

void BrowseModel::SetData(const TSchlag5& field)
{
    LogAblauf(QStringLiteral("[Blättern] Setdata"));
    const int year = field.Erntejahr();
    TOSchlaege* y = m_store.GetYear(year);
    const int idx = y ? y->FindIndex(field.SchlagNr(), field.Teil()) : -1;
    // A field missing from its year falls back to index 0; a missing year leaves show with no
    // current field and so an empty view.
    show(year, idx < 0 ? 0 : idx);
}

void BrowseModel::setChronologisch(bool on)
{
    m_opt.chronologisch = on;
    // The row filter depends on the order mode, so the same field is rebuilt.
    show(m_year, m_index);
}

void BrowseModel::show(int year, int index)
{
    // Card and rows are cleared first, so a missing field or a caught exception leaves the view
    // empty or partly filled rather than showing the previous field.
    m_card.reset();
    m_rows.clear();
    m_year = year;
    m_index = index;
    try {
        TSchlag5* f = current();
        if (!f)
            return;
        m_card = std::make_unique<FieldCardModel>(*f, nullptr, m_opt);
        const FieldCardModel& m = *m_card;
        const int n = m.Count();
        for (int i = 0; i < n; ++i) {
            const FieldCardRowType t = m.rowType(i);
            const toArb& a = *m.at(i);
            // Example in by-kind mode: Header(fertilisation), Operation, New gives all three rows
            // when sums are on. A Header followed directly by its New row is dropped together with
            // that New row.
            if (t == FieldCardRowType::Header) {
                // By kind: a kind without records disappears with its header.
                if (!m_opt.chronologisch && (i + 1 >= n || m.rowType(i + 1) == FieldCardRowType::New))
                    continue;
                m_rows.push_back(i);
                continue;
            }
            if (t == FieldCardRowType::New) {
                // The row under the fertilisations carries their sums.
                if (!m_opt.chronologisch && m_opt.naehrstoffsumme && isFert(a.Art()) && i > 0 && isFert(m.at(i - 1)->Art())
                    && m.rowType(i - 1) != FieldCardRowType::Header)
                    m_rows.push_back(i);
                continue;
            }
            m_rows.push_back(i);
        }
        // In date order an empty fertilisation row at the end carries the sums line.
        if (m_opt.chronologisch && m_opt.naehrstoffanzeige && n > 0 && m.rowType(n - 1) == FieldCardRowType::New
            && (m_rows.empty() || m_rows.back() != n - 1))
            m_rows.push_back(n - 1);
    } catch (const std::exception& e) {
        // The exception is logged with the index and year asked for; it does not reach the caller.
        LogError(QStringLiteral("[Datenaktualisiern]") + QString::asprintf("Ind: %d Jahr: %d   ", index, year)
                 + QString::fromUtf8(e.what()));
    }
}

FieldCardRowView BrowseModel::rowView(int shownRow) const
{
    // Shown rows are indices into m_rows, which maps them to model rows; an index out of range
    // gives an empty view.
    if (!m_card || shownRow < 0 || shownRow >= int(m_rows.size()))
        return {};
    return m_card->rowView(m_rows[std::size_t(shownRow)]);
}

bool BrowseModel::nextField()
{
    TOSchlaege* y = m_store.GetYear(m_year);
    if (!y)
        return false;
    // Parked fields are skipped; at the last unparked field the view stays and false is returned.
    for (int i = m_index + 1; i < y->Count(); ++i)
        if (!y->at(i)->Geparkt()) {
            LogDetail(QStringLiteral("  alter Index = %1 / neuer Index = %2").arg(m_index).arg(i));
            show(m_year, i);
            return true;
        }
    return false;
}

bool BrowseModel::previousField()
{
    TOSchlaege* y = m_store.GetYear(m_year);
    if (!y)
        return false;
    // min keeps a stale index past the end from reading out of range: the search then starts at
    // the year's last field.
    for (int i = std::min(m_index, y->Count()) - 1; i >= 0; --i)
        if (!y->at(i)->Geparkt()) {
            LogDetail(QStringLiteral("  alter Index = %1 / neuer Index = %2").arg(m_index).arg(i));
            show(m_year, i);
            return true;
        }
    return false;
}

QString BrowseModel::toYear(int year, bool forward)
{
    TSchlag5* f = current();
    TOSchlaege* y = m_store.GetYear(year);
    if (!y)
        return forward ? QStringLiteral("Zum Jahr %1 sind noch keine Daten vorhanden.").arg(year)
                       : QStringLiteral("Zum Jahr %1 sind keine Daten vorhanden.").arg(year);
    // With no current field the lookup is skipped and the "not present" message carries an empty
    // name.
    const int idx = f ? y->FindIndex(f->SchlagNr(), f->Teil()) : -1;
    // A year without this field keeps the view on the field shown, in its own year.
    if (idx < 0)
        return QStringLiteral("Zum Jahr %1 ist der Schlag %2 nicht vorhanden.").arg(year).arg(f ? f->Name().trimmed() : QString());
    show(year, idx);
    return {};
}

QString BrowseModel::nextYear() { return toYear(m_year + 1, true); }
QString BrowseModel::previousYear() { return toYear(m_year - 1, false); }

std::vector<const toArb*> BrowseModel::shownOperations() const
{
    std::vector<const toArb*> ops;
    if (!m_card)
        return ops;
    // Only operation and note rows go to the printout; headers and sums rows are left out.
    for (int i : m_rows)
        if (m_card->rowType(i) == FieldCardRowType::Operation || m_card->rowType(i) == FieldCardRowType::Note)
            ops.push_back(m_card->at(i));
    return ops;
}

} // namespace kw
