// krumenwart-cli sammeleingabe: one pass into many fields of a year, as "Start" of the bulk entry does.
// The pass file holds the lines the operation dialog would hand over, keyed like the export.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/fieldcard/bulk_entry.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/record_export.h"
#include "core/store/record_import.h"
#include "core/store/store_callbacks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

namespace {

using namespace kw;

// Pairs each --art word with its operation code; the seven entries of kArten are searched in order
// by exact, case-sensitive match.
struct ArtName {
    const char* name;
    int code;
};
constexpr ArtName kArten[] = {{"bodenbearbeitung", bcBodenbearbeitung}, {"duengung", bcDuengung}, {"saat", bcSaat},
                              {"pflanzenschutz", bcPflanzenschutz},     {"sonstiges", bcSonstiges},
                              {"praemie", bcPraemie},                   {"ernte", bcErnte}};

// The kind a pass line has when the file does not say.
int defaultArt(int code, int index)
{
    // Saat gives its lines different kinds by position: a three-line pass becomes sowing, then
    // tillage, then fertilising, and every further line is fertilising too. Any code not listed,
    // ernte included, falls to aERN.
    switch (code) {
    case bcBodenbearbeitung: return aBBA;
    case bcDuengung: return aGRD;
    case bcSaat: return index == 0 ? aSAT : index == 1 ? aBBA : aGRD;
    case bcPflanzenschutz: return aPFS;
    case bcSonstiges:
    case bcPraemie: return aSON;
    default: return aERN;
    }
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("sammeleingabe"),
                     QStringLiteral("Einen Arbeitsgang in mehrere Schläge eines Erntejahres eintragen (Sammeleingabe)"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("fields"), QStringLiteral("NR/TEIL,..."), QStringLiteral("die markierten Schläge"));
    opt.value(QStringLiteral("art"), QStringLiteral("ART"),
              QStringLiteral("bodenbearbeitung|duengung|saat|pflanzenschutz|sonstiges|praemie|ernte"));
    opt.value(QStringLiteral("pass"), QStringLiteral("DATEI"),
              QStringLiteral("JSON {\"Arbeiten\":[...]}: die Zeilen des Eingabedialogs, Schlüssel wie bei export"));
    opt.note(QStringLiteral("Die Arbeitszeit wird nach Fläche aufgeteilt; gebucht wird in alle Schläge oder in keinen."));
    opt.note(QStringLiteral("Ausgabe: die eingefügten Zeilen als JSON {\"Arbeiten\":[...]}."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // All five options are required; the first missing one, in this order, is the one reported.
    for (const char* need : {"data", "year", "fields", "art", "pass"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    QString error;
    int year = 0;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    // -1 marks an unknown --art, since every table entry carries a real code.
    int code = -1;
    for (const ArtName& a : kArten)
        if (opt.get(QStringLiteral("art")) == QLatin1String(a.name))
            code = a.code;
    if (code < 0)
        return opt.fail(QStringLiteral("Unbekannte Art: %1").arg(opt.get(QStringLiteral("art"))));

    // Each field key is only checked for syntax here, before the pass file is read or the store
    // opened; the parsed keys are thrown away, and findFields resolves the list again later.
    for (const QString& part : opt.get(QStringLiteral("fields")).split(QLatin1Char(','))) {
        cli::FieldKey key;
        if (!cli::parseFieldKey(part, &key, &error))
            return opt.fail(error);
    }

    QFile passFile(opt.get(QStringLiteral("pass")));
    if (!passFile.open(QIODevice::ReadOnly))
        return opt.fail(QStringLiteral("Datei %1 kann nicht gelesen werden").arg(passFile.fileName()));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(passFile.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return opt.fail(QStringLiteral("%1 ist kein JSON-Objekt: %2").arg(passFile.fileName(), pe.errorString()));
    const QJsonObject root = doc.object();
    // The pass file may hold only the key "Arbeiten", which must be an array; any other key is
    // refused rather than ignored.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != QLatin1String("Arbeiten"))
            return opt.fail(QStringLiteral("Unbekannter Schlüssel \"%1\" in %2").arg(it.key(), passFile.fileName()));
    if (!root.value(QStringLiteral("Arbeiten")).isArray())
        return opt.fail(QStringLiteral("%1 enthält keine Liste \"Arbeiten\"").arg(passFile.fileName()));
    const QJsonArray lines = root.value(QStringLiteral("Arbeiten")).toArray();
    std::vector<std::unique_ptr<toArb>> pass;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isObject())
            return opt.fail(QStringLiteral("Zeile %1 der Arbeiten ist kein Objekt").arg(i + 1));
        // Each line starts with its default kind from position i and the harvest year;
        // ReadOperationJson then fills it from the object. An error names the line counting from
        // 1.
        auto op = std::make_unique<toArb>(defaultArt(code, i), false, 1, 1, year);
        if (!ReadOperationJson(lines[i].toObject(), *op, &error))
            return opt.fail(QStringLiteral("Zeile %1 der Arbeiten: %2").arg(i + 1).arg(error));
        pass.push_back(std::move(op));
    }
    // The first line is the main line and must be marked Belegt; an empty Arbeiten array fails
    // here as well.
    if (pass.empty() || !pass.front()->Belegt())
        return opt.fail(QStringLiteral("Die erste Zeile (Hauptzeile) hat kein \"Belegt\": true"));

    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    // The store is opened only after every option and the whole pass file have been validated.
    if (const int rc = cli::openYear(opt, opt.get(QStringLiteral("data")), store, year, &jahr); rc >= 0)
        return rc;
    std::vector<TSchlag5*> fields;
    if (const int rc = cli::findFields(opt, *jahr, opt.get(QStringLiteral("fields")), &fields); rc >= 0)
        return rc;
    // The summed area goes to RunBulk so the work time can be split by area: fields of 2 ha and 3
    // ha give 5, with shares of 2/5 and 3/5.
    double total = 0;
    for (const TSchlag5* f : fields)
        total += f->Flaeche();
    // The raw pointers borrow from pass, which stays alive until after RunBulk returns.
    std::vector<const toArb*> lineRefs;
    for (const auto& p : pass)
        lineRefs.push_back(p.get());
    const BulkResult r = RunBulk(store, year, fields, total, code, lineRefs);
    if (!r.ok) {
        // A failure without text still prints "Nichts gebucht".
        cli::err((r.message.isEmpty() ? QStringLiteral("Nichts gebucht") : r.message) + QLatin1Char('\n'));
        return cli::ExitData;
    }
    // WriteOperationJson writes to a device, so the lines are collected in a buffer and wrapped in
    // {"Arbeiten":[...]}, separated by ",\n". With no added lines the output is an empty array.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    buf.write("{\"Arbeiten\":[");
    for (std::size_t i = 0; i < r.added.size(); ++i) {
        buf.write(i ? ",\n" : "\n");
        WriteOperationJson(buf, *r.added[i]);
    }
    buf.write("\n]}\n");
    cli::out(QString::fromUtf8(buf.data()));
    return cli::ExitOk;
}

cli::CliRegistration reg("sammeleingabe",
                         "Arbeitsgang in mehrere Schläge eintragen (--data ORDNER --year JAHR --fields NR/TEIL,... "
                         "--art ART --pass DATEI)",
                         run);

} // namespace
