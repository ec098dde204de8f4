// Conversion of an old-format year ("SCHL", "ARB", "FLUR" + year + ".DAT") into the current files.
// Everything is converted in memory first; the operations and parcels files are written before the
// fields file, because the fields file marks the year as converted: a conversion that stops half way
// runs again at the next start instead of leaving a year without its operations.

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/store/harvest_year.h"
#include "core/store/old_records.h"
#include "core/store/store_callbacks.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <exception>
#include <unordered_map>

namespace kw {

namespace {
// Packs the field number into bits 48..63 and the part into bits 32..47, then XORs in the date's
// hash. For field 5, part 2 that is 0x0005000200000000 ^ hash(date). Different lines can share a
// key, so callers compare the fields again.
std::uint64_t opKey(int nr, int teil, double date)
{
    return (std::uint64_t(std::uint16_t(nr)) << 48) ^ (std::uint64_t(std::uint16_t(teil)) << 32)
        ^ std::uint64_t(std::hash<double>{}(date));
}

// Each converted file starts with the year file header, and records are appended after it.
QByteArray withHeader() { return QByteArray(kYearFileHeader, kYearFileHeaderSize); }
} // namespace

// Returns 0 on every path, success included. A caller sees the result only in the files written.
int TOSchlaege::ImportOldYear(int jahr)
{
    LogCall(QStringLiteral("[GetPreviusVersionData] %1").arg(jahr));
    const QString dir = dataDir();
    const QDir d(dir);
    const QString oldFields = FindDataFile(dir, OldFieldsFileName(jahr));
    if (oldFields.isEmpty()) {
        LogError(QStringLiteral("Datei EJ:%1  ").arg(jahr) + d.filePath(OldFieldsFileName(jahr))
                 + QStringLiteral(" konnte nicht gefunden werden"));
        return 0;
    }

    // Fields.
    LogIO(QStringLiteral("Datei V4 einlesen ") + oldFields);
    QByteArray fieldBytes = withHeader();
    std::unordered_map<std::uint32_t, double> fieldArea;
    {
        const QString name = QFileInfo(oldFields).fileName();
        int bad = 0;
        QString lastError;
        // Each record is handled in its own try block. TSchlag5::ReadV4 throws on a short record
        // or a negative number or year, so a bad record is counted and skipped instead of stopping
        // the file.
        const RecordReadResult r = ReadRecordFile(oldFields, TSchlag5::OldSize, 0, 65535, [&](ConstBytes rec) {
            try {
                const int nr = getI16(rec, 0);
                const int jahrAlt = getI16(rec, 3);
                // Negative keys are clamped only for the constructor; ReadV4 reads them again from
                // the record and rejects them. The old field record keeps the year at offset 3 and
                // the part at byte 2.
                TSchlag5 f(std::max(nr, 0), std::max(jahrAlt, 0), getU8(rec, 2));
                f.ReadV4(rec);
                // The key is SchlagNr << 16 | Teil; field 7, part 1 gives 0x00070001. On a
                // duplicate key, emplace keeps the first area.
                fieldArea.emplace((std::uint32_t(f.SchlagNr()) << 16) | f.Teil(), f.Flaeche());
                fieldBytes.append(reinterpret_cast<const char*>(f.raw.data()), qsizetype(f.raw.size()));
            } catch (const std::exception& e) {
                ++bad;
                lastError = QString::fromUtf8(e.what());
            }
        });
        if (!r.opened) {
            LogError(oldFields + QStringLiteral(" ") + r.error);
            return 0;
        }
        // A damaged file or rejected records are reported, but the conversion goes on with the
        // records that were read.
        if (r.damaged || bad > 0) {
            LogError(name + QStringLiteral(" : ") + (r.damaged ? r.error : QStringLiteral("%1 Datensätze abgelehnt: %2").arg(bad).arg(lastError)));
            callbacks().error(QStringLiteral("Fehler beim Lesen der Datei ") + name);
        }
    }

    // Operations.
    QByteArray opBytes;
    const QString oldOps = FindDataFile(dir, OldOperationsFileName(jahr));
    if (!oldOps.isEmpty()) {
        LogIO(QStringLiteral("Datei V4 einlesen ") + oldOps);
        std::vector<std::unique_ptr<toArb>> ops;
        const QString name = QFileInfo(oldOps).fileName();
        // No try block is needed here, because toArb::ReadV4 catches and logs its own exceptions.
        const RecordReadResult r = ReadRecordFile(oldOps, toArb::OldSize, 0, qint64(1) << 31, [&](ConstBytes rec) {
            auto op = std::make_unique<toArb>();
            op->ReadV4(rec);
            // A line for the whole field with no area of its own takes the area of its field and
            // part from the fields file. When the field is unknown, the area stays 0.
            if (!op->Teilflaeche() && op->TFGroesse() == 0.0) {
                auto it = fieldArea.find((std::uint32_t(std::uint16_t(op->SchlagNr())) << 16) | std::uint16_t(op->Teil()));
                if (it != fieldArea.end())
                    op->setTFGroesse(it->second);
            }
            // A further line whose old day byte is 0 has no date. It takes the date of the line
            // before it when kind, field and part match. The later grouping keys on the date, so
            // without this the line would not find its main line.
            if (!ops.empty() && op->Zeilentyp() == 1 && getU8(rec, 11) == 0) {
                const toArb& prev = *ops.back();
                if (prev.Art() == op->Art() && prev.SchlagNr() == op->SchlagNr() && prev.Teil() == op->Teil())
                    op->setDatum(prev.Datum());
            }
            ops.push_back(std::move(op));
        });
        if (r.damaged)
            LogError(QStringLiteral("Fehler beim Einlesen von ") + name + QStringLiteral(" ") + r.error);

        // Group values: first by position, then every main line gets a fresh value that it shares with
        // the further lines of its field, part and date and with the further lines directly behind it.
        auto* rng = QRandomGenerator::global();
        // The first pass gives each line a group by position. Further lines that the second pass
        // does not reach keep this value.
        double running = 0.0;
        for (auto& op : ops) {
            if (op->Notiz()) {
                op->setGruppe(running + 1.0);
            } else if (op->Zeilentyp() == 0) {
                running = rng->generateDouble();
                op->setGruppe(running);
            } else {
                op->setGruppe(running);
            }
        }
        // Only further lines (types 1 and 2) are indexed, and notes are left out.
        std::unordered_multimap<std::uint64_t, toArb*> further;
        for (auto& op : ops)
            if (!op->Notiz() && (op->Zeilentyp() == 1 || op->Zeilentyp() == 2))
                further.emplace(opKey(op->SchlagNr(), op->Teil(), op->Datum()), op.get());
        // Each main line draws a fresh value, which replaces the value from the first pass.
        for (std::size_t i = 0; i < ops.size(); ++i) {
            toArb& op = *ops[i];
            if (op.Notiz() || op.Zeilentyp() != 0)
                continue;
            const double g = rng->generateDouble();
            op.setGruppe(g);
            auto range = further.equal_range(opKey(op.SchlagNr(), op.Teil(), op.Datum()));
            for (auto it = range.first; it != range.second; ++it) {
                toArb* f = it->second;
                // This check drops lines whose key only collided in opKey.
                if (f->SchlagNr() == op.SchlagNr() && f->Teil() == op.Teil() && f->Datum() == op.Datum())
                    f->setGruppe(g);
            }
            // Type 1 lines directly behind the main line follow it even when their date differs.
            // The run ends at the first note or line of another type.
            for (std::size_t j = i + 1; j < ops.size() && !ops[j]->Notiz() && ops[j]->Zeilentyp() == 1; ++j)
                ops[j]->setGruppe(g);
        }
        // Notes follow the group of the line before them.
        double last = 0.0;
        // Group values lie in [0,1), so last + 1.0 puts a note in [1,2), apart from every line's
        // group. A note at the start of the file gets 1.0.
        for (auto& op : ops) {
            if (op->Notiz())
                op->setGruppe(last + 1.0);
            else
                last = op->Gruppe();
        }
        // opBytes stays empty when no operations file was found, and then no operations file is
        // written.
        opBytes = withHeader();
        opBytes.reserve(kYearFileHeaderSize + qsizetype(ops.size()) * qsizetype(toArb::Size));
        for (const auto& op : ops)
            opBytes.append(reinterpret_cast<const char*>(op->raw.data()), qsizetype(op->raw.size()));
    } else {
        LogAblauf(QStringLiteral("Datei ") + d.filePath(OldOperationsFileName(jahr)) + QStringLiteral(" konnte nicht gefunden werden"));
    }

    // Parcel shares.
    QByteArray parcelBytes;
    const QString oldParcels = FindDataFile(dir, OldParcelsFileName(jahr));
    if (!oldParcels.isEmpty()) {
        parcelBytes = withHeader();
        const RecordReadResult r = ReadRecordFile(oldParcels, toFlur::OldSize, 0, qint64(1) << 31, [&](ConstBytes rec) {
            toFlur s;
            s.ReadV4(rec);
            parcelBytes.append(reinterpret_cast<const char*>(s.raw.data()), qsizetype(s.raw.size()));
        });
        LogDetail(QStringLiteral("V4 Flurdatensätze %1 gelesen: %2").arg(jahr).arg(r.records));
        if (r.damaged) {
            LogError(QFileInfo(oldParcels).fileName() + QStringLiteral(" : ") + r.error);
            callbacks().error(QStringLiteral("Fehler beim Lesen der Datei ") + QFileInfo(oldParcels).fileName());
        }
    }

    QString err;
    bool ok = true;
    // Each write runs only if the one before it succeeded. A failure therefore always keeps the
    // fields file from being written.
    if (!opBytes.isEmpty())
        ok = writeFileAtomic(DataFilePath(dir, OperationsFileName(jahr)), opBytes, &err);
    if (ok && !parcelBytes.isEmpty())
        ok = writeFileAtomic(DataFilePath(dir, ParcelsFileName(jahr)), parcelBytes, &err);
    const QString fieldsPath = DataFilePath(dir, FieldsFileName(jahr));
    if (ok)
        ok = writeFileAtomic(fieldsPath, fieldBytes, &err);
    // Files written before the failing write are left in place.
    if (!ok) {
        LogError(QStringLiteral("JahrSpeichern %1 : %2").arg(jahr).arg(err));
        callbacks().error(QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(jahr));
        return 0;
    }
    LogIO(QStringLiteral("Datei einlesen ") + fieldsPath);
    return 0;
}

} // namespace kw
