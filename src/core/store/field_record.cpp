/*
 * Implements the field record TSchlag5: creation with checked keys, duplication, splitting into
 * two parts, and the working and parcel copies an editor works on. GetWorkingCopy builds an
 * operation list either grouped by kind inside framing lines, or sorted by date with notes moved
 * behind their operations. In grouped mode, lines of kinds the view does not show wait in
 * heldBack_. WriteBackWorkingCopy rebuilds the target's list from the copy's filled lines and the
 * held-back lines, kind by kind, moving them out of the copy. GetParcelCopy and
 * WriteBackParcelCopy do the same for the parcel shares. Errors inside Split and the copy
 * functions are caught and logged.
 */
#include "core/store/field_record.h"

#include "core/base/log.h"

#include <algorithm>
#include <unordered_map>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace kw {

namespace {
// Field descriptors generated from one macro list, returned by fields().
constexpr FieldDesc kFields[] = {KW_TSCHLAG5_FIELDS(KW_DESC_VALUE, KW_DESC_STRING, KW_DESC_ARRAY)};
// The kinds the grouped view shows, in display order.
constexpr int kSortedKinds[] = {aBBA, aGRD, aSAT, aPFS, aSON, aERN};

// The 8 bit of LogLevel switches on detail logging.
bool detailLogged() { return (logConfig().LogLevel & 8) != 0; }

bool shownInSortedView(int art)
{
    return std::find(std::begin(kSortedKinds), std::end(kSortedKinds), art) != std::end(kSortedKinds);
}

void checkKey(int v)
{
    // Keys are stored as 16 bits. SetKeys checks all three before setting any, so a bad key
    // changes nothing.
    if (v < 0 || v > 65535)
        throw std::out_of_range("Bereichsüberschreitung");
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Splits a working time in minutes; results outside one byte are a range error.
void splitTime(int totalMinutes, double share, std::uint8_t& hours, std::uint8_t& minutes)
{
    // share × total in minutes: 90 min at share 0.3 gives 27.0, which is 0 h 27 min.
    const double part = share * totalMinutes;
    double h = std::trunc(part / 60.0);
    double m = std::nearbyint(part - 60.0 * h); // half to even
    // 119.6 minutes are 2 h 0 min, not 1 h 60 min.
    if (m >= 60.0) {
        h += 1;
        m -= 60.0;
    }
    // The negated test also rejects NaN.
    if (!(h >= 0 && h <= 255 && m >= 0 && m <= 255))
        throw std::out_of_range("Bereichsüberschreitung bei der Arbeitszeit");
    hours = std::uint8_t(h);
    minutes = std::uint8_t(m);
}

// Sort key of a date; NaN from a damaged record sorts like "no date".
double dateKey(const toArb& a)
{
    const double d = a.Datum();
    return std::isnan(d) ? 0.0 : d;
}
} // namespace

std::span<const FieldDesc> TSchlag5::fields() { return kFields; }

TSchlag5::TSchlag5(int schlagNr, int jahr, int teil)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[TSchlag5] create"));
    // The argument order differs: the constructor takes (number, year, part), SetKeys takes
    // (number, part, year).
    SetKeys(schlagNr, teil, jahr);
}

TSchlag5::~TSchlag5()
{
    if (detailLogged())
        LogDetail(QStringLiteral("[TSchlag5] free"));
}

void TSchlag5::SetKeys(int schlagNr, int teil, int jahr)
{
    checkKey(schlagNr);
    checkKey(teil);
    checkKey(jahr);
    setSchlagNr(std::uint16_t(schlagNr));
    setTeil(std::uint16_t(teil));
    setErntejahr(std::uint16_t(jahr));
}

std::unique_ptr<TSchlag5> TSchlag5::Duplicate() const
{
    if (detailLogged())
        LogDetail(QStringLiteral("[TSchlag5] duplicate"));
    auto d = std::make_unique<TSchlag5>(SchlagNr(), Erntejahr(), Teil());
    // Only raw is copied. The duplicate's operation and parcel lists are left for the caller to
    // fill.
    d->raw = raw;
    return d;
}

