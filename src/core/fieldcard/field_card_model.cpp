/*
 * Keeps a working copy of one stored field and turns its records into display rows for the field
 * card: header, new, note and operation rows, with nutrient, machine-cost and sum cells worked out
 * per record. Edits act on passes, runs of operation rows that share a `Gruppe` key, and on a
 * single clipboard shared by every card model. Every edit changes only `m_work` and sets
 * `m_changed`; `save()` writes the working copy back into the stored field, saves the year and
 * takes a fresh working copy, so row indices are only valid until the next edit or save. Free
 * helpers read and write the column-order setting.
 */
#include "core/fieldcard/field_card_model.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/bodenanalyse.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/fieldcard/operation_calc.h"
#include "core/store/multi_year_store.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>

namespace kw {

namespace {

// Formats one double with a printf-style pattern; used for nearly every numeric cell.
QString fmt(const char* f, double v) { return QString::asprintf(f, v); }

// Kinds aGRD and aGRD3 both count as fertilisation for nutrients, captions and grouping.
bool isFertKind(int art) { return art == aGRD || art == aGRD3; }

// Kind group a record belongs to in the view by kind (kind 3 lives with fertilisation).
int groupKind(int art) { return art == aGRD3 ? aGRD : art; }

// Empty for a zero, negative or invalid date, so unused date cells stay blank.
QString dateText(double d)
{
    const QDate date = DoubleToDate(d);
    return date.isValid() && d > 0 ? date.toString(QStringLiteral("dd.MM.yy")) : QString();
}

// A harvest record of ErnteTyp 2 priced per hectare; its amount cell is left blank.
bool isPremiumPerHa(const toArb& a) { return a.Art() == aERN && a.ErnteTyp() == 2 && a.PEinh() == eHa; }

} // namespace

// Built once on first call and returned by reference; ten captions in column order.
const QStringList& fieldCardColumnNames()
{
    static const QStringList names{QStringLiteral("Datum"),           QStringLiteral("Bezeichnung"),
                                   QStringLiteral("Menge"),           QStringLiteral("Zusatz"),
                                   QStringLiteral("Preis"),           QStringLiteral("Zeit"),
                                   QStringLiteral("Maschine"),        QStringLiteral("Maschinenkosten"),
                                   QStringLiteral("Summe/ha"),        QStringLiteral("GesamtSumme")};
    return names;
}

// Default widths of the same ten columns, in the order of the captions.
const std::array<int, fcColumnCount>& fieldCardDefaultWidths()
{
    static const std::array<int, fcColumnCount> w{78, 150, 95, 330, 105, 50, 110, 110, 75, 95};
    return w;
}

// Column i gets position i + 1, so every column is shown in its natural order.
std::vector<int> defaultFieldCardColumnMap()
{
    std::vector<int> m(fcColumnCount);
    for (int i = 0; i < fcColumnCount; ++i)
        m[std::size_t(i)] = i + 1;
    return m;
}

// Reads the comma-separated positions of the setting; empty parts are skipped, and any non-number
// or a count other than fcColumnCount falls back to the default map, so "1,2,x" yields the
// default.
std::vector<int> parseFieldCardColumnMap(const QString& text)
{
    std::vector<int> map;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok)
            return defaultFieldCardColumnMap();
        map.push_back(v);
    }
    if (int(map.size()) != fcColumnCount)
        return defaultFieldCardColumnMap();
    return map;
}

// Each value is followed by a comma, the last one included; the parser skips the empty trailing
// part, so the text reads back to the same map.
QString fieldCardColumnMapText(const std::vector<int>& map)
{
    QString s;
    for (int v : map)
        s += QString::number(v) + QLatin1Char(',');
    return s;
}

// Columns with a position of 0 or less are hidden; the rest are ordered by position, ties kept in
// index order by the stable sort. Example: positions {2, 0, 1} for the first three give column 2,
// then column 0, and column 1 is hidden.
std::vector<int> shownFieldCardColumns(const std::vector<int>& map)
{
    std::vector<int> cols;
    for (int i = 0; i < int(map.size()) && i < fcColumnCount; ++i)
        if (map[std::size_t(i)] > 0)
            cols.push_back(i);
    std::stable_sort(cols.begin(), cols.end(),
                     [&](int a, int b) { return map[std::size_t(a)] < map[std::size_t(b)]; });
    return cols;
}

// Empty text for a kind without a caption.
QString fieldCardKindCaption(int kind)
{
    switch (kind) {
    case aBBA:
        return QStringLiteral("Bodenbearbeitung");
    case aGRD:
    case aGRD3:
        return QStringLiteral("Düngung");
    case aSAT:
        return QStringLiteral("Aussaat");
    case aPFS:
        return QStringLiteral("Pflanzenschutz");
    case aSON:
        return QStringLiteral("Sonstiges");
    case aERN:
        return QStringLiteral("Ernte");
    default:
        return QString();
    }
}

// Scales the time linearly with the area, e.g. 1:30 on 2 ha moved to 3 ha gives 90 * 3 / 2 = 135
// minutes, 2:15. When either area is not positive the time is kept; the result is rounded to whole
// minutes and clamped to 0:00..255:59 so the hours fit a byte.
void scaleWorkingTime(int hours, int minutes, double oldArea, double newArea, int& outHours, int& outMinutes)
{
    double total = hours * 60.0 + minutes;
    if (oldArea > 0 && newArea > 0)
        total = total * newArea / oldArea;
    long long m = std::llround(total);
    m = std::clamp<long long>(m, 0, 255LL * 60 + 59);
    outHours = int(m / 60);
    outMinutes = int(m % 60);
}

