/*
 * Builds the three views of a harvest year's area register and turns them into display rows, sums
 * and sort orders. SortierteKopie walks every field and each of its shares. For each share it adds
 * one entry to the "Flurstücke" view, then merges a copy into the per-block-and-field view and
 * into the per-block view. Hash maps keyed by field block find the merge target. mergeCommon adds
 * the areas but counts each parcel's total only once, using the Parcels list. Cells, Table and
 * Compare all work on the same 17 logical column indexes that Columns defines.
 */
#include "core/land/flaechenverzeichnis_daten.h"

#include "core/base/log.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_year.h"

#include <QHash>

namespace kw {

// The list takes ownership of the entry. The returned pointer stays valid when the vector grows,
// because only the unique_ptr moves; it is invalidated by Clear.
toFlVerzItem* tFlurVerzeichnis::Add(std::unique_ptr<toFlVerzItem> item)
{
    items_.push_back(std::move(item));
    return items_.back().get();
}

// Pops from the back, so entries are destroyed in reverse order of insertion.
void tFlurVerzeichnis::Clear()
{
    while (!items_.empty())
        items_.pop_back();
}

// The lambda captures the list by reference, so the list must outlive the lookup. A crop the list
// does not hold yields the default CropInfo: not found, code 0, no application flag.
CropLookup CropLookupFrom(const toFruchtListe& list)
{
    return [&list](const QString& crop) {
        CropInfo info;
        if (const toFRT* f = list.FindFrucht(crop)) {
            info.found = true;
            info.code = f->Code();
            info.antrag = f->Antragsflaeche();
        }
        return info;
    };
}

namespace {

// Areas are converted to m² through AreaToM2, which is given a text naming the field and parcel.
// Only a non-empty parcel key is recorded. A fresh entry therefore holds at most one key.
std::unique_ptr<toFlVerzItem> makeEntry(const toFlur& s, const TSchlag5& field, const CropInfo& crop)
{
    auto e = std::make_unique<toFlVerzItem>();
    const QString where = QStringLiteral("Schlag %1 Flurstück %2/%3/%4").arg(field.Name(), s.Gemarkung(), s.Flur(), s.Flurstueck());
    e->Teil = s.Teil();
    e->Gemarkung = s.Gemarkung();
    e->Flur = s.Flur();
    e->Flurstueck = s.Flurstueck();
    e->Feldblock = s.Feldblock().trimmed();
    e->GesamtM2 = AreaToM2(s.GesamtFlaeche(), where);
    e->GenutztM2 = AreaToM2(s.Flaeche(), where);
    // Parts 1 to 26 map to the letters a to z; for example, Teil 3 gives 3 + 96 = 99, which is
    // 'c'. Any other part gives a null QChar, which Cells shows as an empty cell.
    e->TeilBuchstabe = s.Teil() >= 1 && s.Teil() <= 26 ? QChar(s.Teil() + 96) : QChar();
    e->Nummer = field.Nummer();
    e->SchlagName = field.Name();
    e->Code = crop.code;
    e->Frucht = field.AnbauFrucht();
    e->LEArt = s.LEArt();
    e->LEM2 = AreaToM2(s.LEFlaeche(), where);
    const QString key = ParcelKey(s);
    if (!key.isEmpty())
        e->Parcels << key;
    return e;
}

// Adds the new entry's used area and, when its parcel is not yet counted, its total; empties the parcel
// texts that differ.
void mergeCommon(toFlVerzItem& into, const toFlVerzItem& e)
{
    into.GenutztM2 += e.GenutztM2;
    // Only the first key is read, since entries from makeEntry carry at most one. For example, two
    // shares of one parcel with 10000 m² total and 4000 and 3000 m² used merge to GenutztM2 7000
    // and GesamtM2 10000, not 20000. Entries without a key always add their total.
    const QString key = e.Parcels.isEmpty() ? QString() : e.Parcels.first();
    if (key.isEmpty() || !into.Parcels.contains(key)) {
        into.GesamtM2 += e.GesamtM2;
        if (!key.isEmpty())
            into.Parcels << key;
    }
    // A location text is blanked once any merged share differs, so a merged row never shows one
    // share's parcel as if it held for all.
    if (into.Flurstueck != e.Flurstueck)
        into.Flurstueck.clear();
    if (into.Flur != e.Flur)
        into.Flur.clear();
    if (into.Gemarkung != e.Gemarkung)
        into.Gemarkung.clear();
}

} // namespace

// Clears all three lists and the warnings first, so a second call rebuilds instead of appending.
// An exception is only logged, and the lists keep whatever was built up to that point.
void TFlaechenverzeichnisDaten::SortierteKopie(const TOSchlaege& year, const CropLookup& crops)
{
    LogAblauf(QStringLiteral("Sortierte Kopie"));
    for (auto& l : lists_)
        l.Clear();
    warnings_.clear();
    jahr_ = year.Jahr;
    // Merge targets found by key instead of a scan over every entry so far.
    QHash<QString, std::vector<int>> byBlockField; // view 2: entries per field block, number and part
    QHash<QString, int> byBlock;                   // view 3: the entry of a field block
    try {
        for (const auto& field : year) {
            const QString crop = field->AnbauFrucht();
            // An empty crop, or an empty lookup function, gives the default CropInfo without
            // calling the lookup.
            const CropInfo info = crop.isEmpty() || !crops ? CropInfo{} : crops(crop);
            for (const auto& share : field->Fluren) {
                // 1. every share
                const toFlVerzItem* made = lists_[Flurstuecke].Add(makeEntry(*share, *field, info));

                // 2. per field block and field
                auto e = std::make_unique<toFlVerzItem>(*made);
                toFlVerzItem* into = nullptr;
                tFlurVerzeichnis& l2 = lists_[FeldbloeckeSchlag];
                // The key joins field block, field number and part with the 0x1f separator, so the
                // parts cannot run into each other. The vector holds every view-2 index under that
                // key, because shares with different crops stay separate rows.
                std::vector<int>& same = byBlockField[e->Feldblock + QChar(0x1f) + QString::number(e->Nummer)
                                                     + QChar(0x1f) + QString::number(e->Teil)];
                for (std::size_t k = 0; k < same.size() && !into; ++k) {
                    toFlVerzItem* x = l2[same[k]];
                    // A share joins the first entry under its key that has the same crop. A share
                    // with landscape-element area (LEM2 > 0) joins the first entry whatever its
                    // crop. LEM2 is summed only in this view.
                    if (x->Frucht == e->Frucht || e->LEM2 > 0)
                        into = x;
                }
                if (into) {
                    mergeCommon(*into, *e);
                    into->LEM2 += e->LEM2;
                } else {
                    // The index is taken before Add, so it equals the position the new entry
                    // receives.
                    same.push_back(l2.Count());
                    l2.Add(std::move(e));
                }

                // 3. per field block
                e = std::make_unique<toFlVerzItem>(*made);
                into = nullptr;
                tFlurVerzeichnis& l3 = lists_[Feldbloecke];
                // View 3 has one entry per field block. An empty field block is also a key, so all
                // shares without a block merge into one row.
                if (auto it = byBlock.constFind(e->Feldblock); it != byBlock.constEnd())
                    into = l3[*it];
                // The check runs for every share, but an identical text is stored only once. Two
                // fields with the same name and missing crop therefore give a single line.
                if (!crop.isEmpty() && !info.found) {
                    const QString w = QStringLiteral("Die Frucht ") + crop + QStringLiteral(" vom Schlag ") + field->Name()
                        + QStringLiteral(" wurde in der ") + QStringLiteral("Fruchtliste nicht gefunden!");
                    if (!warnings_.contains(w))
                        warnings_ << w;
                }
                if (into) {
                    mergeCommon(*into, *e);
                    // A number of 0 is shown as an empty "Schlag Nr." cell by Cells.
                    if (into->Nummer != e->Nummer) {
                        into->SchlagName.clear();
                        into->Nummer = 0;
                    }
                    if (into->Frucht != e->Frucht) {
                        into->Frucht.clear();
                        into->Code = 0;
                    }
                    // Every share of an application crop counts for the application, merged or not.
                    if (info.antrag)
                        into->Antrag += e->GenutztM2;
                } else {
                    // A new entry of an application crop starts its Antrag with its own used area
                    // and zeroes Still and Sonstige. Later shares merged into it add their used
                    // area through the branch above.
                    if (info.antrag) {
                        e->Antrag = e->GenutztM2;
                        e->Sonstige = 0;
                        e->Still = 0;
                    }
                    // As in view 2, the index is recorded before the entry is added.
                    byBlock.insert(e->Feldblock, l3.Count());
                    l3.Add(std::move(e));
                }
            }
        }
    } catch (const std::exception& ex) {
        LogError(QStringLiteral("[Flächenverzeichnis] Sortierte Kopie ") + QString::fromLocal8Bit(ex.what()));
    }
}

QString TFlaechenverzeichnisDaten::WarningText() const
{
    return warnings_.join(QLatin1Char('\n'));
}

// Years up to and including 2004 always open the "Flurstücke" view. For later years, ClampView
// maps an out-of-range setting to FeldbloeckeSchlag.
int TFlaechenverzeichnisDaten::StartView(int year, int settingView)
{
    if (year <= 2004)
        return Flurstuecke;
    return ClampView(settingView);
}

// The position in this list is the logical column index that Cells, IsSumColumn, Table and Compare
// all rely on.
const std::vector<LandColumn>& TFlaechenverzeichnisDaten::Columns()
{
    static const std::vector<LandColumn> kCols = {
        {QStringLiteral("Gemarkung"), 100, false}, {QStringLiteral("Flur Nr."), 45, false},
        {QStringLiteral("Flurstück"), 55, false},  {QStringLiteral("Feldblock"), 65, false},
        {QStringLiteral("gesamt"), 55, true},      {QStringLiteral("genutzt"), 55, true},
        {QStringLiteral("Teilfläche"), 55, false}, {QStringLiteral("Schlag Nr."), 30, false},
        {QStringLiteral("Schlag Name"), 100, false}, {QStringLiteral("Code"), 40, false},
        {QStringLiteral("Frucht"), 100, false},    {QStringLiteral("Antrag"), 60, true},
        {QStringLiteral("Still"), 60, true},       {QStringLiteral("Futter"), 60, true},
        {QStringLiteral("Sonstige"), 60, true},    {QStringLiteral("LE Typ"), 30, true},
        {QStringLiteral("LE Fläche"), 60, true},
    };
    return kCols;
}

namespace {
// Divides m² by 10000 to get hectares; for example, 12345 m² at 4 decimals gives AreaText(1.2345,
// 4). With emptyWhenZero, a zero value leaves the cell blank.
QString m2Text(std::int32_t m2, int decimals, bool emptyWhenZero)
{
    if (emptyWhenZero && m2 == 0)
        return QString();
    return AreaText(m2 / 10000.0, decimals);
}
} // namespace

// The total area always uses 2 decimals, while the other areas use areaDecimals. Code is always
// printed, so 0 shows as "0".
QStringList TFlaechenverzeichnisDaten::Cells(const toFlVerzItem& e, int view, int areaDecimals)
{
    QStringList c;
    c << e.Gemarkung << e.Flur << e.Flurstueck << e.Feldblock;
    c << AreaText(e.GesamtM2 / 10000.0, 2);
    c << m2Text(e.GenutztM2, areaDecimals, false);
    c << (e.TeilBuchstabe.isNull() ? QString() : QString(e.TeilBuchstabe));
    c << (e.Nummer == 0 ? QString() : QString::number(e.Nummer));
    c << e.SchlagName;
    c << QString::number(e.Code);
    // Only the "Flurstücke" view puts a landscape element's name in place of the crop; the merged
    // views always show the crop.
    const QString le = view == Flurstuecke ? LandscapeElementName(e.LEArt) : QString();
    c << (le.isEmpty() ? e.Frucht : le);
    c << m2Text(e.Antrag, areaDecimals, true) << m2Text(e.Still, areaDecimals, true)
      << m2Text(e.Futter, areaDecimals, true) << m2Text(e.Sonstige, areaDecimals, true);
    c << (e.LEArt == 0 ? QString() : QString::number(e.LEArt));
    c << m2Text(e.LEM2, areaDecimals, true);
    return c;
}

// The summed columns are genutzt (5), Antrag, Still, Futter and Sonstige (11–14), and LE Fläche
// (16); gesamt (4) is not summed.
bool TFlaechenverzeichnisDaten::IsSumColumn(int k)
{
    return k == 5 || (k >= 11 && k <= 14) || k == 16;
}

// Sums are kept in exact m² as qint64 and converted to hectares only at the end, not added up from
// the rounded cell texts. Each index in shown must lie in 0–16.
LandTable TFlaechenverzeichnisDaten::Table(int view, int areaDecimals, const std::vector<int>& shown) const
{
    LandTable t;
    t.title = QStringLiteral("Flächenverzeichnis ") + QString::number(jahr_);
    for (int k : shown)
        t.columns.push_back(Columns()[std::size_t(k)]);
    const tFlurVerzeichnis& l = Liste(view);
    std::array<qint64, kColumnCount> sums{};
    for (int i = 0; i < l.Count(); ++i) {
        const toFlVerzItem& e = *l[i];
        const QStringList all = Cells(e, view, areaDecimals);
        QStringList row;
        for (int k : shown)
            row << all[k];
        t.rows << row;
        sums[5] += e.GenutztM2;
        sums[11] += e.Antrag;
        sums[12] += e.Still;
        sums[13] += e.Futter;
        sums[14] += e.Sonstige;
        sums[16] += e.LEM2;
    }
    for (int k : shown)
        t.sums << (IsSumColumn(k) ? AreaText(double(sums[std::size_t(k)]) / 10000.0, areaDecimals) : QString());
    return t;
}

int TFlaechenverzeichnisDaten::Compare(const QStringList& a, const QStringList& b, int col, bool numeric)
{
    if (col < 0 || col >= a.size() || col >= b.size())
        return 0;
    // Areas, field number, code and the columns from 11 on compare by value. Flur, Flurstück and
    // Feldblock get numeric padding only when numeric is set.
    const bool number = col == 4 || col == 5 || col == 7 || col == 9 || (col >= 11 && col <= 16);
    const int c = number ? CompareCellNumbers(a[col], b[col]) : CompareCellTexts(a[col], b[col], col >= 1 && col <= 3 && numeric);
    // When the cells are equal and empty, the result is 0 without a tie-break.
    if (c != 0 || a[col].isEmpty())
        return c;
    // Ties on Gemarkung or Feldblock fall through to Flur, and ties on Flur fall through to
    // Flurstück. The recursion ends at column 2.
    if (col == 0 || col == 3)
        return Compare(a, b, 1, numeric);
    if (col == 1)
        return Compare(a, b, 2, numeric);
    return 0;
}

} // namespace kw
