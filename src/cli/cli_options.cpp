/*
 * Declares, parses and documents the options of one krumenwart-cli command, and parses years, year
 * lists and ISO dates and switches to a data folder. A command builds an Options with chained
 * value/flag/positional/note calls and then calls parse once. parse returns -1 to go on or an exit
 * code, and isSet, get and getAll only see values after it. The help text and the error messages
 * come from the same definitions, so both always name the same options.
 */
#include "cli/cli_options.h"

#include "cli/cli_command.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace kw::cli {

Options::Options(QString command, QString summary)
    : m_command(std::move(command))
    , m_summary(std::move(summary))
    , m_exitCodes(QStringLiteral("Rückgabewerte: 0 Erfolg, 1 Daten nicht lesbar oder Vorgang abgelehnt, "
                                 "2 ungültige Aufrufparameter."))
{
}

// A repeatable option may appear several times; getAll returns its values in the order given,
// while get returns only the first.
Options& Options::value(const QString& name, const QString& valueName, const QString& help, bool repeatable)
{
    m_defs.push_back(OptionDef{name, valueName, help, repeatable});
    return *this;
}

Options& Options::flag(const QString& name, const QString& help)
{
    m_defs.push_back(OptionDef{name, QString(), help, false});
    return *this;
}

// Only one positional name is kept, and a later call replaces it. maxCount limits how many
// positional arguments parse accepts.
Options& Options::positional(const QString& name, const QString& help, int maxCount)
{
    m_positionalName = name;
    m_positionalHelp = help;
    m_positionalMax = maxCount;
    return *this;
}

Options& Options::note(const QString& text)
{
    m_notes << text;
    return *this;
}

Options& Options::exitCodes(const QString& text)
{
    m_exitCodes = text;
    return *this;
}

const Options::OptionDef* Options::find(const QString& name) const
{
    // Returns the first definition with that name, or null when there is none.
    for (const OptionDef& s : m_defs)
        if (s.name == name)
            return &s;
    return nullptr;
}

int Options::parse(const QStringList& args)
{
    QCommandLineParser parser;
    // A single-dash word such as "-data" is read as "--data", and options after positional
    // arguments are still parsed as options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // -h/--help is always known, even though it is never declared.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const OptionDef& s : m_defs) {
        QCommandLineOption o(s.name);
        if (!s.valueName.isEmpty())
            o.setValueName(s.valueName);
        parser.addOption(o);
    }
    QStringList withProgram = args;
    // QCommandLineParser treats the first entry as the program name, so one is put in front of the
    // command's own arguments.
    withProgram.prepend(QStringLiteral("krumenwart-cli"));
    if (!parser.parse(withProgram)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail(QStringLiteral("Unbekannte Option: --%1").arg(unknown.first()));
        // The remaining parse errors are a missing value.
        for (const OptionDef& s : m_defs)
            if (!s.valueName.isEmpty() && (args.contains(QStringLiteral("--") + s.name) || args.contains(QStringLiteral("-") + s.name))
                && args.last() == QStringLiteral("--") + s.name)
                return fail(QStringLiteral("Option --%1 braucht einen Wert (%2)").arg(s.name, s.valueName));
        return fail(QStringLiteral("Ungültige Aufrufparameter"));
    }
    // --help wins over every other option and ends with exit 0.
    if (parser.isSet(QStringLiteral("help"))) {
        out(helpText());
        return ExitOk;
    }
    // Cleared so that a second parse does not add to the values of the first.
    m_values.clear();
    m_flags.clear();
    for (const OptionDef& s : m_defs) {
        if (!parser.isSet(s.name))
            continue;
        if (s.valueName.isEmpty()) {
            m_flags << s.name;
            continue;
        }
        const QStringList vals = parser.values(s.name);
        // "--data a --data b" is refused unless --data was declared repeatable.
        if (vals.size() > 1 && !s.repeatable)
            return fail(QStringLiteral("Option --%1 darf nur einmal angegeben werden").arg(s.name));
        for (const QString& v : vals) {
            // An explicitly empty value, such as --data "", is refused in the same way as a
            // missing one.
            if (v.isEmpty())
                return fail(QStringLiteral("Option --%1 braucht einen Wert (%2)").arg(s.name, s.valueName));
            m_values.emplace_back(s.name, v);
        }
    }
    m_positional = parser.positionalArguments();
    // The first argument past the limit is reported. It is called an unknown option when it starts
    // with '-', because the parser can leave such words among the positional arguments.
    if (m_positional.size() > m_positionalMax) {
        const QString extra = m_positional.at(m_positionalMax);
        return fail(extra.startsWith(QLatin1Char('-')) ? QStringLiteral("Unbekannte Option: %1").arg(extra)
                                                       : QStringLiteral("Unerwartetes Argument: %1").arg(extra));
    }
    // -1 means the command goes on.
    return -1;
}

