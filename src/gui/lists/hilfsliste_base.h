#pragma once
// THilfslisteBase: the window of one master-data list inside the main window. It shows copies of the
// list's entries in a grid (row 0 the captions, one row per copy, a last empty row marked ">"), lets the
// user edit rows with the entry dialog of the kind, insert, delete, activate and deactivate entries, and
// on saving (or Yes on closing) writes the rows back into the master list in grid order and saves the
// list's file at once. The copies belong to the window; the master list stays untouched until then, so
// the operation dialogs keep working with it while the window is open.

#include "core/lists/list_columns.h"
#include "gui/shell/mdi_child.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace kw {

class TExStringgrid;
class tOBaseListe;
class toHilfsliste;
struct TableData;

class THilfslisteBase : public MdiChild {
    Q_OBJECT
public:
    // Answers the question on closing: Yes, No or Cancel.
    using CloseQuestion = std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)>;
    // Runs an entry dialog (default QDialog::exec); tests fill the controls and return the result.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    // Shows an error text (default: the program's message box).
    using ErrorMessage = std::function<void(QWidget* parent, const QString& text)>;

    ~THilfslisteBase() override;

    // --- commands of the main window
    void printDocument(bool preview) override;
    bool saveDocument() override;
    bool hasUnsavedChanges() const override;
    // Closes the window (its MDI frame when it has one); it may ask first.
    void closeDocument() override;

    // --- operations of the list window
    virtual void Zeile_einfuegen();
    virtual void Zeile_entfernen();
    virtual bool EditRow();
    virtual void ShowRows();
    void ToggleAktiv(int row);
    void AlleAktivieren(bool aktiv);
    // Writes the rows back into the master list and saves its file; false (the window keeps its changes)
    // when the file could not be written.
    bool WriteBack();

    bool Modified() const { return m_modified; }
    TExStringgrid* Grid() const { return m_grid; }
    toHilfsliste& Liste() const { return m_list; }
    QString Caption() const { return m_caption; }
    // The entry copy of a grid row; none for the caption row and rows without entry.
    tOBaseListe* RowEntry(int row) const;
    int EntryRowCount() const; // rows holding an entry
    // The grid as a table for the grid report (without the empty entry row).
    TableData Table() const;
    QMenu* PopupMenu() const { return m_popup; }

    void setCloseQuestion(CloseQuestion q) { m_question = std::move(q); }
    void setDialogRunner(DialogRunner r) { m_runner = std::move(r); }
    void setErrorMessage(ErrorMessage m) { m_error = std::move(m); }
    // Test hooks for every window opened from now on.
    static void setDefaultHooks(CloseQuestion q, DialogRunner r, ErrorMessage m);

protected:
    // dir: the master-data folder (empty: the folder of the settings).
    THilfslisteBase(toHilfsliste& list, const QString& caption, const QString& dir, QWidget* parent);

    // Sets up the list's columns (column 0 included), fills the rows from the master list and puts the
    // cursor on the empty entry row. Derived constructors call it last.
    void Open(ListKind kind);
    // Opens the entry dialog: loads entry when load is set; on OK stores into entry and returns true.
    virtual bool EditEntry(tOBaseListe& entry, bool load) = 0;
    // Texts of the columns after column 0 for one entry.
    virtual QStringList RowTexts(const tOBaseListe& entry) const = 0;
    virtual QString CloseQuestionText() const = 0;

    int runDialog(QDialog& dlg);
    // EditEntry through an entry dialog class with Load and Store.
    template <class Dialog, class Entry>
    bool editWith(Dialog& dlg, tOBaseListe& entry, bool load)
    {
        auto& e = static_cast<Entry&>(entry);
        if (load)
            dlg.Load(e);
        if (runDialog(dlg) != QDialog::Accepted)
            return false;
        dlg.Store(e);
        return true;
    }
    void setModified(bool on);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportState();
    void rememberListEntries();
    void takeOverNewListEntries();
    void showError(const QString& text);
    QMessageBox::StandardButton askOnClosing(const QString& text);
    void discardCopies();
    tOBaseListe* addCopy(std::unique_ptr<tOBaseListe> e);
    void removeCopy(tOBaseListe* e);
    bool isEntryRow(int row) const;
    void fillRow(int row);

    toHilfsliste& m_list;
    QString m_caption;
    QString m_dir;
    TExStringgrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    std::vector<std::unique_ptr<tOBaseListe>> m_copies;
    std::vector<const tOBaseListe*> m_known; // the master list's entries when the copies were last in step
    bool m_modified = false;
    bool m_raisedChanged = false; // this window set the list's Changed flag
    bool m_closeConfirmed = false;
    QPoint m_pressPos;
    CloseQuestion m_question;
    DialogRunner m_runner;
    ErrorMessage m_error;
};

} // namespace kw