QString TSchlag5::Caption() const
{
    return Name() + QStringLiteral("   ")
        + QString::asprintf("Teil: %d   Jahr: %d    Nr.:    %d", int(Teil()), int(Erntejahr()), int(SchlagNr()));
}

// Bit value 2 of Markierung is the red mark; the other bits keep their values.
void TSchlag5::SetRed(bool red) { setMarkierung(red ? (Markierung() | 2) : (Markierung() & ~2)); }

std::unique_ptr<TSchlag5> TSchlag5::Split(int newTeil, double shareA, double shareB)
{
    if (detailLogged())
        LogDetail(QStringLiteral("[TSchlag5] teilen"));
    try {
        const double sum = shareA + shareB;
        if (!(sum > 0))
            throw std::invalid_argument("Anteile ergeben keine Fläche");
        // Shares are normalised: 3 and 1 give r = 0.75 and rB = 0.25.
        const double r = shareA / sum;
        const double rB = shareB / sum;
        auto part = Duplicate();
        // SetKeys throws for a newTeil outside 0..65535, which the catch below turns into nullptr.
        part->SetKeys(SchlagNr(), newTeil, Erntejahr());

        // Work everything out first so that an error leaves this field untouched.
        struct Planned {
            std::uint8_t h, m, h2, m2;
            std::uint8_t th, tm, th2, tm2; // transport time of a harvest line
        };
        std::vector<Planned> plan;
        plan.reserve(std::size_t(Arbeiten.Count()));
        // 2 h 30 min at r = 0.75 gives 112.5 min, rounded to 112 (1 h 52 min). The other part gets
        // 37.5 min, rounded to 38. Together they keep the full 150 min.
        for (const auto& op : Arbeiten) {
            const int t = 60 * op->Stunden() + op->Minuten();
            Planned p{};
            splitTime(t, r, p.h, p.m);
            splitTime(t, rB, p.h2, p.m2);
            const int tt = 60 * op->Stunden2() + op->Minuten2();
            splitTime(tt, r, p.th, p.tm);
            splitTime(tt, rB, p.th2, p.tm2);
            plan.push_back(p);
        }
        const double area = Flaeche();
        for (int i = 0; i < Arbeiten.Count(); ++i) {
            toArb* op = Arbeiten[i];
            auto clone = op->Clone();
            // A part-area line keeps its own worked area, shared like the field's.
            const double worked = op->Teilflaeche() ? op->TFGroesse() : area;
            // This field keeps share r of the worked area and the clone gets rB: 10 ha at
            // 0.75/0.25 gives 7.5 and 2.5.
            op->setTFGroesse(r * worked);
            clone->setTFGroesse(rB * worked);
            op->setStunden(plan[std::size_t(i)].h);
            op->setMinuten(plan[std::size_t(i)].m);
            clone->setStunden(plan[std::size_t(i)].h2);
            clone->setMinuten(plan[std::size_t(i)].m2);
            op->setStunden2(plan[std::size_t(i)].th);
            op->setMinuten2(plan[std::size_t(i)].tm);
            clone->setStunden2(plan[std::size_t(i)].th2);
            clone->setMinuten2(plan[std::size_t(i)].tm2);
            // Each clone carries the new part's keys before it joins that part's list.
            clone->SetKeys(SchlagNr(), newTeil, Erntejahr());
            part->Arbeiten.Add(std::move(clone));
        }
        setFlaeche(r);
        part->setFlaeche(rB);
        return part;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Schlag Teilen ") + Name() + QStringLiteral(" ") + errorText(e));
        // Any error returns nullptr. An error while splitting the times leaves this field
        // unchanged.
        return nullptr;
    }
}

