/*
 * Window listing the parcels of one year that carry chosen crops, built on the same grid base as
 * the area register. Execute loads the data through TFlurAnbauFruchtDaten, sets the caption from
 * it and fills the grid. The three menu views, the stored column map and the kept column widths
 * work in the same way. The area decimals are read when the window is built and written back when
 * it is destroyed.
 */
#include "gui/land/flur_anbau_frucht.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/store/harvest_year.h"
#include "gui/controls/ex_stringgrid.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace kw {

namespace {
using A = TFlurAnbauFruchtDaten;
// Section for the decimals and the column map; the widths use kWidths as their own section.
const QString kSection = QStringLiteral("AnbauFlaechen");
const QString kWidths = QStringLiteral("Anbauflaechen");

QStringList columnNames()
{
    QStringList n;
    for (const LandColumn& c : A::Columns())
        n << c.title;
    return n;
}
// The full column count is passed for both arguments, where the area register passes
// kShownByDefault as the second.
std::vector<int> builtInMap() { return DefaultColumnMap(A::kColumnCount, A::kColumnCount); }
} // namespace

TFlurAnbauFrucht::TFlurAnbauFrucht(QWidget* parent) : TLandGridFenster(parent)
{
    LogCall(QStringLiteral("[Flur-Anbau] Start"));
    setComparer([](const QStringList& a, const QStringList& b, int col, bool numeric) { return A::Compare(a, b, col, numeric); });
    const int d = settingsStore().readInteger(kSection, QStringLiteral("Nachkomma"), 4);
    // Any stored value other than 2 gives 4 decimals; for example, 3 gives 4.
    SetAreaDecimals(d == 2 ? 2 : 4);
    haDarstellung->setText(QStringLiteral("m² Auflösung"));
    arDarstellung->setText(QStringLiteral("ar Auflösung"));
    m_map = ColumnMapFromText(settingsStore().readString(kSection, QStringLiteral("AL")), A::kColumnCount, builtInMap());

    auto* group = new QActionGroup(this);
    // View numbers are 0 "Flurstücke", 1 "Feldblock Schlag" and 2 "Nur Feldblöcke"; SetView clamps
    // any other index.
    const char* names[] = {"Flurstücke", "Feldblock Schlag", "Nur Feldblöcke"};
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
    SetColumnDialog(QStringLiteral("AnbLst"), columnNames(), &m_map, [this] {
        settingsStore().writeString(kSection, QStringLiteral("AL"), ColumnMapText(m_map));
        FillStringgrid();
    });
    resize(980, 400);
}

TFlurAnbauFrucht::~TFlurAnbauFrucht()
{
    // Saves the decimals last in use so that the next window opens with them.
    settingsStore().writeInteger(kSection, QStringLiteral("Nachkomma"), AreaDecimals());
    StoreWidths(kWidths, QStringLiteral("Spalte"));
    LogCall(QStringLiteral("[Flur-Anbau] Ende"));
}

void TFlurAnbauFrucht::Execute(const TOSchlaege& year, const QStringList& crops, bool allCrops)
{
    m_daten.Execute(year, crops, allCrops);
    setWindowTitle(m_daten.Caption());
    FillStringgrid();
    // Stored widths are applied after the fill, once the grid has its columns.
    ApplyStoredWidths(kWidths, QStringLiteral("Spalte"));
}

void TFlurAnbauFrucht::SetView(int view)
{
    m_view = A::ClampView(view);
    FillStringgrid();
}

void TFlurAnbauFrucht::FillStringgrid()
{
    for (int v = 0; v < 3; ++v)
        m_viewActions[std::size_t(v)]->setChecked(v == m_view);
    const std::vector<int> shown = ShownColumns(m_map, builtInMap());
    // Widths are taken before ShowTable rebuilds the grid and put back on the columns with the
    // same logical number; zero widths are skipped.
    std::vector<int> widths;
    for (int c = 0; c < Stringgrid1->ColCount() && c < int(LogicalColumns().size()); ++c)
        widths.push_back(Stringgrid1->ColWidths(c));
    const std::vector<int> oldLogical = LogicalColumns();
    ShowTable(m_daten.Table(m_view, AreaDecimals(), shown), shown, A::kColumnCount);
    for (std::size_t i = 0; i < oldLogical.size() && i < widths.size(); ++i)
        for (std::size_t c = 0; c < shown.size(); ++c)
            if (shown[c] == oldLogical[i] && widths[i] > 0)
                Stringgrid1->SetColWidths(int(c), widths[i]);
    LayoutSumGrid();
}

} // namespace kw
