/*
 * Implements NeuesElement. For each list kind it picks the master list, the lookup index, a fresh
 * entry, the dialog class and the question texts, and hands them to one template. That template
 * either copies a match or runs the dialog on a new entry and offers the result to the list.
 * Running the dialog and asking the Yes/No question go through two replaceable function objects
 * held in function-local statics, set by setNeuesElementHooks. Any exception is caught and turns
 * into a false result.
 */
#include "gui/lists/neues_element.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"
#include "gui/lists/duenger_item.h"
#include "gui/lists/frucht_item.h"
#include "gui/lists/maschinen_item.h"
#include "gui/lists/pfs_item.h"
#include "gui/lists/schlepper_item.h"
#include "gui/lists/sonstiges_item.h"


#include <exception>

namespace kw {

namespace {
// Kept as a function-local static so the hook exists on first use whatever the order of static
// initialisation. An empty std::function here means the default is used.
DialogRunner& dialogRunner()
{
    static DialogRunner r;
    return r;
}
QuestionAsker& questionAsker()
{
    static QuestionAsker a;
    return a;
}

// When a runner hook is set, its return value stands in for exec(); neuesElementMit only compares
// it with QDialog::Accepted.
int runDialog(QDialog& dlg)
{
    if (dialogRunner())
        return dialogRunner()(dlg);
    return dlg.exec();
}

// Only a hook gets the parent; the default message box is called without it. The result is true
// only for a Yes answer.
bool askTakeOver(QWidget* parent, const QString& question)
{
    if (questionAsker())
        return questionAsker()(parent, question);
    (void)parent;
    return showUserMessage(MessageKind::Confirmation, question, MessageButtons::YesNo) == MessageResult::Yes;
}

// The steps shared by every kind: look up, else edit a new entry, copy it out and offer it to the list.
template <class Entry, class Dialog, class List>
bool neuesElementMit(List& list, int found, tOBaseListe& entry, std::unique_ptr<Entry> neu, QWidget* parent,
                     bool setQuelle, const std::function<void(Entry&)>& nameIt,
                     const std::function<void(tOBaseListe&)>& onCancel,
                     const std::function<QString(const Entry&)>& nameOf, const QString& frage,
                     const QString& liste)
{
    // Any negative index from the list's lookup means no match. A match is copied into entry, not
    // into neu, which is then dropped on return.
    if (found >= 0) {
        tOBaseListe* source = list.at(found);
        source->CopyTo(entry);
        // Only the fertiliser and plant protection cases pass true, so only their entries point
        // back at the list element they came from.
        if (setQuelle)
            entry.Quelle = source;
        return true;
    }
    // The new entry is marked active before the dialog shows it.
    neu->setAktiv(true);
    Dialog dlg(parent);
    // nameIt is empty only for machines; their neu was already filled from the working entry by
    // the caller, and a Store here would overwrite that.
    if (nameIt) {
        // A new entry starts from what the dialog offers for one (units, origin, dry matter ...), named
        // as typed; without this a fresh record's zeros would show units the dialog does not offer.
        dlg.Store(*neu);
        nameIt(*neu);
    }
    // Load comes after the optional Store, so the dialog shows its own defaults together with the
    // typed name.
    dlg.Load(*neu);
    // On Cancel, onCancel (where a kind passes one) clears the name field of entry, and neu is
    // discarded unsaved.
    if (runDialog(dlg) != QDialog::Accepted) {
        if (onCancel)
            onCancel(entry);
        return false;
    }
    // The dialog's values go into neu and are copied into entry before ownership of neu may move
    // into the list.
    dlg.Store(*neu);
    neu->CopyTo(entry);
    // Example: frage "Soll die Frucht ", name "Weizen" and liste " in die Fruchtliste übernommen
    // werden?" give "Soll die Frucht Weizen in die Fruchtliste übernommen werden?".
    const QString question = frage + nameOf(*neu) + liste;
    // The function returns true even when the user declines; entry keeps the dialog's values but
    // the list does not grow.
    if (askTakeOver(parent, question))
        list.Add(std::move(neu));
    return true;
}
} // namespace

// Passing empty functions restores the defaults, because runDialog and askTakeOver test each hook
// before calling it.
void setNeuesElementHooks(DialogRunner runDialog, QuestionAsker ask)
{
    dialogRunner() = std::move(runDialog);
    questionAsker() = std::move(ask);
}

bool NeuesElement(HilfslistenArt art, tOBaseListe& entry, const QString& text, QWidget* parent)
{
    try {
        switch (art) {
        case HilfslistenArt::Duenger: {
            auto& list = DuengerListe();
            // The lookup compares the text as given; only the name placed into a new fertiliser
            // entry is trimmed.
            const QString name = text.trimmed();
            return neuesElementMit<toDNG, THilfDuengerItem>(
                list, list.IndexOfName(text), entry, std::make_unique<toDNG>(), parent, true,
                [name](toDNG& e) { e.setName(name); }, [](tOBaseListe& e) { e.setName(QString()); },
                [](const toDNG& e) { return e.Name(); },
                QStringLiteral("Soll der D\u00FCnger "),
                QStringLiteral(" in die Duengemittelliste \u00FCbernommen werden?"));
        }
        case HilfslistenArt::Pflanzenschutz: {
            auto& list = PflanzenschutzListe();
            return neuesElementMit<tOPSM, THilfPFSItem>(
                list, list.IndexOfName(text), entry, std::make_unique<tOPSM>(), parent, true,
                [text](tOPSM& e) { e.setName(text); }, {},
                [](const tOPSM& e) { return e.Name(); }, QStringLiteral("Soll das Mittel "),
                QStringLiteral(" in die Pflanzenschutzmittelliste \u00FCbernommen werden?"));
        }
        case HilfslistenArt::Frucht: {
            auto& list = FruchtListe();
            return neuesElementMit<toFRT, THilfFruchtItem>(
                list, list.IndexOfName(text), entry, std::make_unique<toFRT>(), parent, false,
                [text](toFRT& e) { e.setName(text); }, {},
                [](const toFRT& e) { return e.Name(); }, QStringLiteral("Soll die Frucht "),
                QStringLiteral(" in die Fruchtliste \u00FCbernommen werden?"));
        }
        case HilfslistenArt::Maschine: {
            auto& list = MaschinenListe();
            // When nothing matches, the new machine starts as a copy of the working entry so its
            // other data carry over. Art and Maschine are set after the copy, so they hold the
            // machine kind and the typed text whatever entry held.
            auto neu = std::make_unique<toMAS>(hMaschine);
            const int found = list.IndexOfMaschine(text);
            if (found < 0) {
                entry.CopyTo(*neu);
                neu->setArt(hMaschine);
                neu->setMaschine(text);
            }
            // No nameIt is passed here, so the template does not store the dialog's defaults over
            // the data copied from entry.
            return neuesElementMit<toMAS, THilfMaschinenItem>(
                list, found, entry, std::move(neu), parent, false, {},
                [](tOBaseListe& e) { e.setMaschine(QString()); }, [](const toMAS& e) { return e.Maschine(); },
                QStringLiteral("Soll das Ger\u00E4t "),
                QStringLiteral(" in die Maschinenliste \u00FCbernommen werden?"));
        }
        case HilfslistenArt::Schlepper: {
            auto& list = SchlepperListe();
            return neuesElementMit<toMAS, THilfSchlepperItem>(
                list, list.IndexOfSchlepper(text), entry, std::make_unique<toMAS>(hSchlepper), parent, false,
                [text](toMAS& e) { e.setSchlepper(text); }, [](tOBaseListe& e) { e.setSchlepper(QString()); },
                [](const toMAS& e) { return e.Schlepper(); },
                QStringLiteral("Soll der Schlepper "),
                QStringLiteral(" in die Schlepperliste \u00FCbernommen werden?"));
        }
        case HilfslistenArt::Sonstiges: {
            auto& list = SonstigesListe();
            return neuesElementMit<toSOL, THilfSonstigesItem>(
                list, list.IndexOfName(text), entry, std::make_unique<toSOL>(), parent, false,
                [text](toSOL& e) { e.setName(text); }, {},
                [](const toSOL& e) { return e.Name(); }, QStringLiteral("Soll  "),
                QStringLiteral(" in die Liste \u00FCbernommen werden?"));
        }
        }
    } catch (const std::exception& e) {
        // A failure is logged only for machines; the other kinds return false without a log entry.
        if (art == HilfslistenArt::Maschine)
            LogError(QStringLiteral("Neue Maschine zuf\u00FCgen ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (art == HilfslistenArt::Maschine)
            LogError(QStringLiteral("Neue Maschine zuf\u00FCgen"));
    }
    // Reached after a caught exception, or for an art value that no case handles.
    return false;
}

} // namespace kw