// Copies the card options from the program settings at the time of the call; later setting changes
// do not reach an existing options object.
FieldCardOptions FieldCardOptions::fromSettings()
{
    const ProgramSettings& s = programSettings();
    FieldCardOptions o;
    o.chronologisch = s.Chronologisch;
    o.naehrstoffanzeige = s.Naehrstoffanzeige;
    o.naehrstoffsumme = s.Naehrstoffsumme;
    o.nEffektiv = s.SchlagNEffektiv;
    o.vorfruchtanzeige = s.Vorfruchtanzeige;
    o.quickMode = s.QuickMode;
    return o;
}

// ---------------------------------------------------------------------------------------------------------

FieldCardModel::FieldCardModel(TSchlag5& stored, tGesamt_Schlagdaten* store, const FieldCardOptions& options)
    : m_stored(stored), m_store(store), m_opt(options)
{
    // The stored field stays untouched until save; all edits go to this copy in the chosen order.
    m_work = m_stored.GetWorkingCopy(m_opt.chronologisch);
}

FieldCardModel::~FieldCardModel() = default;

void FieldCardModel::rebuild(bool chronologisch)
{
    // Through a scratch field: the write-back gathers every line in use (and the lines the sorted view
    // holds back) grouped by kind, and the new copy sorts them again.
    auto scratch = m_work->Duplicate();
    // Writing back into the scratch field rather than m_stored keeps the stored field unchanged
    // until save.
    m_work->WriteBackWorkingCopy(*scratch);
    m_work = scratch->GetWorkingCopy(chronologisch);
}

// Does nothing when the order is already the requested one; otherwise the working copy is rebuilt,
// so all row indices change.
void FieldCardModel::setChronologisch(bool on)
{
    if (on == m_opt.chronologisch)
        return;
    m_opt.chronologisch = on;
    rebuild(on);
}

// Checked in this order: a header is a header even when occupied, an unoccupied record is the new
// row, and only occupied non-header records can be notes or operations.
FieldCardRowType FieldCardModel::rowTypeOf(const toArb& a)
{
    if (a.Kopfzeile())
        return FieldCardRowType::Header;
    if (!a.Belegt())
        return FieldCardRowType::New;
    if (a.Notiz())
        return FieldCardRowType::Note;
    return FieldCardRowType::Operation;
}

FieldCardRowType FieldCardModel::rowType(int i) const { return rowTypeOf(*at(i)); }

double FieldCardModel::fieldArea() const { return m_work->Flaeche(); }

// An empty record of the given kind carrying this field's part, number and harvest year.
std::unique_ptr<toArb> FieldCardModel::freshRecord(int kind, bool header) const
{
    return std::make_unique<toArb>(kind, header, m_work->Teil(), m_work->SchlagNr(), m_work->Erntejahr());
}

// Starts at row 1, so row 0 is never returned; -1 when there is no new row.
int FieldCardModel::firstNewRow() const
{
    for (int i = 1; i < Count(); ++i)
        if (rowType(i) == FieldCardRowType::New)
            return i;
    return -1;
}

// ---- numbers ------------------------------------------------------------------------------------------

double FieldCardModel::appliedMassDt(const toArb& a) const
{
    // Converts the amount through the unit factors relative to kilograms and divides by 100,
    // giving decitonnes: 200 kg at density 1 gives 2 dt. A missing, zero or NaN density counts as
    // 1. A partial-area record is scaled by its share, so 2 ha of a 4 ha field halves the mass.
    double dichte = a.Dichte();
    if (!(dichte > 0))
        dichte = 1.0;
    double m = a.Menge() * unitFactor(a.Einh()) * dichte / (unitFactor(eKg) * 100.0);
    const double area = fieldArea();
    if (a.Teilflaeche() && area > 0)
        m = m * a.TFGroesse() / area;
    return m;
}

FieldCardNutrients FieldCardModel::nutrients(const toArb& a) const
{
    FieldCardNutrients n{};
    // All zeros for anything but an occupied, non-header fertiliser operation that is no N-min
    // sample and no note.
    if (!isFertKind(a.Art()) || a.NMin() || a.Notiz() || !a.Belegt() || a.Kopfzeile())
        return n;
    const double m = appliedMassDt(a);
    double c = 1.0;
    // With effective N on, only the first two values are multiplied by the year- and
    // date-dependent factor; the others use the plain mass.
    if (m_opt.nEffektiv) {
        c = NFaktor(m_work->Erntejahr(), a.Duengerart(), a.Datum());
        if (c != 1.0)
            LogDetail(QStringLiteral("Erntejahr ") + QString::number(m_work->Erntejahr()));
    }
    n[0] = a.Naehrstoffe(0) * m * c;
    n[1] = a.Naehrstoffe(1) * m * c;
    n[2] = a.Naehrstoffe(2) * m;
    n[3] = a.Naehrstoffe(3) * m;
    n[4] = a.Naehrstoffe(4) * m;
    // Slots 5 and 6 are taken crosswise from the record's nutrients 6 and 5.
    n[5] = a.Naehrstoffe(6) * m;
    n[6] = a.Naehrstoffe(5) * m;
    return n;
}

