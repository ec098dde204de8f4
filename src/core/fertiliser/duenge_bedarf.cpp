/*
 * Determines the nitrogen requirement for each field of a year. BerechneBedarf builds one row for
 * each unparked field from the crop list, the soil analysis, the year's N-min samplings and autumn
 * applications, and the field of the year before. BerechneZeile then derives the surcharge or
 * reduction and the requirement. Rows are saved as fixed-size records behind a version header.
 * Reading also accepts the old record size and marks the file as converted. NachLaden links loaded
 * rows back to crops and fields and recomputes them, and the column helpers give the table's
 * titles and cell texts.
 */
#include "core/fertiliser/duenge_bedarf.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/base/file_io.h"
#include "core/fertiliser/ertragserwartung.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <map>

namespace kw {

// Values that are not finite give 0, and values out of range are clamped to the int limits. Halves
// go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v); // the default rounding mode rounds halves to even
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return int(r);
}

namespace {

// A file's first six bytes choose the record size: 5.1 for TBedarfItem::Size, 5.0 for OldSize.
constexpr const char* kHeader51 = "V5.1.0";
constexpr const char* kHeader50 = "V5.0.0";
constexpr int kHeaderSize = 6;

double mengeDt(const toArb& a)
{
    // Converts the amount to dt, using the density for unit conversions that need it.
    return a.Menge() * MengePreisFaktor(a.Einh(), eDt, a.Dichte());
}

bool istDuengung(const toArb& a) { return a.Art() == aGRD || a.Art() == aGRD3; }

QString zahl(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

// ---- columns ------------------------------------------------------------------------------------------------

QString BedarfSpaltenTitel(int c)
{
    // Indexed by the bs column enum; an index outside it gets an empty title.
    static const char* const titles[bsCount] = {
        " ", "Schlag", "Frucht", "Flaeche", "dt ErtragD\u00DCV", "dt Erwartet", " ", "N-Bedarf", "Zu-/Abschlag",
        "N-Min", ">4% Humus", "Vor-/Zwfrucht", "org Vorjahr", "Herbst-N", "rot.G.", "D\u00FCngebedarf",
        "Erntereste", "P2O5", "Bodenart", "Klasse", "Faktor", "Entzug"};
    return c >= 0 && c < bsCount ? QString::fromUtf8(titles[c]) : QString();
}

bool BedarfSpalteImTabN(int c)
{
    // The N tab shows the DÜV yield and the columns from N requirement up to the requirement,
    // except the red-area mark.
    return c == bsErtragDUEV || (c >= bsNBedarf && c <= bsDuengebedarf && c != bsRotG);
}

bool BedarfSpalteImTabP(int c) { return c >= bsErntereste && c <= bsEntzug; }

QString FaktorText(QChar k)
{
    switch (k.unicode()) {
    case 'A': return QStringLiteral("2");
    case 'B': return QStringLiteral("1,5");
    case 'C': return QStringLiteral("1");
    case 'D': return QStringLiteral("0,5");
    case 'E': return QStringLiteral("0");
    default: return QString();
    }
}

int EntzugP2O5(const TBedarfItem& row)
{
    if (!row.Frucht)
        return 0;
    // Removal equals the crop's main-product P2O5 removal times the expected yield: 0.8 × 75 dt
    // gives 60.
    return roundHalfEven(row.Frucht->EntzugHaupt(nsP2O5) * row.Erwartet());
}

QString BedarfZellText(const TBedarfItem& r, int c)
{
    auto i5 = [](int v) { return QString::asprintf("%5d", v); };
    switch (c) {
    case bsMark: return r.Markiert ? QStringLiteral(" [X]") : QStringLiteral(" [  ]");
    case bsSchlag: return r.SchlagName();
    case bsFrucht: return r.FruchtName();
    case bsFlaeche: return zahl(r.Flaeche(), 2);
    case bsErtragDUEV: return r.CropCells ? QString::asprintf("%5.1f", r.ErtragDUEV()) : QString();
    case bsErwartet: return r.CropCells ? QString::asprintf("%5.1f", r.Erwartet()) : QString();
    case bsPlus: return r.HasField() ? QStringLiteral(" +") : QString();
    case bsNBedarf: return r.CropCells ? i5(r.NBedarf()) : QString();
    case bsZuAbschlag:
        // A loaded row whose crop has left the list keeps its stored values: shown as "Düngebedarf" counts them.
        return (r.Frucht ? r.Erwartet() > 0 : r.BedarfShown) ? QString::asprintf("%5.0f", double(r.ZuAbschlag())) : QString();
    case bsNMin: return i5(r.NMin());
    // The -20 shown here is the deduction that BerechneZeile applies above 4 % humus.
    case bsHumus4: return r.Humus() > 4.0 ? QStringLiteral("-20") : QString();
    case bsVorZw: return i5(r.VorZwFrucht());
    case bsOrgVorjahr: return i5(r.OrgVorjahr());
    case bsHerbstN: return i5(r.HerbstN());
    case bsRotG: return r.RotG() ? QStringLiteral("X") : QString();
    case bsDuengebedarf: return r.BedarfShown ? i5(r.Duengebedarf()) : QString();
    case bsErntereste: return QString();
    case bsP2O5: return QString::asprintf("%3d", roundHalfEven(r.P2O5()));
    case bsBodenart: return r.Bodenart();
    // A zero class character shows as empty. A blank shows as empty too, after trimming.
    case bsKlasse: return r.Klasse() == QChar(0) ? QString() : QString(r.Klasse()).trimmed();
    case bsFaktor: return FaktorText(r.Klasse());
    case bsEntzug: return r.Frucht ? i5(EntzugP2O5(r)) : QString();
    default: return QString();
    }
}

// ---- prompts -------------------------------------------------------------------------------------------------

BedarfPrompts BedarfPrompts::standard()
{
    BedarfPrompts p;
    // Only a Yes answer continues; any other result cancels the computation.
    p.askContinue = [](const QString& text) {
        return showUserMessage(MessageKind::Error, text, MessageButtons::YesNo) == MessageResult::Yes;
    };
    p.warn = [](const QString& text) { showUserMessage(MessageKind::Warning, text); };
    return p;
}

// ---- computation ----------------------------------------------------------------------------------------------

int NminFuerTiefe(double d, double l1, double l2, double l3)
{
    // Up to 60 cm each layer is rounded alone; deeper, the sum is rounded. With layers 12.5 and
    // 7.5 a 60 cm crop gets 12 + 8 = 20, while with a third layer of 3 a deeper crop gets
    // round(23.0) = 23.
    if (d <= 30)
        return roundHalfEven(l1);
    if (d <= 60)
        return roundHalfEven(l1) + roundHalfEven(l2);
    return roundHalfEven(l1 + l2 + l3);
}

void BerechneZeile(TBedarfItem& row)
{
    try {
        const toFRT* f = row.Frucht;
        if (f) {
            const double diff = row.Erwartet() - row.ErtragDUEV();
            const double s = f->ErtragStep();
            double zu = 0;
            // Without an expected yield there is no yield difference to speak of.
            if (s > 0 && row.Erwartet() > 0)
                zu = diff > 0 ? diff / s * f->ErtragNZu() : diff / s * f->ErtragNAb();
            row.setZuAbschlag(roundHalfEven(zu));
            // No expected yield, no requirement: a missing history must not read as a full requirement.
            if (row.CropCells && row.Erwartet() > 0) {
                // For example, 200 + 10 - 30 - 0 - 20 - 0 = 160. Humus above 4 % brings this to
                // 140, and a red area gives round(0.8 × 140) = 112.
                double b = row.NBedarf() + row.ZuAbschlag() - row.NMin() - row.OrgVorjahr() - row.VorZwFrucht()
                    - row.HerbstN();
                if (row.Humus() > 4.0)
                    b -= 20;
                int v = roundHalfEven(b);
                if (row.RotG())
                    v = roundHalfEven(0.8 * v);
                row.setDuengebedarf(v);
                row.BedarfShown = true;
            } else {
                row.setDuengebedarf(0);
                row.BedarfShown = false;
            }
        }
    } catch (...) {
        // a single row keeps its previous values
    }
}

namespace {

void cropValues(TBedarfItem& row, const toFRT* crop, const tGesamt_Schlagdaten& store, const toFruchtListe& crops,
                int year, std::map<QString, double>* cache)
{
    // A null crop clears all crop cells and the requirement, so the row shows neither.
    row.Frucht = crop;
    if (!crop) {
        row.CropCells = false;
        row.setErtragDUEV(0);
        row.setErwartet(0);
        row.setNBedarf(0);
        row.setZuAbschlag(0);
        row.setDuengebedarf(0);
        row.BedarfShown = false;
        return;
    }
    row.setFruchtName(crop->Name());
    row.setErtragDUEV(crop->Niveau());
    double erw = 0;
    const QString key = crop->Name().toUpper();
    // The cache is keyed by the upper-case crop name, so each crop's yield expectation is computed
    // once per run.
    if (cache && cache->count(key)) {
        erw = cache->at(key);
    } else {
        erw = Ertragserwartung(store, crops, crop->Name(), year);
        if (cache)
            (*cache)[key] = erw;
    }
    row.setErwartet(erw);
    row.setNBedarf(roundHalfEven(crop->NBedarf()));
    row.CropCells = true;
}

} // namespace

void SetzeFrucht(TBedarfItem& row, const toFRT* crop, const tGesamt_Schlagdaten& store, const toFruchtListe& crops,
                 int year)
{
    cropValues(row, crop, store, crops, year, nullptr);
    // Unlike cropValues, SetzeFrucht also clears the crop name when no crop is chosen.
    if (!crop) {
        row.setFruchtName(QString());
        return;
    }
    // The sampling's layers stay with the row; a deep crop needs the third one, which only the store
    // holds (-1 when the row has none: then N-Min keeps its value).
    const double d = crop->NminTiefe();
    if (d <= 30)
        row.setNMin(row.Nmin030());
    else if (d <= 60)
        row.setNMin(row.Nmin030() + row.Nmin3060());
    else if (row.NminLayer3 >= 0)
        row.setNMin(row.Nmin030() + row.Nmin3060() + row.NminLayer3);
    // The row is recomputed with the new crop's values and its N-min.
    BerechneZeile(row);
}

namespace {

QChar klasseP2O5(const TNaehrstoffklassen* klassen, const TSchlag5& f)
{
    // Slot 0 holds P2O5; without the class table or an analysis value the class is a blank.
    const double v = f.BU(0);
    if (!klassen || v <= 0)   // no analysis, no class
        return QLatin1Char(' ');
    const QString k = klassen->KlasseDiff(nsP2O5, f.Flachgruendig(), v, f.BArt());
    // Only the first character of the class text is kept.
    return k.isEmpty() ? QLatin1Char(' ') : k.at(0);
}

// Vor-/Zwfrucht and org Vorjahr from the field of the year before.
void vorjahr(TBedarfItem& row, const TSchlag5* vj)
{
    row.setVorZwFrucht(0);
    row.setOrgVorjahr(0);
    if (!vj)
        return;
    // For each kind only the last matching operation in the list counts, whatever its date.
    double tillage = 0, sowing = 0, harvest = 0, orgN = 0;
    bool sown = false;
    const QString zw = vj->ZwFrucht();
    for (const auto& up : vj->Arbeiten) {
        const toArb& a = *up;
        if (!a.Belegt() || a.Notiz() || a.Kopfzeile())
            continue;
        switch (a.Art()) {
        case aBBA: tillage = a.Datum(); break;
        case aSAT:
            if (!zw.isEmpty() && a.Bezeichnung() == zw) {
                sowing = a.Datum();
                sown = true;
            }
            break;
        case aERN: harvest = a.Datum(); break;
        case aGRD:
        case aGRD3:
            // Organic N comes from every non-mineral application that is not an N-min sampling, at
            // amount in dt times N content.
            if (!a.NMin() && a.Duengerart() != daMineral)
                orgN += mengeDt(a) * a.Naehrstoffe(nsN);
            break;
        default: break;
        }
    }
    // The deduction of 20 applies only when the catch crop was sown no earlier than the last
    // tillage and after the harvest.
    if (!zw.isEmpty() && sown && sowing >= tillage && sowing > harvest)
        row.setVorZwFrucht(20);
    // Organic N of 150 gives a deduction of 15.
    row.setOrgVorjahr(roundHalfEven(orgN / 10.0));
}

} // namespace

void VorjahrAbzuege(const TSchlag5* vj, int& vorZw, int& orgVorjahr)
{
    // A temporary row is used only to reuse vorjahr's rules.
    TBedarfItem row;
    vorjahr(row, vj);
    vorZw = row.VorZwFrucht();
    orgVorjahr = row.OrgVorjahr();
}

namespace {

struct Sampling {
    bool found = false;
    double l1 = 0, l2 = 0, l3 = 0;
};

} // namespace

BedarfBerechnung BerechneBedarf(const tGesamt_Schlagdaten& store, int year, const toFruchtListe& crops,
                                const TNaehrstoffklassen* klassen, const BedarfPrompts& prompts)
{
    BedarfBerechnung out;
    try {
        const TOSchlaege* jahr = store.GetYear(year);
        if (!jahr)
            return out;
        const TOSchlaege* vorjahrJ = store.GetYear(year - 1);
        QHash<quint32, const TSchlag5*> vorFelder;
        if (vorjahrJ) {
            for (const auto& f : *vorjahrJ) {
                const quint32 key = (quint32(f->SchlagNr()) << 16) | f->Teil();
                // The key packs number and part as in the map values, and a later duplicate is
                // ignored.
                if (!vorFelder.contains(key))  // the first field of a number wins, as FindIndex does
                    vorFelder.insert(key, f.get());
            }
        }
        std::map<QString, double> cache;
        out.rows.reserve(std::size_t(jahr->Count()));
        for (const auto& fp : *jahr) {
            const TSchlag5& f = *fp;
            if (f.Geparkt())
                continue;
            const QString cropName = f.AnbauFrucht();
            // An empty crop name gives a row without crop values. An unknown name has to be
            // confirmed first.
            const toFRT* crop = cropName.isEmpty() ? nullptr : crops.FindFrucht(cropName);
            if (!cropName.isEmpty() && !crop) {
                const QString q = QStringLiteral("Die Frucht ") + cropName + QStringLiteral(" ist nicht in der Liste.")
                    + QLatin1Char('\n')
                    + QStringLiteral("\u00DCberpr\u00FCfen Sie die Bezeichnung in der Fruchtliste. Trotzdem Fortfahen?");
                // Without a prompt, or on No, the loop stops and the rows built so far are
                // returned with cancelled set.
                if (!prompts.askContinue || !prompts.askContinue(q)) {
                    out.cancelled = true;
                    break;
                }
            }
            TBedarfItem row;
            row.SchlagNr = f.SchlagNr();
            row.Teil = f.Teil();
            row.setSchlagName(f.Name());
            row.setFruchtName(cropName);
            row.setFlaeche(f.Flaeche());
            row.setBodenart(f.BArt());
            row.setP2O5(f.BU(0));
            row.setHumus(f.BU(9));
            row.setKlasse(klasseP2O5(klassen, f));
            row.setRotG(f.IsRed());
            if (crop)
                cropValues(row, crop, store, crops, year, &cache);

            // The samplings and autumn applications of the year.
            Sampling s;
            double herbst = 0;
            bool hatHerbst = false;
            for (const auto& up : f.Arbeiten) {
                const toArb& a = *up;
                if (!istDuengung(a) || !a.Belegt() || a.Notiz() || a.Kopfzeile())
                    continue;
                // When a field has several samplings, the last one in the list wins.
                if (a.NMin()) {
                    s.found = true;
                    s.l1 = a.Naehrstoffe(0);
                    s.l2 = a.Naehrstoffe(1);
                    s.l3 = a.Naehrstoffe(2);
                    row.setNmin030(roundHalfEven(s.l1));
                    row.setNmin3060(roundHalfEven(s.l2));
                    row.NminLayer3 = roundHalfEven(s.l3);
                    // Without a crop there is no sampling depth, so all three layers are summed.
                    row.setNMin(crop ? NminFuerTiefe(crop->NminTiefe(), s.l1, s.l2, s.l3)
                                     : roundHalfEven(s.l1 + s.l2 + s.l3));
                    continue;
                }
                if (a.Naehrstoffe(nsN) <= 0)
                    continue;
                const QDate d = DoubleToDate(a.Datum());
                // Only applications with a valid date from 2020 up to the year before the
                // requirement year count as autumn applications.
                if (!d.isValid() || d.year() >= year || d.year() <= 2019)
                    continue;
                if (a.Naehrstoffe(nsMinN) == 0 && prompts.warn)
                    prompts.warn(QStringLiteral("Achtung im zu Herbstd\u00FCngung auf ") + f.Name()
                                 + QStringLiteral(" eingegebenen D\u00FCnger ") + a.Bezeichnung()
                                 + QStringLiteral(" fehlt die Eingabe des mineralischen N Anteils"));
                // Every autumn application counts, not only the last one entered.
                herbst += mengeDt(a) * a.Naehrstoffe(nsMinN);
                hatHerbst = true;
            }
            // Rounding happens once, on the sum of all autumn applications.
            row.setHerbstN(hatHerbst ? roundHalfEven(herbst) : 0);

            if (vorjahrJ)
                vorjahr(row, vorFelder.value((quint32(f.SchlagNr()) << 16) | f.Teil(), nullptr));
            BerechneZeile(row);
            out.rows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        out.error = QString::fromLocal8Bit(e.what());
        LogError(QStringLiteral("[Bedarfsermittlung] Neuberechnen ") + out.error);
    } catch (...) {
        out.error = QStringLiteral("unbekannter Fehler");
        LogError(QStringLiteral("[Bedarfsermittlung] Neuberechnen ") + out.error);
    }
    return out;
}

// ---- file ---------------------------------------------------------------------------------------------------

QString BedarfFileName(int year)
{
    // The year is padded to four digits: 987 gives Duenger_Bedarf0987.dat.
    return QStringLiteral("Duenger_Bedarf") + QString::number(year).rightJustified(4, QLatin1Char('0'))
        + QStringLiteral(".dat");
}

int BedarfYearFromFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (!name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive) || name.size() < 8)
        return 0;
    bool ok = false;
    // The four characters just before ".dat" are read as the year; anything unreadable gives 0.
    const int y = name.mid(name.size() - 8, 4).toInt(&ok);
    return ok && y > 0 ? y : 0;
}

BedarfFile ReadBedarfBytes(const QByteArray& data, int year)
{
    BedarfFile out;
    const QByteArray head = data.left(kHeaderSize);
    std::size_t size = 0;
    if (head == kHeader51) {
        size = TBedarfItem::Size;
    } else if (head == kHeader50) {
        size = TBedarfItem::OldSize;
        out.converted = true;
    } else {
        out.ok = false;
        out.foreign = true;
        out.error = QStringLiteral("Die Datei ist keine gespeicherte D\u00FCngebedarfsermittlung.");
        return out;
    }
    qsizetype pos = kHeaderSize;
    // Only whole records are read.
    while (pos + qsizetype(size) <= data.size()) {
        TBedarfItem row;
        std::memcpy(row.raw.data(), data.constData() + pos, size);
        if (out.converted) {
            // The old records end behind the class letter; the rest of a new record is zero.
            row.setErntejahr(year);
        }
        out.rows.push_back(std::move(row));
        pos += qsizetype(size);
    }
    // Leftover bytes are kept in tail so that saving can write them back.
    if (pos < data.size()) {
        out.ok = false;
        out.tail = data.mid(pos);
        out.error = QStringLiteral("Die Datei endet mitten in einem Datensatz (%1 Bytes \u00FCbrig); "
                                   "die vollst\u00E4ndigen Zeilen wurden gelesen.")
                        .arg(data.size() - pos);
    }
    return out;
}

BedarfFile ReadBedarfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        BedarfFile out;
        out.ok = false;
        out.foreign = true;
        out.error = QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path)
            + QStringLiteral(" konnte nicht gelesen werden: ") + f.errorString();
        return out;
    }
    BedarfFile out = ReadBedarfBytes(f.readAll(), BedarfYearFromFileName(path));
    // The path is prefixed only when the read failed with a message.
    if (!out.ok && !out.error.isEmpty())
        out.error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.error;
    return out;
}

