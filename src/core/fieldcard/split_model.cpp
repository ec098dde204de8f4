/*
 * Holds the working state for splitting one field into two parts: the total, the two part areas, a
 * track position in 1/10000 ha and two owned lists of share clones. The area setters keep teil1 +
 * teil2 equal to the total. Moves and teilen instead set each part to the sum of its list.
 * Dividing has two steps: beginDivide fixes a first-list row and its second-list partner, the
 * split boxes adjust both halves, and teilen writes them back. Moves are ignored meanwhile, since
 * they would shift those rows. Apply hands the lists to the year and saves it.
 */
#include "core/fieldcard/split_model.h"

#include "core/base/log.h"
#include "core/geo/field_boundaries.h"
#include "core/store/field_record.h"
#include "core/store/harvest_year.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Areas as the boxes hold them: 4 decimals, so 4.85 - 1.85 is 3 and not 2.9999999999999996.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

bool sameParcel(const toFlur& a, const toFlur& b)
{
    // Area is not compared, so two shares of the same parcel count as one parcel for merging and
    // dividing.
    return a.Gemarkung() == b.Gemarkung() && a.Flur() == b.Flur() && a.Flurstueck() == b.Flurstueck();
}

int findParcel(const tFluren& list, const toFlur& s)
{
    for (int i = 0; i < list.Count(); ++i)
        if (sameParcel(*list[i], s))
            return i;
    return -1;
}

} // namespace

void SplitModel::SetField(TSchlag5* field)
{
    m_field = field;
    m_first.Clear();
    m_second.Clear();
    m_divide = m_partner = -1;
    m_split1 = m_split2 = 0;
    // The lists hold clones, so moves leave the field untouched until Apply. updateSums then makes
    // teil1 the sum of all shares and teil2 zero.
    m_total = field ? field->Flaeche() : 0.0;
    m_teil1 = m_total;
    m_teil2 = 0;
    m_track = trackMax();
    m_parcelPanel = field && field->Fluren.Count() > 1;
    if (field)
        for (const auto& s : field->Fluren)
            m_first.Add(s->Clone());
    updateSums();
}

// This is the total in 1/10000 ha: 4.85 ha gives 48500.
int SplitModel::trackMax() const { return int(std::lround(m_total * 10000)); }

double SplitModel::summe1() const
{
    double s = 0;
    for (const auto& f : m_first)
        s += f->Flaeche();
    return s;
}

double SplitModel::summe2() const
{
    double s = 0;
    for (const auto& f : m_second)
        s += f->Flaeche();
    return s;
}

void SplitModel::updateSums()
{
    m_teil1 = summe1();
    m_teil2 = summe2();
}

void SplitModel::setTrack(int pos)
{
    m_track = std::clamp(pos, 0, trackMax());
    m_teil1 = m_track / 10000.0;
    // Example: total 4.85 and pos 18500 give teil1 1.85 and teil2 3.
    m_teil2 = round4(m_total - m_teil1);
}

void SplitModel::leaveTeil1(double value)
{
    m_teil1 = std::clamp(value, 0.0, m_total);
    m_teil2 = round4(m_total - m_teil1);
    m_track = int(std::lround(m_teil1 * 10000));
}

void SplitModel::leaveTeil2(double value)
{
    // A second part of the whole area or more, or a negative one, becomes 0, which puts everything
    // into the first part.
    m_teil2 = value >= m_total || value < 0 ? 0.0 : value;
    m_teil1 = round4(m_total - m_teil2);
    m_track = int(std::lround(m_teil1 * 10000));
}

void SplitModel::moveRows(tFluren& from, tFluren& to, std::vector<int> rows)
{
    // Duplicates and out-of-range rows are dropped. Removing from the highest row down keeps the
    // lower indices valid. Rows {3, 1, 3} remove row 3 and then row 1, and the reverse pass
    // appends row 1 and then row 3, in their old order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::unique_ptr<toFlur>> moved;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < from.Count())
            moved.push_back(from.Remove(*it));
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        to.Add(std::move(*it));
}

void SplitModel::moveAll(tFluren& from, tFluren& to)
{
    // A share is added by area to a share of the same parcel already in the target, including one
    // appended earlier in this loop; otherwise it is appended.
    while (from.Count() > 0) {
        auto s = from.Remove(0);
        if (const int i = findParcel(to, *s); i >= 0)
            to[i]->setFlaeche(to[i]->Flaeche() + s->Flaeche());
        else
            to.Add(std::move(s));
    }
}

void SplitModel::moveToSecond(std::vector<int> rows)
{
    if (dividing())
        return;
    moveRows(m_first, m_second, std::move(rows));
    updateSums();
}

void SplitModel::moveToFirst(std::vector<int> rows)
{
    if (dividing())
        return;
    moveRows(m_second, m_first, std::move(rows));
    updateSums();
}

void SplitModel::moveAllToSecond()
{
    if (dividing())
        return;
    moveAll(m_first, m_second);
    updateSums();
}

void SplitModel::moveAllToFirst()
{
    if (dividing())
        return;
    moveAll(m_second, m_first);
    updateSums();
}

