#pragma once
// What the fertiliser commands share: loading the data folder and the master data, the answers to the
// questions of the calculations (printed on one line each, answered Yes), and JSON helpers.

#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QJsonValue>
#include <memory>

namespace kw::cli {

class Options;

// Messages and questions of the store and the calculations on stderr, one line each; questions get Yes.
class AnsweringCallbacks final : public StoreCallbacks {
public:
    bool askYesNo(const QString& text) override;
    bool confirm(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
};
void sayLine(const QString& text);

struct FarmData {
    AnsweringCallbacks callbacks;
    std::unique_ptr<tGesamt_Schlagdaten> store;
    THilfslisten lists;
    QString dataDir;   // with trailing separator
    QString listsDir;
};

// Adds --data, --lists (and --settings) to the options.
void addFarmOptions(Options& opt, bool withLists = true);
// Loads the store and the lists; -1 on success, otherwise the exit code (message printed).
int loadFarm(const Options& opt, FarmData& farm, bool withLists = true);
// While alive, user messages of core go to stderr and questions are answered Yes.
class MessagesToStderr {
public:
    MessagesToStderr();
    ~MessagesToStderr();
};

QJsonValue jsonNumberOrNull(double v, bool present = true);
QJsonValue jsonTextOrNull(const QString& s);
// Prints a JSON object (indented) to stdout.
void printJsonObject(const QJsonObject& o);

} // namespace kw::cli
