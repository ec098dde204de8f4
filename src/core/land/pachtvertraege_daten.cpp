/*
 * Builds the lease list of one harvest year. Execute takes each share of each field that is not
 * parked, filters it by lessor (Matches) and by the cut-off day (runningOn), and copies it into
 * one TVertrag. Zusammenfassen may then merge equal entries, and the sums and Table read whatever
 * entries_ holds at that point. Execute first clears the entries and records the year and the
 * chosen lessors, so Meldung, MehrereVerpaechter and the table title follow its last call.
 * LessorChoice depends on no state and gives the names a caller passes to Execute.
 */
#include "core/land/pachtvertraege_daten.h"

#include "core/base/log.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QDate>
#include <cmath>
#include <QSet>
#include <algorithm>

namespace kw {

bool TPachtvertraegeDaten::Matches(const toFlur& share, const QStringList& chosen)
{
    const QString lessor = EffectiveLessor(share);
    const QString upper = lessor.toUpper();
    // A share matches as soon as any chosen entry matches it.
    for (const QString& c : chosen) {
        if (lessor.isEmpty() && c.trimmed() == QLatin1String(kEigene))
            return true;
        // The whole lessor name is compared with the chosen name cut to 15 characters: a chosen
        // name of 20 characters matches only a lessor equal to its first 15.
        if (!lessor.isEmpty() && upper == c.left(15).toUpper())
            return true;
    }
    return false;
}

namespace {
// Both dates are floored, so the time of day is ignored; a day of 0 or less means no cut-off, and
// a start or end that is 0, negative or not finite leaves that side open. E.g. start 100.7 and day
// 100: floor 100 is not above 100, so the lease is running.
bool runningOn(const toFlur& s, double day)
{
    if (day <= 0)
        return true;
    const double von = s.PachtVon();
    const double bis = s.PachtBis();
    if (std::isfinite(von) && von > 0 && std::floor(von) > day)
        return false;
    if (std::isfinite(bis) && bis > 0 && std::floor(bis) < day && !s.Verlaengerung())
        return false;
    return true;
}
} // namespace

void TPachtvertraegeDaten::Execute(const TOSchlaege& year, const QStringList& lessors, int decimals, double stichtag)
{
    LogAblauf(QStringLiteral("[Pachtverträge] Erntejahr : %1 ").arg(year.Jahr));
    entries_.clear();
    jahr_ = year.Jahr;
    lessors_ = lessors;
    // With no lessors the list stays empty, and Meldung then reports it.
    if (lessors.isEmpty())
        return;
    // A failure is logged; the entries collected before it stay in the list.
    try {
        for (const auto& field : year) {
            if (field->Geparkt())
                continue;
            for (const auto& s : field->Fluren) {
                if (!Matches(*s, lessors) || !runningOn(*s, stichtag))
                    continue;
                TVertrag v;
                v.Gemarkung = s->Gemarkung();
                v.Flur = s->Flur();
                v.Flurstueck = s->Flurstueck();
                v.Feldblock = s->Feldblock();
                // Rounded when taken, so the sums and the merge add the areas that are shown.
                v.GesamtFlaeche = RoundTo(s->GesamtFlaeche(), decimals);
                v.Flaeche = RoundTo(s->Flaeche(), decimals);
                v.SchlagName = field->Name();
                v.Verpaechter = EffectiveLessor(*s);
                v.Pacht = EffectiveRentPerHa(*s);
                v.PachtWaehrung = std::uint8_t(RentCurrency(*s));
                // A lease end counts only on a leased share with a finite date; otherwise it is 0
                // and the cell stays empty.
                v.PachtBis = s->Pachtflaeche() && std::isfinite(s->PachtBis()) ? s->PachtBis() : 0.0;
                // Uses the rounded Flaeche, so each row's rent agrees with its shown area.
                v.PachtSumme = ToStandard(v.PachtWaehrung, v.Pacht) * v.Flaeche;
                entries_.push_back(v);
            }
        }
        LogDetail(QStringLiteral("[Pachtverträge] 1"));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Pachtverträge] ") + QString::fromLocal8Bit(e.what()));
    }
}

