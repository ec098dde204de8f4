/*
 * Helpers shared by the records for the authorities. They cover the farm lines from the settings
 * as JSON and as printable lines, and a field's distinct field-block list. They also map each
 * further line of a pass to its main line, and convert day numbers to ISO text or whole days with
 * checks. A day number that is not positive or not finite counts as no date throughout.
 */
#include "core/records/record_common.h"

#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"

#include <QDate>
#include <cmath>

namespace kw {

BetriebAngaben BetriebAngaben::ausEinstellungen()
{
    const ProgramSettings& s = programSettings();
    // Each value is trimmed, and the brace order follows the struct's field order: Name, Nummer,
    // Strasse, Ort.
    return {s.BetriebName.trimmed(), s.BetriebNummer.trimmed(), s.BetriebStrasse.trimmed(), s.BetriebOrt.trimmed()};
}

QJsonObject BetriebAngaben::json() const
{
    return {{QStringLiteral("Name"), Name},
            {QStringLiteral("Nummer"), Nummer},
            {QStringLiteral("Strasse"), Strasse},
            {QStringLiteral("Ort"), Ort}};
}

QStringList BetriebAngaben::zeilen() const
{
    QStringList l;
    QString first;
    // Each part appears only when set. Without a name, the number line starts without the
    // three-space gap: only Nummer "7" gives "Betriebsnummer: 7".
    if (!Name.isEmpty())
        first = QStringLiteral("Betrieb: ") + Name;
    if (!Nummer.isEmpty())
        first += (first.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("Betriebsnummer: ") + Nummer;
    if (!first.isEmpty())
        l << first;
    QStringList addr;
    if (!Strasse.isEmpty())
        addr << Strasse;
    if (!Ort.isEmpty())
        addr << Ort;
    if (!addr.isEmpty())
        l << QStringLiteral("Anschrift: ") + addr.join(QStringLiteral(", "));
    return l;
}

QString FlikListe(const TSchlag5& field)
{
    QStringList l;
    for (const auto& share : field.Fluren) {
        const QString f = share->Feldblock().trimmed();
        // Identifiers are trimmed before comparing, so " X" and "X" count once. Empty ones are
        // skipped.
        if (!f.isEmpty() && !l.contains(f))
            l << f;
    }
    return l.join(QLatin1Char(','));
}

PassMainLines::PassMainLines(const TSchlag5& field, int kind)
{
    // last holds the latest main line seen so far for each group value, and first holds the
    // earliest. Group values must match exactly as doubles.
    QHash<double, const toArb*> last, first;
    std::vector<const toArb*> waiting; // further lines seen before any main line of their pass
    for (const auto& p : field.Arbeiten) {
        const toArb* op = p.get();
        // With a kind filter, lines of other kinds are skipped entirely, including their main
        // lines.
        if (kind >= 0 && op->Art() != kind)
            continue;
        if (op->Zeilentyp() == 0) {
            last.insert(op->Gruppe(), op);
            if (!first.contains(op->Gruppe()))
                first.insert(op->Gruppe(), op);
            continue;
        }
        // Within one group, main A, further x, main B, further y maps x to A and y to B.
        if (const toArb* m = last.value(op->Gruppe()))
            m_main.insert(op, m);
        else
            waiting.push_back(op);
    }
    // A line with no earlier main line takes its group's first main line, which is known only
    // after the whole list is read. A line whose group has no main line at all stays unmapped.
    for (const toArb* op : waiting)
        if (const toArb* m = first.value(op->Gruppe()))
            m_main.insert(op, m);
}

// An unmapped line maps to itself, and so does every main line.
const toArb* PassMainLines::of(const toArb& op) const { return m_main.value(&op, &op); }

QString IsoDatum(double day)
{
    // The negated test also rejects NaN.
    if (!(day > 0) || !std::isfinite(day))
        return {};
    const QDate d = DoubleToDate(day);
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

int TagNummer(double day)
{
    if (!(day > 0) || !std::isfinite(day) || day > 2958465.0) // beyond 31 Dec 9999 is no date
        return 0;
    // floor drops the fraction: 45000.75 gives 45000.
    return int(std::floor(day));
}

} // namespace kw