std::unique_ptr<TSchlag5> TSchlag5::GetWorkingCopy(bool chronological) const
{
    LogCall(QStringLiteral("Arbeitskopie holen ") + Name() + QStringLiteral(" ") + QString::number(Erntejahr()));
    // The copy starts with raw data only, and its operation list is built below.
    auto copy = Duplicate();
    const int nr = SchlagNr(), teil = Teil(), jahr = Erntejahr();
    try {
        if (!chronological) {
            // Each kind is gathered from the whole list, so a list that is not grouped loses nothing.
            for (int k : kSortedKinds) {
                // Each kind is framed by a line built with true before its operations and one
                // built with false after them, in kSortedKinds order.
                copy->Arbeiten.Add(std::make_unique<toArb>(k, true, teil, nr, jahr));
                for (const auto& op : Arbeiten)
                    if (op->Art() == k)
                        copy->Arbeiten.Add(op->Clone());
                copy->Arbeiten.Add(std::make_unique<toArb>(k, false, teil, nr, jahr));
            }
            // Lines of kinds the grouped view does not show are kept in heldBack_, so that
            // WriteBackWorkingCopy can restore them.
            for (const auto& op : Arbeiten)
                if (!shownInSortedView(op->Art()))
                    copy->heldBack_.push_back(op->Clone());
        } else {
            // The chronological list is framed once, by aBBA lines built with true and false.
            copy->Arbeiten.Add(std::make_unique<toArb>(aBBA, true, teil, nr, jahr));
            std::vector<std::unique_ptr<toArb>> lines;
            lines.reserve(std::size_t(Arbeiten.Count()));
            double running = 0.0;
            for (const auto& op : Arbeiten) {
                auto c = op->Clone();
                // A note takes the group value of the last non-note before it in stored order,
                // plus 1. With no such line, running is 0 and the note gets 1.0.
                if (c->Notiz())
                    c->setGruppe(running + 1.0);
                else
                    running = c->Gruppe();
                lines.push_back(std::move(c));
            }
            // Stored positions keyed by pointer, used to take the notes in their stored order
            // after the date sort.
            std::unordered_map<const toArb*, std::size_t> stored;
            for (std::size_t i = 0; i < lines.size(); ++i)
                stored.emplace(lines[i].get(), i);
            const auto storedIndex = [&stored](const toArb* l) { return stored.at(l); };
            // Neighbours swap when the earlier has the later date, or the same date and the higher line
            // type: that is a stable sort by (date, line type).
            std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
                const double da = dateKey(*a), db = dateKey(*b);
                if (da != db)
                    return da < db;
                return a->Zeilentyp() < b->Zeilentyp();
            });
            // A note carries its operation's group value + 1, so it can never equal the group of a line
            // of that operation: it is placed behind its operation by that relation (the +1 is redone
            // exactly as the note got it), and a further note of the same operation behind the notes
            // already placed there. Notes are taken in their stored order so they keep it.
            std::vector<toArb*> notes;
            for (const auto& l : lines)
                if (l->Notiz())
                    notes.push_back(l.get());
            std::stable_sort(notes.begin(), notes.end(), [&](toArb* a, toArb* b) { return storedIndex(a) < storedIndex(b); });
            std::vector<toArb*> placed;
            // For each note, a scan from the end finds the last line of its operation, or an
            // already placed note of that operation. The note moves right behind it, and with
            // neither it stays where the date sort put it.
            for (toArb* note : notes) {
                const double g = note->Gruppe();
                int last = -1;
                for (int i = int(lines.size()) - 1; i >= 0; --i) {
                    const toArb* l = lines[std::size_t(i)].get();
                    if (l == note)
                        continue;
                    // The exact comparison holds because the note's value was computed as this
                    // same addition.
                    const bool owner = !l->Notiz() && l->Gruppe() + 1.0 == g;
                    const bool sibling = l->Notiz() && l->Gruppe() == g && std::find(placed.begin(), placed.end(), l) != placed.end();
                    if (owner || sibling) {
                        last = i;
                        break;
                    }
                }
                placed.push_back(note);
                if (last < 0)
                    continue;
                auto pos = std::find_if(lines.begin(), lines.end(), [note](const auto& l) { return l.get() == note; });
                auto moving = std::move(*pos);
                const int from = int(pos - lines.begin());
                lines.erase(pos);
                // With the owner at 2 and the note at 5, the erase leaves the owner at 2 and the
                // note goes to 3. With the owner at 6 and the note at 1, the owner moves to 5 and
                // inserting at 6 puts the note right behind it.
                const int insertAt = last < from ? last + 1 : last; // last shifted by the erase
                lines.insert(lines.begin() + insertAt, std::move(moving));
            }
            for (auto& l : lines)
                copy->Arbeiten.Add(std::move(l));
            copy->Arbeiten.Add(std::make_unique<toArb>(aBBA, false, teil, nr, jahr));
        }
    } catch (const std::exception& e) {
        // After logging, the copy is returned with whatever was added before the error.
        LogError(QStringLiteral("Arbeitskopie holen ") + errorText(e));
    }
    LogAblauf(QStringLiteral("Arbeitskopie holen Ende ") + Name() + QStringLiteral(" ") + QString::number(Erntejahr()));
    return copy;
}

