/*
 * Keeps the soil nutrient class table: one list of fixed-size TNKZeile records per nutrient index,
 * read from and written to a binary file, with one process-wide instance made by
 * createNaehrstoffklassen. Lookups take the first row of a nutrient's list that names the soil
 * type (for P2O5, also matching flachgruendig). That row turns a measured value into a class
 * letter, a letter with a tendency, or an interpolated percentage factor. AddRow, ChangeRow and
 * RemoveRow edit the lists in memory and set the modified flag; Save writes them back.
 */
#include "core/fertiliser/naehrstoffklassen.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <exception>

namespace kw {

namespace {

// Both arrays are read by index in NaehrstoffName and NKBodenartCode, which return an empty string
// for any index outside the array.
const char* const kNames[NaehrstoffAnzahl] = {"N", "minN", "P2O5", "K2O", "MgO", "S", "CaO",
                                               "Cu", "Mn", "B", "NH4N", "#", "C-Humus"};
const char* const kCodes[NKBodenartSlots] = {"S", "lS", "LS", "sL", "L", "lT", "T", "hS"};

// A function-local static: it is null until createNaehrstoffklassen assigns it, then lives until
// the program ends.
std::unique_ptr<TNaehrstoffklassen>& globalTable()
{
    static std::unique_ptr<TNaehrstoffklassen> t;
    return t;
}

QString f42(double v) { return QString::asprintf("%4.2f", v); }

} // namespace

QString NaehrstoffName(int index)
{
    if (index < 0 || index >= NaehrstoffAnzahl)
        return {};
    return QString::fromLatin1(kNames[index]);
}

QString NKBodenartCode(int slot)
{
    if (slot < 0 || slot >= NKBodenartSlots)
        return {};
    return QString::fromLatin1(kCodes[slot]);
}

// Compares the code with each of the row's soil slots exactly, so case matters.
bool TNKZeile::hasBodenart(const QString& code) const
{
    for (int i = 0; i < NKBodenartSlots; ++i)
        if (bodenart(i) == code)
            return true;
    return false;
}

QString TNKZeile::bodenartenText() const
{
    // Empty slots are left out, so a row with slots 0 and 3 set gives "S,sL".
    QStringList used;
    for (int i = 0; i < NKBodenartSlots; ++i) {
        const QString c = bodenart(i);
        if (!c.isEmpty())
            used << c;
    }
    return used.join(QLatin1Char(','));
}

double TNKZeile::Schrittweite() const
{
    for (int k = 0; k < 4; ++k) {
        const double g = grenze(k);
        // Returns 0.1 as soon as one limit, rounded to one decimal, is not whole: 2.5 does so,
        // while 2.04 rounds to 2.0 and keeps 1.0. Faktor uses this step as the gap between one
        // class's upper limit and the next class's start.
        if (std::round(g * 10.0) / 10.0 != std::round(g))
            return 0.1;
    }
    return 1.0;
}

TNaehrstoffklassen::TNaehrstoffklassen(const QString& folder) : m_folder(folder)
{
    // The constructor loads at once. A missing or unreadable file leaves every list empty.
    Load();
}

QString TNaehrstoffklassen::filePath() const
{
    // An empty folder falls back to the help-list folder from the program settings. A separator is
    // added only when missing.
    QString dir = m_folder.isEmpty() ? programSettings().HilfslistenDir : m_folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir + FileName();
}

void TNaehrstoffklassen::Load()
{
    // Lists are emptied first, so a failed or partial read never mixes with earlier content.
    for (auto& l : m_lists)
        l.clear();
    m_modified = false;
    const QString path = filePath();
    if (!QFile::exists(path)) {
        LogError(QStringLiteral("Datei  NKlassen.dat  ist nicht vorhanden"));
        return;
    }
    LogIO(QStringLiteral("[Naehrstoffklassen] einlesen von ") + QDir::toNativeSeparators(path));
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            LogError(QStringLiteral("[Nährstoffklassen] Einlesen : ") + f.errorString());
            return;
        }
        const QByteArray all = f.readAll();
        // The file is read as consecutive TNKZeile::Size records. A trailing partial record is
        // ignored and only logged below.
        const qsizetype n = all.size() / qsizetype(TNKZeile::Size);
        for (qsizetype i = 0; i < n; ++i) {
            TNKZeile z;
            z.assign(all.constData() + i * qsizetype(TNKZeile::Size));
            // A record whose nutrient byte has no list is skipped and logged with its 1-based
            // record number.
            if (z.nutrient() >= ListCount) {
                LogError(QStringLiteral("[Nährstoffklassen] Einlesen : Satz %1 mit Nährstoffindex %2 übergangen")
                             .arg(i + 1).arg(z.nutrient()));
                continue;
            }
            // A row whose first percentage is 0 gets the defaults 200/150/100/50/0.
            if (z.prozent(0) == 0) {
                const std::int16_t def[5] = {200, 150, 100, 50, 0};
                for (int k = 0; k < 5; ++k)
                    z.setProzent(k, def[k]);
            }
            m_lists[z.nutrient()].push_back(z);
        }
        if (all.size() % qsizetype(TNKZeile::Size) != 0)
            LogError(QStringLiteral("[Nährstoffklassen] Einlesen : unvollständiger Satz am Dateiende"));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Nährstoffklassen] Einlesen : ") + QString::fromLocal8Bit(e.what()));
    }
    // Loading counts as unmodified, even after defaults were filled in.
    m_modified = false;
}

