#pragma once
// Option parsing shared by every krumenwart-cli command. Built on QCommandLineParser, with German
// messages and a help text that names each option and the exit codes.
//
//   cli::Options opt(QStringLiteral("db"), QStringLiteral("Deckungsbeitrag ..."));
//   opt.value("data", "ORDNER", "Datenordner");          // --data ORDNER
//   opt.value("crop", "NAME", "Frucht", true);           // may be given several times
//   opt.flag("save", "Ergebnis speichern");              // --save
//   if (const int rc = opt.parse(args); rc >= 0) return rc;   // 0 after --help, 2 on bad arguments
//   opt.get("data"), opt.getAll("crop"), opt.isSet("save")
//
// An unknown or misspelt option, a missing value or a value option given twice without being
// repeatable is refused with exit code 2 and a German message on stderr.

#include <QString>
#include <QStringList>
#include <vector>

namespace kw::cli {

enum ExitCode { ExitOk = 0, ExitData = 1, ExitArgs = 2 };

class Options {
public:
    Options(QString command, QString summary);

    // An option taking a value ("--name VALUE" or "--name=VALUE").
    Options& value(const QString& name, const QString& valueName, const QString& help, bool repeatable = false);
    // An option without a value.
    Options& flag(const QString& name, const QString& help);
    // Free arguments after the options (e.g. a folder); without this call any is refused.
    Options& positional(const QString& name, const QString& help, int maxCount = 1);
    // Extra lines after the option list (formats, examples).
    Options& note(const QString& text);
    // Replaces the standard exit-code line when a command uses them differently.
    Options& exitCodes(const QString& text);

    // Returns -1 when the command should run, otherwise the exit code to return at once
    // (0 after printing the help, 2 after printing the error and the usage line).
    int parse(const QStringList& args);

    bool isSet(const QString& name) const;
    QString get(const QString& name, const QString& fallback = QString()) const;
    QStringList getAll(const QString& name) const;
    QStringList positionals() const { return m_positional; }

    QString helpText() const;
    QString usageLine() const;
    // Prints "message" and the usage line to stderr; returns 2 for "return opt.fail(...)".
    int fail(const QString& message) const;

private:
    struct OptionDef {
        QString name;
        QString valueName;
        QString help;
        bool repeatable = false;
    };
    const OptionDef* find(const QString& name) const;

    QString m_command;
    QString m_summary;
    std::vector<OptionDef> m_defs;
    QString m_positionalName;
    QString m_positionalHelp;
    int m_positionalMax = 0;
    QStringList m_notes;
    QString m_exitCodes;
    std::vector<std::pair<QString, QString>> m_values;
    QStringList m_flags;
    QStringList m_positional;
};

// Shared readers for common option values. Each returns false and leaves a German message in
// *error when the text is unusable.
bool parseYear(const QString& text, int* year, QString* error);
// "2024" or "2024,2025" or "2020-2024" (a range includes both ends).
bool parseYearList(const QString& text, QList<int>* years, QString* error);
// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM" to a day number counted from 30 December 1899.
bool parseIsoDate(const QString& text, double* dayNumber, QString* error);

// Makes an existing data folder this run's DatenDir and log folder without loading it (commands that
// load the store use openDataFolder in store_access.h). Prints the German message and returns false
// when the folder is missing (the caller then exits with ExitData).
bool useDataFolder(const QString& data);

} // namespace kw::cli