double SplitModel::partnerArea() const { return m_partner >= 0 ? m_second[m_partner]->Flaeche() : 0.0; }

bool SplitModel::beginDivide(int row)
{
    if (row < 0 || row >= m_first.Count())
        return false;
    m_divide = row;
    const toFlur& s = *m_first[row];
    // The partner is the share of the same parcel in the second list, if there is one. The boxes
    // start with both current areas.
    m_partner = findParcel(m_second, s);
    m_split1 = s.Flaeche();
    m_split2 = partnerArea();
    // Propose the portion that brings the new part to the area wanted for it.
    const double need = m_teil2 - summe2();
    // Only a shortfall above half of the last kept decimal counts. Example: teil2 3, second list
    // sum 2.2, share 1.5 with no partner gives a portion of 0.8, so split2 is 0.8 and split1 is
    // 0.7.
    if (need > 0.00005) {
        const double portion = std::min(need, s.Flaeche());
        m_split2 = partnerArea() + portion;
        m_split1 = s.Flaeche() - portion;
    }
    return true;
}

QString SplitModel::divideText() const
{
    if (!dividing())
        return {};
    const toFlur& s = *m_first[m_divide];
    return s.Gemarkung() + QStringLiteral("  ") + s.Flur() + QStringLiteral("/ ") + s.Flurstueck();
}

void SplitModel::leaveSplit1(double value)
{
    if (!dividing())
        return;
    // Both boxes share the combined area of the share and its partner; the box not typed into
    // takes the rest.
    const double sum = m_first[m_divide]->Flaeche() + partnerArea();
    m_split1 = std::clamp(value, 0.0, sum);
    m_split2 = round4(sum - m_split1);
}

void SplitModel::leaveSplit2(double value)
{
    if (!dividing())
        return;
    const double sum = m_first[m_divide]->Flaeche() + partnerArea();
    m_split2 = std::clamp(value, 0.0, sum);
    m_split1 = round4(sum - m_split2);
}

void SplitModel::teilen()
{
    if (!dividing())
        return;
    toFlur& s = *m_first[m_divide];
    // Both boxes are taken as they stand: a value typed without leaving its box still counts.
    if (m_partner >= 0) {
        m_second[m_partner]->setFlaeche(m_split2);
        s.setFlaeche(m_split1);
    } else {
        s.setFlaeche(m_split1);
        if (m_split2 > 0) {
            auto c = s.Clone();
            c->setFlaeche(m_split2);
            m_second.Add(std::move(c));
        }
    }
    m_divide = m_partner = -1;
    // The part areas follow the new list sums, so a divide also moves area between teil1 and
    // teil2.
    updateSums();
}

TSchlag5* SplitModel::Apply(TOSchlaege& year, QString* message)
{
    if (!m_field)
        return nullptr;
    const bool several = m_field->Fluren.Count() > 1;
    TSchlag5* part = year.Split(m_field, m_teil1, m_teil2, false);
    if (!part) {
        // The !(x > 0.0001) form also sends NaN to the size message.
        if (message)
            *message = !(m_teil1 > 0.0001) || !(m_teil2 > 0.0001)
                ? QStringLiteral("Der Schlag wurde nicht geteilt: beide Teilflächen müssen größer als 0,0001 ha sein.")
                : QStringLiteral("Der Schlag %1 konnte nicht geteilt werden.").arg(m_field->Name().trimmed());
        return nullptr;
    }
    // With a single share the field's share list is left alone. With several shares, both working
    // lists are emptied into the field and the new part.
    if (several) {
        m_field->Fluren.Clear();
        while (m_first.Count() > 0) {
            auto s = m_first.Remove(0);
            s->setSchlagNr(m_field->SchlagNr());
            s->setTeil(m_field->Teil());
            s->setErntejahr(m_field->Erntejahr());
            m_field->Fluren.Add(std::move(s));
        }
        // Shares that keep the old part number would attach to the old part on the next load.
        while (m_second.Count() > 0) {
            auto s = m_second.Remove(0);
            s->setSchlagNr(part->SchlagNr());
            s->setTeil(part->Teil());
            s->setErntejahr(part->Erntejahr());
            part->Fluren.Add(std::move(s));
        }
        year.AllParcels();
    }
    year.Geaendert = true;
    m_hinweis.clear();
    // A boundary is looked up only for the old part, because nothing here gives the new part one.
    if (loadBoundaries(year.dataDir(), year.Jahr).find(m_field->SchlagNr(), m_field->Teil()))
        m_hinweis = QStringLiteral("Die Schlaggrenze bleibt beim Teil %1; der neue Teil %2 hat noch keine Schlaggrenze.")
                        .arg(m_field->Teil()).arg(part->Teil());
    // A failed save still returns the new part, because the split already stands in memory; only
    // the message reports the failure.
    if (!year.Save() && message)
        *message = QStringLiteral("Der Schlag ist geteilt, das Erntejahr %1 konnte aber nicht gespeichert werden.").arg(year.Jahr);
    return part;
}

} // namespace kw
