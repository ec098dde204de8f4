/*
 * Reads and writes DUENGEPLAN.DAT, a flat run of fixed-size plan records keyed by field number,
 * part and harvest year, and works out one field's fertiliser plan. SavePlan reads the whole file,
 * merges the one plan into it by key, then writes every record back with any unreadable tail.
 * TDuengePlan::Oeffne takes the field's data for the year, loads a saved plan, sums applications
 * and harvest removals from Ab to Jahr, and derives the requirement and the deficit, in that
 * order. Editing plan lines recomputes only the deficit; changing the crop recomputes everything.
 * BerechneAusbringListe gathers the lines of one fertiliser across all plans of a year.
 */
#include "core/fertiliser/duenge_plan.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/ertragserwartung.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <map>

namespace kw {

// ---- NMINKORREKTUR ------------------------------------------------------------------------------------------

NminKorrektur NminKorrektur::Parse(const QString& text)
{
    NminKorrektur k;
    QString t = text.trimmed();
    if (!t.contains(QLatin1Char('=')))
        t = BuiltIn();
    // Items after the first '=' are split on commas. Leading items that do not start with a digit
    // are soil names, and empty ones are skipped. The first item that starts with a digit begins
    // the three numbers. For example "NMINKORREKTUR=S,lS,10,20,20" gives the soils S and lS and
    // the numbers 10, 20 and 20.
    const QStringList items = t.mid(t.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
    QStringList boeden;
    int i = 0;
    for (; i < items.size(); ++i) {
        const QString it = items[i].trimmed();
        if (!it.isEmpty() && it.at(0).isDigit())
            break;
        if (!it.isEmpty())
            boeden << it;
    }
    // All three numbers must be present and be integers. If one is missing, ok stays false and a
    // default object is returned, so the soil list is dropped as well.
    int nums[3] = {0, 0, 0};
    for (int n = 0; n < 3; ++n) {
        bool ok = false;
        nums[n] = i + n < items.size() ? items[i + n].trimmed().toInt(&ok) : 0;
        if (!ok)
            return NminKorrektur();   // not parseable: empty list, numbers 0
    }
    k.Boeden = boeden;
    k.ZuschlagLeicht = nums[0];
    k.AbzugVieh = nums[1];
    k.AbzugVorfrucht = nums[2];
    return k;
}

QString NminKorrektur::Text() const
{
    // Builds the text Parse reads back. A comma goes between the soils and the numbers unless the
    // list is empty (the text then ends in '=') or already ends in a comma. With no soils the
    // result is "NMINKORREKTUR=" followed directly by the three numbers.
    QString t = QStringLiteral("NMINKORREKTUR=") + Boeden.join(QLatin1Char(','));
    if (!t.endsWith(QLatin1Char(',')) && !t.endsWith(QLatin1Char('=')))
        t += QLatin1Char(',');
    return t + QStringLiteral("%1,%2,%3").arg(ZuschlagLeicht).arg(AbzugVieh).arg(AbzugVorfrucht);
}

// ---- file -----------------------------------------------------------------------------------------------------

TPlanZeileRecord TDuengePlanRecord::Zeile(int i) const
{
    TPlanZeileRecord z;
    // Plan lines start at byte 196 of the record and follow each other every 164 bytes. Callers
    // keep i within 0..TDuengePlanRecord::Zeilen-1.
    std::memcpy(z.raw.data(), raw.data() + 196 + 164 * std::size_t(i), TPlanZeileRecord::Size);
    return z;
}

void TDuengePlanRecord::setZeile(int i, const TPlanZeileRecord& z)
{
    std::memcpy(raw.data() + 196 + 164 * std::size_t(i), z.raw.data(), TPlanZeileRecord::Size);
}

QString PlanFileName() { return QStringLiteral("DUENGEPLAN.DAT"); }

PlanFile ReadPlanBytes(const QByteArray& data)
{
    PlanFile out;
    out.exists = true;
    // Only whole records are read, by integer division. If data holds two and a half records, two
    // are read and the half record becomes the tail.
    const qsizetype n = data.size() / qsizetype(TDuengePlanRecord::Size);
    out.records.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        TDuengePlanRecord r;
        std::memcpy(r.raw.data(), data.constData() + i * qsizetype(TDuengePlanRecord::Size), TDuengePlanRecord::Size);
        out.records.push_back(r);
    }
    // Leftover bytes make the file damaged but not lost: they are kept in tail, and PlanFileBytes
    // writes them back behind the records.
    const qsizetype rest = data.size() - n * qsizetype(TDuengePlanRecord::Size);
    if (rest > 0) {
        out.ok = false;
        out.tail = data.right(rest);
        out.error = QStringLiteral("Die Datei DUENGEPLAN.DAT ist besch\u00E4digt: sie endet mitten in einem Datensatz (%1 Bytes "
                                   "\u00FCbrig). Die %2 vollst\u00E4ndigen Pl\u00E4ne wurden gelesen; der unvollst\u00E4ndige Rest "
                                   "bleibt beim Speichern unver\u00E4ndert am Dateiende erhalten.")
                        .arg(rest)
                        .arg(n);
    }
    return out;
}

namespace {

// Takes the file found in dir under that name when there is one; otherwise it takes the path the
// file would have in dir, so a new file can be created there.
QString planPath(const QString& dir)
{
    const QString found = findFileInDir(dir, PlanFileName());
    return found.isEmpty() ? QDir(dir).filePath(PlanFileName()) : found;
}

// Used in log text: native separators plus a trailing separator, so a file name can follow
// directly. An empty dir stays empty.
QString folderText(const QString& dir)
{
    QString d = QDir::toNativeSeparators(dir);
    if (!d.isEmpty() && !d.endsWith(QDir::separator()))
        d += QDir::separator();
    return d;
}

// Orders records by field number, then part, then harvest year. MergePlan inserts new plans in
// this order.
bool before(const TDuengePlanRecord& a, const TDuengePlanRecord& b)
{
    if (a.SchlagNr() != b.SchlagNr())
        return a.SchlagNr() < b.SchlagNr();
    if (a.Teil() != b.Teil())
        return a.Teil() < b.Teil();
    return a.Erntejahr() < b.Erntejahr();
}

} // namespace

// A missing file gives a default PlanFile. A file that cannot be opened gives exists and
// unreadable with ok false. For a damaged file, the bare file name in the message is replaced by
// the full native path.
PlanFile ReadPlanFile(const QString& dir)
{
    const QString path = planPath(dir);
    if (!QFileInfo::exists(path))
        return PlanFile();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        PlanFile out;
        out.exists = true;
        out.ok = false;
        out.unreadable = true;
        out.error = QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path)
            + QStringLiteral(" konnte nicht gelesen werden: ") + f.errorString();
        return out;
    }
    PlanFile out = ReadPlanBytes(f.readAll());
    if (!out.ok)
        out.error.replace(PlanFileName(), QDir::toNativeSeparators(path));
    return out;
}

