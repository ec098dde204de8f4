/*
 * Helpers shared by the management windows. fillGridFromTable copies a TableData into a
 * TExStringgrid, and isFieldCardOpen looks for a field's input window among the shell's
 * sub-windows by title. TAenderungsVorschau lists the pending changes, and runPreview passes it to
 * an installed hook when there is one, so tests can answer without a modal loop.
 * registerManagementWindows binds the menu ids to the functions that open the windows.
 */
#include "gui/management/management_common.h"

#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/management/anbauplan_window.h"
#include "gui/management/ernteabrechnung_window.h"
#include "gui/management/erntelagerung_window.h"
#include "gui/management/preisnachtrag_window.h"
#include "gui/management/psm_verwaltung_window.h"
#include "gui/shell/haupt.h"
#include "report/table_data.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

namespace {
// A function-local static exists from the first use on; it stays empty until setPreviewHook
// installs a function.
PreviewHook& hook()
{
    static PreviewHook h;
    return h;
}
} // namespace

// Grid size follows the table: a table with 3 rows and 4 columns gives 4 columns and 4 rows, with
// the headers in row 0. An empty table still gets one column, and a negative width becomes 0,
// which hides that column. BeginUpdate and EndUpdate enclose all cell writes.
void fillGridFromTable(TExStringgrid& g, const TableData& t)
{
    g.BeginUpdate();
    g.SetColCount(std::max(1, t.columnCount()));
    g.SetFixedRows(1);
    g.SetRowCount(int(t.rows.size()) + 1);
    for (int c = 0; c < t.columnCount(); ++c) {
        g.SetCells(c, 0, t.headers.value(c));
        const int w = t.width(c);
        g.SetColWidths(c, w < 0 ? 0 : w);
        g.SetColAlignment(c, t.alignment(c) == ReportAlign::Right ? caRight : t.alignment(c) == ReportAlign::Center ? caCenter : caLeft);
    }
    for (int r = 0; r < int(t.rows.size()); ++r)
        for (int c = 0; c < t.columnCount(); ++c)
            g.SetCells(c, r + 1, t.rows[r].value(c));
    g.EndUpdate();
}

// Returns false without a shell and for an unknown year or field. Only visible sub-windows count,
// and the title must equal "Eingabe " plus the field's caption exactly.
bool isFieldCardOpen(THaupt* haupt, const tGesamt_Schlagdaten& store, int year, int schlagNr, int teil)
{
    if (!haupt)
        return false;
    const TOSchlaege* y = store.GetYear(year);
    const int i = y ? y->FindIndex(schlagNr, teil) : -1;
    if (i < 0)
        return false;
    const QString caption = QStringLiteral("Eingabe ") + y->at(i)->Caption();
    for (QMdiSubWindow* w : haupt->mdiArea()->subWindowList())
        if (!w->isHidden() && w->windowTitle() == caption)
            return true;
    return false;
}

TAenderungsVorschau::TAenderungsVorschau(const QString& title, const QStringList& headers, const QList<QStringList>& rows,
                                         const QStringList& refused, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AenderungsVorschau"));
    setWindowTitle(QStringLiteral("Vorschau der Änderungen"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(title + QStringLiteral(": %1 Werte werden geändert.").arg(rows.size()), this));
    Tabelle = new QTableWidget(int(rows.size()), int(headers.size()), this);
    Tabelle->setHorizontalHeaderLabels(headers);
    Tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabelle->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < headers.size(); ++c)
            Tabelle->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    Tabelle->resizeColumnsToContents();
    lay->addWidget(Tabelle);
    if (!refused.isEmpty()) {
        auto* l = new QLabel(QStringLiteral("Nicht übernommen:\n") + refused.join(QLatin1Char('\n')), this);
        l->setStyleSheet(QStringLiteral("color: #b00000"));
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    auto* box = new QDialogButtonBox(this);
    QPushButton* save = box->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // Without rows Speichern stays disabled, so a preview that lists only refusals can only be
    // cancelled.
    save->setEnabled(!rows.isEmpty());
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    resize(720, 420);
}

void setPreviewHook(PreviewHook h) { hook() = std::move(h); }

// With a hook installed, its result replaces exec and the dialog is never shown.
bool runPreview(TAenderungsVorschau& dlg)
{
    if (hook())
        return hook()(dlg);
    return dlg.exec() == QDialog::Accepted;
}

void registerManagementWindows()
{
    THaupt::registerWindow(QStringLiteral("anbauplan"), QStringLiteral("anbauplanung"), [](THaupt& h) { openAnbauplan(h); });
    THaupt::registerWindow(QStringLiteral("lagerverwaltung"), QStringLiteral("erntelager"), [](THaupt& h) { openErntelagerung(h); });
    THaupt::registerWindow(QStringLiteral("psm_verwaltung"), QStringLiteral("psm-verwaltung"), [](THaupt& h) { openPsmVerwaltung(h); });
    THaupt::registerWindow(QStringLiteral("ernteabrechnung"), QStringLiteral("ernteabrechnung"), [](THaupt& h) { openErnteabrechnung(h); });
    // The five supplement ids share the window kind "preisnachtrag" and differ only in art; art is
    // captured by value because s lives only inside the loop.
    const struct {
        const char* id;
        PreisnachtragArt art;
    } supplements[] = {{"preisnachtrag.duengemittel", PreisnachtragArt::Duenger}, {"preisnachtrag.pflanzenschutz", PreisnachtragArt::Pflanzenschutz},
                       {"preisnachtrag.saatgut", PreisnachtragArt::Saatgut},      {"preisnachtrag.sonstiges", PreisnachtragArt::Sonstiges},
                       {"preisnachtrag.maschinen", PreisnachtragArt::Maschinen}};
    for (const auto& s : supplements) {
        const PreisnachtragArt art = s.art;
        THaupt::registerWindow(QString::fromLatin1(s.id), QStringLiteral("preisnachtrag"), [art](THaupt& h) { openPreisnachtrag(h, art); });
    }
}

} // namespace kw