// Adds up the nutrients of every fertiliser operation except N-min samples; the loop stops before
// the last row.
FieldCardNutrients FieldCardModel::nutrientSums() const
{
    FieldCardNutrients s{};
    for (int i = 0; i + 1 < Count(); ++i) {
        const toArb& a = *at(i);
        if (rowTypeOf(a) != FieldCardRowType::Operation || !isFertKind(a.Art()) || a.NMin())
            continue;
        const FieldCardNutrients n = nutrients(a);
        for (std::size_t k = 0; k < s.size(); ++k)
            s[k] += n[k];
    }
    return s;
}

// Cost = area * machine cost per ha + hours * (machine cost per hour + tractor cost per hour),
// each converted to the standard currency. Example: 2 ha at 10/ha and 1:30 at 20/h and 30/h give
// 20 + 30 + 45 = 95. The area is the partial area when set, else the field area.
double FieldCardModel::machineCost(const toArb& a) const
{
    const double area = a.Teilflaeche() ? a.TFGroesse() : fieldArea();
    const double hours = a.Stunden() + a.Minuten() / 60.0;
    const double perHa = ToStandard(a.MWaehrung(), a.MKostenHa());
    const double perH = ToStandard(a.MWaehrung(), a.MKostenStd());
    const double tractor = ToStandard(a.SWaehrung(), a.SKostenStd());
    const double cost = area * perHa + hours * perH + hours * tractor;
    const QString cur = CurrencySymbol();
    LogDetail(QString::asprintf("Maschinen: %5.2f ha  %4.2f %s/ha %2d:%2.2d Std  %4.2f %s/h + %4.2f %s/h SLP = %4.2f (%s)",
                                area, perHa, qPrintable(cur), int(a.Stunden()), int(a.Minuten()), perH,
                                qPrintable(cur), tractor, qPrintable(cur), cost, qPrintable(cur)));
    return cost;
}

// ---- rows -----------------------------------------------------------------------------------------------

namespace {

QStringList fertCaptions()
{
    return {QStringLiteral("N,minN"), QStringLiteral("P2O5"), QStringLiteral("K2O"),
            QStringLiteral("MgO"),    QStringLiteral("CaO"),  QStringLiteral("S")};
}
// Relative widths of the extra sub-columns; the first fertiliser part is twice as wide because it
// holds the N pair.
const std::vector<int> kFertWeights{2, 1, 1, 1, 1, 1};
const std::vector<int> kSowWeights{1, 1, 1};
const std::vector<int> kPfsWeights{5, 1, 1};
const std::vector<int> kErnWeights{2, 1, 1, 1};

// Always six parts, matching the six fertiliser captions. Sum lines print every value, zeros
// included; record rows leave the N pair and the next three values blank when not positive and the
// last two blank only when exactly zero.
QStringList nutrientTexts(const FieldCardNutrients& n, bool sums)
{
    QStringList t;
    if (sums) {
        t << QString::asprintf("%5.0f /%3.0f", n[0], n[1]);
        for (int k = 2; k < 7; ++k)
            t << fmt("%5.0f", n[std::size_t(k)]);
        return t;
    }
    t << (n[0] > 0 ? QString::asprintf("%4.0f /%3.0f", n[0], n[1]) : QString());
    for (int k = 2; k <= 4; ++k)
        t << (n[std::size_t(k)] > 0 ? fmt("%.0f", n[std::size_t(k)]) : QString());
    for (int k = 5; k <= 6; ++k)
        t << (n[std::size_t(k)] != 0 ? fmt("%.0f", n[std::size_t(k)]) : QString());
    return t;
}

} // namespace