void MergePlan(std::vector<TDuengePlanRecord>& records, const TDuengePlanRecord& plan)
{
    // A record with the same field, part and year is replaced in place, so each key occurs at most
    // once after a merge.
    for (TDuengePlanRecord& r : records) {
        if (r.SchlagNr() == plan.SchlagNr() && r.Teil() == plan.Teil() && r.Erntejahr() == plan.Erntejahr()) {
            r = plan;
            return;
        }
    }
    // Behind every plan that does not sort after it, so the other plans keep their order.
    auto it = std::upper_bound(records.begin(), records.end(), plan, before);
    // upper_bound assumes the records are already sorted by before. For example, with (3,1,2023)
    // and (5,1,2024) present, a new (4,0,2024) lands between them.
    records.insert(it, plan);
}

// The records come first and the tail last, which is the layout ReadPlanBytes splits again.
QByteArray PlanFileBytes(const std::vector<TDuengePlanRecord>& records, const QByteArray& tail)
{
    QByteArray out;
    out.reserve(qsizetype(records.size() * TDuengePlanRecord::Size) + tail.size());
    for (const TDuengePlanRecord& r : records)
        out.append(r.toByteArray());
    out.append(tail);
    return out;
}

bool SavePlan(const QString& dir, const TDuengePlanRecord& plan, QString* error)
{
    // The order of steps is: read the current file, merge this plan, make a backup, then write
    // atomically. The whole file is rewritten, so every other plan must be read first.
    const QString path = planPath(dir);
    PlanFile file;
    try {
        file = ReadPlanFile(dir);
        // If the file exists but cannot be read, writing would replace every other plan with this
        // single one, so the save is refused.
        if (file.unreadable) {
            LogError(QStringLiteral("Dungeplan speichern ") + file.error);
            if (error)
                *error = file.error + QStringLiteral(" Der Plan wurde nicht gespeichert, damit die anderen Pl\u00E4ne "
                                                     "erhalten bleiben.");
            return false;
        }
        if (!file.exists)
            LogAblauf(QStringLiteral("Datei ") + folderText(dir) + QStringLiteral("DUENGEPLAN.DAT ist nicht vorhanden."));
        MergePlan(file.records, plan);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Dungeplan speichern ") + QString::fromLocal8Bit(e.what()));
        // If reading throws, the file content becomes this plan alone with no tail, and the write
        // goes ahead.
        file.records = {plan};
    }
    // The backup is taken before the write, so the previous content survives in the .bak copy.
    MakeBackup(path);
    QString why;
    if (!writeFileAtomic(path, PlanFileBytes(file.records, file.tail), &why)) {
        LogError(QStringLiteral("D\u00FCngePlan speichern ") + why);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

// Returns the first record matching field, part and year. The pointer points into records and
// stays valid only while that vector is unchanged.
const TDuengePlanRecord* FindPlan(const std::vector<TDuengePlanRecord>& records, int schlagNr, int teil, int year)
{
    for (const TDuengePlanRecord& r : records)
        if (r.SchlagNr() == schlagNr && r.Teil() == teil && r.Erntejahr() == year)
            return &r;
    return nullptr;
}

// ---- columns and panel ---------------------------------------------------------------------------------------

QString PlanSpaltenName(int c)
{
    // Naehrstoffe and Aufsummieren use a column index from 2 onward directly as the nutrient
    // index, so this order must match the nutrient numbering. Out-of-range columns give an empty
    // name.
    static const char* const n[PlanSpalten] = {"N", "N org.", "P2O5", "K2O", "MgO", "S", "CaO", "Cu", "Mn", "B"};
    return c >= 0 && c < PlanSpalten ? QString::fromLatin1(n[c]) : QString();
}

QString BodenPanel::Name(int i)
{
    // Panel slot i shows the nutrient Naehrstoff(i), so Name and Naehrstoff must keep the same
    // order. Out-of-range slots give an empty name or 0.
    static const char* const n[7] = {"P2O5", "K2O", "MgO", "S", "Cu", "Mn", "B"};
    return i >= 0 && i < 7 ? QString::fromLatin1(n[i]) : QString();
}

int BodenPanel::Naehrstoff(int i)
{
    static const int n[7] = {nsP2O5, nsK2O, nsMgO, nsS, nsCu, nsMn, nsB};
    return i >= 0 && i < 7 ? n[i] : 0;
}

namespace {

// BU slot of a nutrient index (P2O5 0, K2O 1, MgO 2, Cu 3, Mn 4, B 5, S 6); -1 for none.
int buSlot(int nutrient)
{
    switch (nutrient) {
    case nsP2O5: return 0;
    case nsK2O: return 1;
    case nsMgO: return 2;
    case nsCu: return 3;
    case nsMn: return 4;
    case nsB: return 5;
    case nsS: return 6;
    default: return -1;
    }
}

// For these three fertiliser kinds, the N amount is also entered in the "N org." column.
bool organisch(int duengerart) { return duengerart == daFestmist || duengerart == daGuelle || duengerart == daBiogas; }

} // namespace

double PlanZeile::MengeDt() const
{
    // Mass units weigh without the density; only a volume needs it.
    return rec.Menge() * MengePreisFaktor(rec.Einh(), eDt, rec.Dichte());
}

// An empty line gives all zeros. Otherwise each column is the amount in dt times that nutrient's
// content. For example, 2 dt at an N content of 5 gives N 10, and for slurry "N org." is 10 as
// well.
PlanWerte PlanZeile::Naehrstoffe() const
{
    PlanWerte w{};
    if (rec.Leer())
        return w;
    const double dt = MengeDt();
    w[0] = dt * rec.Gehalt(nsN);
    w[1] = organisch(Duengerart) ? w[0] : 0.0;
    for (int c = 2; c < PlanSpalten; ++c)
        w[std::size_t(c)] = dt * rec.Gehalt(c);
    return w;
}

// The amount is converted into the price unit before it is multiplied by the price. For example,
// 30 in a unit worth 0.1 price units at price 20 costs 60. An empty line costs 0.
double PlanZeile::Kosten() const
{
    if (rec.Leer())
        return 0;
    return rec.Menge() * MengePreisFaktor(rec.Einh(), rec.PEinh(), rec.Dichte()) * rec.Preis();
}

// Both prompts go through showUserMessage, with the matching message kind.
PlanPrompts PlanPrompts::standard()
{
    PlanPrompts p;
    p.error = [](const QString& t) { showUserMessage(MessageKind::Error, t); };
    p.warning = [](const QString& t) { showUserMessage(MessageKind::Warning, t); };
    return p;
}

// ---- the plan ------------------------------------------------------------------------------------------------

TDuengePlan::TDuengePlan(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, const toDuengerListe& duenger,
                         QString dataDir, QString klassenDir, PlanPrompts prompts)
    : store_(store), crops_(crops), duenger_(duenger), dataDir_(std::move(dataDir)), klassenDir_(std::move(klassenDir)),
      prompts_(std::move(prompts))
{
    // All four result arrays start at zero, so a plan that is never opened reads as no
    // requirement.
    for (PlanWerte* a : {&FruchtBedarf, &BUAnpassung, &AktuellerBedarf, &Fehlbedarf})
        a->fill(0);
}

// Gives null when the store has no such year or that year has no field with this number and part.
const TSchlag5* TDuengePlan::feldImJahr(int year) const
{
    const TOSchlaege* j = store_.GetYear(year);
    if (!j)
        return nullptr;
    const int i = j->FindIndex(SchlagNr, Teil);
    return i >= 0 ? j->at(i) : nullptr;
}

const toFRT* TDuengePlan::frucht() const { return Frucht.isEmpty() ? nullptr : crops_.FindFrucht(Frucht); }

// flaechen_ is indexed from 1980 and filled by Aufsummieren. Years outside 1980..2060 give 0.
double TDuengePlan::flaecheImJahr(int year) const
{
    if (year < 1980 || year > 2060)
        return 0;
    return flaechen_[std::size_t(year - 1980)];
}

double TDuengePlan::ErwartungDt() const
{
    // The yield expectation is turned into dt with a density of 1.0.
    return Ertragserwartung * MengePreisFaktor(ErwEinh, eDt, 1.0);
}

bool TDuengePlan::Oeffne(int schlagNr, int teil, int year)
{
    // The keys are set first because feldImJahr and Laden look them up. If the field is missing
    // the method returns false and everything else keeps its old values.
    SchlagNr = schlagNr;
    Teil = teil;
    Jahr = year;
    const TSchlag5* f = feldImJahr(year);
    if (!f)
        return false;
    SchlagName = f->Name();
    Flaeche = f->Flaeche();
    Flachgruendig = f->Flachgruendig();
    Bodenart = f->BArt();
    Humus = f->BU(9);
    Frucht = f->AnbauFrucht();
    // This is the default start of the summing period, three years before the plan year. Laden may
    // replace it with the saved start year.
    Ab = year - 3;
    PlanDatum = DateToDouble(today());
    Korrektur = NminKorrektur::Parse(programSettings().NMinKorrektur);
    // The correction applies when the field's trimmed soil type is one of the soils in the
    // setting.
    KorrBodenart = Korrektur.Boeden.contains(Bodenart.trimmed());
    int vorZw = 0, org = 0;
    const TOSchlaege* vj = store_.GetYear(year - 1);
    const TSchlag5* vf = nullptr;
    if (vj) {
        const int i = vj->FindIndex(schlagNr, teil);
        vf = i >= 0 ? vj->at(i) : nullptr;
    }
    // The deductions come from the same field and part in the year before. When that year or field
    // is missing, vf is null.
    VorjahrAbzuege(vf, vorZw, org);
    NVorZw = vorZw;
    NOrgVorjahr = org;
    KorrVorfrucht = vorZw > 0;
    // A humus value above 4 lowers the N requirement by 20 in BedarfErmitteln.
    Humus4 = Humus > 4.0 ? -20 : 0;
    // Reset so that a value from an earlier Oeffne cannot survive when Laden finds no plan. The
    // check below then sees 0.
    Ertragserwartung = 0;
    // Laden may replace the crop, Ab, yield, NMin date and value, and the plan lines. Aufsummieren
    // needs Ab and the crop, BedarfErmitteln needs the sums and NMin, and the deficit needs the
    // requirement, so the order of these calls matters.
    Laden();
    Aufsummieren();
    // A saved plan keeps the yield the farmer planned with; a new one starts from the farm's history.
    if (!Gespeichert || Ertragserwartung <= 0)
        Ertragserwartung = kw::Ertragserwartung(store_, crops_, Frucht, Jahr);
    BedarfErmitteln();
    BerechneFehlbedarf();
    Geaendert = false;
    return true;
}

void TDuengePlan::Aufsummieren()
{
    try {
        Bilanz.fill(0);
        Ausgebracht.fill(0);
        Bilanzliste.clear();
        Boden = BodenPanel();
        flaechen_.fill(0);
        const toFRT* crop = frucht();
        QSet<QString> fehlend;
        int jahreVorher = 0;
        // NMinDatum is not reset here. A loaded or earlier sampling date acts as the floor, and
        // only a sampling on or after it replaces NMin.
        for (int y = Ab; y <= Jahr; ++y) {
            const TSchlag5* f = feldImJahr(y);
            if (!f)
                continue;
            if (y < Jahr)
                ++jahreVorher;
            // The plan year uses the plan's own area; earlier years use the stored field area. The
            // area is used both for flaechen_ and for the part-area share.
            const double area = y == Jahr ? Flaeche : f->Flaeche();
            if (y >= 1980 && y <= 2060)
                flaechen_[std::size_t(y - 1980)] = area;
            // Each year with the field overwrites the soil panel. Because y rises, the panel ends
            // with the last year in Ab..Jahr that has the field.
            Boden.vorhanden = true;
            Boden.Jahr = y;
            Boden.Datum = f->BU_Datum();
            Boden.Bodenart = f->BArt();
            Boden.ph = f->ph();
            for (int i = 0; i < 7; ++i)
                Boden.Wert[std::size_t(i)] = f->BU(buSlot(BodenPanel::Naehrstoff(i)));
            for (const auto& up : f->Arbeiten) {
                const toArb& a = *up;
                if (!a.Belegt() || a.Notiz() || a.Kopfzeile())
                    continue;
                // Share of the field a part-area pass covers. For example, a part area of 2 on a
                // field of 8 gives 0.25. Whole-field passes give 1, and a zero area gives 0.
                const double r = !a.Teilflaeche() ? 1.0 : (area > 0 ? a.TFGroesse() / area : 0.0);
                BilanzZeile z;
                z.Jahr = y;
                z.Datum = a.Datum();
                z.Bezeichnung = a.Bezeichnung();
                z.Menge = a.Menge();
                z.Einh = a.Einh();
                z.Art = a.Art();
                z.NMin = a.NMin();
                z.Werte.fill(0);
                // An Nmin sampling is listed without nutrient values and adds nothing to the
                // balance.
                if (a.Art() == aGRD || a.Art() == aGRD3) {
                    if (a.NMin()) {
                        // Only samplings of the plan year count, and one with the same or a later
                        // date wins. With a crop, its sampling depth picks the layers. Without a
                        // crop, all three layers are summed and rounded half to even, so 20, 15
                        // and 10 give 45.
                        if (y == Jahr && a.Datum() >= NMinDatum) {
                            NMinDatum = a.Datum();
                            NMin = crop ? NminFuerTiefe(crop->NminTiefe(), a.Naehrstoffe(0), a.Naehrstoffe(1),
                                                        a.Naehrstoffe(2))
                                        : roundHalfEven(a.Naehrstoffe(0) + a.Naehrstoffe(1) + a.Naehrstoffe(2));
                        }
                        Bilanzliste.push_back(z);
                        continue;
                    }
                    // The amount in dt, scaled by the part-area share, times each nutrient
                    // content. This gives the per-hectare nutrients of the pass.
                    const double dt = UnitFactor(a.Einh(), eDt, &a) * a.Menge() * r;
                    z.Werte[0] = dt * a.Naehrstoffe(nsN);
                    z.Werte[1] = organisch(a.Duengerart()) ? z.Werte[0] : 0.0;
                    for (int c = 2; c < PlanSpalten; ++c)
                        z.Werte[std::size_t(c)] = dt * a.Naehrstoffe(c);
                    for (int c = 0; c < PlanSpalten; ++c) {
                        Bilanz[std::size_t(c)] += z.Werte[std::size_t(c)];
                        // Ausgebracht holds what was spread after the plan date, in any year of
                        // the period. With no plan date (0), nothing counts as spread.
                        if (PlanDatum > 0 && a.Datum() > PlanDatum)
                            Ausgebracht[std::size_t(c)] += z.Werte[std::size_t(c)];
                    }
                    Bilanzliste.push_back(z);
                } else if (a.Art() == aERN) {
                    // Single deliveries repeat the pass's amount; only the main line removes nutrients.
                    if (a.Zeilentyp() != 0)
                        continue;
                    const toFRT* hc = crops_.FindFrucht(a.Bezeichnung());
                    // An unknown crop is reported once per name per summation. Its row is still
                    // listed, without values.
                    if (!hc) {
                        if (!fehlend.contains(a.Bezeichnung())) {
                            fehlend.insert(a.Bezeichnung());
                            if (prompts_.error)
                                prompts_.error(QStringLiteral("Die Frucht \"") + a.Bezeichnung()
                                               + QStringLiteral("\" konnte in der  Fruchtliste nicht gefunden werden."));
                        }
                        Bilanzliste.push_back(z);
                        continue;
                    }
                    // Harvest amounts are corrected to standard dry matter and for dirt. For
                    // example, 100 dt at 20 % moisture with TS 86 and 2 % dirt give 100 × 80 / 86
                    // × 0.98 ≈ 91.16 dt. Without a TS or a moisture value, only the dirt is taken
                    // off.
                    const double dt = MengePreisFaktor(a.Einh(), eDt, a.Dichte()) * a.Menge();
                    const double D = hc->TS();
                    const double dirt = (100.0 - a.Schmutz()) / 100.0;
                    double korr;
                    if (D <= 0)
                        korr = (100.0 - a.Schmutz()) * dt / 100.0;
                    else if (a.Feuchte() == 0)
                        korr = dt * dirt;
                    else
                        korr = dt * (100.0 - a.Feuchte()) / D * dirt;
                    z.Menge = korr;
                    z.Einh = eDt;
                    // ErnteTyp 0 uses the main product's removal, other types the by-product's.
                    // The removals enter the balance as negative values and are never counted as
                    // spread.
                    const bool haupt = a.ErnteTyp() == 0;
                    for (int c = 0; c < PlanSpalten; ++c) {
                        if (c == 1)
                            continue;
                        const double e = haupt ? hc->EntzugHaupt(c) : hc->EntzugNeben(c);
                        z.Werte[std::size_t(c)] = -e * korr * r;
                        Bilanz[std::size_t(c)] += z.Werte[std::size_t(c)];
                    }
                    Bilanzliste.push_back(z);
                }
            }
        }
        // Annual losses lower the balance once for every year of the period before the plan year.
        for (int i = nsP2O5; i <= nsB; ++i)
            Bilanz[std::size_t(i)] -= Verluste[std::size_t(i)] * jahreVorher;
        // Each panel value above 0 gets its class letter for the nutrient, soil depth and soil
        // type. A value of 0 or less shows a blank.
        TNaehrstoffklassen klassen(klassenDir_);
        for (int i = 0; i < 7; ++i) {
            const double v = Boden.Wert[std::size_t(i)];
            Boden.Klasse[std::size_t(i)] = v > 0 ? QChar::fromLatin1(klassen.Klasse(std::uint8_t(BodenPanel::Naehrstoff(i)),
                                                                                 Flachgruendig, v, Boden.Bodenart))
                                                 : QLatin1Char(' ');
        }
        // Refreshes the done amounts against the current plan date after the sums are rebuilt.
        erledigtBerechnen();
    } catch (const std::exception& e) {
        // On an exception the sums stay as far as they were built, and the error is only logged.
        LogError(QStringLiteral("Aufsummieren ") + QString::fromLocal8Bit(e.what()));
    }
}

void TDuengePlan::erledigtBerechnen()
{
    // For each plan line, adds up the amounts of the plan year's fertilising passes with the same
    // fertiliser name, dated after the plan date. Without the field, every line's done amount is
    // 0.
    const TSchlag5* f = feldImJahr(Jahr);
    for (PlanZeile& z : Zeilen) {
        z.Erledigt = 0;
        if (!f)
            continue;
        const QString name = z.rec.Name();
        for (const auto& up : f->Arbeiten) {
            const toArb& a = *up;
            if ((a.Art() == aGRD || a.Art() == aGRD3) && a.Belegt() && !a.Notiz() && !a.NMin()
                && a.Bezeichnung() == name && a.Datum() > PlanDatum)
                z.Erledigt += a.Menge();
        }
    }
}

void TDuengePlan::BedarfErmitteln()
{
    try {
        FruchtBedarf.fill(0);
        BUAnpassung.fill(0);
        AktuellerBedarf.fill(0);
        // Column 1 (N org.) holds the PlanLeer() value in all three arrays instead of a
        // requirement. BerechneFehlbedarf does the same for the deficit.
        FruchtBedarf[1] = BUAnpassung[1] = AktuellerBedarf[1] = PlanLeer();
        const toFRT* c = frucht();
        // Without a crop entry the requirements stay 0. An error is shown only when a crop name
        // was set but not found.
        if (!c) {
            if (!Frucht.isEmpty() && prompts_.error)
                prompts_.error(QStringLiteral("Die Frucht ") + Frucht
                               + QStringLiteral(" wurde in der Fruchtliste nicht gefunden."));
            Basisertrag = 0;
            NBasis = 0;
            NErtrag = 0;
            return;
        }
        Basisertrag = c->Niveau();
        NBasis = c->NBedarf();
        const double E = ErwartungDt();
        const double B = Basisertrag;
        const double s = c->ErtragStep();
        double NE = NBasis;
        // Each yield step above or below the base level adds or takes off a fixed N amount. For
        // example, base N 200 at level 80, expectation 90 and step 10 with an addition of 10 give
        // 210. With no step size, the base N is used.
        if (s > 0)
            NE = E > B ? NBasis + (E - B) / s * c->ErtragNZu() : NBasis - (B - E) / s * c->ErtragNAb();
        NErtrag = roundHalfEven(NE - NBasis);
        // Continuing the example with NMin 40, Humus4 0, Vor-/Zwfrucht 20 and org Vorjahr 10: 210
        // − 40 + 0 − 20 − 10 = 140.
        FruchtBedarf[0] = roundHalfEven(NE - NMin + Humus4 - NVorZw - NOrgVorjahr);
        AktuellerBedarf[0] = FruchtBedarf[0];
        TNaehrstoffklassen klassen(klassenDir_);
        for (int i = nsP2O5; i <= nsB; ++i) {
            const std::size_t k = std::size_t(i);
            // The requirement is the removal by the main product plus the by-product times the
            // ratio from Haupt2Rest, times the expected yield in dt. For example, (0.8 + 0.3 × 1)
            // × 90 = 99.
            FruchtBedarf[k] = (c->EntzugHaupt(i) + c->EntzugNeben(i) * double(c->Haupt2Rest())) * E;
            // What was applied since the plan was made counts in the deficit, not here as well.
            AktuellerBedarf[k] = FruchtBedarf[k] - (Bilanz[k] - Ausgebracht[k]);
            // The soil-test factor applies only to these four nutrients, and the adjustment is
            // (factor − 1) × requirement. A factor of 1.5 on 99 adds 49.5. A field without a soil
            // value gets factor 1 and no adjustment.
            if (i == nsP2O5 || i == nsK2O || i == nsMgO || i == nsS) {
                const double wert = feldImJahr(Jahr) ? feldImJahr(Jahr)->BU(buSlot(i)) : 0.0;
                const double faktor = wert > 0 ? klassen.Faktor(std::uint8_t(i), Flachgruendig, wert, Bodenart) : 1.0;
                BUAnpassung[k] = faktor * FruchtBedarf[k] - FruchtBedarf[k];
                AktuellerBedarf[k] += BUAnpassung[k];
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("DPlanungN/Bedarf ermitteln ") + QString::fromLocal8Bit(e.what()));
    }
}

void TDuengePlan::BerechneFehlbedarf()
{
    // The deficit is the current requirement minus the nutrients of all plan lines, minus what was
    // spread since the plan date. For example, 140 − 100 − 30 leaves an N deficit of 10.
    PlanWerte geplant{};
    for (const PlanZeile& z : Zeilen) {
        const PlanWerte w = z.Naehrstoffe();
        for (int c = 0; c < PlanSpalten; ++c)
            geplant[std::size_t(c)] += w[std::size_t(c)];
    }
    for (int c = 0; c < PlanSpalten; ++c) {
        const std::size_t k = std::size_t(c);
        Fehlbedarf[k] = c == 1 ? PlanLeer() : AktuellerBedarf[k] - geplant[k] - Ausgebracht[k];
    }
}

void TDuengePlan::NeuBerechnen()
{
    // Sums first, then the requirement from them, then the deficit from the requirement. This
    // order must be kept.
    Aufsummieren();
    BedarfErmitteln();
    BerechneFehlbedarf();
}

double TDuengePlan::KostenHa() const
{
    double k = 0;
    for (const PlanZeile& z : Zeilen)
        k += z.Kosten();
    return k;
}

double TDuengePlan::NorgPlan() const
{
    double n = 0;
    for (const PlanZeile& z : Zeilen)
        n += z.Naehrstoffe()[1];
    return n;
}

bool TDuengePlan::SetzeFrucht(const QString& name)
{
    // The name is stored even when the crop list does not know it. The return value only tells
    // whether the crop was found.
    Frucht = name;
    const toFRT* c = frucht();
    // A new crop drops the old expectation and takes the one derived from the stored yields for
    // the year.
    Ertragserwartung = kw::Ertragserwartung(store_, crops_, Frucht, Jahr);
    NMinDatum = 0;   // the sampling is read again for the new crop's depth
    NeuBerechnen();
    Geaendert = true;
    return c != nullptr;
}

bool TDuengePlan::SetzeDuenger(int i, const QString& name)
{
    // i is either an existing line or Zeilen.size() to append a line, and appending stops at
    // MaxZeilen. An unknown fertiliser name also returns false and leaves the plan unchanged.
    if (i < 0 || i > int(Zeilen.size()) || (i == int(Zeilen.size()) && i >= MaxZeilen))
        return false;
    const toDNG* d = nullptr;
    for (const auto& e : duenger_)
        if (e->Name() == name) {
            d = static_cast<const toDNG*>(e.get());
            break;
        }
    if (!d)
        return false;
    if (i == int(Zeilen.size()))
        Zeilen.emplace_back();
    PlanZeile& z = Zeilen[std::size_t(i)];
    z.rec.setName(d->Name());
    z.rec.setFlaeche(Flaeche);
    z.rec.setEinh(d->Einheit());
    z.rec.setPEinh(d->PreisEinheit());
    // A conversion factor of 0 is stored as 1.0, the same fallback Laden uses for loaded lines.
    z.rec.setDichte(d->Umrechnungsfaktor() == 0 ? 1.0 : d->Umrechnungsfaktor());
    z.rec.setPreis(ToStandard(d->Waehrung(), d->Preis()));
    for (int n = 0; n < NaehrstoffAnzahl; ++n)
        z.rec.setGehalt(n, d->Gehalte(n));
    z.Duengerart = d->Duengerart();
    // Plan lines do not change the requirement, so only the done amounts and the deficit are
    // recomputed.
    erledigtBerechnen();
    BerechneFehlbedarf();
    Geaendert = true;
    return true;
}

void TDuengePlan::EntferneZeile(int i)
{
    if (i < 0 || i >= int(Zeilen.size()))
        return;
    Zeilen.erase(Zeilen.begin() + i);
    BerechneFehlbedarf();
    Geaendert = true;
}

TDuengePlanRecord TDuengePlan::Record() const
{
    // Starts from the loaded record, so bytes not set below keep their loaded values on the next
    // save.
    TDuengePlanRecord r = loaded_;
    r.setSchlagNr(SchlagNr);
    r.setTeil(Teil);
    r.setErntejahr(Jahr);
    r.setAnfangsjahr(Ab);
    r.setDatum(PlanDatum);
    r.setFrucht(Frucht);
    r.setErtragserwartung(Ertragserwartung);
    r.setKorrBodenart(KorrBodenart);
    r.setKorrVorfrucht(KorrVorfrucht);
    // The empty marker for the N requirement is stored as 0.
    r.setFruchtBedarf(nsN, IstLeer(FruchtBedarf[0]) ? 0 : FruchtBedarf[0]);
    for (int i = nsP2O5; i <= nsB; ++i)
        r.setFruchtBedarf(i, FruchtBedarf[std::size_t(i)]);
    r.setZuschlagLeicht(Korrektur.ZuschlagLeicht);
    r.setAbzugVieh(Korrektur.AbzugVieh);
    r.setAbzugVorfrucht(Korrektur.AbzugVorfrucht);
    PackedDate pd;
    // A missing NMin date (0) is stored as 0, not as a packed date.
    DateToPacked(NMinDatum, pd);
    r.setNminDatum(NMinDatum > 0 ? pd.toU32() : 0);
    r.setNminWert(NMin);
    int slot = 0;
    // Non-empty lines are packed from slot 0 in order, and lines beyond the record's capacity are
    // dropped. The remaining slots are cleared so that a shorter plan leaves no old lines behind.
    for (const PlanZeile& z : Zeilen) {
        if (z.rec.Leer() || slot >= TDuengePlanRecord::Zeilen)
            continue;
        r.setZeile(slot++, z.rec);
    }
    for (; slot < TDuengePlanRecord::Zeilen; ++slot)
        r.setZeile(slot, TPlanZeileRecord());
    return r;
}

bool TDuengePlan::Speichern(QString* error)
{
    const double vorher = PlanDatum;
    // The plan date becomes today before the record is built. If saving fails it is put back, so
    // memory keeps matching the file.
    PlanDatum = DateToDouble(today());
    const TDuengePlanRecord r = Record();
    if (!SavePlan(dataDir_, r, error)) {
        PlanDatum = vorher;
        return false;
    }
    // The record just written becomes the base for the next Record().
    loaded_ = r;
    Gespeichert = true;
    Geaendert = false;
    return true;
}

// Returns −1 when the file cannot be read or reading throws, 0 when there is no file or no plan
// for this field, part and year, and 1 when a plan was taken over.
int TDuengePlan::Laden()
{
    PlanFile file;
    try {
        file = ReadPlanFile(dataDir_);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Duengeplan einlesen : ") + QString::fromLocal8Bit(e.what()));
        return -1;
    }
    if (!file.exists) {
        LogError(QStringLiteral("Datei ") + folderText(dataDir_) + QStringLiteral("DUENGEPLAN.DAT  konnte nicht gefunden werden"));
        return 0;
    }
    if (!file.ok)
        LogError(QStringLiteral("Duengeplan einlesen : ") + file.error);
    if (file.unreadable)
        return -1;
    if (!file.ok) {
        // Damaged but read: the user learns which file and what of it was kept.
        if (prompts_.warning)
            prompts_.warning(file.error);
        else if (prompts_.error)
            prompts_.error(file.error);
    }
    const TDuengePlanRecord* r = FindPlan(file.records, SchlagNr, Teil, Jahr);
    if (!r)
        return 0;
    loaded_ = *r;
    Frucht = r->Frucht();
    Ertragserwartung = r->Ertragserwartung();
    Ab = r->Anfangsjahr();
    // A start year outside 1980..Jahr falls back to the same default Oeffne uses.
    if (Ab < 1980 || Ab > Jahr)
        Ab = Jahr - 3;
    PlanDatum = r->Datum();
    KorrBodenart = r->KorrBodenart();
    KorrVorfrucht = r->KorrVorfrucht();
    Korrektur.ZuschlagLeicht = r->ZuschlagLeicht();
    Korrektur.AbzugVieh = r->AbzugVieh();
    Korrektur.AbzugVorfrucht = r->AbzugVorfrucht();
    FruchtBedarf[0] = r->FruchtBedarf(nsN);
    for (int i = nsP2O5; i <= nsB; ++i)
        FruchtBedarf[std::size_t(i)] = r->FruchtBedarf(i);
    // The saved NMin date and value are used as they are. Aufsummieren replaces them only with a
    // sampling on or after that date.
    NMinDatum = PackedToDate(PackedDate::fromU32(r->NminDatum()));
    NMin = r->NminWert();
    Zeilen.clear();
    for (int i = 0; i < TDuengePlanRecord::Zeilen; ++i) {
        PlanZeile z;
        z.rec = r->Zeile(i);
        if (z.rec.Leer())
            continue;
        if (z.rec.Dichte() == 0)
            z.rec.setDichte(1.0);
        // The fertiliser kind is not in the record, so it is looked up by name in the fertiliser
        // list. Unknown names keep the PlanZeile default.
        for (const auto& e : duenger_)
            if (e->Name() == z.rec.Name()) {
                z.Duengerart = static_cast<const toDNG*>(e.get())->Duengerart();
                break;
            }
        Zeilen.push_back(z);
    }
    Gespeichert = true;
    return 1;
}

QString TDuengePlan::Caption() const
{
    // A saved plan shows its part and plan date; an unsaved one shows the harvest year.
    if (Gespeichert)
        return QStringLiteral("D\u00FCngeplanung ") + SchlagName + QStringLiteral("  Teil ") + QString::number(Teil)
            + QStringLiteral(" vom ") + DoubleToDate(PlanDatum).toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral("D\u00FCngeplanung ") + SchlagName + QLatin1Char(' ') + QString::number(Jahr);
}

// ---- spreading list ------------------------------------------------------------------------------------------

int AusbringJahr(int entered)
{
    // Two-digit years 0..69 become 2000..2069 and 70..99 become 1900..1999, so 24 gives 2024 and
    // 85 gives 1985. Any other value is returned as entered.
    if (entered >= 0 && entered < 70)
        return entered + 2000;
    if (entered >= 70 && entered <= 99)
        return entered + 1900;
    return entered;
}

AusbringListe BerechneAusbringListe(const tGesamt_Schlagdaten& store, const QString& dataDir, int year,
                                    const QString& duenger)
{
    AusbringListe out;
    const PlanFile file = ReadPlanFile(dataDir);
    // A missing or unreadable file yields ok false and a message. A damaged file keeps ok and its
    // message, and the list is still built from the records that were read.
    if (!file.exists) {
        LogError(QStringLiteral("Datei ") + folderText(dataDir) + QStringLiteral("DUENGPLN.DAT ist nicht vorhanden"));
        out.ok = false;
        out.error = QStringLiteral("Es wurden keine Planungsdaten gefunden!\nDie Datei DUENGEPLAN.DAT ist nicht vorhanden.");
        return out;
    }
    if (file.unreadable) {
        out.ok = false;
        out.error = QStringLiteral("Es wurden keine Planungsdaten gefunden!\n") + file.error;
        return out;
    }
    if (!file.ok) {
        LogError(QStringLiteral("Duengeplan einlesen : ") + file.error);
        out.error = file.error;
    }
    QSet<QString> names;
    const TOSchlaege* jahr = store.GetYear(year);
    for (const TDuengePlanRecord& r : file.records) {
        if (r.Erntejahr() != year)
            continue;
        for (int i = 0; i < TDuengePlanRecord::Zeilen; ++i) {
            const TPlanZeileRecord z = r.Zeile(i);
            if (z.Leer())
                continue;
            // The names of all fertilisers planned for the year are collected for the choice. Rows
            // are built only for the chosen one, so an empty name gives names but no rows.
            names.insert(z.Name());
            if (duenger.isEmpty() || z.Name() != duenger)
                continue;
            AusbringZeile a;
            a.SchlagNr = r.SchlagNr();
            a.Teil = r.Teil();
            a.Frucht = r.Frucht();
            a.Flaeche = z.Flaeche();
            a.MengeHa = z.Menge();
            a.Einh = z.Einh();
            // The total is the amount per hectare times the line's area, so 15 per ha on 4 ha
            // gives 60.
            a.Gesamt = z.Menge() * z.Flaeche();
            const int idx = jahr ? jahr->FindIndex(r.SchlagNr(), r.Teil()) : -1;
            if (idx >= 0) {
                const TSchlag5* f = jahr->at(idx);
                a.Schlag = f->Name();
                for (const auto& up : f->Arbeiten) {
                    const toArb& op = *up;
                    // Passes of the plan year with this fertiliser, dated after the plan's date,
                    // count as done per hectare.
                    if ((op.Art() == aGRD || op.Art() == aGRD3) && op.Belegt() && !op.Notiz() && !op.NMin()
                        && op.Bezeichnung() == duenger && op.Datum() > r.Datum())
                        a.ErledigtHa += op.Menge();
                }
            }
            out.SummeFlaeche += a.Flaeche;
            out.SummeGesamt += a.Gesamt;
            out.Zeilen.push_back(a);
        }
    }
    out.Duenger = QStringList(names.begin(), names.end());
    out.Duenger.sort();
    if (!file.ok) {
        out.error = file.error;
    }
    return out;
}

} // namespace kw
