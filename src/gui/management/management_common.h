#pragma once
// Pieces shared by the farm management windows: a grid filled from a table, the check for open field
// cards of touched fields, and the preview of the changes a window is about to write.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QTableWidget;

namespace kw {

class THaupt;
class TExStringgrid;
class tGesamt_Schlagdaten;
struct TableData;

// Headers in row 0, data rows from 1, column widths (hidden columns 0) and alignments.
void fillGridFromTable(TExStringgrid& grid, const TableData& table);

// Whether a field card ("Eingabe " + caption) of the field is open in the main window.
bool isFieldCardOpen(THaupt* haupt, const tGesamt_Schlagdaten& store, int year, int schlagNr, int teil);

// "Vorschau der Änderungen": what will be written (and what is refused, with the reason); "Speichern"
// accepts, "Abbrechen" rejects.
class TAenderungsVorschau : public QDialog {
    Q_OBJECT
public:
    TAenderungsVorschau(const QString& title, const QStringList& headers, const QList<QStringList>& rows, const QStringList& refused,
                        QWidget* parent = nullptr);
    QTableWidget* Tabelle = nullptr;
};

// How the windows show the preview; tests replace it (return true for "Speichern").
using PreviewHook = std::function<bool(TAenderungsVorschau&)>;
void setPreviewHook(PreviewHook hook);
bool runPreview(TAenderungsVorschau& dlg);

// Registers the openers of "anbauplan", "lagerverwaltung", "psm_verwaltung", "ernteabrechnung" and the
// five "preisnachtrag.*" menu ids.
void registerManagementWindows();

} // namespace kw