void TPachtvertraegeDaten::Zusammenfassen()
{
    std::vector<TVertrag> merged;
    for (const TVertrag& v : entries_) {
        // The first entry with the same six texts takes in the later ones; entries stay in the
        // order they first appear.
        auto it = std::find_if(merged.begin(), merged.end(), [&v](const TVertrag& m) {
            return m.Gemarkung == v.Gemarkung && m.Flur == v.Flur && m.Flurstueck == v.Flurstueck
                && m.Feldblock == v.Feldblock && m.SchlagName == v.SchlagName && m.Verpaechter == v.Verpaechter;
        });
        if (it == merged.end()) {
            merged.push_back(v);
            continue;
        }
        // Area and rent sum add up; the per-ha rent and currency of the first entry stay.
        it->Flaeche += v.Flaeche;
        it->PachtSumme += v.PachtSumme;
        // A parcel without its texts cannot be told from another one, so its total is added.
        if (ParcelKey(v.Gemarkung, v.Flur, v.Flurstueck).isEmpty())
            it->GesamtFlaeche += v.GesamtFlaeche;
        // A later end replaces an earlier one, and an entry without an end (0) never replaces a
        // date.
        if (v.PachtBis > it->PachtBis)
            it->PachtBis = v.PachtBis;
    }
    entries_ = std::move(merged);
}

QString TPachtvertraegeDaten::Meldung() const
{
    if (!entries_.empty())
        return QString();
    return QStringLiteral("Zum Verpächter ") + lessors_.join(QStringLiteral(", "))
        + QStringLiteral(" liegen keine Pachtverträge vor!");
}

double TPachtvertraegeDaten::SummeFlaeche() const
{
    double s = 0;
    for (const TVertrag& v : entries_)
        s += v.Flaeche;
    return s;
}

double TPachtvertraegeDaten::SummePacht() const
{
    double s = 0;
    for (const TVertrag& v : entries_)
        s += v.PachtSumme;
    return s;
}

std::vector<LandColumn> TPachtvertraegeDaten::Columns(bool withLessor)
{
    std::vector<LandColumn> c = {
        {QStringLiteral("Gemarkung"), 145, false}, {QStringLiteral("Flur-Nr."), 65, false},
        {QStringLiteral("Flurstück-Nr."), 65, false}, {QStringLiteral("Feldblock"), 80, false},
        {QStringLiteral("genutzt ha"), 65, true},  {QStringLiteral("gesamt ha"), 65, true},
        {QStringLiteral("Pacht "), 80, true},      {QStringLiteral("Schlag"), 145, false},
        {QStringLiteral("bis"), 65, false},
    };
    if (withLessor)
        c.push_back({QStringLiteral("Verpächter"), 140, false});
    return c;
}

QString TPachtvertraegeDaten::PachtText(double value)
{
    return (QString::asprintf("%7.2f", value) + QLatin1Char(' ') + CurrencySymbol()).trimmed();
}

LandTable TPachtvertraegeDaten::Table(int decimals) const
{
    LandTable t;
    t.title = QStringLiteral("Pachtverträge ") + QString::number(jahr_);
    // The lessor column appears only when more than one lessor was chosen.
    const bool withLessor = MehrereVerpaechter();
    t.columns = Columns(withLessor);
    for (const TVertrag& v : entries_) {
        QStringList r;
        r << v.Gemarkung << v.Flur << v.Flurstueck << v.Feldblock << AreaText(v.Flaeche, decimals)
          << AreaText(v.GesamtFlaeche, decimals) << PachtText(v.PachtSumme) << v.SchlagName;
        // An end of 0, or a date DoubleToDate cannot make valid, gives an empty cell.
        const QDate bis = v.PachtBis > 0 ? DoubleToDate(v.PachtBis) : QDate();
        r << (bis.isValid() ? bis.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        if (withLessor)
            r << v.Verpaechter;
        t.rows << r;
    }
    // Sized to the columns, so indexes 4 and 6 exist with 9 or 10 columns.
    t.sums = QStringList(qsizetype(t.columns.size()), QString());
    t.sums[0] = QStringLiteral("Summe:");
    t.sums[4] = AreaText(SummeFlaeche(), decimals);
    t.sums[6] = PachtText(SummePacht());
    return t;
}

QStringList TPachtvertraegeDaten::LessorChoice(const tGesamt_Schlagdaten& store, const toVerpaechterListe* list)
{
    QStringList names;
    QSet<QString> seen;
    // Duplicates are found by case-folded name and the first spelling wins; the lessor list is
    // read before the shares, so its spelling is kept.
    auto add = [&](const QString& n) {
        if (n.isEmpty())
            return;
        const QString key = n.toCaseFolded();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names << n;
    };
    if (list) {
        for (int i = 0; i < list->Count(); ++i)
            add(list->at(i)->Name().trimmed());
    }
    for (int y = 0; y < store.YearCount(); ++y)
        for (const auto& field : *store.yearAt(y))
            for (const auto& s : field->Fluren)
                add(EffectiveLessor(*s));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Added after sorting, so "<eigene>" always stays first.
    names.prepend(QLatin1String(kEigene));
    return names;
}

} // namespace kw
