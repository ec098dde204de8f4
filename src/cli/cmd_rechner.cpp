// krumenwart-cli rechner: runs a key sequence through the calculator and prints its state as JSON.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/tools/calc_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {

using namespace kw;

// Leaves *rate untouched and returns true when the option is absent, so the engine keeps its
// default rate.
bool readRate(const cli::Options& opt, const QString& name, double* rate, QString* error)
{
    if (!opt.isSet(name))
        return true;
    QString t = opt.get(name).trimmed();
    // A decimal comma is accepted: "19,5" becomes 19.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Rates must be finite and between 0 and 1000 inclusive; anything else, including text that
    // does not parse, fails with the original option text quoted.
    if (!ok || !std::isfinite(v) || v < 0 || v > 1000) {
        *error = QStringLiteral("Ungültiger Steuersatz für --%1: %2").arg(name, opt.get(name));
        return false;
    }
    *rate = v;
    return true;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("rechner"),
                     QStringLiteral("Tastenfolge im Rechner ausführen und Anzeige, Speicher und Streifen ausgeben"));
    opt.value(QStringLiteral("tasten"), QStringLiteral("FOLGE"),
              QStringLiteral("Tasten durch Leerzeichen getrennt, z.B. \"7 + 5 =\""))
        .value(QStringLiteral("mwst"), QStringLiteral("PROZENT"), QStringLiteral("Satz der Taste MwSt+ (Vorgabe 10.7)"))
        .value(QStringLiteral("mwstmin"), QStringLiteral("PROZENT"), QStringLiteral("Satz der Taste MwSt- (Vorgabe 7)"))
        .value(QStringLiteral("nachkomma"), QStringLiteral("2|4|v"),
               QStringLiteral("Nachkommastellen: 2, 4 oder v (variabel); Vorgabe 2"))
        .note(QStringLiteral("Tasten: Ziffern und Zahlen (12.5), \",\", \"<--\", \"C\", \"+\", \"-\", \"*\", \"/\", \"=\", "
                             "\"+/-\", \"1/x\", \"V\" (Wurzel), \"x2\", \"M+\", \"RM\", \"CM\", \"MwSt+\", \"MwSt-\"."))
        .note(QStringLiteral("Ausgabe (JSON): Anzeige, Eingabe, Akku, Speicher, Operator, Streifen."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("tasten")))
        return opt.fail(QStringLiteral("Bitte die Tastenfolge mit --tasten angeben."));

    CalcEngine calc;
    QString error;
    // The rates are written into the engine fields before any key is pressed, so MwSt+ and MwSt-
    // use them from the first key on.
    if (!readRate(opt, QStringLiteral("mwst"), &calc.MwStPlus, &error)
        || !readRate(opt, QStringLiteral("mwstmin"), &calc.MwStMinus, &error))
        return opt.fail(error);
    // Lower-casing lets "V" select the variable mode as well as "v".
    const QString mode = opt.get(QStringLiteral("nachkomma"), QStringLiteral("2")).toLower();
    if (mode == QLatin1String("2"))
        calc.setDecimals(CalcEngine::Decimals::Two);
    else if (mode == QLatin1String("4"))
        calc.setDecimals(CalcEngine::Decimals::Four);
    else if (mode == QLatin1String("v"))
        calc.setDecimals(CalcEngine::Decimals::Variable);
    else
        return opt.fail(QStringLiteral("Ungültiger Wert für --nachkomma: %1 (erlaubt: 2, 4, v)").arg(mode));

    // Keys are split on any run of whitespace, and empty pieces are dropped, so "7  +  5 =" gives
    // four keys.
    const QStringList keys = opt.get(QStringLiteral("tasten")).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                     Qt::SkipEmptyParts);
    // Each key is tried on its own fresh engine first, so an unknown key ends the run before the
    // real engine has changed or anything is printed.
    for (const QString& k : keys)
        if (CalcEngine probe; !probe.pressKey(k))
            return opt.fail(QStringLiteral("Unbekannte Taste: %1").arg(k));
    // The real pass ignores pressKey results because every key was already accepted above.
    for (const QString& k : keys)
        calc.pressKey(k);

    QJsonObject o;
    o.insert(QStringLiteral("Anzeige"), calc.display());
    o.insert(QStringLiteral("Eingabe"), calc.Eingabe);
    o.insert(QStringLiteral("Akku"), calc.Akku);
    o.insert(QStringLiteral("Speicher"), calc.Speicher);
    // A blank Operator means no operation is pending and is written as null.
    o.insert(QStringLiteral("Operator"),
             calc.Operator == QLatin1Char(' ') ? QJsonValue(QJsonValue::Null) : QJsonValue(QString(calc.Operator)));
    QJsonArray tape;
    for (const QString& line : calc.tape())
        tape.append(line);
    o.insert(QStringLiteral("Streifen"), tape);
    cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

cli::CliRegistration reg("rechner", "Tastenfolge im Rechner ausführen (--tasten \"7 + 5 =\")", run);

} // namespace
