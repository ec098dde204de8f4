/*
 * Shows and edits the list of animal excretion entries, read from and saved to the directory given
 * to the window. Each entry has a name, N, P2O5 and K2O per stall place or animal, and an animal
 * type index. TDVHilfslisten loads the list into Liste, shows it in a grid and hands one entry at
 * a time to TDV_Hitem_Tieraus, which edits its own copy Line. Only after that dialog is accepted
 * is Line written into Liste, the window marked modified and the grid refilled. Saving writes the
 * whole list back, and closing asks first when changes are pending.
 */
#include "gui/fertiliser/tierausscheidungen.h"

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/haupt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

TDV_Hitem_Tieraus::TDV_Hitem_Tieraus(const DVDat& line, QWidget* parent) : QDialog(parent), Line(line)
{
    setWindowTitle(QStringLiteral("Tierrische Ausscheidungen"));
    setObjectName(QStringLiteral("DV_Hitem_Tieraus"));
    auto* form = new QFormLayout;
    Bezeichnung = new QLineEdit(line.Name(), this);
    Bezeichnung->setMaxLength(DVDat::NameLen);
    form->addRow(QStringLiteral("Bezeichnung"), Bezeichnung);
    form->addRow(new QLabel(QStringLiteral("Nährstoffanfall in kg / Stallplatz und Jahr bzw. Tier"), this));
    NEdit = new TNumEdit(this);
    PEdit = new TNumEdit(this);
    KEdit = new TNumEdit(this);
    for (TNumEdit* e : {NEdit, PEdit, KEdit})
        e->SetNachkomma(1);
    NEdit->SetWert(line.N());
    PEdit->SetWert(line.P2O5());
    KEdit->SetWert(line.K2O());
    form->addRow(QStringLiteral("N"), NEdit);
    form->addRow(QStringLiteral("P2O5"), PEdit);
    form->addRow(QStringLiteral("K2O"), KEdit);
    ArtBox = new QComboBox(this);
    for (int i = 0; i < 4; ++i)
        ArtBox->addItem(TierartText(i));
    // A type index outside 0 to 3 is shown as the entry at index 3.
    ArtBox->setCurrentIndex(line.Zuordnung() >= 0 && line.Zuordnung() <= 3 ? line.Zuordnung() : 3);
    form->addRow(QStringLiteral("Tierart"), ArtBox);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

bool TDV_Hitem_Tieraus::take()
{
    // Each edit's text is committed before its value is read. A failed commit, a negative value or
    // an empty name returns false before Line is touched, so a refused OK leaves the entry
    // unchanged.
    for (TNumEdit* e : {NEdit, PEdit, KEdit}) {
        if (!e->CommitText())
            return false;
        if (e->Wert() < 0) {
            showUserMessage(MessageKind::Error, QStringLiteral("Negative Werte sind nicht zulässig."));
            e->setFocus();
            return false;
        }
    }
    if (Bezeichnung->text().trimmed().isEmpty()) {
        showUserMessage(MessageKind::Error, QStringLiteral("Bitte eine Bezeichnung eingeben."));
        return false;
    }
    Line.setName(Bezeichnung->text().trimmed());
    Line.setN(NEdit->Wert());
    Line.setP2O5(PEdit->Wert());
    Line.setK2O(KEdit->Wert());
    Line.setZuordnung(ArtBox->currentIndex());
    return true;
}

void TDV_Hitem_Tieraus::accept()
{
    // OK closes the dialog only when the input was taken; otherwise the dialog stays open for
    // correction.
    if (take())
        QDialog::accept();
}

TDVHilfslisten::TDVHilfslisten(const QString& dir, QWidget* parent) : MdiChild(parent), m_dir(dir)
{
    setObjectName(QStringLiteral("DVHilfslisten"));
    setWindowTitle(QStringLiteral("Tierausscheidungen"));
    QStringList problems;
    LoadTierausscheidung(dir, Liste, &problems);
    // Load problems are reported together in one warning, and the window still opens with whatever
    // entries were read.
    if (!problems.isEmpty())
        showUserMessage(MessageKind::Warning, problems.join(QLatin1Char('\n')));
    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("TierGrid"));
    Grid->SetColCount(5);
    Grid->SetFixedRows(1);
    Grid->SetOptions(goRowSelect);
    Grid->SetOptions2(0);
    const QStringList heads{QStringLiteral("Name"), QStringLiteral("N"), QStringLiteral("P2O5"), QStringLiteral("K2O"),
                            QStringLiteral("Tierart")};
    for (int c = 0; c < 5; ++c) {
        Grid->SetCells(c, 0, heads[c]);
        Grid->SetColWidths(c, c == 0 ? 220 : 70);
        if (c >= 1 && c <= 3)
            Grid->SetColAlignment(c, caRight);
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Grid);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        // The row is the grid's current row when the menu opens, which is not necessarily the row
        // under the cursor.
        const int row = Grid->Row();
        menu.addAction(QStringLiteral("Zeile einfügen"), this, [this, row] { insertRow(row); });
        menu.addAction(QStringLiteral("Zeile löschen"), this, [this, row] { deleteRow(row); })
            ->setEnabled(row >= 1 && row <= int(Liste.size()));
        menu.exec(Grid->mapToGlobal(pos));
    });
    connect(Grid, &TExCustomStringgrid::DblClick, this, [this](int, int row) { editRow(row); });
    resize(520, 360);
    refill();
}

