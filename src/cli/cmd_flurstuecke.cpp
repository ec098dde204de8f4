// krumenwart-cli flurstuecke: the parcel list of every field of a year (or of one field) with its sum
// against the field's area and the question saving would ask; --uebernehmen adopts the sums as the
// fields' areas, as answering No to that question does, and saves the year.

#include "cli/cli_command.h"
#include "cli/land_cli.h"
#include "cli/store_access.h"
#include "core/land/flurstueck_liste_daten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QJsonArray>

namespace {

using namespace kw;
using L = TFlurStueckListeDaten;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("flurstuecke"),
                     QStringLiteral("Flurstücke der Schläge eines Erntejahres mit Summe und Differenz zur Schlagfläche."));
    cli::addLandOptions(opt, false);
    opt.value(QStringLiteral("schlag"), QStringLiteral("NR/TEIL"), QStringLiteral("nur dieser Schlag"));
    opt.flag(QStringLiteral("uebernehmen"),
             QStringLiteral("Summe der Flurstücke als Schlagfläche übernehmen (wie \"Nein\" auf die Frage) und speichern"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const bool oneField = opt.isSet(QStringLiteral("schlag"));
    if (oneField) {
        QString error;
        cli::FieldKey key;
        if (!cli::parseFieldKey(opt.get(QStringLiteral("schlag")), &key, &error))
            return opt.fail(error);
    }
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    cli::LandRun lr;
    if (const int rc = cli::prepareLandRun(opt, args, store, &lr, false); rc >= 0)
        return rc;
    // The number of decimals comes from the stored setting Flurstuecke/NachKomma. It defaults to
    // 4, and only 2 or 4 are accepted.
    const int decimals = cli::landSetting(opt, QStringLiteral("Flurstuecke"), QStringLiteral("NachKomma"), 4, {2, 4});
    std::vector<TSchlag5*> fields;
    if (oneField) {
        TSchlag5* field = nullptr;
        // A non-negative rc means the field was not found or the key was rejected, and it becomes
        // the exit code.
        if (const int rc = cli::findField(opt, *lr.jahr, opt.get(QStringLiteral("schlag")), &field); rc >= 0)
            return rc;
        fields.push_back(field);
    } else {
        // Without --schlag, every field of the year is listed, in the year's own order.
        for (const auto& f : *lr.jahr)
            fields.push_back(f.get());
    }

    const bool adopt = opt.isSet(QStringLiteral("uebernehmen"));
    // A failed save sets this to ExitData, but the loop goes on, so the remaining fields are still
    // processed and reported.
    int rc = cli::ExitOk;
    QJsonArray schlaege;
    QList<TitledTable> pdf;
    LandTable all;
    all.title = QStringLiteral("Eingabe Flurstücke");
    all.columns.push_back({QStringLiteral("Schlag"), 120, false});
    for (const LandColumn& c : L::Columns())
        all.columns.push_back(c);
    for (TSchlag5* f : fields) {
        L liste;
        liste.SetSchlag(*f);
        // The question that saving would ask for this field, as things stand before any adoption.
        L::Frage frage = liste.Pruefen();
        QJsonObject o;
        if (adopt) {
            // The window's OK answering "Nein": the sum becomes the area, within the tolerance without a question.
            const double before = f->Flaeche();
            QString fehler;
            // The callback answers every question with Nein. Only Ergebnis::Gespeichert counts as
            // success; on failure the error goes to stderr and the field is still reported with
            // its unchanged values.
            if (liste.Abspeichern(store, [](L::Frage) { return L::Antwort::Nein; }, nullptr, &fehler) != L::Ergebnis::Gespeichert) {
                cli::err(fehler + QLatin1Char('\n'));
                rc = cli::ExitData;
            } else {
                // "Uebernommen" appears only when the area really changed. If the save left the
                // area the same, the key is absent.
                if (f->Flaeche() != before)
                    o.insert(QStringLiteral("Uebernommen"), true);
                // Checked again after saving, so that the reported question matches the new area.
                frage = liste.Pruefen();
            }
        }
        o.insert(QStringLiteral("SchlagNr"), f->SchlagNr());
        o.insert(QStringLiteral("Teil"), f->Teil());
        o.insert(QStringLiteral("Name"), cli::textOrNull(f->Name()));
        o.insert(QStringLiteral("Flaeche"), f->Flaeche());
        o.insert(QStringLiteral("haSumme"), liste.haSumme());
        o.insert(QStringLiteral("Restflaeche"), liste.Restflaeche());
        o.insert(QStringLiteral("Frage"), cli::textOrNull(L::FrageText(frage)));
        QJsonArray shares;
        for (int i = 0; i < liste.Count(); ++i)
            shares.append(cli::shareJson(*liste.at(i)));
        o.insert(QStringLiteral("Flurstuecke"), shares);
        QJsonArray zeilen;
        LandTable t;
        t.title = QStringLiteral("Eingabe Flurstücke ") + f->Caption();
        t.columns = L::Columns();
        for (int i = 0; i < liste.Count(); ++i) {
            const QStringList cells = L::Cells(*liste.at(i), decimals);
            zeilen.append(QJsonArray::fromStringList(cells));
            t.rows << cells;
            all.rows << (QStringList(f->Name()) + cells);
        }
        // The sums row starts with one empty cell per column. Cells 0, 4 and 5 are then filled
        // with the field area, the label "Differenz" and the remainder, so L::Columns() must
        // supply at least six columns.
        t.sums = QStringList(qsizetype(t.columns.size()), QString());
        t.sums[0] = QStringLiteral("Schlagfläche : ") + AreaText(f->Flaeche(), decimals);
        t.sums[4] = QStringLiteral("Differenz");
        t.sums[5] = AreaText(liste.Restflaeche(), decimals);
        o.insert(QStringLiteral("Zeilen"), zeilen);
        schlaege.append(o);
        pdf.append(TitledTable{t.title, cli::toTableData(t)});
    }
    QJsonObject json;
    json.insert(QStringLiteral("Titel"), QStringLiteral("Eingabe Flurstücke"));
    json.insert(QStringLiteral("Erntejahr"), lr.year);
    // The headings come from a temporary table that carries only the list's columns, without the
    // leading "Schlag" column used in the combined table.
    json.insert(QStringLiteral("Spalten"), QJsonArray::fromStringList(LandTable{QString(), L::Columns(), {}, {}}.headings()));
    json.insert(QStringLiteral("Schlaege"), schlaege);
    const int out = cli::emitLand(lr, json, cli::toTableData(all), pdf);
    // A save failure takes precedence over the result of emitLand.
    return rc != cli::ExitOk ? rc : out;
}

cli::CliRegistration reg("flurstuecke",
                         "Flurstücke der Schläge mit Summe und Differenz (--data ORDNER --year JAHR [--schlag NR/TEIL] "
                         "[--uebernehmen])",
                         run);

} // namespace
