/*
 * Turns a field's operations into text rows for its printout, in two forms. The by-kind form (Art)
 * stably sorts operations so each kind forms a section with its own heading and an optional
 * fertiliser sum; the chronological form (Chr) is one section in the given order.
 * FieldRecordReport computes rows, sections, nutrient sums and a column layout from the field
 * card's widths and positions. buildTemplate then makes one band set per section, whose memos are
 * filled from the current row through a shared index that the data sets advance. Several fields
 * can be prepared with page numbering across them, and column configurations come from the
 * settings store.
 */
#include "report/field_record_report.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/field_card_model.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/psm_anwender.h"
#include "core/store/field_record.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kw {

namespace {

// Height of a table row in report units, used by headings, rows and the sum footer.
constexpr double kRowHeight = 15;
constexpr double kFontPt = 7.5;

// printf-style formatting of one double.
QString fmt(const char* f, double v) { return QString::asprintf(f, v); }

// Money: "%8.2f", empty below half a cent.
QString money(double v) { return std::fabs(v) < 0.005 ? QString() : fmt("%8.2f", v).trimmed(); }

// Nutrient: "%5.0f" when the slot is not 0.
QString nutrient(double slot, double dt) { return slot == 0 ? QString() : fmt("%5.0f", slot * dt).trimmed(); }

// Both fertilisation kinds count here; used to find N-min lines and the lines that enter the sums.
bool isFert(int art) { return art == aGRD || art == aGRD3; }

// The kind a line is grouped under: kind 3 is a fertilisation and prints with them.
int groupKind(int art) { return art == aGRD3 ? aGRD : art; }

// Mass in hundreds of the kg unit: amount times its unit factor and density, divided by 100 times
// the kg factor. A missing or non-positive density counts as 1. A partial-area line is scaled to
// the whole field, e.g. a mass of 3 on 2 ha of a 4 ha field becomes 1.5.
double massDt(const toArb& a, double fieldArea)
{
    double dichte = a.Dichte();
    if (!(dichte > 0))
        dichte = 1.0;
    double m = a.Menge() * unitFactor(a.Einh()) * dichte / (unitFactor(eKg) * 100.0);
    if (a.Teilflaeche() && fieldArea > 0)
        m = m * a.TFGroesse() / fieldArea;
    return m;
}

// Returns letter i of the string, or empty text for an index outside it.
QString letterOf(const char* letters, int i)
{
    const QString l = QString::fromLatin1(letters);
    return i >= 0 && i < l.size() ? QString(l[i]) : QString();
}

// Trimmed name of user i, or empty text for an index outside 0 to Count − 1.
QString userName(int i)
{
    if (i < 0 || i >= TPSMAnwender::Count)
        return {};
    return PSMAnwender().Name(i).trimmed();
}

// Heading and kind of one section of the by-kind printout.
struct SectionDef {
    const char* title;
    int kind;
};
// FieldReportSections walks this list in order and only moves forward through rows sorted by kind
// value, so the list must stay in ascending kind order.
constexpr SectionDef kSections[] = {{"Bodenbearbeitung", aBBA}, {"Düngung", aGRD},      {"Aussaat", aSAT},
                                    {"Pflanzenschutz", aPFS},   {"Sonstiges", aSON},   {"Ernte", aERN}};

// Sub-columns of the "Zusatz" column per kind: heading, weight, memo name.
struct Sub {
    const char* heading;
    // Share of the Zusatz column width, relative to the sum of the weights of its kind.
    int weight;
    // Memo name, which also names the row value the memo shows.
    const char* field;
};
// The chronological printout has one combined Zusatz memo. The by-kind printout splits the column
// per kind, and kinds not listed get no sub-columns.
std::vector<Sub> zusatzOf(int kind, FieldReportKind report)
{
    if (report == FieldReportKind::Chr)
        return {{"Zusatz", 1, "ZUSATZ"}};
    switch (kind) {
    case aGRD: return {{"N", 2, "N_N"}, {"P2O5", 1, "N_P"}, {"K2O", 1, "N_K"}, {"MgO", 1, "N_Mg"}, {"CaO", 1, "N_Ca"}, {"S", 1, "N_S"}};
    case aSAT: return {{"TKG", 1, "TKG"}, {"Keim", 1, "Keim"}, {"PflQm", 1, "PflQm"}};
    case aPFS: return {{"Grund", 6, "PSM_Ind"}, {"Anw.", 1, "PSM_Warte"}};
    case aERN: return {{"Feuchte", 1, "Feuchte"}, {"Schmutz", 1, "Schmutz"}, {"Qual.", 1, "Qualitaet"}, {"Liefernr.", 2, "LieferNr"}};
    default: return {};
    }
}

// One-line Zusatz text for the chronological printout: the captioned values of the row's kind,
// with empty ones left out, joined by two spaces, e.g. "N 81  P2O5 40".
QString chrZusatz(const FieldReportRow& r)
{
    QStringList parts;
    auto add = [&](const QString& caption, const QString& value) {
        if (!value.trimmed().isEmpty())
            parts << caption + value.trimmed();
    };
    switch (groupKind(r.Art)) {
    case aGRD:
        // For an N-min line, LieferNr holds the soil-layer text built in GenerateFieldReportTable,
        // and it is shown alone.
        if (r.N_min)
            return r.LieferNr.trimmed();
        add(QStringLiteral("N "), r.N_N);
        add(QStringLiteral("P2O5 "), r.N_P);
        add(QStringLiteral("K2O "), r.N_K);
        add(QStringLiteral("MgO "), r.N_Mg);
        add(QStringLiteral("CaO "), r.N_Ca);
        add(QStringLiteral("S "), r.N_S);
        break;
    case aSAT:
        add(QStringLiteral("TKG "), r.TKG);
        add(QStringLiteral("Keim "), r.Keim);
        add(QString(), r.PflQm);
        break;
    case aPFS:
        add(QString(), r.Ind);
        add(QStringLiteral("WZ "), r.Warte);
        break;
    case aERN:
        add(QStringLiteral("Feuchte "), r.Feuchte);
        add(QStringLiteral("Schmutz "), r.Schmutz);
        add(QStringLiteral("Qual. "), r.Qualitaet);
        add(QString(), r.LieferNr);
        break;
    default:
        break;
    }
    return parts.join(QStringLiteral("  "));
}

// Maps a memo name to the row's text. It handles the combined Zusatz and either spelling of the
// plant protection fields, then falls back to a linear search of fields(kind); unknown names give
// empty text.
QString rowValue(const FieldReportRow& r, const QString& field, FieldReportKind kind)
{
    if (field == QLatin1String("ZUSATZ"))
        return chrZusatz(r);
    if (field == QLatin1String("PSM_Ind") || field == QLatin1String("P_Ind"))
        return r.Ind;
    if (field == QLatin1String("PSM_Warte") || field == QLatin1String("P_Warte"))
        return r.Warte;
    for (const auto& [key, text] : r.fields(kind))
        if (key == field)
            return text;
    return {};
}

// Breaks text into lines that fit the memo's drawing width (its width less the padding on both sides);
// a word wider than a line is broken inside.
QString wrapToWidth(const QString& text, const ReportMemo& m)
{
    if (text.isEmpty())
        return text;
    // A small image whose resolution equals the report's units per inch, given in dots per metre,
    // so the font metrics below measure in report units; it is built once, on the first call.
    static const QImage device = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        // Units per inch divided by 0.0254 metres per inch, rounded to the nearest whole number.
        const int dpm = int(kReportUnitsPerInch / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    const QFontMetricsF fm(ReportEngine::qFont(m.font), const_cast<QImage*>(&device));
    // Eight units are reserved for padding, but at least 4 units remain.
    const double width = std::max(4.0, m.width - 8);
    // Text that already fits stays as it is, spaces included.
    if (fm.horizontalAdvance(text) <= width)
        return text;
    QStringList lines;
    QString line;
    // Greedy wrapping: words are added while the line fits, and a word that does not fit starts a
    // new line.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        QString rest = word;
        // An overlong word is cut at the longest prefix that fits, at least one character. For
        // example, a word three times the width gives two full lines, and its rest begins the next
        // line.
        while (fm.horizontalAdvance(rest) > width && rest.size() > 1) {
            int n = rest.size() - 1;
            while (n > 1 && fm.horizontalAdvance(rest.left(n)) > width)
                --n;
            lines << rest.left(n);
            rest = rest.mid(n);
        }
        line = rest;
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// ---- options and table -----------------------------------------------------------------------------------

FieldReportOptions FieldReportOptions::fromSettings()
{
    // Copies the three print switches from the program settings; other option fields keep their
    // defaults.
    const ProgramSettings& s = programSettings();
    FieldReportOptions o;
    o.printGeld = s.PrintGeld;
    o.naehrstoffSumme = s.Naehrstoffsumme;
    o.vorfruchtAnzeige = s.Vorfruchtanzeige;
    return o;
}

QString FieldReportDateText(double day)
{
    // Zero, negative, NaN and infinite days give empty text, as does a day that converts to an
    // invalid date.
    if (!(day > 0) || !std::isfinite(day))
        return {};
    const QDate d = DoubleToDate(day);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : QString();
}

std::vector<std::pair<QString, QString>> FieldReportRow::fields(FieldReportKind kind) const
{
    // The by-kind printout names the plant protection fields PSM_Ind/PSM_Warte and the
    // chronological one P_Ind/P_Warte; rowValue accepts both spellings.
    const bool art = kind == FieldReportKind::Art;
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return {{QStringLiteral("Art"), QString::number(Art)},
            {QStringLiteral("Notiz"), b(Notiz)},
            {QStringLiteral("N_min"), b(N_min)},
            {QStringLiteral("Part"), Part},
            {QStringLiteral("TF_Groesse"), QString::number(TF_Groesse)},
            {QStringLiteral("Datum"), Datum},
            {QStringLiteral("Name"), Name},
            {QStringLiteral("Menge"), Menge},
            {QStringLiteral("Einh"), Einh},
            {QStringLiteral("Preis"), Preis},
            {QStringLiteral("PEinh"), PEinh},
            {QStringLiteral("Zeit"), Zeit},
            {QStringLiteral("Maschine"), Maschine},
            {QStringLiteral("MKosten"), MKosten},
            {QStringLiteral("MEinh"), MEinh},
            {QStringLiteral("Ges_ha"), Ges_ha},
            {QStringLiteral("Gesamt"), Gesamt},
            {QStringLiteral("Notiztext"), Notiztext},
            {QStringLiteral("Typ"), Typ},
            {QStringLiteral("N_N"), N_N},
            {QStringLiteral("N_P"), N_P},
            {QStringLiteral("N_K"), N_K},
            {QStringLiteral("N_Mg"), N_Mg},
            {QStringLiteral("N_Ca"), N_Ca},
            {QStringLiteral("N_S"), N_S},
            {QStringLiteral("TKG"), TKG},
            {QStringLiteral("Keim"), Keim},
            {QStringLiteral("PflQm"), PflQm},
            {QStringLiteral("Beize"), Beize},
            {art ? QStringLiteral("PSM_Ind") : QStringLiteral("P_Ind"), Ind},
            {art ? QStringLiteral("PSM_Warte") : QStringLiteral("P_Warte"), Warte},
            {QStringLiteral("Feuchte"), Feuchte},
            {QStringLiteral("Schmutz"), Schmutz},
            {QStringLiteral("Qualitaet"), Qualitaet},
            {QStringLiteral("LieferNr"), LieferNr}};
}

// Only occupied operations that are not header lines are listed. The by-kind order puts aGRD3
// lines with aGRD, and the sort is stable, so each kind keeps its recorded order.
std::vector<const toArb*> FieldReportOperations(const TSchlag5& field, FieldReportKind kind)
{
    std::vector<const toArb*> ops;
    for (const auto& op : field.Arbeiten)
        if (op->Belegt() && !op->Kopfzeile())
            ops.push_back(op.get());
    if (kind == FieldReportKind::Art)
        std::stable_sort(ops.begin(), ops.end(),
                         [](const toArb* a, const toArb* b) { return groupKind(a->Art()) < groupKind(b->Art()); });
    return ops;
}

std::vector<FieldReportRow> GenerateFieldReportTable(const TSchlag5& field, const std::vector<const toArb*>& ops,
                                                     FieldReportKind kind, const FieldReportOptions& opt)
{
    const bool art = kind == FieldReportKind::Art;
    // Prefix of the error log lines for this printout.
    const QString who = art ? QStringLiteral("SchlagReportArt/GenerateTable ") : QStringLiteral("SchlagReportChr/GenerateTable ");
    std::vector<FieldReportRow> rows;
    const double area = field.Flaeche();
    const QString cur = CurrencySymbol();
    for (const toArb* a : ops) {
        try {
            // Repeats the filter of FieldReportOperations, since a caller may pass its own list.
            if (!a || !a->Belegt() || a->Kopfzeile())
                continue;
            FieldReportRow r;
            r.Art = a->Art();
            r.Notiz = a->Notiz();
            r.N_min = a->NMin();
            // A note row carries only its text, padded with three spaces, and the flags set above.
            if (r.Notiz) {
                r.Notiztext = a->Notiztext() + QStringLiteral("   ");
                rows.push_back(std::move(r));
                continue;
            }
            // Lines of type 1 print without a date.
            r.Zeilentyp1 = a->Zeilentyp() == 1;
            r.Part = a->Teilflaeche() ? QStringLiteral("T") : QString();
            // The area a line applies to: its partial area, otherwise the whole field.
            r.TF_Groesse = a->Teilflaeche() ? a->TFGroesse() : area;
            r.Datum = r.Zeilentyp1 ? QString() : FieldReportDateText(a->Datum());
            r.Name = a->Bezeichnung();
            // An N-min fertilisation line gets no amount, unit, time or machine-cost unit; in the
            // chronological printout its layer values go to LieferNr instead.
            const bool nmin = a->NMin() && isFert(a->Art());
            // A line without an amount (tillage, most other work) prints no "0.0 g".
            if (!nmin && a->Menge() != 0) {
                r.Menge = fmt("%8.1f", a->Menge()).trimmed();
                r.Einh = unitShortName(a->Einh());
            }
            if (!nmin) {
                r.Zeit = TimeText(a->Stunden() + a->Minuten() / 60.0).trimmed();
            }
            r.Maschine = a->Maschine();
            if (opt.printGeld) {
                // Prices are converted to the standard currency, and money leaves values under
                // half a cent empty, e.g. 0.004 prints nothing and 12.5 prints "12.50".
                r.Preis = money(ToStandard(a->Waehrung(), a->Preis()));
                if (!r.Preis.isEmpty())
                    r.PEinh = cur + QStringLiteral("/") + unitShortName(a->PEinh());
                // Machine cost adds the per-ha and per-hour machine costs and the hourly cost in
                // the S currency. The unit suffix is "/ha" when a per-ha cost is set, "/h"
                // otherwise.
                r.MKosten = money(ToStandard(a->MWaehrung(), a->MKostenHa()) + ToStandard(a->MWaehrung(), a->MKostenStd())
                                  + ToStandard(a->SWaehrung(), a->SKostenStd()));
                if (!nmin && !r.MKosten.isEmpty())
                    r.MEinh = cur + (a->MKostenHa() > 0 ? QStringLiteral("/ha") : QStringLiteral("/h"));
                // The sums are computed on a copy of the line: Ges_ha is its per-ha sum and Gesamt
                // its sum for the field area.
                toArb copy;
                a->CopyTo(copy);
                r.Ges_ha = money(LineSum(copy, true, area));
                r.Gesamt = money(LineSum(copy, false, area));
            }
            switch (a->Art()) {
            case aGRD:
            case aGRD3:
                if (nmin) {
                    if (!art) {
                        // The three layers are summed for the total, e.g. 20, 15 and 10 give
                        // "0-30: 20  30-60: 15  60-90: 10  0-90: 45".
                        const int l1 = a->GetNMin(0), l2 = a->GetNMin(1), l3 = a->GetNMin(2);
                        r.LieferNr = QStringLiteral("0-30: %1  30-60: %2  60-90: %3  0-90: %4   ")
                                         .arg(l1).arg(l2).arg(l3).arg(l1 + l2 + l3);
                    }
                    break;
                }
                {
                    // Each nutrient is its slot value times the mass from massDt, printed only
                    // when the slot is non-zero, e.g. slot 27 with mass 3 gives "81".
                    const double dt = massDt(*a, area);
                    if (art) {
                        // The by-kind printout shows slots 0 and 1 as a pair "a/b" in the N column
                        // when either is non-zero; the chronological printout shows slot 0 alone.
                        if (a->Naehrstoffe(0) != 0 || a->Naehrstoffe(1) != 0)
                            r.N_N = fmt("%5.0f", a->Naehrstoffe(0) * dt).trimmed() + QStringLiteral("/")
                                + fmt("%5.0f", a->Naehrstoffe(1) * dt).trimmed();
                    } else {
                        r.N_N = nutrient(a->Naehrstoffe(0), dt);
                    }
                    r.N_P = nutrient(a->Naehrstoffe(2), dt);
                    r.N_K = nutrient(a->Naehrstoffe(3), dt);
                    r.N_Mg = nutrient(a->Naehrstoffe(4), dt);
                    // N_S takes slot 5 and N_Ca slot 6, the same slots FieldReportNutrientSums
                    // adds for S and Ca.
                    r.N_S = nutrient(a->Naehrstoffe(5), dt);
                    r.N_Ca = nutrient(a->Naehrstoffe(6), dt);
                }
                break;
            case aSAT:
                r.Typ = a->Zertifiziert() ? QStringLiteral("Z") : QStringLiteral("N");
                r.TKG = fmt("%8.1f", a->TKG()).trimmed();
                r.Keim = fmt("%8.1f", a->Keim()).trimmed();
                r.PflQm = fmt("%8.1f", a->PflQm()).trimmed();
                if (!art) {
                    r.TKG += QStringLiteral(" g");
                    r.Keim += QStringLiteral(" %");
                    r.PflQm += QStringLiteral("/m²");
                }
                break;
            case aPFS:
                // The type index picks one letter; an index outside the string gives an empty Typ.
                r.Typ = letterOf("?HFINWV", a->PSMTyp());
                r.Ind = a->Notiztext();
                // In the by-kind printout the Warte column shows the 1-based user number for lines
                // of type 0, so "1" is user index 0. In the chronological printout it shows the
                // waiting time, or "---" when that is 0.
                if (art)
                    r.Warte = a->Zeilentyp() == 0 && a->Anwender() < TPSMAnwender::Count ? QString::number(a->Anwender() + 1) : QString();
                else
                    r.Warte = a->Wartezeit() == 0 ? QStringLiteral("---") : QString::asprintf("%3d", int(a->Wartezeit())).trimmed();
                break;
            case aERN:
                // Same letter pick, for the harvest type.
                r.Typ = letterOf("HRP", a->ErnteTyp());
                r.Feuchte = fmt("%8.1f", a->Feuchte()).trimmed();
                r.Schmutz = fmt("%8.1f", a->Schmutz()).trimmed();
                r.Qualitaet = fmt("%8.1f", a->Qualitaet()).trimmed();
                r.LieferNr = a->LieferNr();
                break;
            default:
                break;
            }
            rows.push_back(std::move(r));
        } catch (const std::exception& e) {
            LogError(who + QString::fromUtf8(e.what()));
        }
    }
    LogCall((art ? QStringLiteral("[FrSchlagReportArt] GenerateTable Ende ") : QStringLiteral("[FrSchlagReportChr] GenerateTable Ende "))
            + QString::number(rows.size()) + QStringLiteral(" Records"));
    return rows;
}

FieldReportSums FieldReportNutrientSums(const TSchlag5& field, const std::vector<const toArb*>& ops)
{
    FieldReportSums s;
    const double area = field.Flaeche();
    for (const toArb* a : ops) {
        // Only occupied fertilisation lines count, and only if they are not N-min, note or header
        // lines.
        if (!a || !isFert(a->Art()) || !a->Belegt() || a->NMin() || a->Notiz() || a->Kopfzeile())
            continue;
        // A non-positive field area is passed as 0, which turns off the partial-area scaling in
        // massDt.
        const double dt = massDt(*a, area > 0 ? area : 0.0);
        s.N += a->Naehrstoffe(0) * dt;
        s.P += a->Naehrstoffe(2) * dt;
        s.K += a->Naehrstoffe(3) * dt;
        s.Mg += a->Naehrstoffe(4) * dt;
        s.S += a->Naehrstoffe(5) * dt;
        s.Ca += a->Naehrstoffe(6) * dt;
    }
    return s;
}

std::vector<std::pair<QString, QString>> FieldReportSums::texts() const
{
    // The names match the footer memos that replace the nutrient column memos. The order N, P, K,
    // Mg, Ca, S matches the field list in buildTemplate, which pairs them by index.
    return {{QStringLiteral("N_Sum"), fmt("%4.0f", N).trimmed()},   {QStringLiteral("P_Sum"), fmt("%4.0f", P).trimmed()},
            {QStringLiteral("K_Sum"), fmt("%4.0f", K).trimmed()},   {QStringLiteral("Mg_Sum"), fmt("%4.0f", Mg).trimmed()},
            {QStringLiteral("Ca_Sum"), fmt("%4.0f", Ca).trimmed()}, {QStringLiteral("S_Sum"), fmt("%4.0f", S).trimmed()}};
}

// Each section gets a half-open row range [first, end); a kind with no rows gets an empty range at
// the current position.
std::vector<FieldReportSection> FieldReportSections(const std::vector<FieldReportRow>& rows)
{
    std::vector<FieldReportSection> out;
    int i = 0;
    const int n = int(rows.size());
    for (const SectionDef& d : kSections) {
        FieldReportSection s;
        s.title = QString::fromUtf8(d.title);
        s.kind = d.kind;
        // Rows of kinds below this section that were left over (an unordered list) are skipped.
        while (i < n && groupKind(rows[std::size_t(i)].Art) < d.kind)
            ++i;
        s.first = i;
        // Rows of kinds after the last section are left out.
        while (i < n && groupKind(rows[std::size_t(i)].Art) == d.kind)
            ++i;
        s.end = i;
        out.push_back(s);
    }
    return out;
}

// Returns the first layout column showing the given card column, or nullptr when that column is
// hidden.
const FieldReportColumn* FieldReportLayout::column(int card) const
{
    for (const FieldReportColumn& c : columns)
        if (c.card == card)
            return &c;
    return nullptr;
}

// Position maps of the wrong length, or that show nothing, fall back to the default map. Missing
// or non-positive widths use that column's default width.
FieldReportLayout FieldReportColumnLayout(const std::vector<int>& widths, const std::vector<int>& positions,
                                          double pageWidthPortrait, double pageWidthLandscape, double leftMargin)
{
    std::vector<int> pos = positions;
    if (int(pos.size()) != fcColumnCount || shownFieldCardColumns(pos).empty())
        pos = defaultFieldCardColumnMap();
    const std::vector<int> cols = shownFieldCardColumns(pos);
    auto widthOf = [&](int c) {
        const int w = c < int(widths.size()) ? widths[std::size_t(c)] : 0;
        return double(w > 0 ? w : fieldCardDefaultWidths()[std::size_t(c)]);
    };
    FieldReportLayout l;
    for (int c : cols)
        l.total += widthOf(c);
    // A total above 800 width units switches the page to landscape.
    l.landscape = l.total > 800;
    LogAblauf(l.landscape ? QStringLiteral("Format Landscape") : QStringLiteral("Format Portrait"));
    QString spalten = QStringLiteral("Spalten ");
    for (int c = 0; c < fcColumnCount; ++c)
        spalten += QString::asprintf("[%d  %d/%d/%d],", c + 1, int(widthOf(c)), pos[std::size_t(c)], c);
    LogDetail(spalten);
    const double page = l.landscape ? pageWidthLandscape : pageWidthPortrait;
    // Columns are scaled to fill the page less the left margin on both sides. For example, widths
    // summing to 900 on a page 842 wide with a margin of 20 give (842 − 40) / 900 ≈ 0.89.
    l.scale = l.total > 0 ? (page - 2 * leftMargin) / l.total : 1.0;
    double before = 0;
    for (int c : cols) {
        const double w = widthOf(c);
        // Columns follow one another in shown order from the left margin; each x is the scaled sum
        // of the widths before it.
        l.columns.push_back({c, leftMargin + l.scale * before, l.scale * w});
        before += w;
    }
    return l;
}

// The names FieldReportVariable answers; the user list exists only for the by-kind printout.
QStringList FieldReportVariableNames(FieldReportKind kind)
{
    QStringList names{"TITEL",   "Flaeche",  "BArt",     "SchlagMemo", "AnbauFrucht", "Sorte", "ZwFrucht",
                      "Vorfrucht", "VorZwFrucht", "VorVorFrucht", "BU_Datum", "ph", "CaOEmpf", "BU_P2O5",
                      "BU_K2O",  "BU_MgO",   "BU_S",     "BU_B",       "BU_Mn",       "BU_Cu", "BU_HUMUS"};
    if (kind == FieldReportKind::Art)
        names << QStringLiteral("AnwenderStr");
    return names;
}

QString FieldReportVariable(const TSchlag5& f, const std::vector<const toArb*>& ops, const QString& name)
{
    if (name == QLatin1String("TITEL"))
        return f.Name() + QStringLiteral("     ") + QString::number(f.Erntejahr());
    if (name == QLatin1String("Flaeche"))
        return fmt("%8.4f", f.Flaeche());
    if (name == QLatin1String("BArt"))
        return f.BArt();
    if (name == QLatin1String("SchlagMemo"))
        return f.SchlagMemo();
    if (name == QLatin1String("AnbauFrucht"))
        return f.AnbauFrucht();
    if (name == QLatin1String("Sorte"))
        return f.Sorte();
    if (name == QLatin1String("ZwFrucht"))
        return f.ZwFrucht();
    if (name == QLatin1String("Vorfrucht"))
        return f.GetVorfrucht();
    if (name == QLatin1String("VorZwFrucht"))
        return f.VorZwFrucht();
    if (name == QLatin1String("VorVorFrucht"))
        return f.VorVorFrucht();
    if (name == QLatin1String("BU_Datum"))
        return FieldReportDateText(f.BU_Datum());
    if (name == QLatin1String("ph"))
        return fmt("%4.1f", f.ph());
    if (name == QLatin1String("CaOEmpf"))
        return QString::asprintf("%5d", int(f.CaOEmpf()));
    // Soil analysis values by BU slot, each with its printf format.
    struct Bu {
        const char* name;
        int slot;
        const char* format;
    } static const bus[] = {{"BU_P2O5", 0, "%4.0f"}, {"BU_K2O", 1, "%4.0f"}, {"BU_MgO", 2, "%5.1f"},
                            {"BU_Cu", 3, "%5.0f"},   {"BU_Mn", 4, "%5.0f"},  {"BU_B", 5, "%5.0f"},
                            {"BU_S", 6, "%5.1f"},    {"BU_HUMUS", 9, "%5.1f"}};
    for (const Bu& b : bus)
        if (name == QLatin1String(b.name))
            return fmt(b.format, f.BU(b.slot));
    if (name == QLatin1String("AnwenderStr")) {
        // Each user index named by some occupied, non-note plant protection line of type 0 is
        // listed once, in index order, as "n: Name,  " with n one above the index.
        QString s;
        for (int i = 0; i < TPSMAnwender::Count; ++i) {
            bool used = false;
            for (const toArb* a : ops)
                used = used || (a && a->Belegt() && a->Art() == aPFS && a->Zeilentyp() == 0 && !a->Notiz() && a->Anwender() == i);
            if (used)
                s += QString::number(i + 1) + QStringLiteral(": ") + userName(i) + QStringLiteral(",  ");
        }
        return s;
    }
    // Unknown names give empty text.
    return {};
}

// ---- the printout --------------------------------------------------------------------------------------

FieldRecordReport::FieldRecordReport(const TSchlag5& field, FieldReportKind kind, const std::vector<int>& widths,
                                     const std::vector<int>& positions, const FieldReportOptions& opt)
    : m_field(field), m_ops(FieldReportOperations(field, kind)), m_kind(kind), m_opt(opt)
{
    // The operations come from the field, already sorted by kind for the by-kind printout.
    build(widths, positions);
}

FieldRecordReport::FieldRecordReport(const TSchlag5& field, const std::vector<const toArb*>& ops, FieldReportKind kind,
                                     const std::vector<int>& widths, const std::vector<int>& positions,
                                     const FieldReportOptions& opt)
    : m_field(field), m_ops(ops), m_kind(kind), m_opt(opt)
{
    // The given list is sorted the same way FieldReportOperations sorts for Art, because the
    // sections need that order.
    if (kind == FieldReportKind::Art)
        std::stable_sort(m_ops.begin(), m_ops.end(),
                         [](const toArb* a, const toArb* b) { return groupKind(a->Art()) < groupKind(b->Art()); });
    build(widths, positions);
}

void FieldRecordReport::build(const std::vector<int>& widths, const std::vector<int>& positions)
{
    // Rows, sections, sums and layout are computed once here, and buildTemplate reads them.
    m_rows = GenerateFieldReportTable(m_field, m_ops, m_kind, m_opt);
    if (m_kind == FieldReportKind::Art)
        m_sections = FieldReportSections(m_rows);
    else
        m_sections = {{QString(), -1, 0, int(m_rows.size())}};
    // The sums come from the operations, not from the formatted rows.
    m_sums = FieldReportNutrientSums(m_field, m_ops);
    ReportTemplate portrait;
    ReportTemplate landscape;
    landscape.landscape = true;
    // Both page widths are passed so the layout can choose the orientation from the total width;
    // the portrait left margin is used for either orientation.
    m_layout = FieldReportColumnLayout(widths, positions, portrait.pageWidth(), landscape.pageWidth(), portrait.leftMargin);
}

QString FieldRecordReport::variable(const QString& name) const { return FieldReportVariable(m_field, m_ops, name); }

void FieldRecordReport::addHeader(ReportTemplate& t) const
{
    const double L = t.leftMargin;
    const double W = t.pageWidth() - t.leftMargin - t.rightMargin;
    // Header band with the title memo on the left and the date on the right.
    t.pageHeader = ReportBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 26);
    ReportMemo title = ReportMemo::at(QStringLiteral("TITEL"), L, 0, W - 150, 24, 14, true);
    title.lines = QStringList{variable(QStringLiteral("TITEL"))};
    t.pageHeader.addMemo(title);
    ReportMemo date = ReportMemo::at(QStringLiteral("Datum"), L + W - 150, 0, 150, 24, 8);
    date.align = ReportAlign::Right;
    date.lines = QStringList{QStringLiteral("[DATE]")};
    t.pageHeader.addMemo(date);

    t.pageFooter = ReportBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 20);
    ReportMemo foot = ReportMemo::at(QStringLiteral("Seite"), L, 3, W, 16, 7);
    // The report engine fills in the page placeholders.
    foot.lines = QStringList{QStringLiteral("Schlagkartei  [DATE]   Seite [PAGE#] von [TOTALPAGES]")};
    foot.align = ReportAlign::Right;
    foot.frame = FrameTop;
    t.pageFooter.addMemo(foot);

    // The field's data once, on the first page.
    ReportSection head;
    // The band starts at height 0 and is set to 20 below; the data memo stretches to fit its
    // wrapped lines.
    head.data = ReportBand(BandType::MasterData, QStringLiteral("Schlagdaten"), 0);
    QStringList lines = BetriebHeaderLines(FarmHeaderStyle::FieldRecord);
    if (!lines.isEmpty())
        LogDetail(QStringLiteral(" * Betrieb eingefügt"));
    auto v = [this](const char* n) { return variable(QString::fromLatin1(n)).trimmed(); };
    lines << QStringLiteral("Fläche: %1 ha    Bodenart: %2").arg(v("Flaeche"), v("BArt"));
    lines << QStringLiteral("Frucht: %1    Sorte: %2    Zw.Fr.: %3    Zw.Sorte: %4")
                 .arg(v("AnbauFrucht"), v("Sorte"), v("ZwFrucht"), m_field.ZwSorte().trimmed());
    if (m_opt.vorfruchtAnzeige)
        lines << QStringLiteral("Vorfrucht: %1    VorZwFrucht: %2    VorVorfrucht: %3")
                     .arg(v("Vorfrucht"), v("VorZwFrucht"), v("VorVorFrucht"));
    lines << QStringLiteral("Bodenuntersuchung: %1    pH: %2    P2O5: %3    K2O: %4    MgO: %5    S: %6    Humus: %7 %    CaO-Empf.: %8")
                 .arg(v("BU_Datum"), v("ph"), v("BU_P2O5"), v("BU_K2O"), v("BU_MgO"), v("BU_S"), v("BU_HUMUS"), v("CaOEmpf"));
    // The note line appears only when the field memo has text.
    if (!v("SchlagMemo").isEmpty())
        lines << QStringLiteral("Anmerkung: ") + v("SchlagMemo");
    ReportMemo data = ReportMemo::at(QStringLiteral("Schlagdaten"), L, 2, W, 14, 8);
    data.lines = lines;
    data.stretch = true;
    data.wordWrap = true;
    data.alignMiddle = false;
    data.frame = FrameBottom;
    head.data.addMemo(data);
    head.data.height = 20;
    t.sections.push_back(std::move(head));
}

// The memos of one row (values) or of the heading row, each inside its card column.
void FieldRecordReport::addColumns(ReportBand& band, int kind, bool heading) const
{
    // Every memo is one row high. In value rows, the name, machine, PSM_Ind, delivery and Zusatz
    // memos wrap and stretch; heading memos are bold, centred vertically and framed below.
    auto memo = [&](const QString& name, double x, double w, const QString& text, ReportAlign align) {
        ReportMemo m = ReportMemo::at(name, x, 0, std::max(1.0, w), kRowHeight, kFontPt, heading);
        m.lines = QStringList{text};
        m.align = align;
        static const QStringList wrapping{QStringLiteral("Name"), QStringLiteral("Maschine"), QStringLiteral("PSM_Ind"),
                                          QStringLiteral("LieferNr"), QStringLiteral("ZUSATZ")};
        m.wordWrap = !heading && wrapping.contains(name);
        m.stretch = m.wordWrap;
        m.alignMiddle = heading;
        if (heading)
            m.frame = FrameBottom;
        band.addMemo(m);
    };
    // Value rows hold a "[F:field]" placeholder, which the beforePrint handler of buildTemplate
    // replaces with the row text by memo name.
    auto value = [&](const char* field) { return heading ? QString() : QStringLiteral("[F:%1]").arg(QString::fromLatin1(field)); };
    // A type letter column is cut from the Bezeichnung column for plant protection and harvest
    // sections, and throughout the chronological printout.
    const bool withTyp = kind == aPFS || kind == aERN || m_kind == FieldReportKind::Chr;
    for (const FieldReportColumn& c : m_layout.columns) {
        const double x = c.x, w = c.width;
        switch (c.card) {
        case fcDatum:
            memo(QStringLiteral("Datum"), x, w, heading ? QStringLiteral("Datum") : value("Datum"), ReportAlign::Left);
            break;
        case fcBezeichnung: {
            // The Typ memo takes a quarter of the column, at most 12 units, e.g. a column 40 wide
            // gives 10.
            const double typW = withTyp ? std::min(12.0, w / 4) : 0;
            memo(QStringLiteral("Name"), x, w - typW, heading ? QStringLiteral("Bezeichnung") : value("Name"), ReportAlign::Left);
            if (withTyp)
                memo(QStringLiteral("Typ"), x + w - typW, typW, heading ? QString() : value("Typ"), ReportAlign::Center);
            break;
        }
        case fcMenge:
            // The amount takes 62 %, right-aligned; the unit takes the rest, less a 2-unit gap.
            memo(QStringLiteral("Menge"), x, w * 0.62, heading ? QStringLiteral("Menge") : value("Menge"), ReportAlign::Right);
            memo(QStringLiteral("Einh"), x + w * 0.62 + 2, w * 0.38 - 2, heading ? QString() : value("Einh"), ReportAlign::Left);
            break;
        case fcZusatz: {
            const std::vector<Sub> subs = zusatzOf(kind, m_kind);
            int weights = 0;
            for (const Sub& s : subs)
                weights += s.weight;
            double sx = x;
            for (const Sub& s : subs) {
                // Sub-columns share the width by weight. For example, the fertiliser weights
                // 2+1+1+1+1+1 = 7 on 140 units give N 40 and each other 20, and each memo is drawn
                // 2 narrower; a kind with no sub-columns adds nothing.
                const double sw = w * s.weight / std::max(1, weights);
                // Free-text sub-columns align left, numbers align right.
                const bool text = QLatin1String(s.field) == QLatin1String("PSM_Ind") || QLatin1String(s.field) == QLatin1String("LieferNr")
                    || QLatin1String(s.field) == QLatin1String("ZUSATZ");
                memo(QString::fromLatin1(s.field), sx, sw - 2, heading ? QString::fromUtf8(s.heading) : value(s.field),
                     text ? ReportAlign::Left : ReportAlign::Right);
                sx += sw;
            }
            break;
        }
        case fcPreis:
            memo(QStringLiteral("Preis"), x, w * 0.55, heading ? QStringLiteral("Preis") : value("Preis"), ReportAlign::Right);
            memo(QStringLiteral("PEinh"), x + w * 0.55 + 2, w * 0.45 - 2, heading ? QString() : value("PEinh"), ReportAlign::Left);
            break;
        case fcZeit:
            memo(QStringLiteral("Zeit"), x, w - 2, heading ? QStringLiteral("Zeit") : value("Zeit"), ReportAlign::Right);
            break;
        case fcMaschine:
            memo(QStringLiteral("Maschine"), x + 2, w - 2, heading ? QStringLiteral("Maschine") : value("Maschine"), ReportAlign::Left);
            break;
        case fcMaschinenkosten:
            memo(QStringLiteral("MKosten"), x, w - 2, heading ? QStringLiteral("Maschk.") : value("MKosten"), ReportAlign::Right);
            break;
        case fcSummeHa:
            memo(QStringLiteral("Ges_ha"), x, w - 2, heading ? QStringLiteral("je ha") : value("Ges_ha"), ReportAlign::Right);
            break;
        case fcGesamtSumme:
            memo(QStringLiteral("Gesamt"), x, w - 2, heading ? QStringLiteral("gesamt") : value("Gesamt"), ReportAlign::Right);
            break;
        default:
            break;
        }
    }
}

ReportTemplate FieldRecordReport::buildTemplate(std::shared_ptr<int> current) const
{
    // Without a shared index the template makes its own, so callers may pass none.
    if (!current)
        current = std::make_shared<int>(-1);
    ReportTemplate t;
    t.landscape = m_layout.landscape;
    t.name = t.landscape ? QStringLiteral("Format Landscape") : QStringLiteral("Format Portrait");
    addHeader(t);
    const double L = t.leftMargin;
    // Full width of the scaled table, used for section titles, notes and the user line.
    const double rowWidth = m_layout.scale * m_layout.total;
    // The rows are copied into shared storage held by the band callbacks, so those callbacks do
    // not refer to this object's rows.
    auto rows = std::make_shared<std::vector<FieldReportRow>>(m_rows);
    const FieldReportKind reportKind = m_kind;

    for (const FieldReportSection& sec : m_sections) {
        ReportSection s;
        s.header = ReportBand(BandType::MasterHeader, QStringLiteral("Kopf ") + sec.title, 0);
        double y = 0;
        // A titled section (by-kind printout) puts its title above the column headings, pushing
        // them down by 20.
        if (!sec.title.isEmpty()) {
            ReportMemo title = ReportMemo::at(QStringLiteral("Abschnitt"), L, 4, rowWidth, 16, 10, true);
            title.lines = QStringList{sec.title};
            s.header.addMemo(title);
            y = 20;
        }
        ReportBand headings(BandType::MasterHeader, QString(), kRowHeight);
        addColumns(headings, sec.kind, true);
        // Heading memos are built in a temporary band, then shifted below the title.
        for (ReportMemo m : headings.memos) {
            m.y += y;
            s.header.addMemo(m);
        }
        s.header.height = y + kRowHeight + 2;

        s.data = ReportBand(BandType::MasterData, QStringLiteral("Zeilen ") + sec.title, kRowHeight);
        addColumns(s.data, sec.kind, false);
        // The note memo spans the whole table and starts hidden; beforePrint shows it only on note
        // rows and hides every other memo there.
        ReportMemo note = ReportMemo::at(QStringLiteral("Notiztext"), L, 0, rowWidth, kRowHeight, kFontPt);
        note.font.italic = true;
        note.lines = QStringList{QStringLiteral("[F:Notiztext]")};
        note.wordWrap = true;
        note.stretch = true;
        note.visible = false;
        s.data.addMemo(note);
        // Runs before each row band prints: it reads the row the data set moved to and sets each
        // memo's visibility and text. An index outside the rows leaves the band as it is.
        s.data.beforePrint = [current, rows, reportKind](ReportBand& band) {
            if (*current < 0 || *current >= int(rows->size()))
                return;
            const FieldReportRow& row = (*rows)[std::size_t(*current)];
            for (ReportMemo& m : band.memos) {
                // A memo is visible exactly when being the note memo and the row being a note
                // agree.
                m.visible = (m.name == QLatin1String("Notiztext")) == row.Notiz;
                // The values go in as text, wrapped here to the width they are drawn in, so that a long
                // name breaks between words and nothing of it is lost.
                const QString value = rowValue(row, m.name, reportKind);
                m.lines = (m.wordWrap ? wrapToWidth(value, m) : value).split(QLatin1Char('\n'));
            }
        };
        const int first = sec.first;
        // The data set has one record per row of the section, and moving to record k sets the
        // shared index to first + k, e.g. a section starting at row 3 sets 3, 4 and so on.
        s.dataSet = std::make_shared<ReportDataSet>(
            ReportDataSet::range(sec.end - sec.first, [current, first](int row) { *current = first + row; }));

        // The sum footer goes only on the fertiliser section of the by-kind printout with nutrient
        // sums switched on, and only if the Zusatz column is shown.
        if (sec.kind == aGRD && m_opt.naehrstoffSumme && reportKind == FieldReportKind::Art) {
            s.footer = ReportBand(BandType::MasterFooter, QStringLiteral("Summe Düngung"), kRowHeight + 2);
            if (const FieldReportColumn* z = m_layout.column(fcZusatz)) {
                ReportBand tmp(BandType::MasterFooter, QString(), kRowHeight);
                // A value row of fertiliser columns is built only to reuse the nutrient memos'
                // positions; every other memo in it is dropped.
                addColumns(tmp, aGRD, false);
                const auto texts = m_sums.texts();
                const char* fields[] = {"N_N", "N_P", "N_K", "N_Mg", "N_Ca", "N_S"};
                for (ReportMemo m : tmp.memos)
                    for (int k = 0; k < 6; ++k)
                        if (m.name == QLatin1String(fields[k])) {
                            m.name = texts[std::size_t(k)].first;
                            m.lines = QStringList{texts[std::size_t(k)].second};
                            m.font.bold = true;
                            m.frame = FrameTop;
                            m.stretch = false;
                            s.footer.addMemo(m);
                        }
                // The caption sits left of the Zusatz column, up to 118 units wide, and never left
                // of the margin. For example, a Zusatz column at L + 200 gives x = L + 80, ending
                // 2 units before the column, while one at L + 100 gives x = L and width 100. It is
                // added only when wider than 20.
                ReportMemo cap = ReportMemo::at(QStringLiteral("SummeText"), std::max(L, z->x - 120), 0, std::min(118.0, z->x - L), kRowHeight, kFontPt, true);
                cap.align = ReportAlign::Right;
                cap.lines = QStringList{QStringLiteral("Summe kg/ha:")};
                if (cap.width > 20)
                    s.footer.addMemo(cap);
            }
        }
        t.sections.push_back(std::move(s));
    }
    // The by-kind printout ends with a section listing the plant protection users, if there are
    // any.
    if (m_kind == FieldReportKind::Art) {
        const QString users = variable(QStringLiteral("AnwenderStr"));
        if (!users.isEmpty()) {
            ReportSection u;
            u.data = ReportBand(BandType::MasterData, QStringLiteral("Anwender"), 18);
            ReportMemo m = ReportMemo::at(QStringLiteral("AnwenderStr"), L, 4, rowWidth, 14, kFontPt);
            m.lines = QStringList{QStringLiteral("Anwender: ") + users};
            m.wordWrap = true;
            m.stretch = true;
            u.data.addMemo(m);
            t.sections.push_back(std::move(u));
        }
    }
    return t;
}

PreparedReport FieldRecordReport::prepare(bool deferPageNumbers) const
{
    // The engine answers "[F:field]" from the row the data sets moved to.
    auto current = std::make_shared<int>(-1);
    ReportTemplate t = buildTemplate(current);
    ReportEngine engine(t);
    // With deferred numbers the page number placeholders are left for a later numbering pass.
    engine.setDeferredPageNumbers(deferPageNumbers);
    // Cell values are set as text by the bands; a bracket in a name or note is the user's text.
    engine.setVariableCallback([](const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); });
    PreparedReport doc = engine.prepare();
    // The field's trimmed name becomes the document title.
    doc.title = m_field.Name().trimmed();
    return doc;
}