bool Options::isSet(const QString& name) const
{
    if (m_flags.contains(name))
        return true;
    for (const auto& [n, v] : m_values)
        if (n == name)
            return true;
    return false;
}

QString Options::get(const QString& name, const QString& fallback) const
{
    for (const auto& [n, v] : m_values)
        if (n == name)
            return v;
    return fallback;
}

QStringList Options::getAll(const QString& name) const
{
    QStringList r;
    for (const auto& [n, v] : m_values)
        if (n == name)
            r << v;
    return r;
}

QString Options::usageLine() const
{
    QString line = QStringLiteral("Aufruf: krumenwart-cli %1 [Optionen]").arg(m_command);
    if (m_positionalMax > 0)
        line += QStringLiteral(" %1").arg(m_positionalName);
    return line;
}

// Builds the help text: usage, summary, one row for the positional argument and one per option,
// then --help, notes, the field-syntax explanation when an option takes NR/TEIL, and the exit
// codes.
QString Options::helpText() const
{
    QString text = usageLine() + QLatin1Char('\n');
    if (!m_summary.isEmpty())
        text += m_summary + QLatin1Char('\n');
    text += QStringLiteral("\nOptionen:\n");
    QList<QPair<QString, QString>> rows;
    if (m_positionalMax > 0)
        rows.append({m_positionalName, m_positionalHelp});
    for (const OptionDef& s : m_defs) {
        QString left = QStringLiteral("--") + s.name;
        if (!s.valueName.isEmpty())
            left += QLatin1Char(' ') + s.valueName;
        QString help = s.help;
        // "(mehrfach möglich)" is appended unless the help already says so.
        if (s.repeatable && !help.contains(QStringLiteral("mehrfach")))
            help += QStringLiteral(" (mehrfach möglich)");
        // The picture or printout takes the place of the data on standard output in every command.
        if ((s.name == QLatin1String("pdf") || s.name == QLatin1String("png")) && s.valueName == QLatin1String("DATEI"))
            help += QStringLiteral("; die Datei ersetzt die JSON-Ausgabe auf der Standardausgabe");
        rows.append({left, help});
    }
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("diese Hilfe")});
    // All left columns are padded to the widest one. If "--data ORDNER" is the longest at 13
    // characters, every right column starts at the same place after two more spaces.
    qsizetype width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.first.size());
    for (const auto& r : rows)
        text += QStringLiteral("  %1  %2\n").arg(r.first.leftJustified(width), r.second);
    for (const QString& n : m_notes)
        text += QLatin1Char('\n') + n + QLatin1Char('\n');
    // The NR/TEIL explanation is appended once, however many options take a field.
    const bool takesField = std::any_of(m_defs.begin(), m_defs.end(),
                                        [](const OptionDef& d) { return d.valueName.startsWith(QStringLiteral("NR/TEIL")); });
    if (takesField)
        text += QStringLiteral("\nSchlagangaben: NR/TEIL, z. B. 12/1. Eine Nummer allein (12) wählt den Schlag, wenn das "
                               "Erntejahr genau einen Teil dieser Nummer hat; sonst Rückgabewert 2 mit der Liste der Teile.\n");
    text += QLatin1Char('\n') + m_exitCodes + QLatin1Char('\n');
    return text;
}