QByteArray BedarfFileBytes(const std::vector<TBedarfItem>& rows)
{
    // The 5.1 header is always written, so a converted old file is saved in the new format.
    QByteArray out(kHeader51);
    out.reserve(kHeaderSize + qsizetype(rows.size() * TBedarfItem::Size));
    for (const TBedarfItem& r : rows)
        out.append(r.toByteArray());
    return out;
}

bool SaveBedarfFile(const QString& path, const std::vector<TBedarfItem>& rows, QString* error, const QByteArray& tail)
{
    if (QFileInfo::exists(path)) {
        QFile f(path);
        const bool open = f.open(QIODevice::ReadOnly);
        const QByteArray head = open ? f.read(kHeaderSize) : QByteArray();
        // An existing file with an unknown header, or one that cannot be opened, is left
        // untouched. An empty file may be overwritten.
        if (!open || (f.size() > 0 && head != kHeader51 && head != kHeader50)) {
            if (error)
                *error = QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path)
                    + QStringLiteral(" ist keine lesbare D\u00FCngebedarfsdatei und wird nicht \u00FCberschrieben.");
            LogError(QStringLiteral("Bedarfsermittlung Speichern ") + path + QStringLiteral(" : fremde Datei"));
            return false;
        }
    }
    MakeBackup(path);
    QByteArray bytes = BedarfFileBytes(rows);
    // Bytes that were read as an incomplete record are appended unchanged.
    bytes.append(tail);
    return writeFileAtomic(path, bytes, error);
}

