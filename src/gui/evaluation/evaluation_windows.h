#pragma once
// Openers of the evaluation windows behind the menu ids db.*, kosten.*, vergleich.* and betriebsmittel.*:
// each shows its selection dialog and opens the window when something was chosen.

#include <QStringList>
#include <functional>

class QDialog;

namespace kw {

class THaupt;
class TSchlag5;
class TAuswertung;
class TKostenverteilung;
class TVergleichen;
class TBetriebsmittel;

void registerEvaluationWindows();

// How the selection dialogs run (default QDialog::exec); tests answer them. An empty function restores it.
void setEvaluationDialogRunner(std::function<int(QDialog&)> run);

TAuswertung* openDBEinzelschlag(THaupt& haupt, TSchlag5& field);
TAuswertung* openDB(THaupt& haupt, int kind);
TKostenverteilung* openKostenEinzelschlag(THaupt& haupt, TSchlag5& field);
TKostenverteilung* openKosten(THaupt& haupt, int kind);
TVergleichen* openVergleich(THaupt& haupt, int kind);
TBetriebsmittel* openBetriebsmittel(THaupt& haupt, int mode);

} // namespace kw