void TSchlag5::WriteBackWorkingCopy(TSchlag5& target)
{
    LogCall(QStringLiteral("Arbeitskopie zurückschreiben ") + Name() + QString::number(Erntejahr()));
    try {
        // The target's lines are deleted first, and then its raw data is replaced by the copy's.
        while (target.Arbeiten.Count() > 0)
            target.Arbeiten.Delete(0);
        target.raw = raw;
        // Only filled, non-header lines go back, so the framing lines stay behind in the copy.
        auto eligible = [](const toArb* op) { return !op->Kopfzeile() && op->Belegt(); };
        auto moveKind = [&](auto match) {
            // Remove shifts the later lines down, so i advances only on a skipped line.
            for (int i = 0; i < Arbeiten.Count();) {
                if (eligible(Arbeiten[i]) && match(Arbeiten[i]->Art()))
                    target.Arbeiten.Add(Arbeiten.Remove(i));
                else
                    ++i;
            }
            // Held-back lines of the kind follow the copy's lines of that kind.
            for (auto it = heldBack_.begin(); it != heldBack_.end();) {
                if (match((*it)->Art())) {
                    target.Arbeiten.Add(std::move(*it));
                    it = heldBack_.erase(it);
                } else {
                    ++it;
                }
            }
        };
        // Counted before the moves empty heldBack_, for the log line.
        const std::size_t kept = heldBack_.size();
        // Kinds 0 to 6 go back in numeric order, so the target is grouped by kind value whatever
        // the view's order.
        for (int k = 0; k <= 6; ++k)
            moveKind([k](int art) { return art == k; });
        // Kinds the program never creates (damaged records) are kept too, behind the rest.
        moveKind([](int art) { return art > 6; });
        if (kept > 0)
            LogAblauf(QStringLiteral("Arbeitskopie zurückschreiben: %1 Zeilen ohne Anzeige in der Ansicht nach Arten erhalten")
                          .arg(kept));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Arbeitskopie_Zurückschreiben ") + errorText(e));
    }
}

std::unique_ptr<TSchlag5> TSchlag5::GetParcelCopy() const
{
    LogCall(QStringLiteral("Flurkopie holen ") + Name() + QStringLiteral(" ") + QString::number(Erntejahr()));
    auto copy = Duplicate();
    try {
        // The parcel shares are cloned. On an exception, the copy is returned with its parcel list
        // as it then stands.
        copy->Fluren = Fluren.Clone();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Flurkopie holen ") + errorText(e));
    }
    LogAblauf(QStringLiteral("Flurkopie holen Ende ") + Name() + QStringLiteral(" ") + QString::number(Erntejahr()));
    return copy;
}

void TSchlag5::WriteBackParcelCopy(TSchlag5& target)
{
    try {
        // Unlike the working copy, the shares are cloned rather than moved, so the copy keeps its
        // own.
        while (target.Fluren.Count() > 0)
            target.Fluren.Delete(0);
        target.raw = raw;
        for (const auto& s : Fluren)
            target.Fluren.Add(s->Clone());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Flurkopie_Zurückschreiben ") + errorText(e));
    }
}

} // namespace kw
