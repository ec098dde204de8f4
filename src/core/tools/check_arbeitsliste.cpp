/*
 * Turns one harvest year of the store into two grids of rows, fields with their operations on the
 * left and fields with their parcel shares on the right, and edits the records behind those rows.
 * Start builds the rows for a view and records the year object and the store's change count;
 * valid() compares both. The editing methods check valid() first, so Start must run before any
 * edit. Key edits change records in place and mark the year changed, while inserting or deleting a
 * field rebuilds the rows. Store saves the year only after numbered copies of its files exist.
 */
#include "core/tools/check_arbeitsliste.h"

#include "core/base/log.h"
#include "core/base/utils.h"
#include "core/geo/field_boundaries.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"
#include "core/tools/datensicherung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace kw {

namespace {

// Highest field number and part that CheckKeys accepts.
constexpr int kMaxKey = 32767;

// A zero date stays empty, as does one that does not convert to a valid date; others show with a
// two-digit year.
QString dateText(double d)
{
    if (d == 0)
        return QString();
    const QDate date = DoubleToDate(d);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString();
}

// Fixed widths keep keys aligned in the grid: field 5, part 1 gives "Schlag:  5/ 1".
QString keyText(int year, int nr, int teil)
{
    return QString::asprintf("EJ:%4d Schlag: %2d/%2d", year, nr, teil);
}

} // namespace

// Codes without a letter, 3 among them, show "?".
QChar KindLetter(int art)
{
    switch (art) {
    case 0: return QLatin1Char('B');
    case 1: return QLatin1Char('D');
    case 2: return QLatin1Char('A');
    case 4: return QLatin1Char('P');
    case 5: return QLatin1Char('S');
    case 6: return QLatin1Char('E');
    default: return QLatin1Char('?');
    }
}

QChar LineTypeLetter(int zeilentyp)
{
    switch (zeilentyp) {
    case 0: return QLatin1Char('M');
    case 1: return QLatin1Char('S');
    case 2: return QLatin1Char('X');
    default: return QLatin1Char('?');
    }
}

CheckArbeitsliste::CheckArbeitsliste(tGesamt_Schlagdaten& store, int year) : m_store(store), m_year(year) {}

TOSchlaege* CheckArbeitsliste::yearObject() const { return m_store.GetYear(m_year); }

// Rows stay usable only while the year object they point into is the one they were built from and
// the store counted no change since. Before Start, or for a missing year, m_built is null and this
// is false.
bool CheckArbeitsliste::valid() const
{
    return m_built && yearObject() == m_built && m_store.ChangeCount() == m_changeCount;
}

// Taking the current count as the baseline lets changes made through this model keep valid() true.
void CheckArbeitsliste::ownChange() { m_changeCount = m_store.ChangeCount(); }

// Each row gets its full number of empty cells, so later code can assign cells by index.
CheckArbeitsliste::Row CheckArbeitsliste::emptyRow(int columns) const
{
    Row r;
    for (int i = 0; i < columns; ++i)
        r.cells << QString();
    return r;
}

CheckArbeitsliste::Row CheckArbeitsliste::headingRow(int columns) const
{
    Row r = emptyRow(columns);
    r.kind = RowKind::Heading;
    r.cells[0] = QStringLiteral("(ohne Schlag)");
    return r;
}

CheckArbeitsliste::Row CheckArbeitsliste::fieldRow(TSchlag5* f) const
{
    Row r = emptyRow(kLeftColumns);
    r.kind = RowKind::Field;
    r.field = f;
    // A blank name shows as "(Schlag)", so the first column of a field row is never empty.
    r.cells[0] = f->Name().trimmed().isEmpty() ? QStringLiteral("(Schlag)") : f->Name();
    r.cells[1] = QString::asprintf("%2d", int(f->SchlagNr()));
    r.cells[2] = QString::asprintf("%2d", int(f->Teil()));
    return r;
}