std::vector<PreparedReport> PrepareFieldReports(const std::vector<const TSchlag5*>& fields, FieldReportKind kind,
                                                const std::vector<int>& widths, const std::vector<int>& positions,
                                                const FieldReportOptions& opt, const std::function<void(int done)>& progress)
{
    std::vector<PreparedReport> docs;
    docs.reserve(fields.size());
    for (const TSchlag5* f : fields) {
        // Each field's report is prepared with deferred page numbers, and NumberPagesAcross then
        // numbers all of them as one run; progress receives the count done after each field.
        docs.push_back(FieldRecordReport(*f, kind, widths, positions, opt).prepare(true));
        if (progress)
            progress(int(docs.size()));
    }
    NumberPagesAcross(docs);
    return docs;
}

// ---- the two printouts -------------------------------------------------------------------------------

PreparedReport TFrSchlagReportArt::prepare(const TSchlag5& field, const std::vector<int>& widths, const std::vector<int>& positions)
{
    return FieldRecordReport(field, FieldReportKind::Art, widths, positions).prepare();
}

bool TFrSchlagReportArt::Execute(int mode, const TSchlag5& field, const std::vector<int>& widths,
                                 const std::vector<int>& positions, QWidget* parent, QString* error)
{
    try {
        const PreparedReport doc = prepare(field, widths, positions);
        // Mode 1 shows the preview and reports success; any other mode prints and returns
        // printReport's result.
        if (mode == 1) {
            LogAblauf(QStringLiteral("[FrSchlagReportArt] preview report"));
            showReportPreview(doc, parent);
            return true;
        }
        LogAblauf(QStringLiteral("[FrSchlagReportArt] print report"));
        return printReport(doc, error);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[FrSchlagReportArt] Execute : ") + QString::fromUtf8(e.what()));
        return false;
    }
}