// Header, new and note rows return early with their fixed cells; operation rows then fill date,
// name, amount, extras, price, time, machine and sums by kind and line type.
FieldCardRowView FieldCardModel::rowView(int i) const
{
    FieldCardRowView v;
    const toArb& a = *at(i);
    v.type = rowTypeOf(a);
    const int art = a.Art();
    const bool chrono = m_opt.chronologisch;

    if (v.type == FieldCardRowType::Header) {
        // In chronological order the header reads "Datum"; by kind it shows the kind caption, with
        // an "Art" mark for kinds 1 to 4 and harvest.
        v.caption = chrono ? QStringLiteral("Datum") : fieldCardKindCaption(art);
        if (!chrono && ((art >= 1 && art <= 4) || art == aERN))
            v.nameMark = QStringLiteral("Art");
        v.cells[fcDatum] = v.caption;
        v.cells[fcMenge] = QStringLiteral("je ha");
        v.cells[fcPreis] = QStringLiteral("Preis ") + CurrencySymbol();
        v.cells[fcZeit] = QStringLiteral("Zeit");
        v.cells[fcMaschine] = QStringLiteral("   Maschine");
        v.cells[fcMaschinenkosten] = QStringLiteral("   Maschk");
        v.cells[fcSummeHa] = QStringLiteral("ges/ha");
        v.cells[fcGesamtSumme] = QStringLiteral("gesamt");
        // In chronological order the header takes the fertiliser sub-captions, and only while
        // nutrient display is on.
        if (chrono || isFertKind(art)) {
            if (m_opt.naehrstoffanzeige) {
                v.zusatz = fertCaptions();
                v.zusatzWeights = kFertWeights;
            }
        } else if (art == aSAT) {
            v.zusatz = {QStringLiteral("Pflanzen"), QStringLiteral("TKG"), QStringLiteral("Keimf.")};
            v.zusatzWeights = kSowWeights;
        } else if (art == aPFS) {
            v.zusatz = {QStringLiteral("Grund"), QStringLiteral("Wz"), QStringLiteral("Anw")};
            v.zusatzWeights = kPfsWeights;
        } else if (art == aERN) {
            v.zusatz = {QStringLiteral("LieferNr"), QStringLiteral("Feuchte"), QStringLiteral("Schmutz"),
                        QStringLiteral("Qualität")};
            v.zusatzWeights = kErnWeights;
        }
        v.cells[fcZusatz] = v.zusatz.join(QStringLiteral("  "));
        return v;
    }

    if (v.type == FieldCardRowType::New) {
        v.cells[fcDatum] = QStringLiteral(">");
        // The new row of the fertilisation group (the only new row by date) carries the nutrient sums.
        if (m_opt.naehrstoffsumme && (chrono || (isFertKind(art) && !chrono))) {
            v.sumLine = true;
            v.zusatz = nutrientTexts(nutrientSums(), true);
            v.zusatzWeights = kFertWeights;
            v.cells[fcZusatz] = v.zusatz.join(QStringLiteral("  "));
        }
        return v;
    }

    if (v.type == FieldCardRowType::Note) {
        v.cells[fcDatum] = QStringLiteral("Anm.: ") + a.Notiztext();
        return v;
    }

    // Operation row.
    const int zt = a.Zeilentyp();
    // Line type 1 always continues a pass; type 2 only counts as continuation in chronological
    // order. The date is still computed so it can be shown when not hidden.
    const bool continuation = zt == 1 || (zt == 2 && chrono);
    QString date = dateText(a.Datum());
    // A stage is appended after a slash, so stage 32 gives the date followed by "/32"; no stage is
    // added to a blank date.
    if (!date.isEmpty() && a.Stadium() > 0)
        date += QLatin1Char('/') + QString::number(a.Stadium());
    v.cells[fcDatum] = date;
    v.dateHidden = continuation;
    // Partial-area records get a "T" mark next to the date.
    if (a.Teilflaeche())
        v.dateMark = QStringLiteral("T");

    // Name.
    if (art == aBBA)
        v.cells[fcBezeichnung] = a.Maschine().isEmpty() ? a.Bezeichnung() : a.Maschine();
    else if (art == aERN && zt == 1)
        v.cells[fcBezeichnung] = QString();
    else
        v.cells[fcBezeichnung] = a.Bezeichnung();
    // The mark is the character of `letters` at position PSMTyp; positions past the end give "?".
    if (art == aPFS) {
        static const QString letters = QStringLiteral("?HFINWV");
        v.nameMark = a.PSMTyp() < letters.size() ? QString(letters[a.PSMTyp()]) : QStringLiteral("?");
    } else if (art == aERN && zt == 0) {
        static const QString letters = QStringLiteral("HRP");
        v.nameMark = a.ErnteTyp() < letters.size() ? QString(letters[a.ErnteTyp()]) : QString();
    }

    // Amount.
    const bool nmin = isFertKind(art) && a.NMin();
    // Blank amount for tillage, N-min samples and per-ha premiums; otherwise one decimal and the
    // unit's short name.
    if (art != aBBA && !nmin && !isPremiumPerHa(a))
        v.cells[fcMenge] = fmt("%.1f", a.Menge()) + QLatin1Char(' ') + unitShortName(a.Einh());

    // Extra values.
    if (art == aBBA) {
        // Tillage shows its machine cost per ha and the combined machine and tractor cost per hour
        // instead of an amount.
        const double perHa = ToStandard(a.MWaehrung(), a.MKostenHa());
        const double perH = ToStandard(a.MWaehrung(), a.MKostenStd()) + ToStandard(a.SWaehrung(), a.SKostenStd());
        v.zusatz = {fmt("%5.2f", perHa) + QStringLiteral(" /ha  +") + fmt("%5.2f", perH) + QStringLiteral(" /h")};
    } else if (isFertKind(art)) {
        if (nmin) {
            // Three soil layer values followed by their total.
            v.zusatz = {QString::asprintf("0-30: %3d  30-60: %3d  60-90: %3d  0-90: %3d", a.GetNMin(0), a.GetNMin(1),
                                          a.GetNMin(2), a.GetNMinTotal())};
        } else if (m_opt.naehrstoffanzeige) {
            v.zusatz = nutrientTexts(nutrients(a), false);
            v.zusatzWeights = kFertWeights;
        }
    } else if (art == aSAT) {
        // Each sowing value is blank unless positive.
        v.zusatz = {a.PflQm() > 0 ? fmt("%.0f", a.PflQm()) + QStringLiteral(" /m²") : QString(),
                    a.TKG() > 0 ? fmt("%.1f", a.TKG()) + QStringLiteral(" g") : QString(),
                    a.Keim() > 0 ? fmt("%.0f", a.Keim()) + QStringLiteral(" %") : QString()};
        v.zusatzWeights = kSowWeights;
    } else if (art == aPFS) {
        QString user;
        // The user number is shown 1-based and only on a pass's main line, prefixed with "Anw." in
        // chronological order; the note text is cut at 100 characters and a zero waiting time
        // stays blank.
        if (zt == 0)
            user = (chrono ? QStringLiteral("Anw. ") : QString()) + QString::number(a.Anwender() + 1);
        v.zusatz = {a.Notiztext().left(100), a.Wartezeit() != 0 ? QString::number(a.Wartezeit()) : QString(), user};
        v.zusatzWeights = kPfsWeights;
    } else if (art == aERN && a.ErnteTyp() != 2) {
        v.zusatz = {a.LieferNr(), a.Feuchte() > 0 ? fmt("%.1f", a.Feuchte()) + QStringLiteral(" %") : QString(),
                    a.Schmutz() > 0 ? fmt("%.1f", a.Schmutz()) + QStringLiteral(" %") : QString(),
                    a.Qualitaet() > 0 ? fmt("%.1f", a.Qualitaet()) : QString()};
        v.zusatzWeights = kErnWeights;
    }
    // Trimmed so a row whose extra parts are all blank gets an empty cell.
    v.cells[fcZusatz] = v.zusatz.join(QStringLiteral("  ")).trimmed();

    // Price.
    // An N-min sample costs a lump sum: no price unit.
    if (art != aBBA)
        v.cells[fcPreis] = fmt("%5.2f", ToStandard(a.Waehrung(), a.Preis()))
            + (nmin ? QString() : QLatin1Char(' ') + unitShortName(a.PEinh()));

    // Time, machine and machine cost.
    const bool noTime = nmin || art == aSON || (art == aERN && a.ErnteTyp() == 2) || zt == 1 || (zt == 2 && art != aBBA);
    if (!noTime) {
        v.cells[fcZeit] = TimeText(a.Stunden() + a.Minuten() / 60.0).trimmed();
        v.cells[fcMaschine] = a.Maschine();
        v.cells[fcMaschinenkosten] = fmt("%5.2f", machineCost(a));
    }

    toArb& mut = const_cast<toArb&>(a); // LineSum may set a zero density to 1 in the record
    // Per-hectare and total sums both come from LineSum with the field area, trimmed of the printf
    // padding.
    v.cells[fcSummeHa] = fmt("%9.2f", LineSum(mut, true, fieldArea())).trimmed();
    v.cells[fcGesamtSumme] = fmt("%9.2f", LineSum(mut, false, fieldArea())).trimmed();

    // A harvest main line can fold when the next row is a continuation line of the same group.
    if (art == aERN && zt == 0 && i + 1 < Count()) {
        const toArb& next = *at(i + 1);
        v.foldable = rowTypeOf(next) == FieldCardRowType::Operation && next.Zeilentyp() == 1 && next.Gruppe() == a.Gruppe();
    }
    return v;
}