bool TNaehrstoffklassen::Save()
{
    const QString path = filePath();
    LogIO(QStringLiteral("[Nährstoffklassen] Abspeichern nach ") + QDir::toNativeSeparators(path));
    try {
        QByteArray out;
        // Only lists 2 and upward are written, and each row is stamped with the index of the list
        // it sits in. Rows in lists 0 and 1 are not written.
        for (int n = 2; n < ListCount; ++n) {
            for (TNKZeile& z : m_lists[std::size_t(n)]) {
                z.setNutrient(std::uint8_t(n));
                LogDetail(QStringLiteral("Nst(%1)  ").arg(n)
                          + QString::asprintf("%4.0f  %4.0f  %4.0f  %4.0f", z.grenze(0), z.grenze(1), z.grenze(2),
                                              z.grenze(3)));
                out.append(z.toByteArray());
            }
        }
        // The old file is backed up before an atomic write replaces it. m_modified is cleared only
        // when writing succeeded.
        MakeBackup(path);
        QString error;
        if (!writeFileAtomic(path, out, &error)) {
            LogError(QStringLiteral("[Nährstoffklassen]-Abspeichern : ") + error);
            return false;
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Nährstoffklassen]-Abspeichern : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
    m_modified = false;
    return true;
}

const TNKZeile* TNaehrstoffklassen::FindRow(std::uint8_t nutrient, bool flach, const QString& bodenart) const
{
    // Returns the first row, in list order, whose soil slots contain the code; flachgruendig
    // filters only P2O5 rows. Returns null for an unknown nutrient or no match. The pointer points
    // into the list, so edits to that list invalidate it.
    if (nutrient >= ListCount)
        return nullptr;
    for (const TNKZeile& z : m_lists[nutrient]) {
        if (!z.hasBodenart(bodenart))
            continue;
        if (nutrient == nsP2O5 && z.flachgruendig() != flach)
            continue;
        return &z;
    }
    return nullptr;
}

// Common prefix of the lookup log lines: operation, nutrient name, soil code and value.
static QString logHead(const char* op, std::uint8_t nutrient, const QString& bodenart, double wert)
{
    return QStringLiteral("[Naehrstoffklassen] ") + QLatin1String(op) + QLatin1Char(' ') + NaehrstoffName(nutrient)
        + QLatin1Char(' ') + bodenart + QString::asprintf("  Wert = %4.2f", wert);
}

char TNaehrstoffklassen::Klasse(std::uint8_t nutrient, bool flach, double wert, const QString& bodenart) const
{
    LogAblauf(logHead("Klasse", nutrient, bodenart, wert));
    const TNKZeile* z = FindRow(nutrient, flach, bodenart);
    if (!z)
        return ' ';
    // A value at or below limit 0 to 3 gives class A to D, and anything above limit 3 gives E.
    // With limits 5, 10, 15, 20, a value of 12 gives C and exactly 10 gives B. No matching row
    // gives a blank.
    for (int k = 0; k < 4; ++k)
        if (wert <= z->grenze(k))
            return char('A' + k);
    return 'E';
}

QString TNaehrstoffklassen::KlasseDiff(std::uint8_t nutrient, bool flach, double wert, const QString& bodenart) const
{
    LogAblauf(logHead("KlasseDiff", nutrient, bodenart, wert));
    const TNKZeile* z = FindRow(nutrient, flach, bodenart);
    if (!z)
        return {};
    int k = 4;
    for (int i = 0; i < 4; ++i)
        if (wert <= z->grenze(i)) {
            k = i;
            break;
        }
    QString text(QLatin1Char(char('A' + k)));
    // Only classes B to D whose limits are more than 3 apart get a tendency: "-" in the lowest 30
    // % of the class width and "+" above 70 %. With limits 5, 10, 15, 20 and value 11, the class
    // is C, its lower limit 10 and width 5; since 11 < 11.5 the result is "C-".
    if (k >= 1 && k <= 3) {
        const double below = z->grenze(k - 1);
        const double w = z->grenze(k) - below;
        if (w > 3) {
            if (wert < below + 0.3 * w)
                text += QLatin1Char('-');
            else if (wert > below + 0.7 * w)
                text += QLatin1Char('+');
        }
    }
    return text;
}

double TNaehrstoffklassen::Faktor(std::uint8_t nutrient, bool flach, double wert, const QString& bodenart) const
{
    LogAblauf(logHead("Faktor", nutrient, bodenart, wert));
    // The result is 1.0 when no row matches or an exception occurs.
    double result = 1.0;
    try {
        const TNKZeile* z = FindRow(nutrient, flach, bodenart);
        if (!z) {
            LogDetail(QStringLiteral(" Kein Eintrag zur Bodenart ") + bodenart + QStringLiteral(" gefunden. Faktor = 1.0"));
            return 1.0;
        }
        LogDetail(QStringLiteral(" NK-Zeile gefunden"));
        const double s = z->Schrittweite();
        double G[5] = {0, z->grenze(0), z->grenze(1), z->grenze(2), z->grenze(3)}; // 1-based
        double P[6] = {0};
        for (int k = 1; k <= 5; ++k)
            P[k] = z->prozent(k - 1);
        // M1 is half the first limit. M2 to M4 lie midway between the previous limit plus the step
        // and the class's own limit, and M5 lies beyond limit 4 by half of class D's width. Limits
        // 5, 10, 15, 20 with step 1 give 2.5, 8, 13, 18 and 23.
        double M[6] = {0};
        M[1] = G[1] / 2;
        M[2] = (G[1] + s + G[2]) / 2;
        M[3] = (G[2] + s + G[3]) / 2;
        M[4] = (G[3] + s + G[4]) / 2;
        M[5] = (G[4] + 1) + (G[4] - (G[3] + s)) / 2;
        LogDetail(QString::asprintf(" Klassengrenzen : %4.2f / %4.2f / %4.2f / %4.2f", G[1], G[2], G[3], G[4]));
        LogDetail(QString::asprintf(" KlassenMitte : %4.2f / %4.2f / %4.2f / %4.2f / %4.2f", M[1], M[2], M[3], M[4],
                                    M[5]));
        LogDetail(QString::asprintf(" Grenzen : %4.2f / %4.2f / %4.2f / %4.2f / %4.2f", P[1], P[2], P[3], P[4], P[5]));

        // k becomes the 1-based class of wert, and lo/hi the limits around it. Values above limit
        // 4 go to class 5 and keep class D's limits.
        int k = 1;
        double lo = 0, hi = G[1];
        for (int i = 2; i <= 4; ++i)
            if (wert > G[i - 1]) {
                ++k;
                lo = G[i - 1];
                hi = G[i];
            }
        if (wert > G[4])
            ++k;
        // von and bis feed only the log line.
        const double von = k == 1 ? P[1] : (P[k - 1] + P[k]) / 2;
        const double bis = k == 1 ? P[2] : (k == 5 ? P[5] : (P[k] + P[k + 1]) / 2);
        LogDetail(QString::asprintf(" Von Prozent  %4.1f  bis %4.1f  ", von, bis));
        LogDetail(QStringLiteral(" Wertindex = ") + QString::number(k));

        double zv = 0;
        if (k == 1) {
            // Class A: the full percentage up to the class middle, then falling along the line to the
            // middle of class B.
            zv = (M[2] - M[1] > 0) ? (P[1] - P[2]) / (M[2] - M[1]) : 0;
            LogDetail(QString::asprintf(" zw1 = %4.2f Prozentpunkte je BU Wertepunkt Mitte = %4.1f", zv, M[1]));
            zv = wert <= M[1] || zv <= 0 ? P[1] : P[1] - (wert - M[1]) * zv;
        } else {
            if (M[k] - M[k - 1] > 0 && hi - lo > 0)
                zv = (P[k - 1] - P[k]) / (hi - lo);
            LogDetail(QString::asprintf(" zw1 = %4.2f Prozentpunkte je BU Wertepunkt Mitte = %4.1f", zv, M[k]));
            // A slope that is not positive (rising percentages, limits not increasing): the class percentage.
            zv = zv > 0 ? (M[k] - wert) * zv + P[k] : P[k];
        }
        LogDetail(QString::asprintf(" zw2 = %4.2f", zv));
        // The percentage is clamped to between 0 and the class-A percentage before it becomes a
        // factor.
        if (zv < 0)
            zv = 0;
        if (zv > P[1])
            zv = P[1];
        result = zv / 100.0;
        LogDetail(QStringLiteral(" Faktor = ") + f42(result));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Nährstoffklassen] Faktor ermitteln ") + QString::fromLocal8Bit(e.what()));
    }
    return result;
}

