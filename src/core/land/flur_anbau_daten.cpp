/*
 * Builds the crop list of parcels for one year. Execute keeps the unparked fields whose crop was
 * chosen and copies each of their shares into a row of the first view. It merges the same row into
 * the per-block-field-crop view and the per-block view through hash maps. mergeRow sums used area
 * and rent, and adds a parcel's total only once. Cells, Table and Compare format, sum and sort the
 * rows by the nine logical columns of Columns.
 */
#include "core/land/flur_anbau_daten.h"

#include "core/base/log.h"
#include "core/store/harvest_year.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kw {

// For example, the crops Weizen and Raps, not all chosen, give "Anbau  Weizen, Raps,  " followed
// by the year.
QString TFlurAnbauFruchtDaten::CaptionFor(int year, const QStringList& crops, bool allCrops)
{
    QString c = QStringLiteral("Anbau ");
    if (!allCrops)
        for (const QString& f : crops)
            c += QLatin1Char(' ') + f + QLatin1Char(',');
    return c + QStringLiteral("  ") + QString::number(year);
}

namespace {

// Used area and rent always add up. The total is added once per parcel key, and rows without a key
// always add theirs. Location texts that differ are blanked.
void mergeRow(AnbauZeile& into, const AnbauZeile& z)
{
    into.Flaeche += z.Flaeche;
    into.Pacht += z.Pacht;
    const QString key = z.Parcels.isEmpty() ? QString() : z.Parcels.first();
    if (key.isEmpty() || !into.Parcels.contains(key)) {
        into.GesamtFlaeche += z.GesamtFlaeche;
        if (!key.isEmpty())
            into.Parcels << key;
    }
    if (into.Flurstueck != z.Flurstueck)
        into.Flurstueck.clear();
    if (into.Flur != z.Flur)
        into.Flur.clear();
    if (into.Gemarkung != z.Gemarkung)
        into.Gemarkung.clear();
}

} // namespace