// Area with four decimals, soil type, and flags for water protection area and drainage.
QString FieldCardModel::headerLine1() const
{
    const TSchlag5& f = *m_work;
    QString s = QString::asprintf("Fläche :%8.4f ha   Bodenart : ", f.Flaeche()) + f.BArt();
    if (f.WSGebiet())
        s += QStringLiteral("   WS-Gebiet");
    if (f.Drainage())
        s += QStringLiteral("   drainiert");
    return s;
}

// One line of soil analysis values; a nutrient class in brackets follows P2O5, K2O and MgO only
// when the class table exists, the value is positive and the table yields a non-zero class.
QString FieldCardModel::headerLine2() const
{
    const TSchlag5& f = *m_work;
    const TBodenanalyseDaten d = TBodenanalyseDaten::fromField(f);
    const TNaehrstoffklassen* nk = naehrstoffklassen();
    auto cls = [&](int nutrient, double value) -> QString {
        if (!nk || value <= 0)
            return QString();
        const char c = nk->Klasse(std::uint8_t(nutrient), d.Flachgruendig, value, d.BArt);
        return c ? QStringLiteral(" (") + QChar::fromLatin1(c) + QLatin1Char(')') : QString();
    };
    // A value not measured (0) stays blank, with its unit; a measured one keeps its decimals (0.4 ppm boron
    // is no 0).
    auto val = [](double v, const QString& unit = QString()) {
        const QString t = soilValueText(v);
        return t.isEmpty() || unit.isEmpty() ? t : t + QLatin1Char(' ') + unit;
    };
    QString s;
    const QDate bu = DoubleToDate(d.BU_Datum);
    // "--" when there is no valid sampling date.
    s += QStringLiteral("BU: ") + (d.BU_Datum > 0 && bu.isValid() ? bu.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("--"));
    s += QStringLiteral("   ph-Wert : ") + val(d.ph);
    s += QStringLiteral("   CaO-Empf: ") + val(d.CaOEmpf, QStringLiteral("dt"));
    s += QStringLiteral("   P\u2082O\u2085: ") + val(d.P2O5, QStringLiteral("mg")) + cls(2, d.P2O5);
    s += QStringLiteral("   K\u2082O: ") + val(d.K2O, QStringLiteral("mg")) + cls(3, d.K2O);
    s += QStringLiteral("   MgO: ") + val(d.MgO, QStringLiteral("mg")) + cls(4, d.MgO);
    s += QStringLiteral("   S: ") + val(d.S, QStringLiteral("mg"));
    // The ppm unit is written once after the trace elements, and only when any of them was
    // measured.
    const bool traces = d.B != 0 || d.Mn != 0 || d.Cu != 0;
    s += QStringLiteral("   B: ") + val(d.B) + QStringLiteral("   Mn: ") + val(d.Mn) + QStringLiteral("   Cu: ")
        + val(d.Cu) + (traces ? QStringLiteral(" ppm") : QString());
    return s;
}