CheckArbeitsliste::Row CheckArbeitsliste::opRow(toArb* op, bool) const
{
    Row r = emptyRow(kLeftColumns);
    r.kind = RowKind::Operation;
    r.op = op;
    // Cells 1 to 5 hold date with kind and line letters, the key, the name and quantity or the
    // note, and the group; the rest stay empty.
    r.cells[1] = dateText(op->Datum()) + QStringLiteral("  ") + KindLetter(op->Art()) + QLatin1Char('/')
        + LineTypeLetter(op->Zeilentyp());
    r.cells[2] = keyText(op->Erntejahr(), op->SchlagNr(), op->Teil());
    if (op->Notiz()) {
        r.cells[3] = QStringLiteral("Notiz : ");
        r.cells[4] = op->Notiztext();
    } else {
        r.cells[3] = op->Bezeichnung();
        r.cells[4] = QString::asprintf("%5.1f", op->Menge());
    }
    r.cells[5] = QString::asprintf("%8.6f", op->Gruppe());
    return r;
}

CheckArbeitsliste::Row CheckArbeitsliste::parcelRow(toFlur* p, const char* keyFormat) const
{
    Row r = emptyRow(kRightColumns);
    r.kind = RowKind::Parcel;
    r.parcel = p;
    // keyFormat takes field number, then part; the operations view passes wider widths than the
    // other views.
    r.cells[0] = QString::asprintf(keyFormat, int(p->SchlagNr()), int(p->Teil()));
    r.cells[1] = p->Gemarkung() + QLatin1Char('/') + p->Flur() + QLatin1Char('/') + p->Flurstueck();
    r.cells[2] = QString::asprintf("%8.4f", p->Flaeche());
    return r;
}

// Each field row is followed by its parcel rows and an empty separator; parcels of no field follow
// under a heading only if there are any.
void CheckArbeitsliste::addRightYear()
{
    TOSchlaege* y = yearObject();
    for (const auto& f : *y) {
        Row r = emptyRow(kRightColumns);
        r.kind = RowKind::Field;
        r.field = f.get();
        r.cells[0] = QStringLiteral("%1/%2").arg(f->SchlagNr()).arg(f->Teil());
        r.cells[1] = QString::asprintf("%8.4f ha", f->Flaeche());
        m_right.push_back(r);
        for (const auto& p : f->Fluren)
            m_right.push_back(parcelRow(p.get(), "%2d / %2d"));
        m_right.push_back(emptyRow(kRightColumns));
    }
    if (y->OrphanParcels().Count() > 0) {
        m_right.push_back(headingRow(kRightColumns));
        for (const auto& p : y->OrphanParcels())
            m_right.push_back(parcelRow(p.get(), "%2d / %2d"));
    }
}

// The left grid mirrors the right: each field, its operations and a separator, then the operations
// without a field.
void CheckArbeitsliste::buildYearView()
{
    TOSchlaege* y = yearObject();
    for (const auto& f : *y) {
        m_left.push_back(fieldRow(f.get()));
        for (const auto& op : f->Arbeiten)
            m_left.push_back(opRow(op.get(), false));
        m_left.push_back(emptyRow(kLeftColumns));
    }
    if (y->OrphanOperations().Count() > 0) {
        m_left.push_back(headingRow(kLeftColumns));
        for (const auto& op : y->OrphanOperations())
            m_left.push_back(opRow(op.get(), false));
    }
    addRightYear();
}

// The year's operations and parcels as flat lists, with those without a field after the others and
// no field rows or separators.
void CheckArbeitsliste::buildOperationsView()
{
    TOSchlaege* y = yearObject();
    for (toArb* op : y->AllOperations())
        m_left.push_back(opRow(op, false));
    for (const auto& op : y->OrphanOperations())
        m_left.push_back(opRow(op.get(), false));
    for (toFlur* p : y->AllParcels())
        m_right.push_back(parcelRow(p, "%3d / %3d "));
    for (const auto& p : y->OrphanParcels())
        m_right.push_back(parcelRow(p.get(), "%3d / %3d "));
}

void CheckArbeitsliste::buildFieldsView()
{
    for (const auto& f : *yearObject())
        m_left.push_back(fieldRow(f.get()));
    addRightYear();
}

void CheckArbeitsliste::Start(Ansicht ansicht)
{
    m_ansicht = ansicht;
    m_left.clear();
    m_right.clear();
    // The snapshot is taken before building, so a missing year leaves both grids empty and valid()
    // false.
    m_built = yearObject();
    m_changeCount = m_store.ChangeCount();
    if (!m_built)
        return;
    switch (ansicht) {
    case Ansicht::Jahr: buildYearView(); break;
    case Ansicht::Arbeiten: buildOperationsView(); break;
    case Ansicht::Schlaege: buildFieldsView(); break;
    }
}