void NachLaden(std::vector<TBedarfItem>& rows, const tGesamt_Schlagdaten& store, int year, const toFruchtListe& crops)
{
    const TOSchlaege* jahr = store.GetYear(year);
    QHash<QString, const TSchlag5*> byName;
    if (jahr) {
        for (const auto& f : *jahr)
            if (!byName.contains(f->Name()))
                byName.insert(f->Name(), f.get());
    }
    for (TBedarfItem& row : rows) {
        row.Markiert = false;
        row.Frucht = row.FruchtName().isEmpty() ? nullptr : crops.FindFrucht(row.FruchtName());
        // A row counts as having crop cells when its crop is found or when it holds stored crop
        // values. If the crop is gone, BedarfShown makes the stored requirement stay visible,
        // since BerechneZeile leaves such rows as they are.
        row.CropCells = row.Frucht != nullptr || row.ErtragDUEV() != 0 || row.Erwartet() != 0 || row.NBedarf() != 0;
        row.BedarfShown = row.Frucht == nullptr && row.CropCells;
        // -1 marks a row whose field name matches no field of the year.
        row.SchlagNr = row.Teil = -1;
        row.NminLayer3 = -1;
        if (const TSchlag5* f = byName.value(row.SchlagName(), nullptr)) {
            row.SchlagNr = f->SchlagNr();
            row.Teil = f->Teil();
            // The third layer of the last N-min sampling in the list is taken, so SetzeFrucht can
            // use it for deep crops.
            for (const auto& up : f->Arbeiten)
                if (istDuengung(*up) && up->Belegt() && up->NMin() && !up->Notiz())
                    row.NminLayer3 = roundHalfEven(up->Naehrstoffe(2));
        }
        // Each row is recomputed against the current crop list.
        BerechneZeile(row);
    }
}

} // namespace kw