// Blank for 0 or a non-finite value; otherwise two decimals with trailing zeros and a bare point
// dropped: 0.40 gives "0.4", 7.00 gives "7", and -0.001 prints "-0.00", trims to "-0" and is
// returned as "0".
QString soilValueText(double v)
{
    if (!std::isfinite(v) || v == 0)
        return QString();
    QString t = QString::asprintf("%.2f", v);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// ---- passes -------------------------------------------------------------------------------------------

int FieldCardModel::passStart(int i) const
{
    // Rows that are not operations are a pass of their own.
    if (!isOperation(i))
        return i;
    int s = i;
    // Walks up over type-1 lines while the row above is an operation of the same group; a main
    // line or a type-2 line stops the walk.
    while (s > 0 && at(s)->Zeilentyp() == 1 && isOperation(s - 1) && at(s - 1)->Gruppe() == at(s)->Gruppe())
        --s;
    return s;
}

int FieldCardModel::passEnd(int start) const
{
    if (!isOperation(start))
        return start;
    // Extends the pass over the following operations of the same group that are not main lines
    // (type 1 or 2).
    const double g = at(start)->Gruppe();
    int e = start;
    while (e + 1 < Count() && isOperation(e + 1) && at(e + 1)->Zeilentyp() != 0 && at(e + 1)->Gruppe() == g)
        ++e;
    return e;
}

std::vector<int> FieldCardModel::passRows(int start) const
{
    std::vector<int> rows;
    if (!isOperation(start))
        return rows;
    const int end = passEnd(start);
    for (int r = start; r <= end; ++r)
        rows.push_back(r);
    const int art = at(start)->Art();
    const double g = at(start)->Gruppe();
    // A sowing or plant protection main line with a non-zero group also owns its type-2 lines
    // standing elsewhere in the card; the list is sorted ascending so callers can delete from the
    // back without shifting indices still to come.
    if ((art == aSAT || art == aPFS) && at(start)->Zeilentyp() == 0 && g != 0.0) {
        for (int r = 0; r < Count(); ++r)
            if ((r < start || r > end) && isOperation(r) && at(r)->Zeilentyp() == 2 && at(r)->Gruppe() == g)
                rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Maps kind 3 to fertilisation, finds that group's header and returns its new row, the next
// header's index when the group has none, or Count() for the last group; -1 when no header of the
// kind exists, as in chronological order.
int FieldCardModel::kindNewRow(int kind) const
{
    kind = groupKind(kind);
    for (int i = 0; i < Count(); ++i) {
        const toArb& a = *at(i);
        if (a.Kopfzeile() && a.Art() == kind) {
            for (int j = i + 1; j < Count(); ++j) {
                if (at(j)->Kopfzeile())
                    return j; // group without a new row: in front of the next header
                if (rowType(j) == FieldCardRowType::New)
                    return j;
            }
            return Count();
        }
    }
    return -1;
}

// In chronological order the first new row, or the last row when there is none. By kind the scan
// from i returns the first new row, or the row just above the next header.
int FieldCardModel::groupNewRow(int i) const
{
    if (m_opt.chronologisch) {
        const int n = firstNewRow();
        return n >= 0 ? n : Count() - 1;
    }
    for (int j = i; j < Count(); ++j) {
        if (j > i && at(j)->Kopfzeile())
            return j - 1;
        if (rowType(j) == FieldCardRowType::New)
            return j;
    }
    return Count() - 1;
}

// Index of the first header at or after `from`, or Count() when none follows.
int FieldCardModel::insertionBeforeNextHeader(int from) const
{
    for (int j = from; j < Count(); ++j)
        if (at(j)->Kopfzeile())
            return j;
    return Count();
}

// Replaces the pass at `start` (or the new row) with the records of `result`, which ends up empty.
// Old rows go from the back, and each deleted row above `start` moves the insertion point up. With
// an empty result the pass is only removed and -1 is returned. Otherwise returns the index of the
// first inserted main-kind row.
int FieldCardModel::applyPass(int start, TArbeiten& result, bool keepNewRow)
{
    const bool wasNew = rowType(start) == FieldCardRowType::New;
    int pos = start;
    if (!wasNew) {
        const std::vector<int> old = passRows(start);
        for (auto it = old.rbegin(); it != old.rend(); ++it) {
            m_work->Arbeiten.Delete(*it);
            if (*it < start)
                --pos;
        }
    } else if (!keepNewRow) {
        m_work->Arbeiten.Delete(start);
    }
    m_changed = true;
    if (result.Count() == 0)
        return -1;

    const int mainKind = groupKind(result.at(0)->Art());
    std::vector<std::unique_ptr<toArb>> companions;
    int at = pos;
    while (result.Count() > 0) {
        std::unique_ptr<toArb> r = result.Remove(0);
        // Every record is rekeyed to this field and loses its header flag, whatever the dialog
        // set.
        r->SetKeys(m_work->SchlagNr(), m_work->Teil(), m_work->Erntejahr());
        r->setKopfzeile(false);
        // Records of the first record's kind group stay together at the pass position; others,
        // such as a sowing pass's tillage and fertiliser lines, go to their own groups.
        if (groupKind(r->Art()) == mainKind)
            m_work->Arbeiten.Insert(std::move(r), at++);
        else
            companions.push_back(std::move(r));
    }
    for (auto& c : companions) {
        // By kind a companion goes to its group's new row; in chronological order, or when the
        // group has no header, it follows the pass.
        int where = m_opt.chronologisch ? -1 : kindNewRow(c->Art());
        if (where < 0)
            where = at++;
        else if (where <= pos)
            ++pos; // a group above the pass grew
        m_work->Arbeiten.Insert(std::move(c), where);
    }
    return pos;
}

// Removes the contiguous block from passStart to passEnd; type-2 rows of the group standing
// elsewhere are kept. False for rows that are not operations.
bool FieldCardModel::deletePass(int i)
{
    if (!isOperation(i))
        return false;
    const int s = passStart(i);
    const int e = passEnd(s);
    for (int r = e; r >= s; --r)
        m_work->Arbeiten.Delete(r);
    m_changed = true;
    return true;
}

// Inserts an empty record of the row's kind group in front of row i and returns i.
int FieldCardModel::insertFreshBefore(int i)
{
    auto fresh = freshRecord(groupKind(at(i)->Art()));
    m_work->Arbeiten.Insert(std::move(fresh), i);
    return i;
}

// Out-of-range indices are ignored.
void FieldCardModel::removeRow(int i)
{
    if (i >= 0 && i < Count())
        m_work->Arbeiten.Delete(i);
}

// Returns the note's row or -1 for an out-of-range index. The note's group key is 1 plus the
// fractional part of the row above it, e.g. 3.25 gives 1.25; after an operation the note goes
// below the last row of its pass.
int FieldCardModel::insertNote(int i, const QString& text)
{
    if (i < 0 || i >= Count())
        return -1;
    int pos;
    double key;
    const FieldCardRowType t = rowType(i);
    if (t == FieldCardRowType::New) {
        // In front of the new row, so that the new row stays the last of its group.
        pos = i;
        const toArb* above = i > 0 ? at(i - 1) : nullptr;
        if (m_opt.chronologisch || !above)
            key = 1.0;
        else
            key = std::fmod(above->Gruppe(), 1.0) + 1.0;
    } else {
        const int after = t == FieldCardRowType::Operation ? passEnd(passStart(i)) : i;
        pos = after + 1;
        key = std::fmod(at(after)->Gruppe(), 1.0) + 1.0;
    }
    const toArb* above = pos > 0 ? at(pos - 1) : nullptr;
    // The note takes the kind group of the row above it, tillage when it lands at the top.
    auto note = freshRecord(above ? groupKind(above->Art()) : aBBA);
    note->setBelegt(true);
    note->setNotiz(true);
    note->setGruppe(key);
    // The note carries the date of the row it follows, so that the order by date keeps it there.
    if (above && !above->Kopfzeile())
        note->setDatum(above->Datum());
    // Note texts are cut to 255 characters.
    note->setNotiztext(text.left(255));
    m_work->Arbeiten.Insert(std::move(note), pos);
    m_changed = true;
    return pos;
}

// Ignored for rows that are not notes; marks a change only when the cut text differs from the
// stored one.
void FieldCardModel::setNoteText(int i, const QString& text)
{
    if (i < 0 || i >= Count() || !at(i)->Notiz())
        return;
    if (at(i)->Notiztext() != text.left(255)) {
        at(i)->setNotiztext(text.left(255));
        m_changed = true;
    }
}

// An empty sowing name changes nothing. With no main crop yet, the sowing sets main crop and
// variety; a different crop (compared case-insensitively) becomes the second crop; an equal crop
// sets neither, yet still marks the card changed.
void FieldCardModel::takeSowingCrop(const toArb& sowing)
{
    const QString crop = sowing.Bezeichnung().trimmed();
    if (crop.isEmpty())
        return;
    if (m_work->AnbauFrucht().trimmed().isEmpty()) {
        m_work->setAnbauFrucht(crop);
        m_work->setSorte(sowing.SatSorte());
    } else if (crop.compare(m_work->AnbauFrucht().trimmed(), Qt::CaseInsensitive) != 0) {
        m_work->setZwFrucht(crop);
        m_work->setZwSorte(sowing.SatSorte());
    }
    m_changed = true;
}

// ---- clipboard ----------------------------------------------------------------------------------------

TArbeiten& FieldCardModel::clipboard()
{
    // A single static list shared by every card model in the process, so rows copied on one card
    // can be pasted on another.
    static TArbeiten clip;
    return clip;
}

// Fertilisation, plant protection and harvest rows stand for their whole pass.
std::set<int> FieldCardModel::rowsWithTheirPasses(const std::vector<int>& rows) const
{
    // The set keeps each row once and sorted, even when selected rows share a pass.
    std::set<int> taken;
    for (int r : rows) {
        if (!isOperation(r))
            continue;
        const int art = at(r)->Art();
        if (isFertKind(art) || art == aPFS || art == aERN) {
            const int s = passStart(r);
            const int e = passEnd(s);
            for (int k = s; k <= e; ++k)
                taken.insert(k);
        } else {
            taken.insert(r);
        }
    }
    return taken;
}

// Returns 0 and leaves the clipboard as it was when no operation row is selected; otherwise the
// clipboard is replaced by clones in row order.
int FieldCardModel::copyRows(const std::vector<int>& rows)
{
    const std::set<int> taken = rowsWithTheirPasses(rows);
    if (taken.empty())
        return 0;
    TArbeiten& clip = clipboard();
    clip.Clear();
    for (int k : taken) {
        auto c = at(k)->Clone();
        // Remember the worked area: the paste scales the working time by it.
        c->setTFGroesse(at(k)->Teilflaeche() ? at(k)->TFGroesse() : fieldArea());
        clip.Add(std::move(c));
    }
    LogDetail(QStringLiteral("[Schlageingabe] kopiert: %1 Zeilen").arg(clip.Count()));
    return clip.Count();
}

int FieldCardModel::cutRows(const std::vector<int>& rows)
{
    const std::set<int> taken = rowsWithTheirPasses(rows);
    const int n = copyRows(std::vector<int>(taken.begin(), taken.end()));
    // Deletes from the highest index down so the remaining indices stay valid.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        m_work->Arbeiten.Delete(*it);
    if (n > 0)
        m_changed = true;
    return n;
}

// Returns the number of inserted rows. Harvest, kind-3 and higher kinds are skipped. Each copied
// group gets one fresh key from newGruppe, a line whose main line was not copied becomes a main
// line, and every pasted line covers the whole field with its time scaled from the copied area.
int FieldCardModel::paste()
{
    const TArbeiten& clip = clipboard();
    if (clip.Count() == 0)
        return 0;
    int inserted = 0;
    try {
        // One new pass key per copied pass, so that pasted passes stay apart.
        std::map<double, double> keys;
        std::set<double> withMain;
        for (const auto& c : clip)
            if (c->Zeilentyp() == 0)
                withMain.insert(c->Gruppe());
        const double area = fieldArea();
        int chronoPos = -1;
        // In chronological order all lines go one after another in front of the first new row or
        // the first operation dated after the first copied line, else at the end.
        if (m_opt.chronologisch) {
            const double d = clip.at(0)->Datum();
            for (int r = 1; r < Count(); ++r) {
                if (rowType(r) == FieldCardRowType::New || (isOperation(r) && at(r)->Datum() > d)) {
                    chronoPos = r;
                    break;
                }
            }
            if (chronoPos < 0)
                chronoPos = Count();
        }
        for (const auto& c : clip) {
            const int art = c->Art();
            if (art == aERN || art == aGRD3 || art > aERN)
                continue;
            auto n = c->Clone();
            n->SetKeys(m_work->SchlagNr(), m_work->Teil(), m_work->Erntejahr());
            auto k = keys.find(c->Gruppe());
            if (k == keys.end())
                k = keys.emplace(c->Gruppe(), newGruppe()).first;
            n->setGruppe(k->second);
            if (n->Zeilentyp() != 0 && !withMain.count(c->Gruppe())) {
                n->setZeilentyp(0); // its main line was not copied: it stands on its own now
                withMain.insert(c->Gruppe());
            }
            const double oldArea = c->TFGroesse();
            n->setTeilflaeche(false);
            n->setTFGroesse(area);
            if (c->Stunden() != 0 || c->Minuten() != 0) {
                int h = 0, m = 0;
                scaleWorkingTime(c->Stunden(), c->Minuten(), oldArea, area, h, m);
                n->setStunden(std::uint8_t(h));
                n->setMinuten(std::uint8_t(m));
            }
            int where;
            if (m_opt.chronologisch) {
                where = chronoPos++;
            } else {
                where = kindNewRow(art);
                if (where < 0)
                    where = Count();
            }
            m_work->Arbeiten.Insert(std::move(n), where);
            ++inserted;
        }
    } catch (const std::exception& e) {
        // On an exception the lines inserted so far stay in the card and are counted.
        LogError(QStringLiteral("Zeile einfügen Fehler ") + QString::fromLocal8Bit(e.what()));
    }
    if (inserted > 0)
        m_changed = true;
    return inserted;
}

// ---- saving --------------------------------------------------------------------------------------------

bool FieldCardModel::save()
{
    // The stored field must still be the exact object the year holds for this field's number and
    // part; otherwise nothing is written and false is returned.
    if (m_store) {
        // The field may have been deleted (or its year) while the card was open: write nowhere then.
        const TOSchlaege* y = m_store->GetYear(m_work->Erntejahr());
        const int idx = y ? y->FindIndex(m_work->SchlagNr(), m_work->Teil()) : -1;
        if (idx < 0 || y->at(idx) != &m_stored) {
            LogError(QStringLiteral("[Schlageingabe] Speichern: Schlag ") + m_work->Name() + QStringLiteral(" nicht mehr vorhanden"));
            showUserMessage(MessageKind::Error, QStringLiteral("Der Schlag ") + m_work->Name()
                                + QStringLiteral(" ist im Erntejahr nicht mehr vorhanden. Die Eingaben können nicht gespeichert werden."));
            return false;
        }
    }
    // Without a store only the write-back happens and the save counts as successful.
    m_work->WriteBackWorkingCopy(m_stored);
    bool ok = true;
    if (m_store) {
        if (TOSchlaege* y = m_store->GetYear(m_stored.Erntejahr()))
            y->Geaendert = true;
        ok = m_store->SaveYear(m_stored.Erntejahr());
    }
    // The working copy is taken again even when saving failed, but the changed flag is cleared
    // only on success, so unsaved changes stay marked.
    m_work = m_stored.GetWorkingCopy(m_opt.chronologisch);
    if (ok)
        m_changed = false;
    return ok;
}

} // namespace kw