bool TNaehrstoffklassen::FillRow(int nutrient, TNKZeile& row, int ownIndex,
                                 const std::array<bool, NKBodenartSlots>& checked, bool flach,
                                 const std::array<double, 4>& grenzen, const std::array<int, 5>& prozente) const
{
    // A checked soil slot is kept only if no other row of the list (ownIndex excluded) with the
    // same flachgruendig flag already names that code; unchecked or taken slots are cleared.
    // Limits and percentages are written only when at least one slot remains. False means no slot
    // was left.
    row.setFlachgruendig(flach);
    const auto& list = m_lists.at(std::size_t(nutrient));
    bool any = false;
    for (int slot = 0; slot < NKBodenartSlots; ++slot) {
        const QString code = NKBodenartCode(slot);
        bool taken = false;
        if (checked[std::size_t(slot)]) {
            for (std::size_t i = 0; i < list.size() && !taken; ++i)
                taken = int(i) != ownIndex && list[i].flachgruendig() == flach && list[i].hasBodenart(code);
        }
        if (checked[std::size_t(slot)] && !taken) {
            row.setBodenart(slot, code);
            any = true;
        } else {
            row.setBodenart(slot, QString());
        }
    }
    if (any) {
        for (int k = 0; k < 4; ++k)
            row.setGrenze(k, grenzen[std::size_t(k)]);
        for (int k = 0; k < 5; ++k)
            row.setProzent(k, std::int16_t(prozente[std::size_t(k)]));
    }
    return any;
}

