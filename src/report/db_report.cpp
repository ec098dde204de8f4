/*
 * Prints the contribution-margin report for up to five results. TFrDBReport keeps the results and
 * a cursor (m_result, m_group, m_sub, m_subs) as members: Prepare builds a template with nested
 * sections whose data-set callbacks move this cursor, and the engine's variable callback asks
 * Variable for each text at the current result, group and sub-row. Within each result come seven
 * group rows, each with its optional sub-rows, then a footer with the DB I, premium and DB II
 * sums. Execute prepares, then previews or prints, turning exceptions into false with a logged
 * message.
 */
#include "report/db_report.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

#include <exception>

namespace kw {

namespace {

// Indexed by group number 1 to 8, the same numbering as groupAmount.
const char* const kGroupNames[] = {"", "Saatgut", "Düngemittel", "Pflanzenschutzmittel", "Sonstiges", "Maschinen",
                                   "Ernte", "Ernte Restpflanze", "Prämie"};
// The plant-protection names are indexed by sub number directly; the owner and harvest names by
// sub number minus one.
const char* const kPsmNames[] = {"", "Herbizide", "Fungizide", "Insektizide", "Nematizide", "Wachstumsregler"};
const char* const kOwnerNames[] = {"Eigen", "Nachbar", "Maschinenring", "Lohnunternehmer"};
const char* const kHarvestNames[] = {"Qualität", "Feuchte", "Schmutz"};

// Fixed widths 6 and 8, two decimals, used by the "je ha", "gesamt" and sum columns.
QString f62(double v) { return FormatNumber(v, 6, 2); }
QString f82(double v) { return FormatNumber(v, 8, 2); }

} // namespace

// Groups 1 to 5 are the cost amounts, 6 to 8 the three Ertrag entries; any other group gives 0.
double TFrDBReport::groupAmount(int group) const
{
    const TDBRec& r = current();
    switch (group) {
    case 1: return r.Saatgut;
    case 2: return r.Duengemittel;
    case 3: return r.Pflanzenschutz;
    case 4: return r.Sonstiges;
    case 5: return r.Maschinen;
    case 6: return r.Ertrag[0];
    case 7: return r.Ertrag[1];
    case 8: return r.Ertrag[2];
    default: return 0.0;
    }
}

// Sub-row maximum for groups 0 to 7 from m_subMax; 0 outside that range.
int TFrDBReport::subCount(int group) const
{
    return group >= 0 && group < 8 ? m_subMax[std::size_t(group)] : 0;
}

// Resolves a report variable by name for the current result, group and sub-row. An unknown name is
// logged and returned as "?name?", so it shows in the printout.
QString TFrDBReport::Variable(const QString& name) const
{
    const TDBRec& r = current();
    const double area = r.Flaeche;
    // The current sub-row's number (starting at 1), or 0 once past the list.
    const int sub = m_sub < int(m_subs.size()) ? m_subs[std::size_t(m_sub)] : 0;
    if (name == QLatin1String("Titel"))
        return m_title;
    if (name == QLatin1String("Flaeche"))
        return QString::asprintf("%6.4f", area);
    if (name == QLatin1String("Bezeichner"))
        return m_group >= 1 && m_group <= 8 ? QString::fromUtf8(kGroupNames[m_group]) : QString();
    if (name == QLatin1String("jeha")) {
        // Without a positive area the cell is empty; a group outside 1 to 8 prints "-0.00".
        if (!(area > 0))
            return QString();
        return m_group >= 1 && m_group <= 8 ? f62(groupAmount(m_group) / area) : QStringLiteral("-0.00");
    }
    if (name == QLatin1String("gesamt"))
        return m_group >= 1 && m_group <= 8 ? f62(groupAmount(m_group)) : QStringLiteral("-0.00");
    if (name == QLatin1String("SubName")) {
        if (m_group == 3 && sub >= 1 && sub <= 5)
            return QString::fromUtf8(kPsmNames[sub]);
        if (m_group == 5 && sub >= 1 && sub <= 4)
            return QString::fromUtf8(kOwnerNames[sub - 1]);
        if (m_group == 6 && sub >= 1 && sub <= 3)
            return QString::fromUtf8(kHarvestNames[sub - 1]);
        return QString();
    }
    if (name == QLatin1String("jeha_Sub")) {
        // The column is "je ha": the sub-row's amount per hectare like its group's.
        double v = 0.0;
        // Plant-protection values are indexed by sub number, machine values by sub number minus
        // one: sub 2 in group 5 reads MaschinenNachArt[1]. Any other group gives an empty cell.
        if (m_group == 3 && sub >= 1 && sub <= 5)
            v = r.PSMGruppe[std::size_t(sub)];
        else if (m_group == 5 && sub >= 1 && sub <= 4)
            v = r.MaschinenNachArt[std::size_t(sub - 1)];
        else
            return QString();
        return area > 0 ? f62(v / area) : QString();
    }
    if (name == QLatin1String("Menge")) {
        // Only groups 6 and 7 have a quantity, mapped to index 0 and 1. It is per hectare of
        // harvested area: Menge 500 over ErnteFlaeche 4 gives 125.0, padded to width 8, then the
        // unit and "/ha".
        const int p = m_group == 6 ? 0 : m_group == 7 ? 1 : -1;
        if (p < 0 || !(r.ErnteFlaeche[std::size_t(p)] > 0) || !(r.Menge[std::size_t(p)] > 0))
            return QString();
        return FormatNumber(r.Menge[std::size_t(p)] / r.ErnteFlaeche[std::size_t(p)], 8, 1) + QLatin1Char(' ')
            + unitShortName(r.MengenEinheit[std::size_t(p)]) + QStringLiteral("/ha");
    }
    if (name == QLatin1String("Menge_Sub")) {
        // Harvest sub-rows exist only in group 6 and are divided by the first harvested area.
        if (m_group != 6 || !(r.ErnteFlaeche[0] > 0))
            return QString();
        switch (sub) {
        case 1: return FormatNumber(r.Qualitaet[0] / r.ErnteFlaeche[0], 8, 1) + QStringLiteral("  ");
        case 2: return FormatNumber(r.Feuchte[0] / r.ErnteFlaeche[0], 8, 1) + QStringLiteral(" %");
        case 3: return FormatNumber(r.Schmutz[0] / r.ErnteFlaeche[0], 8, 1) + QStringLiteral(" %");
        default: return QString();
        }
    }
    if (name == QLatin1String("jeha_Sum"))
        return area > 0 ? f82(DBI(r) / area) : QString();
    if (name == QLatin1String("gesamt_Sum"))
        return f82(DBI(r));
    if (name == QLatin1String("jeha_Sum_II"))
        return area > 0 ? f82(DBII(r) / area) : QString();
    if (name == QLatin1String("gesamt_Sum_II"))
        return f82(DBII(r));
    if (name == QLatin1String("P_jeha"))
        return area > 0 ? f82(r.Ertrag[2] / area) : QString();
    if (name == QLatin1String("P_gesamt"))
        return f82(r.Ertrag[2]);
    // The heading appears only on the first cost row and the first yield row.
    if (name == QLatin1String("Gruppe"))
        return m_group == 1 ? QStringLiteral("Aufwand:") : m_group == 6 ? QStringLiteral("Ertrag:") : QString();
    if (name == QLatin1String("DB_Index"))
        return QString::number(m_result);
    LogError(QStringLiteral("ParName ") + name + QStringLiteral(" ist unbekannt"));
    return QLatin1Char('?') + name + QLatin1Char('?');
}

PreparedReport TFrDBReport::Prepare(const std::array<TDBRec, 5>& results, bool premiumsShown, bool harvestExpanded,
                                    bool machinesExpanded, bool psmExpanded, const QString& title)
{
    // Inputs are stored in members because the section callbacks and Variable read them later,
    // during engine.prepare.
    m_results = results;
    m_title = title;
    m_premiums = premiumsShown;
    // Sub-row maxima: 5 for group 3, 4 for group 5, 3 for group 6, and 0 when not expanded so
    // subCount gives no sub-rows.
    m_subMax.fill(0);
    m_subMax[3] = psmExpanded ? 5 : 0;
    m_subMax[5] = machinesExpanded ? 4 : 0;
    m_subMax[6] = harvestExpanded ? 3 : 0;

    ReportTemplate t;
    t.name = QStringLiteral("Deckungsbeitrag");
    const double W = t.pageWidth() - t.leftMargin - t.rightMargin;
    const double L = t.leftMargin;
    const QStringList farm = BetriebHeaderLines(FarmHeaderStyle::NameOnly);
    ReportBand& ph = t.pageHeader;
    // The header grows by 16 per farm line; the column headings sit 20 below the farm lines.
    ph.height = 150 + 16 * farm.size();
    ph.addMemo(ReportMemo::at(QStringLiteral("Programm"), L, 0, 200, 18, 9)).setText(QStringLiteral("Krumenwart"));
    auto& seite = ph.addMemo(ReportMemo::at(QStringLiteral("Seite"), L + W - 200, 0, 200, 18, 9));
    seite.setText(QStringLiteral("Seite : [PAGE#]"));
    seite.align = ReportAlign::Right;
    auto& datum = ph.addMemo(ReportMemo::at(QStringLiteral("Datum"), L + W - 200, 18, 200, 18, 9));
    datum.setText(QStringLiteral("Datum : [DATE]"));
    datum.align = ReportAlign::Right;
    ph.addMemo(ReportMemo::at(QStringLiteral("Ueberschrift"), L, 30, W, 28, 16, true)).setText(QStringLiteral("Deckungsbeitrag"));
    ph.addMemo(ReportMemo::at(QStringLiteral("Memo4"), L, 60, W, 22, 12, true)).setText(QStringLiteral("[Titel]"));
    ph.addMemo(ReportMemo::at(QStringLiteral("FlaecheText"), L, 84, 300, 18, 10)).setText(QStringLiteral("Fläche  : [Flaeche] ha"));
    double y = 104;
    if (!farm.isEmpty()) {
        auto& b = ph.addMemo(ReportMemo::at(QStringLiteral("BetriebHeader"), L, y, W, 16.0 * farm.size(), 9));
        b.lines = farm;
        b.alignMiddle = false;
        y += 16.0 * farm.size();
        LogDetail(QStringLiteral(" * Betrieb eingefügt"));
    }
    // Column positions shared by the headings, group, sub and sum memos.
    const double xGroup = L, xName = L + 90, xMenge = L + 300, xHa = L + 440, xGes = L + 570;
    auto& jh = ph.addMemo(ReportMemo::at(QStringLiteral("KopfJeHa"), xHa, y + 20, 120, 20, 10, true));
    jh.setText(QStringLiteral("je ha"));
    jh.align = ReportAlign::Right;
    jh.frame = FrameBottom;
    auto& gs = ph.addMemo(ReportMemo::at(QStringLiteral("KopfGesamt"), xGes, y + 20, W - (xGes - L), 20, 10, true));
    gs.setText(QStringLiteral("gesamt"));
    gs.align = ReportAlign::Right;
    gs.frame = FrameBottom;

    ReportSection results_;
    results_.data = ReportBand(BandType::MasterData, QStringLiteral("Ergebnis"), 8);
    results_.dataSet = std::make_shared<ReportDataSet>();
    // Result 0 is always printed; next skips results whose DBII is exactly 0, e.g. with DBII
    // values 5, 0, 0, 3, 0 it prints results 0 and 3. It ends once the index reaches 5.
    results_.dataSet->first = [this] { m_result = 0; };
    results_.dataSet->next = [this] {
        ++m_result;
        while (m_result < 5 && DBII(m_results[std::size_t(m_result)]) == 0.0)
            ++m_result;
    };
    results_.dataSet->atEnd = [this] { return m_result >= 5; };

    ReportSection groups;
    groups.data = ReportBand(BandType::DetailData, QStringLiteral("Gruppe"), 20);
    groups.data.addMemo(ReportMemo::at(QStringLiteral("Gruppe"), xGroup, 0, 90, 20, 10, true)).setText(QStringLiteral("[Gruppe]"));
    groups.data.addMemo(ReportMemo::at(QStringLiteral("Bezeichner"), xName, 0, 210, 20, 10)).setText(QStringLiteral("[Bezeichner]"));
    auto& menge = groups.data.addMemo(ReportMemo::at(QStringLiteral("Menge"), xMenge, 0, 130, 20, 10));
    menge.setText(QStringLiteral("[Menge]"));
    menge.align = ReportAlign::Right;
    auto& jeha = groups.data.addMemo(ReportMemo::at(QStringLiteral("jeha"), xHa, 0, 120, 20, 10));
    jeha.setText(QStringLiteral("[jeha]"));
    jeha.align = ReportAlign::Right;
    auto& gesamt = groups.data.addMemo(ReportMemo::at(QStringLiteral("gesamt"), xGes, 0, W - (xGes - L), 20, 10));
    gesamt.setText(QStringLiteral("[gesamt]"));
    gesamt.align = ReportAlign::Right;
    // Seven rows per result set m_group from 1 to 7; group 8 appears only through the premium sum
    // rows.
    groups.dataSet = std::make_shared<ReportDataSet>(ReportDataSet::range(7, [this](int row) { m_group = row + 1; }));

    ReportSection subs;
    subs.data = ReportBand(BandType::DetailData, QStringLiteral("Sub"), 18);
    subs.data.addMemo(ReportMemo::at(QStringLiteral("SubName"), xName + 20, 0, 190, 18, 9)).setText(QStringLiteral("[SubName]"));
    auto& ms = subs.data.addMemo(ReportMemo::at(QStringLiteral("Menge_Sub"), xMenge, 0, 130, 18, 9));
    ms.setText(QStringLiteral("[Menge_Sub]"));
    ms.align = ReportAlign::Right;
    auto& js = subs.data.addMemo(ReportMemo::at(QStringLiteral("jeha_Sub"), xHa, 0, 120, 18, 9));
    js.setText(QStringLiteral("[jeha_Sub]"));
    js.align = ReportAlign::Right;
    subs.dataSet = std::make_shared<ReportDataSet>();
    // Rebuilt for every group row. Groups 3 and 5 keep only subs with a non-zero value; group 6
    // keeps all up to its maximum; groups without sub-rows get n = 0 and an empty list.
    subs.dataSet->first = [this] {
        m_subs.clear();
        m_sub = 0;
        const TDBRec& r = current();
        const int n = subCount(m_group);
        for (int s = 1; s <= n; ++s) {
            if (m_group == 3 && r.PSMGruppe[std::size_t(s)] == 0.0)
                continue;
            if (m_group == 5 && r.MaschinenNachArt[std::size_t(s - 1)] == 0.0)
                continue;
            m_subs.push_back(s);
        }
    };
    subs.dataSet->next = [this] { ++m_sub; };
    subs.dataSet->atEnd = [this] { return m_sub >= int(m_subs.size()); };
    groups.details.push_back(std::move(subs));

    ReportSection sums;
    sums.data = ReportBand(BandType::DetailFooter, QStringLiteral("Summen"), 70);
    const struct {
        const char* name;
        const char* text;
        const char* ha;
        const char* ges;
        bool premium;
        double y;
    } rows[] = {{"TextDBI", "Deckungsbeitrag I", "[jeha_Sum]", "[gesamt_Sum]", false, 4},
                {"TextPraemien", "Prämien", "[P_jeha]", "[P_gesamt]", true, 26},
                {"TextDBII", "Deckungsbeitrag II", "[jeha_Sum_II]", "[gesamt_Sum_II]", true, 48}};
    // m_premiums is read here while building the template, so it must be set first, as it is
    // above. The premium and DB II rows hide unless premiums are shown; their value cells follow
    // the text's visibility.
    for (const auto& row : rows) {
        const QString n = QString::fromLatin1(row.name);
        auto& a = sums.data.addMemo(ReportMemo::at(n, xGroup, row.y, 300, 20, 10, true));
        a.setText(QString::fromUtf8(row.text));
        a.visible = !row.premium || m_premiums;
        auto& b = sums.data.addMemo(ReportMemo::at(n + QStringLiteral("JeHa"), xHa, row.y, 120, 20, 10, true));
        b.setText(QString::fromLatin1(row.ha));
        b.align = ReportAlign::Right;
        b.visible = a.visible;
        auto& c = sums.data.addMemo(ReportMemo::at(n + QStringLiteral("Gesamt"), xGes, row.y, W - (xGes - L), 20, 10, true));
        c.setText(QString::fromLatin1(row.ges));
        c.align = ReportAlign::Right;
        c.visible = a.visible;
        // Only the first sum row gets a top frame, separating the sums from the group rows.
        if (row.y == 4)
            a.frame = b.frame = c.frame = FrameTop;
    }
    // Groups come before the sums inside each result, so each result's sums print after its
    // groups.
    results_.details.push_back(std::move(groups));
    results_.details.push_back(std::move(sums));
    t.sections.push_back(std::move(results_));

    ReportEngine engine(t);
    // The callback captures this; it is used only inside engine.prepare, which runs before Prepare
    // returns.
    engine.setVariableCallback([this](const QString& n) { return Variable(n); });
    PreparedReport doc = engine.prepare();
    doc.title = QStringLiteral("Deckungsbeitrag ") + title;
    return doc;
}

bool TFrDBReport::Execute(int mode, const std::array<TDBRec, 5>& results, bool premiumsShown, bool harvestExpanded,
                          bool machinesExpanded, bool psmExpanded, const QString& title, QWidget* parent, QString* error)
{
    // Exceptions from Prepare, the preview or printing all end here; the error text is set, then
    // logged.
    try {
        const PreparedReport doc = Prepare(results, premiumsShown, harvestExpanded, machinesExpanded, psmExpanded, title);
        if (mode == 1) {
            showReportPreview(doc, parent);
            return true;
        }
        return printReport(doc, error);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        LogError(QStringLiteral("[Auswertung] Ausdruck ") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace kw
