/*
 * Window for the area register. TLandGridFenster shows the table that TFlaechenverzeichnisDaten
 * builds for one year, in one of three views picked from the context menu. The column map and
 * column widths are kept in settings under "Flaechenverzeichnis", and changing the map in the
 * column dialog stores it and refills the grid. ShowYear has to run first: it picks the start
 * view, makes the sorted copy of the year and fills the grid.
 */
#include "gui/land/flaechenverzeichnis.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"
#include "core/store/harvest_year.h"
#include "gui/controls/ex_stringgrid.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

namespace kw {

namespace {
using V = TFlaechenverzeichnisDaten;
// One settings section for the column map ("FV"), the view setting ("Feldblock") and the column
// widths.
const QString kSection = QStringLiteral("Flaechenverzeichnis");

QStringList columnNames()
{
    QStringList n;
    for (const LandColumn& c : V::Columns())
        n << c.title;
    return n;
}
// Fallback for ColumnMapFromText when nothing usable is stored, and the base for ShownColumns.
std::vector<int> builtInMap() { return DefaultColumnMap(V::kColumnCount, V::kShownByDefault); }
} // namespace

TFlaechenverzeichnis::TFlaechenverzeichnis(QWidget* parent) : TLandGridFenster(parent)
{
    setComparer([](const QStringList& a, const QStringList& b, int col, bool numeric) { return V::Compare(a, b, col, numeric); });
    m_map = ColumnMapFromText(settingsStore().readString(kSection, QStringLiteral("FV")), V::kColumnCount, builtInMap());
    // The register opens with areas to the square metre.
    SetAreaDecimals(4);
    haDarstellung->setText(QStringLiteral("m² Auflösung"));
    arDarstellung->setText(QStringLiteral("ar-Auflösung"));

    auto* group = new QActionGroup(this);
    // The three view actions go in front of the menu's first existing entry in this order, with a
    // separator after them. The loop index v is the view number that SetView receives.
    const char* names[] = {"Flurstücke", "Feldblöcke Schlag", "Feldblöcke"};
    QAction* first = PopupMenu1->actions().value(0);
    for (int v = 0; v < 3; ++v) {
        auto* a = new QAction(QString::fromUtf8(names[v]), this);
        a->setCheckable(true);
        group->addAction(a);
        PopupMenu1->insertAction(first, a);
        connect(a, &QAction::triggered, this, [this, v] { SetView(v); });
        m_viewActions[std::size_t(v)] = a;
    }
    PopupMenu1->insertSeparator(first);
    AddSortItems();
    SetColumnDialog(QStringLiteral("FlVerz"), columnNames(), &m_map, [this] {
        settingsStore().writeString(kSection, QStringLiteral("FV"), ColumnMapText(m_map));
        FillStringgrid();
    });
    resize(900, 420);
}

TFlaechenverzeichnis::~TFlaechenverzeichnis()
{
    StoreWidths(kSection, QStringLiteral("Spalte"));
}

void TFlaechenverzeichnis::ShowYear(const TOSchlaege& year)
{
    LogCall(QStringLiteral("[Flächenverzeichnis] show  Jahr %1").arg(year.Jahr));
    // The year and the stored "Feldblock" value (1 when unset) go to StartView, which picks the
    // opening view.
    const int setting = settingsStore().readInteger(kSection, QStringLiteral("Feldblock"), 1);
    m_view = V::StartView(year.Jahr, setting);
    SortierteKopie(year);
    FillStringgrid();
    ApplyStoredWidths(kSection, QStringLiteral("Spalte"));
    if (!m_daten.Warnings().isEmpty())
        showUserMessage(MessageKind::Warning, m_daten.WarningText());
}

void TFlaechenverzeichnis::SortierteKopie(const TOSchlaege& year)
{
    // Shows a wait cursor while the sorted copy is built, with crops looked up in the crop list.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_daten.SortierteKopie(year, CropLookupFrom(FruchtListe()));
    QApplication::restoreOverrideCursor();
}

void TFlaechenverzeichnis::SetView(int view)
{
    m_view = V::ClampView(view);
    FillStringgrid();
}

void TFlaechenverzeichnis::FillStringgrid()
{
    LogAblauf(QStringLiteral("[Flächenverzeichnis] FillStringgrid"));
    // The check marks follow m_view, including when ShowYear set it.
    for (int v = 0; v < 3; ++v)
        m_viewActions[std::size_t(v)]->setChecked(v == m_view);
    std::vector<int> widths;
    // Widths are read by display position before the table is rebuilt, then matched to the new
    // positions through their logical column numbers. For example, logical column 5 moving from
    // position 2 to 3 keeps its width. Widths of 0 are not carried over.
    for (int c = 0; c < Stringgrid1->ColCount() && c < int(LogicalColumns().size()); ++c)
        widths.push_back(Stringgrid1->ColWidths(c));
    const std::vector<int> oldLogical = LogicalColumns();
    const std::vector<int> shown = ShownColumns(m_map, builtInMap());
    ShowTable(m_daten.Table(m_view, AreaDecimals(), shown), shown, V::kColumnCount);
    // Widths the user set stay with their columns.
    for (std::size_t i = 0; i < oldLogical.size() && i < widths.size(); ++i)
        for (std::size_t c = 0; c < shown.size(); ++c)
            if (shown[c] == oldLogical[i] && widths[i] > 0)
                Stringgrid1->SetColWidths(int(c), widths[i]);
    LayoutSumGrid();
    setWindowTitle(QStringLiteral("Flächenverzeichnis %1").arg(m_daten.Jahr()));
}

void TFlaechenverzeichnis::closeEvent(QCloseEvent* ev)
{
    // This handler stores nothing; only Cancel keeps the window open, and Yes and No both close
    // it.
    if (Changed()) {
        const MessageResult r = showUserMessage(MessageKind::Confirmation, QStringLiteral("Änderungen der Flächenzuordnung speichern?"),
                                                MessageButtons::YesNoCancel);
        if (r == MessageResult::Cancel) {
            ev->ignore();
            return;
        }
    }
    ev->accept();
}

} // namespace kw