PreparedReport TFrSchlagReportChr::prepare(const TSchlag5& field, const std::vector<const toArb*>& ops,
                                           const std::vector<int>& widths, const std::vector<int>& positions)
{
    return FieldRecordReport(field, ops, FieldReportKind::Chr, widths, positions).prepare();
}

bool TFrSchlagReportChr::Execute(int mode, const TSchlag5& field, const std::vector<const toArb*>& ops,
                                 const std::vector<int>& widths, const std::vector<int>& positions, QWidget* parent,
                                 QString* error)
{
    try {
        // Same flow as the by-kind printout, using the caller's operations in their given order.
        const PreparedReport doc = prepare(field, ops, widths, positions);
        if (mode == 1) {
            LogAblauf(QStringLiteral("[FrSchlagReportChr] preview report"));
            showReportPreview(doc, parent);
            return true;
        }
        LogAblauf(QStringLiteral("[FrSchlagReportChr] print report"));
        return printReport(doc, error);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[FrSchlagReportChr] Execute : ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// ---- column configurations ------------------------------------------------------------------------------

QStringList FieldReportColumnConfigs(const SettingsStore& s) { return s.keys(QStringLiteral("ColumnSettings")); }

// Widths start at the defaults. With no name, the field card's own positions are read and replaced
// by the active configuration when it names a stored one, and each width comes from the settings.
// A named configuration sets only the positions and keeps the default widths.
FieldReportColumns FieldReportColumnsOfConfig(const SettingsStore& s, const QString& configName)
{
    FieldReportColumns c;
    const auto& def = fieldCardDefaultWidths();
    c.widths.assign(def.begin(), def.end());
    if (configName.isEmpty()) {
        // The field card's own columns as it shows them.
        c.positions = parseFieldCardColumnMap(s.readString(QStringLiteral("Schlageingabe"), QStringLiteral("Spalten")));
        const QString active = s.readString(QStringLiteral("Schlageingabe"), QStringLiteral("Konfiguration"));
        if (!active.isEmpty() && s.valueExists(QStringLiteral("ColumnSettings"), active))
            c.positions = parseFieldCardColumnMap(s.readString(QStringLiteral("ColumnSettings"), active));
        for (int i = 0; i < fcColumnCount; ++i) {
            const int w = s.readInteger(QStringLiteral("Schlageingabe"), QStringLiteral("Breite%1").arg(i + 1), def[std::size_t(i)]);
            // A stored width outside 10 to 2000, e.g. 5 or 3000, falls back to that column's
            // default.
            c.widths[std::size_t(i)] = w >= 10 && w <= 2000 ? w : def[std::size_t(i)];
        }
    } else {
        c.positions = parseFieldCardColumnMap(s.readString(QStringLiteral("ColumnSettings"), configName));
    }
    // Positions that show no column fall back to the default map.
    if (shownFieldCardColumns(c.positions).empty())
        c.positions = defaultFieldCardColumnMap();
    return c;
}

} // namespace kw