void TDVHilfslisten::refill()
{
    // Keeps one body row under the header even when the list is empty.
    Grid->SetRowCount(std::max<int>(1, int(Liste.size())) + 1);
    Grid->ClearCells();
    for (std::size_t i = 0; i < Liste.size(); ++i) {
        const DVDat& e = Liste[i];
        Grid->SetRows(int(i) + 1, {e.Name(), QString::number(e.N(), 'f', 1), QString::number(e.P2O5(), 'f', 1),
                                   QString::number(e.K2O(), 'f', 1), TierartText(e.Zuordnung())});
    }
}

void TDVHilfslisten::setModified(bool on)
{
    m_modified = on;
    Q_EMIT unsavedChangesChanged(on);
}

void TDVHilfslisten::insertRow(int before)
{
    TDV_Hitem_Tieraus dlg(DVDat(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Inserting before grid row r puts the entry at list index r - 1, and any other row appends
    // it. For example, with 3 entries, before 2 gives index 1, so the new entry shows in grid row
    // 2 and the old row 2 moves to row 3.
    const int at = before >= 1 && before <= int(Liste.size()) ? before - 1 : int(Liste.size());
    Liste.insert(Liste.begin() + at, dlg.Line);
    setModified(true);
    refill();
}

void TDVHilfslisten::deleteRow(int row)
{
    if (row < 1 || row > int(Liste.size()))
        return;
    Liste.erase(Liste.begin() + (row - 1));
    setModified(true);
    refill();
}

void TDVHilfslisten::editRow(int row)
{
    // Double-clicking the header or the empty placeholder row adds a new entry at the end instead.
    if (row < 1 || row > int(Liste.size())) {
        insertRow(row);
        return;
    }
    TDV_Hitem_Tieraus dlg(Liste[std::size_t(row - 1)], this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    Liste[std::size_t(row - 1)] = dlg.Line;
    setModified(true);
    refill();
}

bool TDVHilfslisten::saveDocument()
{
    QString error;
    if (!SaveTierausscheidung(m_dir, Liste, &error)) {
        showUserMessage(MessageKind::Error, QStringLiteral("Die Tierausscheidungen konnten nicht gespeichert werden: ") + error);
        return false;
    }
    setModified(false);
    return true;
}

void TDVHilfslisten::closeEvent(QCloseEvent* ev)
{
    if (m_closeConfirmed || !m_modified) {
        ev->accept();
        return;
    }
    const MessageResult r = showUserMessage(MessageKind::Confirmation,
                                            QStringLiteral("Änderungen in ") + windowTitle() + QStringLiteral(" übernehmen"),
                                            MessageButtons::YesNoCancel);
    // Cancel, or Yes followed by a failed save, keeps the window open. No closes the window
    // without saving.
    if (r == MessageResult::Cancel || (r == MessageResult::Yes && !saveDocument())) {
        ev->ignore();
        return;
    }
    // Records the decision so a repeated close event does not ask again, and clears the unsaved
    // flag for listeners.
    m_closeConfirmed = true;
    setModified(false);
    ev->accept();
}

void openTierausscheidungen(THaupt& h)
{
    // Only one list window is kept: an open one is activated instead of a second being created.
    for (QMdiSubWindow* sub : h.mdiArea()->subWindowList())
        if (qobject_cast<TDVHilfslisten*>(sub->widget())) {
            h.mdiArea()->setActiveSubWindow(sub);
            return;
        }
    h.addChild(new TDVHilfslisten(programSettings().HilfslistenDir));
}

} // namespace kw
