/*
 * Builds the per-field values the farm map shows for one year. It first reads that year's saved
 * requirement file, if there is one, into a table keyed by field name. It then walks the year's
 * fields, copying crop, variety and area, attaching the requirement found by name, and computing a
 * per-hectare margin for fields that have operations. Each field's position is stored in a hash
 * keyed by field number and part, which find() uses. mapClass sorts a value into a class by a list
 * of limits.
 */
#include "core/evaluation/field_map_values.h"

#include "core/evaluation/db_berechnung.h"
#include "core/evaluation/db_rec.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/store/multi_year_store.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <optional>

namespace kw {

const FieldMapValue* FieldMapValues::find(int schlagNr, int teil) const
{
    // The key packs the number into the upper 16 bits and the part into the lower 16: number 3,
    // part 2 gives 0x00030002. An unknown key yields -1 and so a null pointer.
    const int i = index.value(quint32(schlagNr) << 16 | quint32(teil & 0xFFFF), -1);
    return i >= 0 ? &fields[i] : nullptr;
}

FieldMapValues fieldMapValues(const tGesamt_Schlagdaten& store, int year)
{
    FieldMapValues out;
    out.year = year;
    const TOSchlaege* y = store.GetYear(year);
    if (!y)
        return out;
    // The saved requirement names its rows by field name, as the requirement window reads them back.
    QHash<QString, int> bedarf;
    const QString path = QDir(store.dataDir()).filePath(BedarfFileName(year));
    // A missing file leaves every field without a requirement and no error. A file that is read
    // only in part still gives its complete rows.
    if (QFileInfo::exists(path)) {
        const BedarfFile file = ReadBedarfFile(path);
        if (!file.ok)
            out.bedarfError = file.error;
        // Rows whose requirement and N requirement are both 0 are skipped. For a repeated name
        // only the first remaining row counts.
        for (const TBedarfItem& row : file.rows)
            if ((row.Duengebedarf() != 0 || row.NBedarf() != 0) && !bedarf.contains(row.SchlagName()))
                bedarf.insert(row.SchlagName(), row.Duengebedarf());
    }
    for (const auto& f : *y) {
        FieldMapValue v;
        v.schlagNr = f->SchlagNr();
        v.teil = f->Teil();
        v.nummer = f->Nummer();
        v.name = f->Name().trimmed();
        v.frucht = f->AnbauFrucht().trimmed();
        v.sorte = f->Sorte().trimmed();
        v.flaecheHa = f->Flaeche();
        // The lookup uses the untrimmed name, so it must match the saved name exactly, spaces
        // included.
        if (const auto it = bedarf.constFind(f->Name()); it != bedarf.cend()) {
            v.hasBedarf = true;
            v.nBedarf = it.value();
        }
        // Without operations hasDb stays false and dbJeHa stays 0, so the map can tell "no margin"
        // from a margin of 0.
        if (f->Arbeiten.Count() > 0) {
            TDBRec rec;
            DBBerechnen(*f, rec, nullptr, std::nullopt, std::nullopt);
            DBJeHektar(rec);
            v.hasDb = true;
            v.dbJeHa = DBI(rec);
        }
        // QHash::insert replaces an existing key, so when two fields share number and part, find()
        // returns the later one.
        out.index.insert(quint32(v.schlagNr) << 16 | quint32(v.teil & 0xFFFF), int(out.fields.size()));
        out.fields.append(v);
    }
    return out;
}

int mapClass(const QList<double>& limits, double value)
{
    int c = 0;
    // A value equal to a limit belongs to the next class. With limits {50,100,150,200}, the value
    // 20 gives 0, 100 gives 2 and 250 gives 4.
    while (c < limits.size() && value >= limits[c])
        ++c;
    return c;
}

} // namespace kw