int Options::fail(const QString& message) const
{
    // Every argument error prints the message, the usage line and the --help hint, and returns
    // ExitArgs, which is 2 per the exit codes.
    err(message + QLatin1Char('\n') + usageLine() + QStringLiteral("\n(krumenwart-cli %1 --help zeigt alle Optionen)\n").arg(m_command));
    return ExitArgs;
}

// Accepts 1980 to 2060 inclusive after trimming spaces. On failure *year is left unchanged, and
// error may be null.
bool parseYear(const QString& text, int* year, QString* error)
{
    bool ok = false;
    const int y = text.trimmed().toInt(&ok);
    if (!ok || y < 1980 || y > 2060) {
        if (error)
            *error = QStringLiteral("Ungültiges Erntejahr: %1 (1980 bis 2060)").arg(text);
        return false;
    }
    *year = y;
    return true;
}

bool parseYearList(const QString& text, QList<int>* years, QString* error)
{
    // Cleared first; on failure years may still hold the years read before the bad part.
    years->clear();
    // Empty parts are skipped, so "2019,,2021" is read as "2019,2021", and "" alone fails with
    // "Keine Erntejahre angegeben".
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        if (error)
            *error = QStringLiteral("Keine Erntejahre angegeben");
        return false;
    }
    for (const QString& p : parts) {
        const QStringList range = p.split(QLatin1Char('-'));
        if (range.size() == 2) {
            int a = 0;
            int b = 0;
            if (!parseYear(range[0], &a, error) || !parseYear(range[1], &b, error))
                return false;
            if (b < a) {
                if (error)
                    *error = QStringLiteral("Ungültiger Jahresbereich: %1 (bis vor von)").arg(p);
                return false;
            }
            // "2019,2021-2023,2022" gives [2019, 2021, 2022, 2023]. Duplicates are dropped, and
            // years keep the order in which they first appear.
            for (int y = a; y <= b; ++y)
                if (!years->contains(y))
                    years->append(y);
            continue;
        }
        int y = 0;
        // A part with more than one '-', such as "2020-2021-2022", gets its own message. A single
        // bad year keeps the message from parseYear.
        if (range.size() != 1 || !parseYear(p, &y, error)) {
            if (error && range.size() != 1)
                *error = QStringLiteral("Ungültiges Erntejahr: %1").arg(p);
            return false;
        }
        if (!years->contains(y))
            years->append(y);
    }
    return true;
}

bool parseIsoDate(const QString& text, double* dayNumber, QString* error)
{
    const QString t = text.trimmed();
    QDateTime dt;
    // Exactly ten characters are read as a date at midnight. Any other length must be
    // "yyyy-MM-ddTHH:mm".
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    } else {
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-ddTHH:mm"));
    }
    if (!dt.isValid()) {
        if (error)
            *error = QStringLiteral("Ungültiges Datum: %1 (erwartet JJJJ-MM-TT)").arg(text);
        return false;
    }
    const QTime tm = dt.time();
    *dayNumber = DateToDouble(dt.date()) + (tm.hour() * 60 + tm.minute()) / 1440.0;
    return true;
}

// Stores the folder with a trailing slash as the data folder and points the log there. A missing
// folder is reported and nothing is changed.
bool useDataFolder(const QString& data)
{
    if (!QDir(data).exists()) {
        err(QStringLiteral("Datenordner %1 nicht gefunden\n").arg(data));
        return false;
    }
    programSettings().DatenDir = QDir(data).absolutePath() + QLatin1Char('/');
    setLogBaseDir(programSettings().DatenDir);
    return true;
}

} // namespace kw::cli
