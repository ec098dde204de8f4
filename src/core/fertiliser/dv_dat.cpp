/*
 * Serialises the farm-balance records (DVDat) into two file kinds and reads them back without
 * giving up on damage. A balance file is a 50-byte header (six-byte tag, date, start month, year,
 * area) followed by 95-byte records whose byte 0 names the list they belong to. The excretion
 * table is the same tag followed directly by records. Readers check the tag, load every sound
 * record, and skip and report each damaged one through a local note lambda that logs it and
 * appends it to the optional problems list. Writers build the whole byte image first and hand it
 * to writeWithBackup.
 */
#include "core/fertiliser/dv_dat.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfsliste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace kw {

namespace {
const QByteArray kHeader("V5.0.0");

// Reads the whole file; if it cannot be opened, *ok is false and the result is empty, so callers
// must test ok rather than the size.
QByteArray readWhole(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// Backs up the current file before the atomic write; on failure the reason is logged with the file
// name, copied into error when that is non-null, and false is returned.
bool writeWithBackup(const QString& path, const QByteArray& bytes, QString* error)
{
    MakeBackup(path);
    QString why;
    if (!writeFileAtomic(path, bytes, &why)) {
        LogError(QStringLiteral("Speichern ") + QFileInfo(path).fileName() + QStringLiteral(" : ") + why);
        if (error)
            *error = why;
        return false;
    }
    return true;
}
} // namespace

void DVDat::setName(const QString& name)
{
    // Clears the 41 bytes from offset 2, stopping just before the harvest-part byte at 43, so
    // nothing of a longer earlier name stays behind the new one.
    std::memset(raw.data() + 2, 0, NameLen + 1);
    setShortString(bytes(), 2, NameLen, name.left(NameLen));
}

double DVDat::MengeDt() const
{
    return Menge() * MengePreisFaktor(Einh(), eDt, Dichte());
}

QString DVBilanzDateiname(int startMonat, int jahr)
{
    // Only a period starting in July spans two years, e.g. (7, 2020) gives
    // Duengerbilanz2020_2021.DBL; every other start month gets the single-year name.
    if (startMonat == 7)
        return QStringLiteral("Duengerbilanz%1_%2.DBL").arg(jahr).arg(jahr + 1);
    return QStringLiteral("Duengerbilanz%1.DBL").arg(jahr);
}

QByteArray DVBilanzToBytes(const DVBilanzDatei& d)
{
    // The header is zero-filled to HeaderSize; its fields end at offset 26, so bytes 26 to 49 stay
    // zero.
    QByteArray out(DVBilanzDatei::HeaderSize, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    Bytes b(p, std::size_t(out.size()));
    std::memcpy(p, kHeader.constData(), 6);
    setF64(b, 6, d.Datum);
    setU16(b, 14, std::uint16_t(d.StartMonat));
    setU16(b, 16, std::uint16_t(d.Jahr));
    setF64(b, 18, d.Flaeche);
    for (int k = 0; k < kDVSavedLists; ++k)
        for (const DVDat& r : d.Listen[std::size_t(k)]) {
            // Works on a copy so the caller's records keep their own byte 0; the written byte 0 is
            // the list index k, which the reader uses to sort records back. Lists from
            // kDVSavedLists on are never written.
            DVDat c = r;
            c.setKategorie(k);
            out.append(c.toByteArray());
        }
    return out;
}

bool DVBilanzFromBytes(const QByteArray& data, DVBilanzDatei& d, QStringList* problems)
{
    // Lists are emptied first, so even an early failure leaves no records from an earlier load;
    // the header fields of d are only overwritten once the tag check passes.
    for (auto& l : d.Listen)
        l.clear();
    auto note = [&](const QString& t) {
        LogError(QStringLiteral("[Dünger Betriebsbilanz] ") + t);
        if (problems)
            problems->append(t);
    };
    if (data.size() < DVBilanzDatei::HeaderSize || !data.startsWith(kHeader)) {
        note(QStringLiteral("Die Bilanzdatei ist beschädigt oder hat ein unbekanntes Format."));
        return false;
    }
    const ConstBytes b(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    d.Datum = getF64(b, 6);
    d.StartMonat = getU16(b, 14);
    d.Jahr = getU16(b, 16);
    d.Flaeche = getF64(b, 18);
    // A bad area is reset to 0 and reported, but it does not make the result false.
    if (!std::isfinite(d.Flaeche) || d.Flaeche < 0) {
        note(QStringLiteral("Die genutzte Fläche in der Bilanzdatei ist ungültig und wurde auf 0 gesetzt."));
        d.Flaeche = 0;
    }
    bool sound = true;
    if (d.StartMonat != 1 && d.StartMonat != 7) {
        note(QStringLiteral("Der Beginn des Bilanzzeitraums (Monat %1) ist ungültig.").arg(d.StartMonat));
        sound = false;
    }
    qsizetype pos = DVBilanzDatei::HeaderSize;
    int index = 0;
    // Only whole records are read; e.g. 340 bytes give three 95-byte records after the 50-byte
    // header, ending at 335, and the 5 leftover bytes are reported below.
    while (pos + qsizetype(DVDat::Size) <= data.size()) {
        DVDat r;
        r.assign(data.constData() + pos);
        pos += qsizetype(DVDat::Size);
        ++index;
        // A record with an unknown list index is skipped, not fatal; later records still load.
        if (r.Kategorie() >= kDVSavedLists) {
            note(QStringLiteral("Satz %1 der Bilanzdatei hat die unbekannte Liste %2 und wurde übergangen.")
                     .arg(index)
                     .arg(r.Kategorie()));
            sound = false;
            continue;
        }
        d.Listen[r.Kategorie()].push_back(r);
    }
    if (pos != data.size()) {
        note(QStringLiteral("Die Bilanzdatei endet mitten in einem Satz; %1 Bytes wurden übergangen.").arg(data.size() - pos));
        sound = false;
    }
    return sound;
}

bool SaveDVBilanz(const QString& dir, const DVBilanzDatei& d, QString* error)
{
    const QString name = DVBilanzDateiname(d.StartMonat, d.Jahr);
    QString path = findFileInDir(dir, name);
    if (path.isEmpty())
        path = QDir(dir).filePath(name);
    return writeWithBackup(path, DVBilanzToBytes(d), error);
}

bool DVBilanzExists(const QString& dir, int startMonat, int jahr)
{
    return !findFileInDir(dir, DVBilanzDateiname(startMonat, jahr)).isEmpty();
}

bool LoadDVBilanz(const QString& dir, int startMonat, int jahr, DVBilanzDatei& d, QStringList* problems)
{
    const QString path = findFileInDir(dir, DVBilanzDateiname(startMonat, jahr));
    if (path.isEmpty()) {
        if (problems)
            problems->append(QStringLiteral("Zu diesem Zeitraum sind noch keine Bilanzdaten gespeichert."));
        return false;
    }
    bool ok = false;
    const QByteArray data = readWhole(path, &ok);
    LogIO(QStringLiteral("Lesen ") + path);
    if (!ok) {
        if (problems)
            problems->append(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    DVBilanzFromBytes(data, d, problems);
    // Success depends only on the header, so a file with skipped records or a bad start month
    // still counts as loaded, with the reasons left in problems.
    return data.size() >= DVBilanzDatei::HeaderSize && data.startsWith(kHeader);
}

QByteArray TierausscheidungToBytes(const DVListe& list)
{
    QByteArray out = kHeader;
    for (const DVDat& r : list)
        out.append(r.toByteArray());
    return out;
}

bool TierausscheidungFromBytes(const QByteArray& data, DVListe& list, QStringList* problems)
{
    auto note = [&](const QString& t) {
        LogError(QStringLiteral("[Tierausscheidungen] ") + t);
        if (problems)
            problems->append(t);
    };
    // This format has no 50-byte header: records follow the tag directly. The list is appended to,
    // not cleared; LoadTierausscheidung clears it first.
    if (!data.startsWith(kHeader)) {
        note(QStringLiteral("Die Datei Tierausscheidung.dat hat ein unbekanntes Format."));
        return false;
    }
    qsizetype pos = kHeader.size();
    bool sound = true;
    int index = 0;
    while (pos + qsizetype(DVDat::Size) <= data.size()) {
        DVDat r;
        r.assign(data.constData() + pos);
        pos += qsizetype(DVDat::Size);
        ++index;
        // Only the three nutrient contents are checked; a line with any non-finite content is
        // dropped.
        const double v[3] = {r.N(), r.P2O5(), r.K2O()};
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
            note(QStringLiteral("Zeile %1 der Tierausscheidungen ist beschädigt und wurde übergangen.").arg(index));
            sound = false;
            continue;
        }
        list.push_back(r);
    }
    if (pos != data.size()) {
        note(QStringLiteral("Die Datei Tierausscheidung.dat endet mitten in einer Zeile; %1 Bytes wurden übergangen.")
                 .arg(data.size() - pos));
        sound = false;
    }
    return sound;
}

bool LoadTierausscheidung(const QString& dir, DVListe& list, QStringList* problems)
{
    list.clear();
    const QString path = findFileInDir(dir, QString::fromLatin1(kTierausscheidungDatei));
    if (path.isEmpty())
        return true;
    bool ok = false;
    const QByteArray data = readWhole(path, &ok);
    if (!ok) {
        if (problems)
            problems->append(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return TierausscheidungFromBytes(data, list, problems);
}

bool SaveTierausscheidung(const QString& dir, const DVListe& list, QString* error)
{
    QString path = findFileInDir(dir, QString::fromLatin1(kTierausscheidungDatei));
    if (path.isEmpty())
        path = QDir(dir).filePath(QString::fromLatin1(kTierausscheidungDatei));
    return writeWithBackup(path, TierausscheidungToBytes(list), error);
}

QString TierartText(int zuordnung)
{
    switch (zuordnung) {
    case 0: return QStringLiteral("Rind");
    case 1: return QStringLiteral("Schwein");
    case 2: return QStringLiteral("Geflügel");
    case 3: return QStringLiteral("Sonstige");
    default: return QString();
    }
}

} // namespace kw