bool CheckArbeitsliste::CheckKeys(const Keys& k, bool field, QString* error)
{
    QString e;
    if (k.nr < 1 || k.nr > kMaxKey)
        e = QStringLiteral("Die Schlagnummer muss zwischen 1 und %1 liegen.").arg(kMaxKey);
    else if (k.teil < 0 || k.teil > kMaxKey)
        e = QStringLiteral("Der Teil muss zwischen 0 und %1 liegen.").arg(kMaxKey);
    else if (k.jahr < tGesamt_Schlagdaten::kFirstYear || k.jahr > tGesamt_Schlagdaten::kLastYear)
        e = QStringLiteral("Das Jahr muss zwischen %1 und %2 liegen.").arg(tGesamt_Schlagdaten::kFirstYear).arg(tGesamt_Schlagdaten::kLastYear);
    else if (field && (k.nummer < 0 || k.nummer > 65535))
        e = QStringLiteral("Die Betriebsnummer muss zwischen 0 und 65535 liegen.");
    // Only the first failing check is reported, and error is left untouched on success.
    if (!e.isEmpty() && error)
        *error = e;
    return e.isEmpty();
}

bool CheckArbeitsliste::LeftKeys(int row, Keys* k) const
{
    if (row < 0 || row >= int(m_left.size()) || !valid())
        return false;
    const Row& r = m_left[std::size_t(row)];
    if (r.kind == RowKind::Field) {
        *k = Keys{r.field->SchlagNr(), r.field->Teil(), r.field->Erntejahr(), r.field->Geparkt(), r.field->Nummer()};
        return true;
    }
    if (r.kind == RowKind::Operation) {
        *k = Keys{r.op->SchlagNr(), r.op->Teil(), r.op->Erntejahr(), false, 0};
        return true;
    }
    // Headings, separators and removed rows have no keys.
    return false;
}

bool CheckArbeitsliste::RightKeys(int row, Keys* k) const
{
    if (row < 0 || row >= int(m_right.size()) || !valid())
        return false;
    const Row& r = m_right[std::size_t(row)];
    if (r.kind != RowKind::Parcel)
        return false;
    *k = Keys{r.parcel->SchlagNr(), r.parcel->Teil(), r.parcel->Erntejahr(), false, 0};
    return true;
}

bool CheckArbeitsliste::SetLeftKeys(int row, const Keys& k, QString* error)
{
    Keys old;
    if (!LeftKeys(row, &old)) {
        // LeftKeys fails both for a stale list and for a row without keys; valid() tells which
        // message applies.
        if (error)
            *error = valid() ? QStringLiteral("Die Zeile %1 enth\u00E4lt keinen Schlag und keine Arbeit.").arg(row)
                             : QStringLiteral("Die Daten wurden inzwischen ge\u00E4ndert; bitte die Liste neu aufbauen.");
        return false;
    }
    Row& r = m_left[std::size_t(row)];
    const bool field = r.kind == RowKind::Field;
    if (!CheckKeys(k, field, error))
        return false;
    // The duplicate test below compares number and part within the loaded year only, whatever
    // k.jahr says.
    if (field) {
        // Two fields with one key would be merged into one on the next reading.
        for (const auto& f : *yearObject())
            if (f.get() != r.field && f->SchlagNr() == k.nr && f->Teil() == k.teil) {
                if (error)
                    *error = QStringLiteral("Ein Schlag mit der Nummer %1 und dem Teil %2 ist schon vorhanden.").arg(k.nr).arg(k.teil);
                return false;
            }
        const int oldNr = r.field->SchlagNr(), oldTeil = r.field->Teil();
        // The boundary follows its field; a damaged boundary file is only reported.
        QString why;
        // The boundary is renamed only while the field stays in this year; if that fails, the
        // error is logged and the keys change anyway.
        if (k.jahr == m_year && !rekeyBoundary(m_store.dataDir(), m_year, oldNr, oldTeil, k.nr, k.teil, &why))
            LogError(QStringLiteral("[CheckArbeitsliste] ") + why);
        r.field->SetKeys(k.nr, k.teil, k.jahr);
        r.field->setNummer(std::uint16_t(k.nummer));
        r.field->setGeparkt(k.geparkt);
        // The row is not rebuilt: it keeps its place and marks the new keys with "*".
        r.cells[1] = QString::asprintf("* %3d", k.nr);
        r.cells[2] = QString::asprintf("* %3d", k.teil);
    } else {
        r.op->SetKeys(k.nr, k.teil, k.jahr);
        r.cells[2] = QStringLiteral("* ") + keyText(k.jahr, k.nr, k.teil);
    }
    // Geaendert marks the year for saving; m_changed feeds changed().
    yearObject()->Geaendert = true;
    m_changed = true;
    return true;
}

