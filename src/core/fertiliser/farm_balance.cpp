/*
 * Builds the farm nutrient balance of one period from the multi-year field store. Berechnen
 * collects fertilisations, legume sowings and harvests dated inside the period into numbered DVDat
 * lists and totals the used area, then calls Aufrechnen. Aufrechnen turns the lists into eleven
 * balance rows, per-manure-type loss estimates and the N, P2O5 and K2O saldo. Speichern and
 * Einlesen move the lists through the balance file, and Einlesen recomputes the rows after
 * loading, so the derived members hold only after one of them. Messages go to an optional list
 * without duplicates.
 */
#include "core/fertiliser/farm_balance.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_amount.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

#include <cmath>
#include <exception>

namespace kw {

namespace {

// For each manure type, the N fraction lost in stable and storage and the fraction lost on
// application; the table index is the manure-type index used by the accumulators in Aufrechnen.
struct ManureType {
    const char* name;
    double storage;
    double application;
};
const ManureType kManure[kDVManureTypes] = {
    {"Rindergülle", 0.15, 0.15}, {"Schweinegülle", 0.20, 0.15}, {"Rindermist", 0.30, 0.10},
    {"SchweineMist", 0.30, 0.10}, {"Geflügel", 0.40, 0.10},     {"Sonstiger Mist", 0.45, 0.05},
    {"Biogassubstrat", 0.05, 0.10}, {"Sonstiges", 0.0, 0.0},
};

// Does nothing without a list and ignores a text already present, so a crop missing from many
// fields is reported once.
void addMessage(BalanceMessages* messages, MessageKind kind, const QString& text)
{
    if (!messages)
        return;
    for (const auto& m : *messages)
        if (m.text == text)
            return;
    messages->push_back({kind, text});
}

// Compares to two decimals after rounding: 0.271 and 0.268 both give 27 and match, while 0.274 and
// 0.276 give 27 and 28 and do not.
bool sameRounded(double a, double b) { return std::llround(a * 100.0) == std::llround(b * 100.0); }

// A fertilisation joins an entry of the same product, contents and assignment.
void addFertiliser(DVListe& list, const toArb& op, double dtTimesArea)
{
    // Matching uses the upper-cased name and the contents read from Naehrstoffe indices 0, 2 and 3
    // for N, P2O5 and K2O; a match only adds the amount and keeps the first entry's density.
    const QString key = op.Bezeichnung().toUpper();
    for (DVDat& e : list) {
        if (e.Name().toUpper() == key && sameRounded(e.N(), op.Naehrstoffe(0)) && sameRounded(e.P2O5(), op.Naehrstoffe(2))
            && sameRounded(e.K2O(), op.Naehrstoffe(3)) && e.Zuordnung() == op.Zuordnung()) {
            e.setMenge(e.Menge() + dtTimesArea);
            return;
        }
    }
    DVDat e;
    e.setName(op.Bezeichnung());
    e.setMenge(dtTimesArea);
    e.setEinh(eDt);
    e.setDichte(op.Dichte());
    e.setN(op.Naehrstoffe(0));
    e.setP2O5(op.Naehrstoffe(2));
    e.setK2O(op.Naehrstoffe(3));
    e.setZuordnung(op.Zuordnung());
    if (logConfig().LogLevel & 8)
        LogDetail(QString::asprintf("Ausbringungsfaktor := %5.2f", e.GewichtAnfang()));
    list.push_back(e);
}

} // namespace

QString DVRowCaption(int row)
{
    static const char* const captions[kDVRowCount] = {
        "Anfall Wirtschaftsdünger", "Abgabe Wirtschaftsdünger", "Stall- und Lagerverluste", "Aufnahme Wirtschaftsdünger",
        "Aufnahme Sekundärrohstoffe", "Ausbringungsverluste", "Mineraldüngerzukauf", "N-Bindung",
        "Abfuhr mit dem Erntegut", "Abfuhr mit den Ernteresten", "Abfuhr mit Futterzwischenfrucht",
    };
    return row >= 0 && row < kDVRowCount ? QString::fromUtf8(captions[row]) : QString();
}

int DVRowList(int row)
{
    static const int lists[kDVRowCount] = {dvAnfallGuelle, dvAbgabeWD, -1, dvAufnahmeWD, dvSekundaer, -1,
                                           dvMineral,      dvNBindung, dvErntegut, dvErntereste, dvZwischenfrucht};
    // Rows 2 and 5, the storage and application losses, have no list because Aufrechnen derives
    // them from the manure accumulators; any out-of-range row also gives -1.
    return row >= 0 && row < kDVRowCount ? lists[row] : -1;
}

QString DVManureTypeName(int type)
{
    // Out-of-range types give an empty name and zero loss factors.
    return type >= 0 && type < kDVManureTypes ? QString::fromUtf8(kManure[type].name) : QString();
}
double DVStorageLossFactor(int type) { return type >= 0 && type < kDVManureTypes ? kManure[type].storage : 0.0; }
double DVApplicationLossFactor(int type)
{
    return type >= 0 && type < kDVManureTypes ? kManure[type].application : 0.0;
}

double TDVBilanz::PeriodeVon() const { return DateToDouble(QDate(Jahr, StartMonat == 7 ? 7 : 1, 1)); }
double TDVBilanz::PeriodeBis() const
{
    // A July start runs from 1 July of Jahr to 30 June of Jahr + 1; any other start month is
    // treated as the calendar year.
    return StartMonat == 7 ? DateToDouble(QDate(Jahr + 1, 6, 30)) : DateToDouble(QDate(Jahr, 12, 31));
}
QString TDVBilanz::PeriodeVonText() const { return DoubleToDate(PeriodeVon()).toString(QStringLiteral("yyyy-MM-dd")); }
QString TDVBilanz::PeriodeBisText() const { return DoubleToDate(PeriodeBis()).toString(QStringLiteral("yyyy-MM-dd")); }

QString TDVBilanz::Caption() const
{
    if (StartMonat == 7)
        return QStringLiteral("Düngebilanz vom 1.7.%1 - 30.6.%2").arg(Jahr).arg(Jahr + 1);
    return QStringLiteral("Düngebilanz vom 1.1.%1 - 31.12.%1").arg(Jahr);
}

void TDVBilanz::Berechnen(const tGesamt_Schlagdaten& store, const toFruchtListe& crops, BalanceMessages* messages)
{
    // Only the lists built from field records are cleared; lists 0 to 2 and 11 to 17 keep their
    // contents.
    for (int k : {3, 4, 5, 6, 7, 8, 9, 10, 18, 19})
        Listen[std::size_t(k)].clear();
    FlaecheAlle = FlaecheErstesJahr = FlaecheLetztesJahr = Flaeche452 = 0;
    const int firstYear = Jahr;
    // E.g. Jahr 2020 with a July start gives years 2020 and 2021; a calendar period has both
    // bounds at 2020, yet the loop below still visits 2021.
    const int lastYear = StartMonat == 7 ? Jahr + 1 : Jahr;
    const double von = PeriodeVon();
    const double bis = PeriodeBis();
    try {
        // A calendar period also meets the next harvest year's work done in it (autumn sowing and manure).
        for (int y = firstYear; y <= Jahr + 1; ++y) {
            const TOSchlaege* year = store.GetYear(y);
            if (!year)
                continue;
            // Only years inside the period add area; a field counts as used when it has a
            // fertilisation that is not an NMin line, or a harvest of type 0 or 1.
            const bool periodYear = y <= lastYear;
            for (const auto& fieldPtr : *year) {
                const TSchlag5& field = *fieldPtr;
                if (field.Geparkt())
                    continue;
                if (periodYear) {
                    bool used = false;
                    for (const auto& op : field.Arbeiten) {
                        if (!op->Belegt() || op->Notiz() || op->Kopfzeile())
                            continue;
                        if (((op->Art() == aGRD || op->Art() == aGRD3) && !op->NMin())
                            || (op->Art() == aERN && op->ErnteTyp() <= 1)) {
                            used = true;
                            break;
                        }
                    }
                    if (used) {
                        FlaecheAlle += field.Flaeche();
                        if (y == firstYear)
                            FlaecheErstesJahr += field.Flaeche();
                        // Only the last year's crops are checked against the crop list; fields
                        // whose crop has code 452 are summed into Flaeche452.
                        if (y == lastYear) {
                            FlaecheLetztesJahr += field.Flaeche();
                            const QString crop = field.AnbauFrucht().trimmed();
                            if (!crop.isEmpty()) {
                                const toFRT* f = crops.FindFrucht(crop);
                                if (!f)
                                    addMessage(messages, MessageKind::Error,
                                               QStringLiteral("Die Frucht %1 findet sich nicht in der Fruchtliste").arg(crop));
                                else if (f->Code() == 452)
                                    Flaeche452 += field.Flaeche();
                            }
                        }
                    }
                }
                for (const auto& opPtr : field.Arbeiten) {
                    const toArb& op = *opPtr;
                    if (!op.Belegt() || op.Notiz() || op.Kopfzeile())
                        continue;
                    // The floor lets an operation with a fractional date on the last day still
                    // count, while anything before the start is dropped.
                    if (op.Datum() < von || std::floor(op.Datum()) > bis)
                        continue;
                    const double area = WorkedArea(op, field);
                    switch (op.Art()) {
                    case aGRD:
                    case aGRD3: {
                        if (op.NMin())
                            break;
                        int list = -1;
                        // Fertiliser type picks the list: 0 goes to mineral; 1 and 2 go to the own
                        // manure or slurry list unless Herkunft is non-zero; 3 goes to secondary
                        // raw materials and 4 to taken-in farm manure; other types are ignored.
                        switch (op.Duengerart()) {
                        case 0: list = dvMineral; break;
                        case 1: list = op.Herkunft() != 0 ? dvAufnahmeWD : dvEigenerMist; break;
                        case 2: list = op.Herkunft() != 0 ? dvAufnahmeWD : dvEigeneGuelle; break;
                        case 3: list = dvSekundaer; break;
                        case 4: list = dvAufnahmeWD; break;
                        default: break;
                        }
                        if (list >= 0)
                            addFertiliser(Listen[std::size_t(list)], op, UnitFactor(op.Einh(), eDt, &op) * op.Menge() * area);
                        break;
                    }
                    case aSAT: {
                        // A period from 1 July counts the legumes of its second harvest year only: the first
                        // year's were sown before the period began.
                        if (StartMonat == 7 ? y <= firstYear : y != firstYear)
                            break;
                        const toFRT* crop = crops.FindFrucht(op.Bezeichnung());
                        if (!crop || !crop->Leguminose())
                            break;
                        DVDat e;
                        e.setName(op.Bezeichnung());
                        // Menge is the worked area in ha and N is the crop's N-binding value.
                        e.setMenge(area);
                        e.setEinh(eHa);
                        e.setDichte(1.0);
                        e.setN(crop->NBindung());
                        Listen[dvNBindung].push_back(e);
                        break;
                    }
                    case aERN: {
                        // Only row-type-0 harvests of main (0) or residue (1) type count; a
                        // harvest whose name equals the field's catch crop moves to the catch-crop
                        // list.
                        if (op.Zeilentyp() != 0 || op.ErnteTyp() > 1)
                            break;
                        const toFRT* crop = crops.FindFrucht(op.Bezeichnung());
                        if (!crop) {
                            addMessage(messages, MessageKind::Error,
                                       QStringLiteral("Die Frucht %1 konnte in der Fruchtliste nicht gefunden werden.")
                                           .arg(op.Bezeichnung()));
                            break;
                        }
                        const bool main = op.ErnteTyp() == 0;
                        int list = main ? dvErntegut : dvErntereste;
                        if (!field.ZwFrucht().trimmed().isEmpty()
                            && op.Bezeichnung().trimmed().toUpper() == field.ZwFrucht().trimmed().toUpper())
                            list = dvZwischenfrucht;
                        DVDat e;
                        e.setName(op.Bezeichnung());
                        e.setErnteTeil(main ? 0 : 1);
                        // HarvestDtJeHa uses the crop's TS value; times the worked area this gives
                        // dt, to be multiplied by the crop's removal contents when totalled.
                        e.setMenge(HarvestDtJeHa(op, crop ? crop->TS() : 0.0) * area);
                        e.setEinh(eDt);
                        e.setDichte(1.0);
                        e.setN(main ? crop->EntzugHaupt(0) : crop->EntzugNeben(0));
                        e.setP2O5(main ? crop->EntzugHaupt(2) : crop->EntzugNeben(2));
                        e.setK2O(main ? crop->EntzugHaupt(3) : crop->EntzugNeben(3));
                        Listen[std::size_t(list)].push_back(e);
                        // A priced harvest is also copied to the dvVerkauf list, besides its
                        // removal list.
                        if (op.Preis() > 0)
                            Listen[dvVerkauf].push_back(e);
                        break;
                    }
                    default:
                        break;
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Dünger Betriebsbilanz] Berechnen ") + QString::fromLocal8Bit(e.what()));
    }
    // From last harvest year 2008 on, the last year's used area is the divisor, before that the
    // first year's; e.g. a July 2007 period has lastYear 2008 and uses 2008's area.
    Flaeche = lastYear >= 2008 ? FlaecheLetztesJahr : FlaecheErstesJahr;
    Aufrechnen();
}

DVTotals TDVBilanz::ListenSumme(int k) const
{
    DVTotals t;
    if (k < 0 || k >= kDVListCount)
        return t;
    for (const DVDat& e : Listen[std::size_t(k)]) {
        // Lists 0, 1 and 7 to 9 multiply contents by Menge as stored; 2 to 5 first convert Menge
        // to dt via unit and density; 6 counts N only; 16 and 17 add N as stored; every other list
        // totals zero.
        if (k <= 1 || (k >= 7 && k <= 9)) {
            t.N += e.N() * e.Menge();
            t.P2O5 += e.P2O5() * e.Menge();
            t.K2O += e.K2O() * e.Menge();
        } else if (k <= 5) {
            const double dt = e.MengeDt();
            t.N += e.N() * dt;
            t.P2O5 += e.P2O5() * dt;
            t.K2O += e.K2O() * dt;
        } else if (k == 6) {
            t.N += e.N() * e.Menge();
        } else if (k == 16 || k == 17) {
            t.N += e.N();
        }
    }
    return t;
}

void TDVBilanz::Aufrechnen()
{
    LogAblauf(QStringLiteral("[Dünger Betriebsbilanz] AufrechnenFeldStall"));
    Zeilen = {};
    LagerAkku = {};
    AusbringAkku = {};
    Saldo = {};
    try {
        for (const DVDat& e : Listen[dvAnfallGuelle]) {
            // The accumulator index is the kManure type: slurry Zuordnung 0 and 1 map to 0 and 1,
            // and solid manure Zuordnung 0 to 3 maps to 2 to 5. Given-off Zuordnung 5 and taken-in
            // Zuordnung 4 or 5 map to 6; other values are dropped.
            const int t = e.Zuordnung() == 0 ? 0 : e.Zuordnung() == 1 ? 1 : -1;
            if (t >= 0) {
                LagerAkku[std::size_t(t)] += e.N() * e.Menge();
                AusbringAkku[std::size_t(t)] += e.N() * e.Menge();
            }
        }
        for (const DVDat& e : Listen[dvAnfallMist]) {
            if (e.Zuordnung() >= 0 && e.Zuordnung() <= 3) {
                LagerAkku[std::size_t(2 + e.Zuordnung())] += e.N() * e.Menge();
                AusbringAkku[std::size_t(2 + e.Zuordnung())] += e.N() * e.Menge();
            }
        }
        for (const DVDat& e : Listen[dvAbgabeWD]) {
            const int z = e.Zuordnung();
            const int t = z >= 0 && z <= 3 ? 2 + z : z == 5 ? 6 : -1;
            if (t >= 0) {
                // Given-off manure lowers both storage and application N; taken-in manure, below,
                // is added to application N only.
                LagerAkku[std::size_t(t)] -= e.N() * e.MengeDt();
                AusbringAkku[std::size_t(t)] -= e.N() * e.MengeDt();
            }
        }
        for (const DVDat& e : Listen[dvAufnahmeWD]) {
            const int z = e.Zuordnung();
            const int t = z >= 0 && z <= 3 ? 2 + z : (z == 4 || z == 5) ? 6 : -1;
            if (t >= 0)
                AusbringAkku[std::size_t(t)] += e.N() * e.MengeDt();
        }
        double stall = 0, ausbringung = 0;
        for (int t = 0; t < kDVManureTypes; ++t) {
            // Loss N is the accumulated N times the type's factor; e.g. 1000 N of type 0 gives 150
            // stable loss and 150 application loss.
            stall += LagerAkku[std::size_t(t)] * kManure[t].storage;
            ausbringung += AusbringAkku[std::size_t(t)] * kManure[t].application;
        }
        const DVTotals a0 = ListenSumme(0), a1 = ListenSumme(1);
        Zeilen[rAnfall] = {a0.N + a1.N, a0.P2O5 + a1.P2O5, a0.K2O + a1.K2O};
        Zeilen[rAbgabe] = ListenSumme(dvAbgabeWD);
        Zeilen[rStallLager] = {stall, 0, 0};
        Zeilen[rAufnahmeWD] = ListenSumme(dvAufnahmeWD);
        Zeilen[rAufnahmeSek] = ListenSumme(dvSekundaer);
        Zeilen[rAusbringung] = {ausbringung, 0, 0};
        Zeilen[rMineral] = ListenSumme(dvMineral);
        Zeilen[rNBindung] = ListenSumme(dvNBindung);
        Zeilen[rErntegut] = ListenSumme(dvErntegut);
        Zeilen[rErntereste] = ListenSumme(dvErntereste);
        Zeilen[rZwischenfrucht] = ListenSumme(dvZwischenfrucht);
        const auto& z = Zeilen;
        Saldo.N = z[rAnfall].N - z[rAbgabe].N - z[rStallLager].N + z[rAufnahmeWD].N + z[rAufnahmeSek].N
            - z[rAusbringung].N + z[rMineral].N + z[rNBindung].N - z[rErntegut].N - z[rErntereste].N
            - z[rZwischenfrucht].N;
        // P2O5 and K2O leave out both loss rows and N binding.
        Saldo.P2O5 = z[rAnfall].P2O5 - z[rAbgabe].P2O5 + z[rAufnahmeWD].P2O5 + z[rMineral].P2O5 + z[rAufnahmeSek].P2O5
            - z[rErntegut].P2O5 - z[rErntereste].P2O5 - z[rZwischenfrucht].P2O5;
        Saldo.K2O = z[rAnfall].K2O - z[rAbgabe].K2O + z[rAufnahmeWD].K2O + z[rMineral].K2O + z[rAufnahmeSek].K2O
            - z[rErntegut].K2O - z[rErntereste].K2O - z[rZwischenfrucht].K2O;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Dünger Betriebsbilanz] AufrechnenFeldStall ") + QString::fromLocal8Bit(e.what()));
    }
    LogAblauf(QStringLiteral("[Dünger Betriebsbilanz] AufrechnenFeldStall"));
}

std::optional<DVTotals> TDVBilanz::SaldoJeHa() const
{
    // Written as !(Flaeche > 0) so that a NaN area also yields no value.
    if (!(Flaeche > 0))
        return std::nullopt;
    return DVTotals{Saldo.N / Flaeche, Saldo.P2O5 / Flaeche, Saldo.K2O / Flaeche};
}

std::optional<double> TDVBilanz::AusOrganischemDuenger() const
{
    if (!(Flaeche > 0))
        return std::nullopt;
    const auto& z = Zeilen;
    // N from organic fertiliser per ha: produced minus given off and stable losses, plus taken in,
    // minus application losses.
    return (z[rAnfall].N - z[rAbgabe].N - z[rStallLager].N + z[rAufnahmeWD].N - z[rAusbringung].N) / Flaeche;
}

bool TDVBilanz::Speichern(const QString& dir, QString* error)
{
    DVBilanzDatei d;
    d.Datum = Datum;
    d.StartMonat = StartMonat;
    d.Jahr = Jahr;
    d.Flaeche = Flaeche;
    // Lists 18 and 19 are copied along, but DVBilanzToBytes does not write them.
    d.Listen = Listen;
    return SaveDVBilanz(dir, d, error);
}

bool TDVBilanz::Einlesen(const QString& dir, QStringList* problems)
{
    DVBilanzDatei d;
    // On failure the object is unchanged; on success only the lists, date and area are taken and
    // the rows are recomputed. A file with skipped records still loads.
    if (!LoadDVBilanz(dir, StartMonat, Jahr, d, problems))
        return false;
    Listen = d.Listen;
    Datum = d.Datum;
    Flaeche = d.Flaeche;
    Aufrechnen();
    return true;
}

} // namespace kw
