#pragma once
// The requirement window (TDuengeBedarf, "Düngerbedarfsermittlung"): the nitrogen requirement of every field
// of a harvest year under the fertiliser ordinance, editable in place, saved per year and loaded again.
// The rows and every number come from core (duenge_bedarf.h); the window edits and shows them.

#include "core/fertiliser/duenge_bedarf.h"
#include "core/lists/hilfslisten.h"
#include "gui/shell/mdi_child.h"

#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;

namespace kw {

class tGesamt_Schlagdaten;
class TErwartungErnteFenster;
class TExStringgrid;

class TDuengeBedarf : public MdiChild {
    Q_OBJECT
public:
    explicit TDuengeBedarf(tGesamt_Schlagdaten& store, QWidget* parent = nullptr);
    ~TDuengeBedarf() override;

    // ---- controls (tests drive them) ----
    QComboBox* JahrBox = nullptr;
    QTabBar* Tabs = nullptr;
    TExStringgrid* Grid = nullptr;
    QPushButton* Gespeicherte = nullptr;
    QMenu* Popup = nullptr;
    QAction* Einlesen1 = nullptr;
    QAction* Speichern1 = nullptr;
    QLabel* Betrieb = nullptr;
    QLabel* Betriebsnummer = nullptr;
    QLabel* Datum = nullptr;

    const std::vector<TBedarfItem>& rows() const { return m_rows; }
    int Jahr() const;
    // Builds the rows of the year in the year box.
    void Neuberechnen();
    bool Speichern();
    // Asks for a file and loads it; false when nothing was loaded.
    bool Einlesen();
    bool EinlesenDatei(const QString& path);
    // What a click on a cell does (mark, crop box, number field, expected yield).
    void ZelleKlick(int col, int gridRow);
    QWidget* Editor() const { return m_editor; }
    TErwartungErnteFenster* ErwartungFenster() const { return m_erwartung; }

    using OpenFileChooser = std::function<QString(QWidget*, const QString& caption, const QString& start,
                                                  const QString& filter)>;
    // Tests answer the open dialog themselves; an empty function restores the dialog.
    static OpenFileChooser setOpenFileChooser(OpenFileChooser chooser);

    // MdiChild
    void printDocument(bool preview) override;
    bool saveDocument() override { return Speichern(); }
    bool hasUnsavedChanges() const override { return m_modified; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void fillGrid();
    void fillRow(int i);
    void applyTab();
    void setModified(bool on);
    // Yes saves, No drops the edits, Cancel keeps them; false for Cancel (or a failed save).
    bool askDropEdits();
    void yearChosen();
    void openEditor(int col, int gridRow);
    void commitEditor();
    void closeEditor();
    void applyEdit(int col, int row, const std::function<void(TBedarfItem&)>& edit);

    tGesamt_Schlagdaten& m_store;
    toFruchtListe m_crops;                  // the window's copy of the crops
    std::vector<TBedarfItem> m_rows;
    QByteArray m_tail;                      // unread end of the loaded file
    QString m_loadedPath;
    int m_shownYear = 0;
    bool m_modified = false;
    bool m_calculated = false;
    QPointer<QWidget> m_editor;
    int m_editCol = -1, m_editRow = -1;
    bool m_closingEditor = false;
    TErwartungErnteFenster* m_erwartung = nullptr;
};

} // namespace kw