bool CheckArbeitsliste::SetRightKeys(int row, const Keys& k, QString* error)
{
    Keys old;
    if (!RightKeys(row, &old)) {
        if (error)
            *error = QStringLiteral("Die Zeile %1 enth\u00E4lt kein Flurst\u00FCck.").arg(row);
        return false;
    }
    // Parcel keys are checked for range only, so several shares may carry one key.
    if (!CheckKeys(k, false, error))
        return false;
    Row& r = m_right[std::size_t(row)];
    r.parcel->SetKeys(k.nr, k.teil, k.jahr);
    r.cells[0] = QString::asprintf("%2d / %2d", k.nr, k.teil);
    yearObject()->Geaendert = true;
    m_changed = true;
    return true;
}

bool CheckArbeitsliste::InsertField(const Keys& k, QString* error)
{
    if (!valid()) {
        if (error)
            *error = QStringLiteral("Die Daten wurden inzwischen ge\u00E4ndert; bitte die Liste neu aufbauen.");
        return false;
    }
    if (!CheckKeys(k, true, error))
        return false;
    TOSchlaege* y = yearObject();
    // at starts past the end and takes the index of the first field sorting after the new keys:
    // with fields 1/0 and 3/0, keys 2/1 give 1. Equal keys are refused.
    int at = y->Count();
    for (int i = 0; i < y->Count(); ++i) {
        const TSchlag5* f = y->at(i);
        if (f->SchlagNr() == k.nr && f->Teil() == k.teil) {
            if (error)
                *error = QStringLiteral("Indexfehler");
            return false;
        }
        if (at == y->Count() && (f->SchlagNr() > k.nr || (f->SchlagNr() == k.nr && f->Teil() > k.teil)))
            at = i;
    }
    auto field = std::make_unique<TSchlag5>(k.nr, k.jahr, k.teil);
    field->setName(QStringLiteral("Neuer Schlag"));
    field->setNummer(std::uint16_t(k.nummer));
    field->setGeparkt(k.geparkt);
    y->InsertAt(std::move(field), at);
    // Recording the change as this model's own and rebuilding puts the new field in its place in
    // the current view.
    ownChange();
    y->Geaendert = true;
    m_changed = true;
    Start(m_ansicht);
    return true;
}

bool CheckArbeitsliste::DeleteLeft(int row, const std::function<Answer(const QString&)>& ask)
{
    if (row < 0 || row >= int(m_left.size()) || !valid())
        return false;
    Row& r = m_left[std::size_t(row)];
    TOSchlaege* y = yearObject();
    if (r.kind == RowKind::Field) {
        TSchlag5* f = r.field;
        const int index = y->FindIndex(f->SchlagNr(), f->Teil());
        // FindIndex must lead to this very object; otherwise nothing is deleted.
        if (index < 0 || y->at(index) != f)
            return false;
        // Each question is asked only when the field has such records.
        if (f->Arbeiten.Count() > 0) {
            const Answer a = ask(QStringLiteral("Es sind %1 Arbeitsdatens\u00E4tze gespeichert. Sollen diese gel\u00F6scht werden?")
                                     .arg(f->Arbeiten.Count()));
            if (a == Answer::Cancel)
                return false;
            if (a == Answer::Yes) {
                f->Arbeiten.Clear();
                y->AllOperations();
                m_store.AllOperations();
                y->Geaendert = true;
                m_changed = true;
            }
        }
        if (f->Fluren.Count() > 0) {
            const Answer a = ask(QStringLiteral("Es sind %1 Flurdatens\u00E4tze gespeichert. Sollen diese gel\u00F6scht werden?")
                                     .arg(f->Fluren.Count()));
            // A Cancel here may follow deleted operations. The rows are then rebuilt and true
            // reports that change; otherwise nothing changed and the result is false.
            if (a == Answer::Cancel) {
                y->AllOperations();
                if (m_changed)
                    Start(m_ansicht);
                return m_changed;
            }
            if (a == Answer::Yes)
                f->Fluren.Clear();
        }
        QString why;
        // A boundary that cannot be removed is only logged; the field is still removed.
        if (!removeBoundary(m_store.dataDir(), m_year, f->SchlagNr(), f->Teil(), &why))
            LogError(QStringLiteral("[CheckArbeitsliste] ") + why);
        // What the user chose to keep stays as records without a field, listed below "(ohne Schlag)".
        y->RemoveKeepingRecords(index);
        ownChange();
        m_store.AllOperations();
        m_store.AllParcels();
        m_changed = true;
        Start(m_ansicht);
        return true;
    }
    if (r.kind == RowKind::Operation) {
        // An operation is searched in each field's list first, then among the operations without a
        // field.
        toArb* op = r.op;
        bool removed = false;
        for (const auto& f : *y) {
            const int i = f->Arbeiten.IndexOf(op);
            if (i >= 0) {
                f->Arbeiten.Delete(i);
                removed = true;
                break;
            }
        }
        if (!removed) {
            const int i = y->OrphanOperations().IndexOf(op);
            if (i >= 0) {
                y->OrphanOperations().Delete(i);
                removed = true;
            }
        }
        if (!removed)
            return false;
        y->AllOperations();
        m_store.AllOperations();
        // The row stays in place, marked Removed with dashes, so the indices of the other rows
        // remain those shown.
        r.kind = RowKind::Removed;
        r.op = nullptr;
        for (int c = 1; c <= 3; ++c)
            r.cells[c] = QStringLiteral("-");
        y->Geaendert = true;
        m_changed = true;
        return true;
    }
    return false;
}

