/*
 * Fills a DBAuswertung for one field or for a selection over the store and computes its first
 * result. ShowEinzelschlag evaluates a single field directly. SetData sets the kind, filters and
 * title and then calls DBNeuberechnen. DBNeuberechnen clears the results and lists, then walks the
 * requested years, adds each matching field's margin into Ergebnisse[0] and records the field in
 * Schlaege. A missing year is noted in Fehler and skipped; a year that is not a number is noted
 * and ends the walk.
 */
#include "core/evaluation/db_auswertung.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/evaluation/db_berechnung.h"
#include "core/store/multi_year_store.h"

namespace kw {

bool DBAuswertung::Finite() const
{
    // False as soon as any of the five results holds a non-finite sum.
    for (const TDBRec& r : Ergebnisse)
        if (!DBFinite(r))
            return false;
    return true;
}

void ShowEinzelschlag(DBAuswertung& a, const TSchlag5& field, bool mitListen)
{
    a.Auswertungsart = 0;
    a.Erntejahre = {QString::number(field.Erntejahr())};
    a.Fruechte.clear();
    a.Sorte.clear();
    // The name is cut to 41 characters, and the year follows it without a space.
    a.Caption = QStringLiteral("Deckungsbeitrag ") + field.Name().left(41) + QString::number(field.Erntejahr());
    a.Titel = field.Name();
    if (field.Teil() > 1)
        a.Titel += QStringLiteral(" Teil: ") + QString::number(field.Teil());
    a.Titel += QStringLiteral("  ");
    a.Listen.Clear();
    a.Schlaege = {DBSchlagRef{field.Erntejahr(), field.SchlagNr(), field.Teil(), field.Name()}};
    a.Fehler.clear();
    // All five results are cleared, not only the first, so no values from an earlier evaluation
    // remain in them.
    for (TDBRec& r : a.Ergebnisse)
        r.Clear(programSettings().StandardWaehrung);
    // No filters are passed, so every cycle of the field is added.
    DBBerechnen(field, a.Ergebnisse[0], mitListen ? &a.Listen : nullptr, std::nullopt, std::nullopt);
    a.Bloecke = 1;
    // Bloecke grows while results 1, 2 and 3 in turn have a non-zero DBII. The first zero stops
    // it: if result 1 is zero, Bloecke stays 1 whatever results 2 and 3 hold.
    for (int i = 1; i < 4 && DBII(a.Ergebnisse[std::size_t(i)]) != 0.0; ++i)
        a.Bloecke = i + 1;
}

bool SetData(DBAuswertung& a, const tGesamt_Schlagdaten& store, int kind, const QString& variety,
             const QStringList& crops, const QStringList& years, bool mitListen)
{
    LogCall(QStringLiteral("[Auswertung] SetData "));
    a.Auswertungsart = kind;
    a.Erntejahre = years;
    a.Fruechte = crops;
    a.Sorte = variety;
    // Joins the years with ", ": two years give "first, second", one gives itself, and an empty
    // list gives an empty string.
    const auto joinedYears = [&years] {
        QString t = years.value(0);
        for (int i = 1; i < years.size(); ++i)
            t += QStringLiteral(", ") + years[i];
        return t;
    };
    // Auswertungsart, Erntejahre, Fruechte and Sorte are already written when false is returned.
    // Any kind other than 2, 3 or 4, including 0, returns false.
    switch (kind) {
    case 2:
        if (years.isEmpty() || crops.isEmpty())
            return false;
        a.Titel = crops[0] + QStringLiteral("  ") + joinedYears();
        break;
    case 3:
        if (crops.isEmpty())
            return false;
        a.Titel = crops[0] + QStringLiteral("  ") + variety + QStringLiteral("  ");
        break;
    case 4:
        a.Titel = QStringLiteral("Betrieb   ") + joinedYears();
        break;
    default:
        return false;
    }
    LogAblauf(QStringLiteral("DB Berechnung Vorgaben setzen"));
    a.Caption = QStringLiteral("Deckungsbeitrag   ") + a.Titel;
    DBNeuberechnen(a, store, mitListen);
    return true;
}

void DBNeuberechnen(DBAuswertung& a, const tGesamt_Schlagdaten& store, bool mitListen)
{
    LogAblauf(QStringLiteral("DB Neuberechnen "));
    a.Listen.Clear();
    a.Schlaege.clear();
    a.Fehler.clear();
    a.Bloecke = 1;
    const int std = programSettings().StandardWaehrung;
    // DBAddieren gives the target the addend's unit while the target amount is still zero, so
    // these preset units remain only if no field is added.
    for (TDBRec& r : a.Ergebnisse) {
        r.Clear(std);
        r.MengenEinheit[0] = 2;
        r.MengenEinheit[1] = 2;
    }
    // Trimmed and upper-cased once here, so that it compares with each field's variety in the same
    // form.
    const QString variety = a.Sorte.trimmed().toUpper();
    DBAufschluesselung* lists = mitListen ? &a.Listen : nullptr;
    // R is reused for every field; DBBerechnen clears it before filling it.
    TDBRec R;
    const auto add = [&](const TSchlag5& f, const std::optional<QString>& v, const std::optional<QString>& c) {
        DBBerechnen(f, R, lists, v, c);
        DBAddieren(a.Ergebnisse[0], R);
        a.Schlaege.push_back(DBSchlagRef{f.Erntejahr(), f.SchlagNr(), f.Teil(), f.Name()});
    };
    // Counts the lines of every requested year that can be found and reserves a quarter more,
    // leaving room for lines that yield a second snapshot.
    if (lists) {
        std::size_t n = 0;
        for (const QString& yt : a.Erntejahre)
            if (const TOSchlaege* y = store.GetYear(yt.trimmed().toInt()))
                for (const auto& fp : *y)
                    n += std::size_t(fp->Arbeiten.Count());
        lists->Reserve(n + n / 4);
    }
    for (const QString& yt : a.Erntejahre) {
        bool ok = false;
        const int year = yt.trimmed().toInt(&ok);
        // The walk stops here, and the fields of earlier years stay added.
        if (!ok) {
            a.Fehler << QStringLiteral("\"%1\" ist kein gültiges Erntejahr.").arg(yt);
            return;
        }
        const TOSchlaege* y = store.GetYear(year);
        if (!y) {
            a.Fehler << QStringLiteral("Das Erntejahr %1 ist nicht vorhanden.").arg(year);
            continue;
        }
        for (const auto& fp : *y) {
            const TSchlag5& f = *fp;
            // Parked fields are never counted.
            if (f.Geparkt())
                continue;
            const QString crop = f.AnbauFrucht().trimmed().toUpper();
            switch (a.Auswertungsart) {
            case 2:
                // Each crop entry is compared on its own, so a crop listed twice adds the same
                // field twice.
                for (const QString& c : a.Fruechte) {
                    const QString cu = c.trimmed().toUpper();
                    if (crop == cu)
                        add(f, std::nullopt, cu);
                }
                break;
            case 3:
                // Kind 3 uses only the first crop and needs a non-empty variety. Both go to
                // DBBerechnen as filters, so only cycles of that crop and variety are added.
                if (!a.Fruechte.isEmpty() && !variety.isEmpty() && crop == a.Fruechte[0].trimmed().toUpper()
                    && f.Sorte().trimmed().toUpper() == variety)
                    add(f, variety, a.Fruechte[0].trimmed().toUpper());
                break;
            case 4:
                add(f, std::nullopt, std::nullopt);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace kw
