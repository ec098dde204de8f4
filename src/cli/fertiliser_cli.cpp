/*
 * Shared pieces of the fertiliser commands. sayLine flattens any text to one stderr line; both
 * AnsweringCallbacks (for the store) and MessagesToStderr (for core user messages, while the
 * object lives) route everything through it and answer every question positively. loadFarm
 * switches the program settings to command-line folders, opens the data folder into a FarmData and
 * optionally loads the master lists. The JSON helpers map missing or non-finite values to null.
 */
#include "cli/fertiliser_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace kw::cli {

void sayLine(const QString& text)
{
    QString t = text;
    // Two-character line breaks are replaced first so each becomes a single space. For example,
    // "a\r\nb" gives "a b", not "a  b".
    t.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1String("\n\r"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    err(t + QLatin1Char('\n'));
}

// Every question is printed and answered yes, so a calculation never waits for input.
bool AnsweringCallbacks::askYesNo(const QString& text)
{
    sayLine(text);
    return true;
}
bool AnsweringCallbacks::confirm(const QString& text)
{
    sayLine(text);
    return true;
}
void AnsweringCallbacks::warning(const QString& text) { sayLine(text); }
void AnsweringCallbacks::error(const QString& text) { sayLine(text); }

namespace {
UserMessageHandler g_previous;
}

MessagesToStderr::MessagesToStderr()
{
    // The previous handler is kept in g_previous so the destructor can put it back.
    g_previous = setUserMessageHandler([](MessageKind, const QString& text, MessageButtons buttons) {
        sayLine(text);
        // A message offering only Ok gets Ok; any other set of buttons gets Yes.
        return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Yes;
    });
}

MessagesToStderr::~MessagesToStderr() { setUserMessageHandler(g_previous); }

void addFarmOptions(Options& opt, bool withLists)
{
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Erntejahren"));
    if (withLists)
        opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"),
                  QStringLiteral("Ordner der Hilfslisten und NKlassen.dat (ohne Angabe der Datenordner)"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"),
              QStringLiteral("Programmeinstellungen (KRUMWART.ini), werden nur gelesen"));
}

int loadFarm(const Options& opt, FarmData& farm, bool withLists)
{
    const QString data = opt.get(QStringLiteral("data"));
    // Both settings are changed before the store is opened so that opening already sees them.
    programSettings().FoldersFromCommandLine = true;
    programSettings().Flurpruefung = false;
    farm.store = std::make_unique<tGesamt_Schlagdaten>(&farm.callbacks);
    if (const int rc = openDataFolder(opt, data, *farm.store); rc >= 0)
        return rc;
    // The data folder is read back from the program settings after openDataFolder, not taken from
    // the option text.
    farm.dataDir = programSettings().DatenDir;
    if (withLists) {
        // Without --lists, the master lists are read from the data folder.
        const QString lists = opt.get(QStringLiteral("lists"), data);
        if (!QDir(lists).exists()) {
            err(QStringLiteral("Ordner der Hilfslisten %1 nicht gefunden\n").arg(lists));
            return ExitData;
        }
        farm.listsDir = QDir(lists).absolutePath() + QLatin1Char('/');
        programSettings().HilfslistenDir = farm.listsDir;
        // Problems reported by Load are printed one per line but do not stop the command.
        for (const QString& p : farm.lists.Load(farm.listsDir))
            sayLine(p);
    }
    return -1;
}

QJsonValue jsonNumberOrNull(double v, bool present)
{
    if (!present || !std::isfinite(v))
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(v);
}

QJsonValue jsonTextOrNull(const QString& s)
{
    // An empty string becomes null, so "no text" is never output as "".
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

void printJsonObject(const QJsonObject& o)
{
    out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

} // namespace kw::cli