bool CheckArbeitsliste::Store(QStringList* copies, QString* error)
{
    // Each failure is both logged and passed back through error.
    auto fail = [error](const QString& text) {
        LogError(QStringLiteral("[CheckArbeitsliste] ") + text);
        if (error)
            *error = text;
        return false;
    };
    if (!valid())
        return fail(QStringLiteral("Die Daten wurden inzwischen ge\u00E4ndert; es wird nichts gespeichert."));
    const QString dir = m_store.dataDir();
    const QString ej = QString::number(m_year);
    const QStringList bases{QStringLiteral("Arbeiten"), QStringLiteral("Schlaege"), QStringLiteral("Fluren"),
                            QStringLiteral("Schlaggrenzen")};
    // The file paths run parallel to bases; an empty path is skipped when copying.
    const QStringList files{FindDataFile(dir, OperationsFileName(m_year)), FindDataFile(dir, FieldsFileName(m_year)),
                            FindDataFile(dir, ParcelsFileName(m_year)), FindDataFile(dir, boundaryFileName(m_year))};
    auto bakName = [&](const QString& base, int n) {
        return QDir(dir).filePath(base + ej + QStringLiteral("(%1).bak").arg(n));
    };
    // n is the smallest number free for all four names at once, so one store's copies share it:
    // with "Arbeiten" + EJ + "(1).bak" present, n becomes 2 for every file.
    int n = 1;
    for (;; ++n) {
        bool free = true;
        for (const QString& b : bases)
            free = free && !QFileInfo::exists(bakName(b, n));
        if (free)
            break;
    }
    QStringList made;
    for (int i = 0; i < bases.size(); ++i) {
        if (files[i].isEmpty())
            continue;
        const QString target = bakName(bases[i], n);
        // A failed copy removes the copies already made, so no partial set is left behind.
        if (CopyVerified(files[i], target, true, false) < 0) {
            for (const QString& m : made)
                QFile::remove(m);
            return fail(QStringLiteral("Die Sicherungskopie %1 konnte nicht angelegt werden; es wurde nichts gespeichert.")
                            .arg(QDir::toNativeSeparators(target)));
        }
        made << target;
    }
    const bool saved = m_store.SaveYear(m_year);
    ownChange();
    if (!saved) {
        // On a failed save the copies just made are removed again.
        for (const QString& m : made)
            QFile::remove(m);
        return fail(QStringLiteral("Das Erntejahr %1 konnte nicht gespeichert werden; die Dateien sind unver\u00E4ndert.").arg(m_year));
    }
    // Only bare file names go to copies; m_changed clears only after a successful save.
    if (copies)
        for (const QString& m : made)
            *copies << QFileInfo(m).fileName();
    m_changed = false;
    return true;
}

} // namespace kw