bool TNaehrstoffklassen::AddRow(int nutrient, const std::array<bool, NKBodenartSlots>& checked, bool flach,
                                const std::array<double, 4>& grenzen, const std::array<int, 5>& prozente)
{
    TNKZeile row;
    row.setNutrient(std::uint8_t(nutrient));
    // ownIndex -1 tests against every existing row. On false, nothing is added and the modified
    // flag stays.
    if (!FillRow(nutrient, row, -1, checked, flach, grenzen, prozente))
        return false;
    m_lists.at(std::size_t(nutrient)).push_back(row);
    m_modified = true;
    return true;
}

bool TNaehrstoffklassen::ChangeRow(int nutrient, int index, const std::array<bool, NKBodenartSlots>& checked,
                                   bool flach, const std::array<double, 4>& grenzen, const std::array<int, 5>& prozente)
{
    // at() throws std::out_of_range for a nutrient without a list.
    auto& list = m_lists.at(std::size_t(nutrient));
    if (index < 0 || std::size_t(index) >= list.size())
        return false;
    // Works on a copy, so a refused change leaves the stored row untouched. The row's own index is
    // excluded from the soil-code clash test.
    TNKZeile row = list[std::size_t(index)];
    if (!FillRow(nutrient, row, index, checked, flach, grenzen, prozente))
        return false;
    list[std::size_t(index)] = row;
    m_modified = true;
    return true;
}

void TNaehrstoffklassen::RemoveRow(int nutrient, int index)
{
    auto& list = m_lists.at(std::size_t(nutrient));
    // An index out of range is ignored and leaves the modified flag unchanged.
    if (index < 0 || std::size_t(index) >= list.size())
        return;
    list.erase(list.begin() + index);
    m_modified = true;
}

// Null until createNaehrstoffklassen has assigned a table.
TNaehrstoffklassen* naehrstoffklassen() { return globalTable().get(); }

TNaehrstoffklassen* createNaehrstoffklassen(const QString& folder)
{
    try {
        // If construction throws, the assignment never happens, and the previous table (or null)
        // is returned.
        globalTable() = std::make_unique<TNaehrstoffklassen>(folder);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Nährstoffklassen anlegen ") + QString::fromLocal8Bit(e.what()));
    }
    return globalTable().get();
}

} // namespace kw
