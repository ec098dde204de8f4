/*
 * Collects farm inputs and machine use from the multi-year field store and turns them into grid
 * rows. walk is the shared traversal: it visits every line of every field, either of one harvest
 * year or of all years within a day range, and hands each line with its worked area to a visitor.
 * considered filters those visits by mode. BetriebsmittelArbeiten keeps the filtered lines,
 * Verbrauch groups them into consumption rows and Maschineneinsatz into machine rows, each summing
 * area, cost and quantity. BetriebsmittelTabelleFuellen then formats such rows into cells, with
 * headings and widths chosen per mode.
 */
#include "core/evaluation/betriebsmittel.h"

#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/evaluation/auswertungszeitraum2_model.h"
#include "core/evaluation/db_berechnung.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <cmath>

namespace kw {

// The pointers borrow from the row's shared copies and stay valid only while some owner of those
// copies is alive.
std::vector<const toArb*> toBM::ArbeitenListe() const
{
    std::vector<const toArb*> out;
    out.reserve(Arbeiten.size());
    for (const auto& a : Arbeiten)
        out.push_back(a.get());
    return out;
}

QString BetriebsmittelCaption(int mode, const BetriebsmittelZeitraum& z)
{
    QString t;
    switch (mode) {
    case bmDuenger: t = QStringLiteral("Verbrauch Düngemittel "); break;
    case bmSaatgut: t = QStringLiteral("Verbrauch Saatgut "); break;
    case bmPflanzenschutz: t = QStringLiteral("Verbrauch Pflanzenschutzmittel "); break;
    default: t = QStringLiteral("Maschineneinsatz "); break;
    }
    // A harvest year above 0 takes precedence; otherwise both day numbers are shown as dates.
    if (z.Erntejahr > 0)
        return t + QStringLiteral("Erntejahr ") + QString::number(z.Erntejahr);
    const auto d = [](double v) { return DoubleToDate(v).toString(QStringLiteral("dd.MM.yyyy")); };
    return t + d(z.Von) + QStringLiteral(" - ") + d(z.Bis);
}

namespace {

bool considered(const toArb& op, int mode)
{
    // Lines that are not Belegt, and Notiz, NMin and Kopfzeile lines, never count. Machine mode
    // takes every remaining kind; the other modes compare the line's Art with the mode value
    // itself, so bmDuenger, bmSaatgut and bmPflanzenschutz must equal Art values.
    if (!op.Belegt() || op.Notiz() || op.NMin() || op.Kopfzeile())
        return false;
    return mode == bmMaschinen || op.Art() == mode;
}

// A row's price unit takes an operation's quantity when both are the same unit or of one group.
double unitBridge(int from, int to)
{
    // Returns the factor that turns a quantity in unit from into unit to, or 0 when they cannot be
    // converted. The groups are mass units, volume units, and the enum ranges eCm..eKm and
    // eM2..eHa, which rely on those units lying next to each other in the enum; a target factor of
    // 0 or less also gives 0.
    if (from == to)
        return 1.0;
    const bool same = (isMassUnit(from) && isMassUnit(to)) || (isVolumeUnit(from) && isVolumeUnit(to))
        || (from >= eCm && from <= eKm && to >= eCm && to <= eKm) || (from >= eM2 && from <= eHa && to >= eM2 && to <= eHa);
    if (!same || unitFactor(to) <= 0)
        return 0.0;
    return unitFactor(from) / unitFactor(to);
}

std::shared_ptr<const toArb> snapshot(const toArb& op, double area)
{
    auto c = std::make_shared<toArb>();
    op.CopyTo(*c);
    c->Aufbereitung = op.Aufbereitung;
    // The copy carries the area it was counted with, also for a whole-field line.
    c->setTFGroesse(area);
    c->setTeilflaeche(true);
    return c;
}

template <class F>
void walk(const tGesamt_Schlagdaten& store, const BetriebsmittelZeitraum& z, F&& f)
{
    const auto year = [&](const TOSchlaege& y, bool range) {
        for (const auto& field : y)
            for (const auto& op : field->Arbeiten)
                if (!range || DatumImZeitraum(op->Datum(), z.Von, z.Bis))
                    f(*op, WorkedArea(*op, *field));
    };
    // Year mode takes every line of that year without a date check and gives nothing when the
    // store has no such year; range mode goes through all years and keeps the lines whose day
    // falls in [Von, Bis].
    if (z.Erntejahr > 0) {
        if (const TOSchlaege* y = store.GetYear(z.Erntejahr))
            year(*y, false);
        return;
    }
    for (int i = 0; i < store.YearCount(); ++i)
        year(*store.yearAt(i), true);
}

} // namespace

std::vector<const toArb*> BetriebsmittelArbeiten(const tGesamt_Schlagdaten& store, int mode,
                                                 const BetriebsmittelZeitraum& z)
{
    std::vector<const toArb*> out;
    // The area is not needed here; lines are kept in traversal order.
    walk(store, z, [&](const toArb& op, double) {
        if (considered(op, mode))
            out.push_back(&op);
    });
    return out;
}

std::vector<toBM> Verbrauch(const tGesamt_Schlagdaten& store, int mode, const BetriebsmittelZeitraum& z)
{
    LogAblauf(QStringLiteral("[Betriebsmittel] Verbrauch ermitteln"));
    std::vector<toBM> rows;
    const int std = programSettings().StandardWaehrung;
    walk(store, z, [&](const toArb& op, double A) {
        if (!considered(op, mode))
            return;
        const QString name = op.Bezeichnung();
        // Rows are grouped by the first 25 characters of the name, upper-cased, so names that
        // differ only in case or after the 25th character share a key; the row keeps the first
        // full name it saw.
        const QString key = name.left(25).toUpper();
        const double F = ConstM2PFaktor(op);
        // With F = 1, Menge 2 and A 3 the quantity is 6 in the line's price unit; at Preis 5 the
        // cost is 30 before it is converted to the standard currency.
        const double qty = F * op.Menge() * A; // in the operation's price unit
        const double cost = ToStandard(op.Waehrung(), qty * op.Preis());
        toBM* row = nullptr;
        double bridge = 1.0;
        // The first row with the same key whose unit can take this line's price unit is used; for
        // seed the certification flag and the variety (ignoring case) must match as well. A key
        // match with an unconvertible unit moves on, which is how one name ends up in several
        // rows.
        for (toBM& r : rows) {
            if (r.Schluessel != key)
                continue;
            if (mode == bmSaatgut
                && (r.Zertifiziert != op.Zertifiziert() || r.Sorte.compare(op.SatSorte(), Qt::CaseInsensitive) != 0))
                continue;
            const double b = unitBridge(op.PEinh(), r.PEinh);
            if (b == 0.0)
                continue;
            row = &r;
            bridge = b;
            break;
        }
        // No match opens a row in this line's units, so the bridge stays 1. row is used only
        // during this visit, so later growth of rows cannot leave it dangling.
        if (!row) {
            rows.emplace_back();
            row = &rows.back();
            row->Name = name;
            row->Schluessel = key;
            // Cost is converted by ToStandard before it is summed, so the row carries the standard
            // currency.
            row->Waehrung = std::uint8_t(std);
            row->Einh = op.Einh();
            row->PEinh = op.PEinh();
            if (mode == bmSaatgut) {
                row->Sorte = op.SatSorte();
                row->Zertifiziert = op.Zertifiziert();
            }
        }
        // Cost is summed as converted; only the quantity is bridged into the row's price unit.
        row->Flaeche += A;
        row->Kosten += cost;
        row->Menge += qty * bridge;
        row->Arbeiten.push_back(snapshot(op, A));
    });
    return rows;
}

// Machine rows are keyed by trimmed, upper-cased name and by billing unit, so one machine billed
// per ha on some lines and per hour on others gives two rows.
std::vector<toBM> Maschineneinsatz(const tGesamt_Schlagdaten& store, const BetriebsmittelZeitraum& z)
{
    LogAblauf(QStringLiteral("[Betriebsmittel] Maschineneinsatz ermitteln"));
    std::vector<toBM> rows;
    const int std = programSettings().StandardWaehrung;
    const auto rowFor = [&](const QString& name, int unit) -> toBM* {
        const QString key = name.trimmed().toUpper();
        for (toBM& r : rows)
            if (r.Schluessel == key && r.Einh == unit)
                return &r;
        rows.emplace_back();
        toBM& r = rows.back();
        r.Name = name.trimmed();
        r.Schluessel = key;
        r.Einh = std::uint8_t(unit);
        r.PEinh = std::uint8_t(unit);
        r.Waehrung = std::uint8_t(std);
        return &r;
    };
    // perHa, perHour: rates of the machine; t hours; A area.
    const auto machine = [&](const QString& name, double perHa, double perHour, int currency, double t, double A) {
        // A per-ha rate above 0 makes the row bill by area, and its quantity adds A; otherwise the
        // row is hourly and its quantity adds t. The cost always adds perHa*A + t*perHour: perHa
        // 40, A 2.5, perHour 20 and t 1.5 give 100 + 30 = 130 and Menge 2.5 in an ha row.
        if (name.trimmed().isEmpty())
            return;
        const bool area = perHa > 0;
        toBM* r = rowFor(name, area ? eHa : eH);
        r->Flaeche += A;
        r->Kosten += ToStandard(currency, perHa * A + t * perHour);
        r->Menge += area ? A : t;
    };
    walk(store, z, [&](const toArb& op, double A) {
        if (!considered(op, bmMaschinen))
            return;
        // Minutes become hours: 2 h 30 min gives 2.5.
        const double t = op.Stunden() + op.Minuten() / 60.0;
        machine(op.Maschine(), op.MKostenHa(), op.MKostenStd(), op.MWaehrung(), t, A);
        // The second machine is costed by the hour only, so its row is hourly with quantity t.
        machine(op.Maschine2(), 0.0, op.SKostenStd(), op.SWaehrung(), t, A);
        // Only a harvest (aERN) line of Zeilentyp 0 with a named transport machine adds the
        // transport machine and its tractor, both timed with the second duration; the tractor gets
        // only an hourly rate.
        if (op.Art() == aERN && op.Zeilentyp() == 0 && !op.TransportMaschine().trimmed().isEmpty()) {
            const double t2 = op.Stunden2() + op.Minuten2() / 60.0;
            machine(op.TransportMaschine(), op.EKostenHa(), op.EKostenStd1(), op.EWaehrung1(), t2, A);
            machine(op.TransportSchlepper(), 0.0, op.EKostenStd2(), op.EWaehrung2(), t2, A);
        }
    });
    return rows;
}

BetriebsmittelTabelle BetriebsmittelTabelleFuellen(int mode, const std::vector<toBM>& rows, int areaDecimals)
{
    BetriebsmittelTabelle t;
    // Any value other than 2 gives four area decimals.
    const int dec = areaDecimals == 2 ? 2 : 4;
    const auto area = [dec](double a) { return ZahlText(a, dec) + QStringLiteral(" ha"); };
    const auto money = [](double v) { return ZahlText(v, 2).rightJustified(6); };
    // Headings, widths and alignment flags are parallel lists with one entry per cell column of
    // the mode.
    if (mode == bmSaatgut) {
        t.Kopf = {QStringLiteral("Frucht"), QStringLiteral("Sorte"), QStringLiteral("Z/N"), QStringLiteral("Verbrauch"),
                  QString(), QStringLiteral("Einsatzfläche"), QStringLiteral("Preis"), QString(), QStringLiteral("[+]")};
        t.Breiten = {120, 80, 30, 80, 60, 120, 90, 60, 30};
        t.Rechts = {false, false, false, true, false, true, true, false, false};
    } else if (mode == bmMaschinen) {
        t.Kopf = {QStringLiteral("Maschine"), QStringLiteral("Einsatzzeit"), QStringLiteral("h"),
                  QStringLiteral("Einsatzfläche"), QStringLiteral("Preis"), QString(), QString()};
        t.Breiten = {120, 80, 60, 120, 120, 40, 0};
        t.Rechts = {false, true, false, true, true, false, false};
    } else {
        t.Kopf = {mode == bmDuenger ? QStringLiteral("Düngemittel") : QStringLiteral("Mittel"), QStringLiteral("Verbrauch"),
                  QString(), QStringLiteral("Einsatzfläche"), QStringLiteral("Preis"), QString(), QStringLiteral("[+]")};
        t.Breiten = {120, 80, 60, 120, 120, 40, 30};
        t.Rechts = {false, true, false, true, true, false, false};
    }
    for (const toBM& r : rows) {
        QStringList c;
        try {
            if (mode == bmMaschinen) {
                const bool time = r.Einh == eH;
                // Only a machine billed per hour has a working time to show.
                c << r.Name << (time && r.Menge > 0 ? TimeText(r.Menge) : QString()) << (time ? QStringLiteral("h") : QString())
                  << (r.Flaeche > 0 ? area(r.Flaeche) : QString());
                // The unit price divides cost by hours for an hourly machine and by area
                // otherwise, so cost 130 over 2.5 ha gives 52 per ha; a zero base leaves the cell
                // empty.
                const double base = time ? r.Menge : r.Flaeche;
                c << (base > 0 ? money(r.Kosten / base) : QString())
                  << CurrencySymbolOf(r.Waehrung) + QLatin1Char('/') + (time ? QStringLiteral("h") : QStringLiteral("ha"))
                  << QString();
            } else {
                const QString unit = unitShortName(r.PEinh);
                // The price per price unit is cost divided by the summed quantity; a zero quantity
                // leaves the cell empty.
                const QString price = r.Menge != 0.0 ? money(r.Kosten / r.Menge) : QString();
                const QString perUnit = CurrencySymbolOf(r.Waehrung) + QLatin1Char('/') + unit;
                if (mode == bmSaatgut)
                    c << r.Name << r.Sorte << (r.Zertifiziert ? QStringLiteral("Z") : QStringLiteral("N"))
                      << ZahlText(r.Menge, 1).rightJustified(8) << unit << area(r.Flaeche) << price << perUnit
                      << QStringLiteral("[+]");
                else
                    c << r.Name << ZahlText(r.Menge, 1).rightJustified(8) << unit << area(r.Flaeche) << price << perUnit
                      << QStringLiteral("[+]");
            }
        } catch (const std::exception& e) {
            LogError(QStringLiteral("[Betriebsmittel] Fillgrid ") + QString::fromUtf8(e.what()));
        }
        // The row is added even after an exception, with the cells made so far, so the grid keeps
        // one line per input row.
        t.Zeilen.push_back(c);
    }
    return t;
}

} // namespace kw