// All views and the rent flag are reset first, so repeated calls rebuild. An exception is logged,
// and the rows built so far remain.
void TFlurAnbauFruchtDaten::Execute(const TOSchlaege& year, const QStringList& crops, bool allCrops)
{
    for (auto& l : lists_)
        l.clear();
    pachtVorhanden_ = false;
    caption_ = CaptionFor(year.Jahr, crops, allCrops);
    QHash<QString, std::size_t> byBlockField; // "Feldblock Schlag": the row per block, field, part and crop
    QHash<QString, std::size_t> byBlock;      // "Nur Feldblöcke": the row per block
    try {
        for (const auto& field : year) {
            if (field->Geparkt())
                continue;
            const QString crop = field->AnbauFrucht();
            bool chosen = allCrops;
            // The comparison ignores letter case, and the loop stops at the first match.
            for (int i = 0; i < crops.size() && !chosen; ++i)
                chosen = crops[i].compare(crop, Qt::CaseInsensitive) == 0;
            if (!chosen)
                continue;
            for (const auto& s : field->Fluren) {
                AnbauZeile z;
                z.SchlagNr = s->SchlagNr();
                z.Teil = s->Teil();
                z.Gemarkung = s->Gemarkung();
                z.Flur = s->Flur();
                z.Flurstueck = s->Flurstueck();
                z.Feldblock = s->Feldblock();
                // Non-finite areas become 0 so that the view sums stay finite.
                z.GesamtFlaeche = std::isfinite(s->GesamtFlaeche()) ? s->GesamtFlaeche() : 0.0;
                z.Flaeche = std::isfinite(s->Flaeche()) ? s->Flaeche() : 0.0;
                z.SchlagName = field->Name();
                // The merge key below uses this truncated text, so crops that differ only after 25
                // characters share a row.
                z.Frucht = crop.left(25);
                z.Pacht = WholeRentStandard(*s);
                const QString key = ParcelKey(*s);
                if (!key.isEmpty())
                    z.Parcels << key;
                if (s->Pachtflaeche())
                    pachtVorhanden_ = true;
                lists_[Flurstuecke].push_back(z);

                auto& l1 = lists_[FeldblockSchlag];
                // Unlike the area register, the crop is part of the key, so different crops on the
                // same block, field and part stay separate rows.
                const QString k1 = z.Feldblock + QChar(0x1f) + QString::number(z.SchlagNr) + QChar(0x1f)
                    + QString::number(z.Teil) + QChar(0x1f) + z.Frucht;
                if (auto f = byBlockField.constFind(k1); f != byBlockField.constEnd()) {
                    // The rent flag above was already set from the share itself, so merging does
                    // not affect it.
                    mergeRow(l1[*f], z);
                } else {
                    byBlockField.insert(k1, l1.size());
                    l1.push_back(z);
                }

                auto& l2 = lists_[NurFeldbloecke];
                if (auto f = byBlock.constFind(z.Feldblock); f != byBlock.constEnd()) {
                    AnbauZeile& r = l2[*f];
                    mergeRow(r, z);
                    // SchlagNr is never overwritten, so every later share is compared with the
                    // first row's number.
                    if (r.SchlagNr != z.SchlagNr)
                        r.SchlagName.clear();
                    if (r.Frucht != z.Frucht)
                        r.Frucht.clear();
                } else {
                    byBlock.insert(z.Feldblock, l2.size());
                    l2.push_back(z);
                }
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[FlurAnbauFrucht] Execute ") + QString::fromLocal8Bit(e.what()));
    }
}

const std::vector<LandColumn>& TFlurAnbauFruchtDaten::Columns()
{
    static const std::vector<LandColumn> kCols = {
        {QStringLiteral("Gemarkung"), 140, false}, {QStringLiteral("Flur Nr."), 55, false},
        {QStringLiteral("Flurstück"), 55, false},  {QStringLiteral("Feldblock"), 65, false},
        {QStringLiteral("gesamt"), 65, true},      {QStringLiteral("genutzt"), 65, true},
        {QStringLiteral("Pacht"), 80, true},       {QStringLiteral("Schlag"), 140, false},
        {QStringLiteral("Frucht"), 140, false},
    };
    return kCols;
}

// Rent is printed with two decimals, or as "-" when it is zero or negative.
QStringList TFlurAnbauFruchtDaten::Cells(const AnbauZeile& z, int areaDecimals)
{
    QStringList c;
    c << z.Gemarkung << z.Flur << z.Flurstueck << z.Feldblock << AreaText(z.GesamtFlaeche, areaDecimals)
      << AreaText(z.Flaeche, areaDecimals)
      << (z.Pacht > 0 ? QString::asprintf("%8.2f", z.Pacht).trimmed() : QStringLiteral("-")) << z.SchlagName << z.Frucht;
    return c;
}

// Only genutzt (5) and Pacht (6) are summed, and the Pacht total is printed even when it is 0.00.
// The first sum cell becomes "Summe:" unless it already holds one of those sums. With no shown
// columns there are no sum cells at all.
LandTable TFlurAnbauFruchtDaten::Table(int view, int areaDecimals, const std::vector<int>& shown) const
{
    LandTable t;
    t.title = caption_;
    for (int k : shown)
        t.columns.push_back(Columns()[std::size_t(k)]);
    double flaeche = 0, pacht = 0;
    for (const AnbauZeile& z : Liste(view)) {
        const QStringList all = Cells(z, areaDecimals);
        QStringList row;
        for (int k : shown)
            row << all[k];
        t.rows << row;
        flaeche += z.Flaeche;
        pacht += z.Pacht;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int k = shown[i];
        t.sums << (k == 5 ? AreaText(flaeche, areaDecimals) : k == 6 ? QString::asprintf("%8.2f", pacht).trimmed() : QString());
    }
    if (!shown.empty() && shown[0] != 5 && shown[0] != 6)
        t.sums[0] = QStringLiteral("Summe:");
    return t;
}

int TFlurAnbauFruchtDaten::Compare(const QStringList& a, const QStringList& b, int col, bool numeric)
{
    if (col < 0 || col >= a.size() || col >= b.size())
        return 0;
    // Areas and rent compare by value. Text columns get padding for 1–3 in numeric mode, and there
    // is no tie-break.
    if (col >= 4 && col <= 6)
        return CompareCellNumbers(a[col], b[col]);
    return CompareCellTexts(a[col], b[col], col >= 1 && col <= 3 && numeric);
}

} // namespace kw
